// The command line and the automation class's side of the main window.
//
// A command line names a directory entry and carries the words of a
// message: Load queues it (GetCommandLine) and a CommandLineRun watches the
// send run that follows. The automation methods (RemoteShow..RemoteSend)
// are what the D-Bus object Remote calls; RemoteSend watches its run the same
// way. When the watched run is over the program saves its queue and ends,
// with exit status 0 when the message was recorded as sent and 1 otherwise,
// so that a script or an alarm system can act on the result.
//
// The run is over when the queue service reports that a send step found
// nothing left, not when a call is seen to end: a call can be shorter than
// the 5-second look of tmrCommandLine, and a failed call is dialled again.
// A command line that queued nothing ends at the first look.
//
// A command-line run reports to its caller on standard error: every change
// of the status line, with a time stamp, and at the end one line naming the
// outcome record. A message box that had nobody to answer it (see
// ShowMessage) makes the run a failure.
#include "app/commandline.h"
#include "app/frmmain.h"
#include "diagnostics/debugpanes.h"
#include "app/remote.h"
#include "platform/clock.h"
#include "platform/consolelog.h"
#include "queue/queueservice.h"
#include "queue/textprep.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>


namespace {

const QString kSentStatus = QStringLiteral("Message Sent Successfully");

} // namespace

// The state of one run that ends the program: a command line's message, or
// whatever an automation client asked to send. It listens to the queue
// service: the outbox records written during the run and the run's end.
class CommandLineRun : public QObject
{
public:
    explicit CommandLineRun(QObject *parent) : QObject(parent) {}

    void start()
    {
        if (!active) {
            active = true;
            fresh.clear();
            watched.clear();
        }
        sendRunEnded = false;
    }

    // Records of the run as the queue service reports them.
    void recordWritten(const QString &status, const QueueEntry &record,
                       const Outbox::WriteResult &result)
    {
        if (!active)
            return;
        const Record r{result.ok ? result.path : result.error, status};
        fresh << r;
        // A command line watches its own message; an automation send every
        // message recorded while it runs.
        if (!commandLine || (queued && record.MessageId == entry.MessageId))
            watched << r;
    }

    struct Outcome {
        int status = 1;      // the exit status
        QString line;        // for the caller: the outcome record(s)
    };

    // Status 0 when the watched message (or, for an automation send, every
    // message recorded during the run) was recorded "Message Sent
    // Successfully" and no message box went unanswered.
    Outcome outcome() const
    {
        // A message that never joined the queue may still have left a record
        // saying why (a name not in the directory).
        const QList<Record> &named = watched.isEmpty() && commandLine && !queued ? fresh : watched;

        Outcome out;
        out.status = watched.isEmpty() ? 1 : 0;
        for (const Record &r : watched)
            if (r.status != kSentStatus)
                out.status = 1;
        if (commandLine && !queued)
            out.status = 1;
        if (unattendedMessageCount() > 0)
            out.status = 1;

        QStringList parts;
        for (const Record &r : named)
            parts << r.status + QStringLiteral(" (") + r.file + u')';
        if (parts.isEmpty())
            parts << (commandLine && !queued ? QStringLiteral("Not sent - the message was not queued")
                                             : QStringLiteral("Not sent - no outbox record was written"));
        out.line = QStringLiteral("Outcome: ") + parts.join(QStringLiteral("; "));
        return out;
    }

    bool active = false;
    bool commandLine = false; // started by GetCommandLine
    bool queued = false;      // the command line's message joined the queue
    bool sendRunEnded = false;
    bool report = false;      // status lines and the outcome go to standard error
    QueueEntry entry;         // the command line's message as queued

private:
    struct Record {
        QString file;   // the record's path, or why it could not be written
        QString status;
    };
    QList<Record> fresh;   // every record written during the run
    QList<Record> watched; // those of the watched messages
};

void frmMain::startAsProgram(const QStringList &arguments)
{
    m_programStart = true;
    examineCommandLine(arguments);
}

void frmMain::setupRemote()
{
    m_commandLineRun = new CommandLineRun(this);
    connect(m_queue, &QueueService::runEnded, this,
            [this] { m_commandLineRun->sendRunEnded = true; });
    connect(m_queue, &QueueService::recordWritten, m_commandLineRun,
            [this](const QString &status, const QueueEntry &entry, const Outbox::WriteResult &r) {
                m_commandLineRun->recordWritten(status, entry, r);
            });
    // The caller of a command-line run reads along on standard error.
    connect(txtInfo, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_commandLineRun->report)
            ConsoleLog::line(text);
    });

    // tmrCommandLine waits for the call to come up; tmrCommandCompleted for
    // it to be over. Both end the program only once the send run has ended.
    auto finishRun = [this] {
        tmrCommandLine->stop();
        tmrCommandCompleted->stop();
        const CommandLineRun::Outcome outcome = m_commandLineRun->outcome();
        if (m_commandLineRun->report)
            ConsoleLog::line(outcome.line);
        m_commandLineRun->report = false;
        m_commandLineRun->active = false;
        mnuExit->trigger();
        QCoreApplication::exit(outcome.status);
    };
    connect(tmrCommandLine, &QTimer::timeout, this, [this, finishRun] {
        const CommandLineRun &run = *m_commandLineRun;
        if (!run.active) {
            tmrCommandLine->stop();
        } else if ((run.commandLine && !run.queued) || run.sendRunEnded) {
            finishRun();
        } else if (CallUp) {
            tmrCommandCompleted->start();
            tmrCommandLine->stop();
        }
    });
    connect(tmrCommandCompleted, &QTimer::timeout, this, [this, finishRun] {
        if (!m_commandLineRun->active)
            tmrCommandCompleted->stop();
        else if (!CallUp && m_commandLineRun->sendRunEnded)
            finishRun();
    });
}

void frmMain::examineCommandLine(const QStringList &arguments)
{
    m_remote = new Remote(*this, this);
    QString reason;
    if (!m_remote->publish(&reason)) {
        delete m_remote;
        m_remote = nullptr;
        m_debugPanes->AppendTapiLog(QStringLiteral("Remote automation not available - ") + reason);
    }
    GetCommandLine(arguments);
}

QStringList frmMain::GetCommandLine(const QStringList &args, int MaxArgs)
{
    const QStringList argv = CommandLine::parse(CommandLine::join(args), MaxArgs);
    if (CommandLine::count(argv) == 0)
        return argv;

    setWindowState(windowState() | Qt::WindowMinimized);
    if (CommandLine::startedByAutomation(argv))
        return argv;

    const QString message = CommandLine::messageText(argv);
    txtMessage->setPlainText(message);
    CommandLineRun &run = *m_commandLineRun;
    run.start();
    run.commandLine = true;
    // Only the program's own command line has a caller reading standard
    // error; windows made by tests call this too.
    run.report = m_programStart;
    if (refuseUncarried(argv.at(1), message)) {
        run.queued = false;
        tmrCommandLine->start();
        return argv;
    }
    const int before = m_state.queue.count();
    QString name = argv.at(1);
    QueueMessage(name);
    run.queued = m_state.queue.count() > before;
    if (run.queued)
        run.entry = m_state.queue.queue.last();
    tmrCommandLine->start();
    return argv;
}

// A command line's message that the line cannot carry is not queued. Nobody
// may be at the window to click a message box away, so the reason goes to
// the status line (and so to standard error for the script), into the outbox
// with the recipient the name stands for; the run then ends with status 1.
bool frmMain::refuseUncarried(const QString &name, const QString &message)
{
    const QString refusal = uncarriedRefusal(message);
    if (refusal.isEmpty())
        return false;
    // The status line reaches standard error with its time stamp.
    showStatus(refusal);
    QueueEntry entry;
    entry.Message = message;
    entry.ServiceIndex = -1;
    const int i = FindDirectoryEntry(m_state.directory, name);
    if (i >= 0) {
        const DirectoryEntry &person = m_state.directory.at(i);
        entry.CountryCode = person.CountryCode;
        entry.AreaCode = person.AreaCode;
        entry.Number = person.Number;
        entry.ServiceName = person.Service;
        entry.ServiceIndex = FindServiceIndex(m_state.centres, person.Service);
    }
    m_queue->writeRecord(uncarriedStatus(message), entry);
    return true;
}

void frmMain::RemoteShow()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmMain::RemoteClose()
{
    close();
}

// Automation runs the commands themselves: during a call their menu items
// are disabled, and a disabled action ignores trigger(), which silently lost
// the message.
void frmMain::RemoteQueue()
{
    mnuQueue_Click();
}

void frmMain::RemoteQueueGroup()
{
    const QString text = txtMessage->toPlainText();
    if (lstGroup->count() == 0) {
        showStatus(QStringLiteral("Error Queueing Group Messages By Remote - Group Not Found"));
        return;
    }
    for (int i = 0; i < lstGroup->count(); ++i) {
        // A successful queuing empties the message box.
        txtMessage->setPlainText(text);
        QString name = lstGroup->item(i)->text();
        QueueGroupMessage(name);
    }
}

void frmMain::RemoteSend()
{
    m_commandLineRun->start();
    mnuSend_Click();
    tmrCommandLine->start();
}

void frmMain::setMessageText(const QString &text)
{
    txtMessage->setPlainText(text);
}

void frmMain::setRecipient(const QString &countryCode, const QString &areaCode,
                           const QString &number)
{
    txtCountryCode->setText(countryCode);
    txtAreaCode->setText(areaCode);
    txtNumber->setText(number);
}

int frmMain::centreCount() const
{
    return Services->count();
}

void frmMain::selectCentre(int index)
{
    Services->setCurrentIndex(index);
}

int frmMain::groupCount() const
{
    return cmbGroupName->count();
}

void frmMain::selectGroup(int index)
{
    // Selecting loads the group's members into lstGroup. The list already
    // selects its first group after loading, and choosing the item that is
    // current would change nothing, so the members are always read afresh.
    if (cmbGroupName->currentIndex() == index) {
        const QSignalBlocker quiet(cmbGroupName);
        cmbGroupName->setCurrentIndex(-1);
    }
    cmbGroupName->setCurrentIndex(index);
}

void frmMain::WaitSecs(int seconds)
{
    Clock::waitSecs(seconds);
}
