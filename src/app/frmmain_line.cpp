// The main window's side of a call: it creates the CallSession (line/),
// shows what the session reports through CallView, and binds the Stop,
// dial-attempt, time-out and Properties commands to it.
#include "app/frmmain.h"
#include "ui/toolbar.h"
#include "line/callsession.h"
#include "line/callview.h"
#include "line/frmdial.h"
#include "line/frmnoresponse.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

// Implements the CallView interface that CallSession reports through, writing each report straight
// into the main window's widgets and dialogs through the held window reference.
class frmMain::LineView : public CallView
{
public:
    explicit LineView(frmMain &w) : m_w(w) {}

    void showCallStatus(const QString &text) override { m_w.showStatus(text); }
    void showCallState(quint32 state) override
    {
        m_w.lblEvent->setText(QString::number(state));
    }
    void showHead(const QueueEntry &head) override
    {
        m_w.txtCountryCode->setText(head.CountryCode);
        m_w.txtAreaCode->setText(head.AreaCode);
        m_w.txtNumber->setText(head.Number);
        m_w.txtMessage->setPlainText(head.Message);
        // A ServiceIndex of -1, or one past the end of the centre list, leaves the current centre
        // selected.
        if (head.ServiceIndex >= 0 && head.ServiceIndex < m_w.Services->count())
            m_w.Services->setCurrentIndex(head.ServiceIndex);
    }
    void resetComposePanel() override
    {
        QString countryCode;
        if (m_w.GetLocationCodes(&countryCode))
            m_w.txtCountryCode->setText(countryCode);
        m_w.txtMessage->clear();
        m_w.txtAreaCode->clear();
        m_w.txtNumber->clear();
        const QString &wanted = m_w.m_state.settings.defaultCentre;
        int index = -1;
        for (int i = 0; i < m_w.Services->count(); ++i)
            if (m_w.Services->itemText(i) == wanted)
                index = i; // the last match, as the list is searched
        // With no match the first centre is chosen, and an empty list keeps index at -1 so nothing
        // is selected; for example, three centres none named defaultCentre gives index 0.
        if (index < 0 && m_w.Services->count() > 0)
            index = 0;
        if (index >= 0)
            m_w.Services->setCurrentIndex(index);
    }
    void setCallingState(bool calling) override
    {
        m_w.mnuHangUp->setEnabled(calling);
        m_w.mnuSend->setEnabled(!calling);
        m_w.mnuQueue->setEnabled(!calling);
        // With fewer than three toolbar icons no icon is touched, only the menu items.
        if (m_w.picToolIcons.size() > 2) {
            m_w.picToolIcons[0]->setEnabled(!calling);
            m_w.picToolIcons[1]->setEnabled(!calling);
            // Icon 2 follows mnuHangUp and shows imgDisabledStop while off.
            m_w.picToolIcons[2]->setEnabled(calling);
            if (calling)
                m_w.picToolIcons[2]->showPicture(ToolIcon::Normal);
        }
    }
    void disableStopIcon() override
    {
        if (m_w.picToolIcons.size() > 2)
            m_w.picToolIcons[2]->setEnabled(false);
    }
    bool askYesNo(const QString &prompt) override
    {
        return ShowMessage(prompt, MsgStyle::YesNoQuestion, QStringLiteral("Tellaro"))
               == MsgResult::Yes;
    }
    int showNoResponsePrompt(int timeoutSeconds) override
    {
        // The dialog lives on this stack frame, so m_prompt points at it only while ask() runs and
        // is reset before the dialog is destroyed.
        frmNoResponse prompt(timeoutSeconds, &m_w);
        m_prompt = &prompt;
        const int answer = prompt.ask();
        m_prompt = nullptr;
        return answer;
    }
    void closeNoResponsePrompt() override
    {
        // The QPointer is null outside showNoResponsePrompt, so a close request with no prompt
        // showing does nothing.
        if (m_prompt)
            m_prompt->closeFromOutside();
    }

private:
    frmMain &m_w;
    QPointer<frmNoResponse> m_prompt;
};

void frmMain::setupLineCommands()
{
    m_lineView = new LineView(*this);
    // The view must exist first because the session is given a reference to it.
    m_call = new CallSession(*m_lineView, *m_queue, m_state.centres, CallUp, m_debugPanes, this);
    // These window members only alias the session's timers, so starting or stopping them here acts
    // on the session's timers.
    timSendMessages = m_call->timSendMessages;
    timCommEvent = m_call->timCommEvent;
    timSendCR = m_call->timSendCR;
    timResponse = m_call->timResponse;
    timUnloadfrmResponse = m_call->timUnloadfrmResponse;
    timSafetyTimer = m_call->timSafetyTimer;

    connect(mnuHangUp, &QAction::triggered, this, [this] {
        // The session gets the current MaxDial and Timeout before the stop command runs.
        applyCallLimits();
        m_call->stopCommand();
    });
    connect(mnuRetries, &QAction::triggered, this, [this] {
        frmDial dialog(m_state.settings.MaxDial, this);
        dialog.exec();
        // The session gets whatever values the settings hold once the dialog has closed.
        applyCallLimits();
    });
    connect(mnuTimeOut, &QAction::triggered, this, [this] {
        frmTimeout dialog(m_state.settings.Timeout, this);
        dialog.exec();
        applyCallLimits();
    });
    // Settings > Properties: the dialling location, the list of modems and
    // adding a modem, all through the line layer so their results are logged.
    connect(mnuDialLocation, &QAction::triggered, this,
            [this] { m_call->tapi().DialingProperties(this); });
    connect(mnuModemProperties, &QAction::triggered, this,
            [this] { m_call->tapi().ModemProperties(this); });
    connect(mnuAddModem, &QAction::triggered, this,
            [this] { m_call->tapi().AddNewModem(this); });
    mnuRetries->setEnabled(true);
    mnuTimeOut->setEnabled(true);
    // Starts in the idle state: HangUp and the Stop icon are off, Send, Queue and their icons are
    // on.
    m_lineView->setCallingState(false);
}

void frmMain::applyCallLimits()
{
    // The limits are read from the settings at each call, so every caller passes the latest values
    // on to the session.
    m_call->setLimits(m_state.settings.MaxDial, m_state.settings.Timeout);
}

TAPISubs &frmMain::tapi()
{
    return m_call->tapi();
}

void frmMain::InitializeTapi()
{
    applyCallLimits();
    // The limits are applied before the line is initialised so the session never starts with stale
    // ones.
    m_call->initializeTapi();
}

bool frmMain::GetLocationCodes(QString *countryCode)
{
    return m_call->locationCountryCode(countryCode);
}

void frmMain::shutdownLine()
{
    // After destroyLine has cleared m_call, a shutdown does nothing.
    if (m_call)
        m_call->shutdown();
}

void frmMain::HangUp()
{
    m_call->HangUp();
}

bool frmMain::sendRunActive() const
{
    return m_call->sendRunActive();
}

void frmMain::startSendRun()
{
    m_call->startSendRun();
}

void frmMain::destroyLine()
{
    // The session is deleted before the view because it was handed a reference to that view.
    delete m_call;
    m_call = nullptr;
    delete m_lineView;
    m_lineView = nullptr;
}
