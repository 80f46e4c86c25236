// The send run on the main window: the line layer (TAPISubs), the serial
// link, the dialogue engine and the send-run driver meet here.
//
// Data flows in a loop. timSendMessages hands the prepared SendList to
// SendRun, which dials the head through TAPISubs. Call states come back as
// the caption of lblEvent; "connected" opens the SerialLink, whose receive
// ticks feed every piece of text to the DialogueEngine. The engine answers
// through SendText, records and removes heads, and ends the call through
// HangUp, which re-arms timSendMessages for the next centre. The
// supervision timers (timSendCR, timResponse, timUnloadfrmResponse,
// timSafetyTimer) tick into SendRun. Every interval goes through Clock.
#include "app/frmmain.h"
#include "app/toolbar.h"
#include "line/frmdial.h"
#include "line/frmnoresponse.h"
#include "line/sendrun.h"
#include "line/seriallink.h"
#include "line/tapisubs.h"
#include "platform/clock.h"
#include "platform/datalocation.h"
#include "protocols/dialogue.h"
#include "queue/queueservice.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

class frmMain::LineGlue : public SendRunHost, public DialogueHost
{
public:
    explicit LineGlue(frmMain &w)
        : m_w(w),
          tapi(w.m_debugPanes),
          link(w.m_debugPanes, &tapi, w.timCommEvent),
          engine(*this, w.m_state.queue.sendList, w.m_state.centres),
          run(*this, w.m_state.queue, w.m_state.centres, w.CallUp)
    {
    }

    // Settings can change between steps (the two dialogs); read them at
    // each use.
    void syncSettings()
    {
        run.setMaxDial(m_w.m_state.settings.MaxDial);
        run.setTimeout(m_w.m_state.settings.Timeout);
        engine.setMaxDial(m_w.m_state.settings.MaxDial);
    }

    // --- SendRunHost: telephony ---
    int lineDeviceCount() const override { return int(qMin<quint32>(tapi.LineDeviceCount, 0x7fffffff)); }
    bool openLine(int device) override { return tapi.OpenLine(quint32(device)); }
    void closeLine() override { tapi.CloseLine(); }
    bool applyDeviceConfig(int device, const QByteArray &config) override
    {
        return tapi.ApplyDeviceConfig(quint32(device), config);
    }
    bool translateAddress(int device, const QString &canonical, QString *dialable) override
    {
        return tapi.TranslateAddress(quint32(device), canonical, *dialable);
    }
    int makeCall(const QString &dialable) override { return tapi.MakeCall(dialable); }
    void dropCall() override { tapi.DropCall(); }
    void restartTapi() override
    {
        tapi.ShutdownTapi();
        tapi.InitializeTapi();
    }
    void closeCommPort() override { link.CloseCommPort(); }

    // --- SendRunHost: dialogue ---
    void prepareDialogue(const QString &serviceName, const QString &password) override
    {
        syncSettings();
        engine.selectProtocol(serviceName);
        engine.setPassword(password);
    }
    void dialogueCallEnded() override
    {
        engine.callEnded();
        Clock::setInterval(m_w.timCommEvent, 1);
    }

    // --- both ---
    void sendText(const QString &text) override { link.SendText(text); }
    void showStatus(const QString &text) override { m_w.showStatus(text); }
    void recordStatus(const QString &status, const QueueEntry &entry) override
    {
        m_w.m_queue->writeRecord(status, entry);
    }
    void showHead(const QueueEntry &head) override
    {
        m_w.txtCountryCode->setText(head.CountryCode);
        m_w.txtAreaCode->setText(head.AreaCode);
        m_w.txtNumber->setText(head.Number);
        m_w.txtMessage->setPlainText(head.Message);
        if (head.ServiceIndex >= 0 && head.ServiceIndex < m_w.Services->count())
            m_w.Services->setCurrentIndex(head.ServiceIndex);
    }

    // --- SendRunHost: queue ---
    bool prepareSendList() override { return m_w.MoveQueueToSendList(); }
    void queueReplaced() override
    {
        m_w.m_queue->notifyQueueReplaced();
        const QVector<QueueEntry> &queue = m_w.m_state.queue.queue;
        if (queue.size() > 1) {
            m_w.MessageQueue->setCurrentRow(0);
            m_w.txtMessageQueue->setPlainText(queue.at(1).Message);
        } else {
            m_w.txtMessageQueue->clear();
        }
    }

    // --- SendRunHost: window ---
    QString statusText() const override { return m_w.statusText(); }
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
        frmNoResponse prompt(timeoutSeconds, &m_w);
        m_prompt = &prompt;
        const int answer = prompt.ask();
        m_prompt = nullptr;
        return answer;
    }
    void closeNoResponsePrompt() override
    {
        if (m_prompt)
            m_prompt->closeFromOutside();
    }

    // --- SendRunHost: timers ---
    QTimer *timerFor(Timer t) const
    {
        switch (t) {
        case Timer::SendMessages: return m_w.timSendMessages;
        case Timer::SendCR: return m_w.timSendCR;
        case Timer::Response: return m_w.timResponse;
        case Timer::UnloadResponse: return m_w.timUnloadfrmResponse;
        case Timer::Safety: return m_w.timSafetyTimer;
        }
        return nullptr;
    }
    void setTimer(Timer t, bool enabled) override { switchTimer(timerFor(t), enabled); }
    static void switchTimer(QTimer *timer, bool enabled)
    {
        // Enabling a running timer leaves its count alone; off and on
        // again starts a fresh interval.
        if (!enabled)
            timer->stop();
        else if (!timer->isActive())
            timer->start();
    }
    void schedule(int designMs, std::function<void()> fn) override
    {
        // A coarse timer may fire 5% late, 100 ms on each 2-second wait of
        // the dialogue; the waits pace every message, so keep them exact.
        QTimer::singleShot(Clock::scaled(designMs), Qt::PreciseTimer, &m_w, std::move(fn));
    }

    // --- DialogueHost ---
    void sendLogon(const QString &line, int passwordStart, int passwordLength) override
    {
        Q_UNUSED(passwordStart);
        Q_UNUSED(passwordLength);
        link.SendText(line); // the link masks the password in its mirror
    }
    void hangUp() override { m_w.HangUp(); }
    void removeHead() override { m_w.m_state.queue.AdvanceSendList(); }
    void startWait(int seconds, quint32 waitId) override
    {
        run.dialogueWait(seconds * 1000, [this, waitId] { engine.waitElapsed(waitId); });
    }
    void setCrPrompting(bool on) override { switchTimer(m_w.timSendCR, on); }
    void setReplySupervision(bool on) override { switchTimer(m_w.timResponse, on); }

    frmMain &m_w;
    TAPISubs tapi;
    SerialLink link;
    DialogueEngine engine;
    SendRun run;
    QPointer<frmNoResponse> m_prompt;
};

void frmMain::setupLineCommands()
{
    m_line = new LineGlue(*this);
    LineGlue &g = *m_line;

    g.tapi.setEventCaption = [this](const QString &caption) {
        // The label reacts to changes of its caption only.
        if (lblEvent->text() == caption)
            return;
        lblEvent->setText(caption);
        lblEvent_Change();
    };

    g.link.showStatus = [this](const QString &text) { showStatus(text); };
    g.link.processResponse = [this](const QString &text) {
        m_line->syncSettings();
        m_line->engine.processResponse(text);
    };
    g.link.callUp = [this] { return CallUp; };
    g.link.setCallUp = [this](bool up) { CallUp = up; };
    g.link.resetResponseSeconds = [this] { m_line->run.transmitted(); };
    g.link.linkOpened = [this] {
        LineGlue::switchTimer(timSendCR, m_line->engine.protocol() == ProtocolKind::Tap);
    };

    // The CR prompt opens every TAP call and the send timer starts every
    // step: keep them to their intervals.
    timSendCR->setTimerType(Qt::PreciseTimer);
    timSendMessages->setTimerType(Qt::PreciseTimer);
    connect(timSendCR, &QTimer::timeout, this, [this] { m_line->run.sendCrTick(); });
    connect(timResponse, &QTimer::timeout, this, [this] {
        m_line->syncSettings();
        m_line->run.responseTick();
    });
    connect(timUnloadfrmResponse, &QTimer::timeout, this,
            [this] { m_line->run.unloadResponseTick(); });
    connect(timSafetyTimer, &QTimer::timeout, this, [this] { m_line->run.safetyTick(); });

    connect(mnuHangUp, &QAction::triggered, this, [this] {
        m_line->syncSettings();
        m_line->run.stopCommand();
    });
    connect(mnuRetries, &QAction::triggered, this, [this] {
        frmDial dialog(m_state.settings.MaxDial, this);
        dialog.exec();
    });
    connect(mnuTimeOut, &QAction::triggered, this, [this] {
        frmTimeout dialog(m_state.settings.Timeout, this);
        dialog.exec();
    });
    // Settings > Properties: the dialling location, the list of modems and
    // adding a modem, all through the line layer so their results are logged.
    connect(mnuDialLocation, &QAction::triggered, this,
            [this] { m_line->tapi.DialingProperties(this); });
    connect(mnuModemProperties, &QAction::triggered, this,
            [this] { m_line->tapi.ModemProperties(this); });
    connect(mnuAddModem, &QAction::triggered, this,
            [this] { m_line->tapi.AddNewModem(this); });
    mnuRetries->setEnabled(true);
    mnuTimeOut->setEnabled(true);
    g.setCallingState(false);
}

void frmMain::lblEvent_Change()
{
    switch (TAPISubs::reactionFor(lblEvent->text())) {
    case TAPISubs::Reaction::Connected:
        showStatus(QStringLiteral("Connected  "));
        m_line->link.OpenCommPort();
        break;
    case TAPISubs::Reaction::Disconnected:
        CallUp = true;
        HangUp();
        break;
    case TAPISubs::Reaction::Idle:
        m_line->tapi.ReleaseCall();
        break;
    case TAPISubs::Reaction::None:
        break;
    }
}

void frmMain::InitializeTapi()
{
    m_line->tapi.InitializeTapi();
}

bool frmMain::GetLocationCodes(QString *countryCode)
{
    QString country, city;
    if (m_line->tapi.GetLocationCodes(country, city) < 0)
        return false;
    *countryCode = country;
    return true;
}

void frmMain::shutdownLine()
{
    if (!m_line)
        return;
    m_line->link.closeAtShutdown();
    m_line->tapi.ShutdownTapi();
}

void frmMain::HangUp()
{
    m_line->run.HangUp();
}

bool frmMain::sendRunActive() const
{
    return m_line->run.sendRunActive();
}

void frmMain::startSendRun()
{
    m_line->syncSettings();
    m_line->run.startSendRun();
}

void frmMain::destroyLine()
{
    delete m_line;
    m_line = nullptr;
}
