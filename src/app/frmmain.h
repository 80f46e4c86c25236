#pragma once
// frmMain: the main window. It owns AppState (the tables) and binds the
// compose panel, queue panel, group panel and status line to it. The window
// is split over several files by subsystem:
//   frmmain.cpp          start-up, shut-down, menus (frmmain.ui), shell commands
//   frmmain_layout.cpp   the toolbar and its dispatch, the panels' places
//   frmmain_compose.cpp  the compose panel's commands and shortcuts
//   frmmain_help.cpp     the Help menu
// The compose panel itself (recipient, message, counter) is ComposePanel.
//   frmmain_notices.cpp  notifications and the title count of failed messages
//   frmmain_queue.cpp    queue commands, ShowMessage-driven confirmations
//   frmmain_line.cpp     send run glue: telephony, serial link, dialogue, timers
//   frmmain_remote.cpp   command line and the automation methods
//   frmmain_data.cpp     CSV import and export, backup and restore, debug mode
//   frmmain_outbox.cpp   the sent-messages browser and Send Again
//   frmmain_editors.cpp  service centre and directory commands
//   frmmain_groups.cpp   the group panel's commands
// Widget and timer members carry their member names as object names too, so
// tests find them with findChild.
#include "app/appstate.h"
#include "outbox/failurenotice.h"

#include <QMainWindow>
#include <QPointF>
#include <QStringList>

#include <functional>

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
class QResizeEvent;
class QWidget;
class ToolIcon;
class ComposePanel;
class DebugPanes;
class frmDebug;
class QueueService;
class CallSession;
namespace Outbox {
struct ResendFields;
}
class TAPISubs;
class frmSMSCEdit;
struct DirectoryEntry;

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    AppState &state() { return m_state; }
    QueueService &queueService() { return *m_queue; }
    DebugPanes &debugPanes() { return *m_debugPanes; }

    // Public methods other windows, the command line and the automation call.
    void QueueMessage(QString &Name);
    void QueueGroupMessage(QString &Name);
    void RemoteQueueName(QString &Name);
    void UsePhoneEntry();
    void HangUp();
    void WaitSecs(int seconds);
    // args: the arguments after the program's name, as the process got them.
    QStringList GetCommandLine(const QStringList &args, int MaxArgs = 51);
    // main() hands over its arguments before it creates the window. Only a
    // window started this way examines a command line at the end of Load
    // and publishes the automation class; windows made by tests do neither.
    static void setProgramArguments(const QStringList &arguments);
    qint16 SubstituteCharacter(qint16 AsciiCode);
    void FindAsciiCharacter(QString &text);
    void RemoteShow();
    void RemoteClose();
    void RemoteQueue();
    void RemoteQueueGroup();
    void RemoteSend();

    // The compose panel's operations, for the automation and the command
    // line: they set what a person would type or choose.
    void setMessageText(const QString &text);
    void setRecipient(const QString &countryCode, const QString &areaCode, const QString &number);
    int centreCount() const;
    void selectCentre(int index);
    int groupCount() const;
    // Chooses a group and reads its members afresh, also when it is the
    // group already chosen.
    void selectGroup(int index);

    // The status line.
    void showStatus(const QString &text);
    QString statusText() const;

    // --- the compose panel's controls (ComposePanel) and the status line ---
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
    QLabel *lblEvent = nullptr; // hidden; mirrors the last call state

    // --- queue panel ---
    QGroupBox *fraQueue = nullptr;
    QListWidget *MessageQueue = nullptr;
    QPlainTextEdit *txtMessageQueue = nullptr;

    // --- group panel ---
    QGroupBox *fraGroup = nullptr;
    QComboBox *cmbGroupName = nullptr;
    QListWidget *lstGroup = nullptr;

    // --- menus ---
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

    // --- timers (nominal intervals, scaled through Clock). The call
    // session owns timSendMessages, timCommEvent, timSendCR, timResponse,
    // timUnloadfrmResponse and timSafetyTimer; these point to them. ---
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

    // --- shared run state ---
    // Set while a call is up (the line and send-run code set it, HangUp
    // clears it); the idle animation and the command-line timers watch it.
    bool CallUp = false;

    // --- toolbar (frmmain.cpp); icons 0-6 top row, 7-9 fraDirectory,
    // 10-13 fraGroup. The group icons trigger these actions.
    QGroupBox *fraDirectory = nullptr;
    QAction *actAddToGroup = nullptr, *actUseGroup = nullptr,
            *actAddGroup = nullptr, *actDeleteGroup = nullptr;
    QMenu *mnuPopUp2 = nullptr; // on lstGroup: mnuRemoveName
    QMenu *mnuTelephoneDir = nullptr, *mnuData = nullptr, *mnuHelpMenu = nullptr;
    QAction *mnuSeparator11 = nullptr; // after mnuInsert

    // The panels' effect on the window: the queue panel adds 1770 twips of
    // height, the group panel 3190 twips of width. The view commands call
    // these; they do not store the settings.
    void setQueuePanelVisible(bool visible);
    void setGroupPanelVisible(bool visible);
    // Twips (1440 per logical inch) to logical pixels on this screen.
    int twipsToPixelsX(double twips) const;
    int twipsToPixelsY(double twips) const;

    // mnuInsert asks this for the file to insert; empty means cancelled.
    // Tests replace it to avoid the real file dialog.
    std::function<QString(QWidget *parent, const QString &startFolder)> insertFileChooser;

    // Renders help for mnuContents / mnuSearch (frmmain_help.cpp).
    void showHelp(bool search);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState m_state;
    QueueService *m_queue = nullptr;
    DebugPanes *m_debugPanes = nullptr;
    frmDebug *m_frmDebug = nullptr;

    // --- hooks the subsystem files define, called from frmmain.cpp ---
    // Constructor, after every widget, menu and timer exists: each file
    // connects its own commands and timers.
    void setupQueueCommands();  // frmmain_queue.cpp (also creates frmDebug)
    void setupLineCommands();   // frmmain_line.cpp
    void setupRemote();         // frmmain_remote.cpp
    void setupOutbox();         // frmmain_outbox.cpp: mnuLog and Send Again
    // Start-up: InitializeTapi (frmmain_line.cpp).
    void InitializeTapi();
    // Start-up: the dialling location's country code; false when the
    // telephony layer cannot say (frmmain_line.cpp).
    bool GetLocationCodes(QString *countryCode);
    // End of start-up: examine the command line (frmmain_remote.cpp).
    void examineCommandLine();
    // Unload: CloseCommunicationsPort then ShutdownTapi (frmmain_line.cpp).
    void shutdownLine();
    // Unload: close and release the debug window (frmmain_queue.cpp).
    void unloadDebugWindow();

    // --- frmmain.cpp private state ---
    void buildWidgets();
    void buildMenus();
    void buildTimers();
    void buildToolbar();
    void Form_Load();
    void Form_QueryUnload();
    void Form_Unload();
    // Shows or hides the queue and group panels and sizes the window.
    void applyPanels(bool queueView, bool groupView);
    void toolIconClicked(int index);
    void animate();
    void insertTextFile();     // frmmain_compose.cpp
    void setupHelpCommands();  // frmmain_help.cpp
    void showReadme();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QWidget *m_central = nullptr;
    ComposePanel *m_compose = nullptr;
    QLabel *Picture1 = nullptr; // the compose panel's logo picture
    QFrame *linQueueSeparator = nullptr;
    QFrame *linStatusTop = nullptr;
    QLabel *imgSbar = nullptr;
    QList<ToolIcon *> picToolIcons;
    bool m_unloaded = false;
    bool m_queueView = false;
    bool m_groupView = false;
    int m_animFrame = 0;
    QPoint m_loadedPos;     // where Load put the window, in pixels
    QPointF m_loadedTwips;  // and the stored twips it came from
    int m_baseWidth = 0;
    int m_baseHeight = 0;

    // --- frmmain_queue.cpp private state ---
public:
    // Writes the queue to queue.dat (an empty queue removes the file) and
    // empties the list box; false when the file could not be written, in
    // which case the previous queue.dat and the queue in memory are kept.
    bool SaveQueue(bool atShutDown = false);
    bool ClearQueue();
    // The hand-over: moves the queue into the SendList, sorted by centre,
    // with its reporting; true when there is something to send.
    bool MoveQueueToSendList();
private:
    enum class NameQueueKind { Plain, Send, Group };
    void mnuQueue_Click();
    void mnuSend_Click();
    void mnuSendSingle_Click();
    void mnuViewQueue_Click();
    void mnuRemove_Click();
    void mnuClear_Click();
    void editSelectedQueueEntry(); // double-click and mnuEdit
    void MessageQueue_Click();
    void MessageQueue_PopUp(const QPoint &pos);
    void timCheckSingleMessageSent_Timer();
    bool composeChecksPass();
    void queueForName(QString &Name, NameQueueKind kind);
    // mnuQueue: the compose panel's message joins the queue; false when a
    // check failed or the centre is unknown.
    bool queueComposedMessage();
    void showQueueList();
    void resetComposeForSend();
    void armSendTimer();
    void setQueueCountText(int count);
    int selectedQueueIndex() const;
    void removeQueueLine(int index);

    // --- frmmain_line.cpp private state ---
public:
    // The send run. The timSendMessages tick does nothing while a run is
    // active; otherwise it prepares the SendList and hands it over.
    bool sendRunActive() const;
    void startSendRun();
    CallSession &callSession() { return *m_call; }
private:
    class LineView; // the window as the call session's CallView
    LineView *m_lineView = nullptr;
    CallSession *m_call = nullptr;
    void applyCallLimits(); // MaxDial and Timeout to the session
    void destroyLine(); // from the destructor, while every widget exists

    // --- frmmain_outbox.cpp ---
    void mnuLog_Click();
public:
    // Send Again: the record's fields into the compose panel, then queued.
    void resendRecord(const Outbox::ResendFields &fields);
private:

    // --- frmmain_notices.cpp ---
    void setupFailureNotices();
    class DesktopNotifier *m_notifier = nullptr;
    FailureNotice::RunTally m_runTally;

    // --- frmmain_data.cpp ---
public:
    // After a restore the files on disk are newer than the tables: until
    // the restart, a command that would save the directory, the centres or
    // the groups calls this first; true (after a message) means refused.
    bool refuseTableSave();
    // Set when the user chose to restart after a restore; main() starts the
    // new copy once this one has ended.
    static bool restartRequested();
private:
    void setupDataCommands();
    void mnuExport_Click();
    void mnuBackup_Click();
    void mnuRestore_Click();
    void mnuDisable_Click();
    // Toolbar icon 3 with "TrAce" and "5927" typed: the password prompt.
    // False when the boxes hold anything else (the icon's own command runs).
    bool debugUnlock();
    void dataRestored();
    bool m_restoredAwaitingRestart = false;

    // --- frmmain_compose.cpp ---
    void setupCompose();

    // --- frmmain_remote.cpp private state ---
    class Remote *m_remote = nullptr;                 // published automation class
    class CommandLineRun *m_commandLineRun = nullptr; // a run that ends the program
    bool refuseUncarried(const QString &name, const QString &message);

    // --- frmmain_editors.cpp ---
public:
    // The line layer the service-centre editor lists and configures modems
    // through (frmmain_line.cpp).
    TAPISubs &tapi();
    // The chosen group's member file into lstGroup; lstGroup into it.
    void LoadGroupMembers();
    void SaveGroupMembers();
private:
    void setupEditorCommands();
    void mnuNewSMSC_Click();
    void mnuEditSMSC_Click();
    void mnuDeleteSMSC_Click();
    void centreEdited(const frmSMSCEdit &editor);
    void refillServices(int select);
    void saveServiceCentres();
    void mnuNew_Click();
    void mnuEditPhone_Click();
    void mnuDelete_Click();
    int selectedName() const;
    void openDirectoryItem(const DirectoryEntry &pending, int openedIndex, const QString &what);
    void renameDirectoryName(const QString &oldName, const QString &newName);
    void mnuGroup_Click();
    bool SaveGroupNames(const QString &operation);
    void addNameToGroup();
    void mnuRemoveName_Click();
    void addGroup();
    void deleteGroup();
    void queueGroupMessages();
};
