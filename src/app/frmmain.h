#pragma once
// frmMain: the main window. It owns AppState (the tables) and binds the
// compose panel, queue panel, group panel and status line to it. The window
// is split over several files by subsystem:
//   frmmain.cpp          start-up, shut-down, menus, compose panel, toolbar
//   frmmain_queue.cpp    queue commands, ShowMessage-driven confirmations
//   frmmain_line.cpp     send run glue: telephony, serial link, dialogue, timers
//   frmmain_remote.cpp   command line and the automation methods
// Widget and timer members carry the design's names as object names too, so
// tests find them with findChild.
#include "app/appstate.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTimer;
class DebugPanes;
class frmDebug;

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    AppState &state() { return m_state; }
    DebugPanes &debugPanes() { return *m_debugPanes; }

    // Public methods other windows, the command line and the automation call.
    void QueueMessage(QString &Name);
    void QueueGroupMessage(QString &Name);
    void RemoteQueueName(QString &Name);
    void UsePhoneEntry();
    void HangUp();
    void WaitSecs(int seconds);
    QStringList GetCommandLine(const QStringList &args, int MaxArgs = 51);
    qint16 SubstituteCharacter(qint16 AsciiCode);
    void FindAsciiCharacter(QString &text);
    void RemoteShow();
    void RemoteClose();
    void RemoteQueue();
    void RemoteQueueGroup();
    void RemoteSend();

    // The status line.
    void showStatus(const QString &text);
    QString statusText() const;

    // --- compose panel and status line (frmmain.cpp) ---
    QComboBox *Names = nullptr;
    QComboBox *Country = nullptr;
    QLineEdit *txtCountryCode = nullptr;
    QLineEdit *txtAreaCode = nullptr;
    QLineEdit *txtNumber = nullptr;
    QComboBox *Services = nullptr;
    QPlainTextEdit *txtMessage = nullptr;
    QLabel *lblTextCounter = nullptr;
    QLabel *lblTotal = nullptr;
    QLineEdit *txtInfo = nullptr;
    QLabel *lblEvent = nullptr; // hidden; carries the last call state

    // --- queue panel ---
    QGroupBox *fraQueue = nullptr;
    QListWidget *MessageQueue = nullptr;
    QPlainTextEdit *txtMessageQueue = nullptr;

    // --- group panel ---
    QGroupBox *fraGroup = nullptr;
    QComboBox *cmbGroupName = nullptr;
    QListWidget *lstGroup = nullptr;

    // --- menus (captions as designed) ---
    QAction *mnuQueue = nullptr, *mnuSend = nullptr, *mnuSendSingle = nullptr,
            *mnuInsert = nullptr, *mnuNew = nullptr, *mnuEditPhone = nullptr,
            *mnuDelete = nullptr, *mnuExport = nullptr, *mnuBackup = nullptr,
            *mnuRestore = nullptr, *mnuExit = nullptr, *mnuLog = nullptr,
            *mnuViewQueue = nullptr, *mnuGroup = nullptr, *mnuNewSMSC = nullptr,
            *mnuEditSMSC = nullptr, *mnuDeleteSMSC = nullptr,
            *mnuModemProperties = nullptr, *mnuDialLocation = nullptr,
            *mnuAddModem = nullptr, *mnuRetries = nullptr, *mnuTimeOut = nullptr,
            *mnuHangUp = nullptr, *mnuContents = nullptr, *mnuSearch = nullptr,
            *mnuWhatsThis = nullptr, *mnuSupportEmail = nullptr,
            *mnuSupportInternet = nullptr, *mnuReadme = nullptr, *mnuAbout = nullptr,
            *mnuShow = nullptr, *mnuDisable = nullptr, *mnuRemove = nullptr,
            *mnuEdit = nullptr, *mnuClear = nullptr, *mnuRemoveName = nullptr;
    QMenu *mnuDebug = nullptr;
    QMenu *mnuPopUp = nullptr;

    // --- timers (design intervals; scaled through Clock) ---
    QTimer *timAnimate = nullptr;
    QTimer *timCheckSingleMessageSent = nullptr;
    QTimer *timSendMessages = nullptr;
    QTimer *timCommEvent = nullptr;
    QTimer *timSendCR = nullptr;
    QTimer *timResponse = nullptr;
    QTimer *timUnloadfrmResponse = nullptr;
    QTimer *timSafetyTimer = nullptr;
    QTimer *tmrCommandLine = nullptr;
    QTimer *tmrCommandCompleted = nullptr;

    frmDebug *debugWindow() const { return m_frmDebug; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState m_state;
    DebugPanes *m_debugPanes = nullptr;
    frmDebug *m_frmDebug = nullptr;

    // --- frmmain.cpp private state ---

    // --- frmmain_queue.cpp private state ---

    // --- frmmain_line.cpp private state ---

    // --- frmmain_remote.cpp private state ---
};
