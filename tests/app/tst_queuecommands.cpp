// The queue commands of the main window, driven through its menus, list and
// timers, with message boxes answered by a recorder and a data folder of the
// test's own.
#include "app/frmmain.h"
#include "diagnostics/debugpanes.h"
#include "diagnostics/frmdebug.h"
#include "platform/datalocation.h"
#include "queue/textprep.h"
#include "store/datafiles.h"
#include "support/testenv.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>

namespace {

using TestEnv::centre;

// Builds a directory entry whose country and area codes are the same "44" and "0207" that
// compose() uses by default, so a message queued by name matches a composed one apart from number
// and centre.
DirectoryEntry person(const QString &name, const QString &number, const QString &service)
{
    return DirectoryEntry{name, QStringLiteral("44"), QStringLiteral("0207"), number, service};
}

// Collects the text of every row in row order, so a whole list can be compared in one QCOMPARE.
QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Skips index 0 because queue, send-list and saved vectors keep a placeholder there. For example,
// one queued message saves as two entries, and handOverSortsByCentre finds the placeholder text at
// send-list index 0.
QStringList messages(const QVector<QueueEntry> &table)
{
    QStringList out;
    for (int i = 1; i < table.size(); ++i)
        out << table.at(i).Message;
    return out;
}

} // namespace

// Each test builds its own main window over a fresh data folder. It drives the window through its
// actions, list widget and timers, then checks the queue state, the list lines, the status text,
// the outbox records and queue.dat.
class tst_QueueCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void queueChecks_data();
    void queueChecks();
    void queueNumbersAndCounts();
    void substitutionByCentreName_data();
    void substitutionByCentreName();
    void unknownCentreWritesRecord();
    void queueByName();
    void queueByNameChoosesLastCentreOfThatName();
    void unknownNameWritesOneRecord();
    void sendCommand();
    void handOverSortsByCentre();
    void handOverRecordsDeletedCentre();
    void tickMovesQueue();
    void singleSendSavesAndRestores();
    void secondSingleSendKeepsSetAside();
    void emptyQueueSaveRemovesFile();
    void failedSaveKeepsOldFile();
    void listCommands();
    void clearAsksFirst();
    void popUpEnabling_data();
    void popUpEnabling();
    void viewQueueToggles();
    void debugWindowFromStartUp();

private:
    // Writes the centre table and the directory into the data folder before the window is built,
    // so the new window finds them. Returns nullptr if either save fails, which each test stops on
    // with QVERIFY(w).
    frmMain *open(const QVector<ServiceCentre> &centres = {},
                  const QVector<DirectoryEntry> &directory = {});
    // Fills the compose panel. The code defaults give list lines such as "Alpha 44 0207 5551234".
    void compose(const QString &text, const QString &service, const QString &cc = "44",
                 const QString &ac = "0207", const QString &number = "5551234");
    QStringList outboxRecords() const;
    QString outboxText(const QString &file) const;

    TestEnv::Folders m_folders;
    // Owned here so cleanup() can destroy each test's window before the next test's folder is
    // made.
    std::unique_ptr<frmMain> m_w;
    // Message boxes recorded by the environment set up in initTestCase, instead of being shown.
    QList<TestEnv::Prompt> m_prompts;
    // The button the recorder reports as pressed. init() resets it to Ok.
    MsgResult m_answer = MsgResult::Ok;
};

void tst_QueueCommands::initTestCase()
{
    // Routes message boxes to m_prompts and answers them from m_answer. A failure here stops the
    // whole run, since every window test depends on it.
    QVERIFY(TestEnv::useForWindowTests(m_folders, &m_prompts, &m_answer));
    // Timers at a hundredth of their nominal intervals.
    qputenv("TELLARO_TIME_SCALE", "0.01");
}

void tst_QueueCommands::init()
{
    // A new home folder per test, so queue.dat, outbox records and settings never carry over.
    QVERIFY(m_folders.newHome());
    // Queue pane shown and group pane hidden. Beta becomes the default centre, which queueByName
    // relies on for a member without a centre.
    SaveSetting(QStringLiteral("Queue"), QStringLiteral("View"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("Group"), QStringLiteral("View"), QStringLiteral("0"));
    SaveSetting(QStringLiteral("SMSC"), QStringLiteral("Default"), QStringLiteral("Beta"));
    m_prompts.clear();
    m_answer = MsgResult::Ok;
}

void tst_QueueCommands::cleanup()
{
    // The window and its timers go away before the next test's folder exists, so no late tick can
    // act on it.
    m_w.reset();
}

frmMain *tst_QueueCommands::open(const QVector<ServiceCentre> &centres,
                                 const QVector<DirectoryEntry> &directory)
{
    const DataFolder f = m_folders.folder();
    QDir().mkpath(f.outbox());
    QDir().mkpath(f.dataDir());
    // With no table given, Alpha is centre index 0 and Beta index 1.
    const QVector<ServiceCentre> c = centres.isEmpty()
        ? QVector<ServiceCentre>{centre("Alpha"), centre("Beta")} : centres;
    if (!DataFiles::saveServiceCentres(f.smsc(), c).ok())
        return nullptr;
    if (!DataFiles::saveDirectory(f.phones(), directory).ok())
        return nullptr;
    // Replaces any earlier window. The old one is destroyed here.
    m_w = std::make_unique<frmMain>();
    m_w->show();
    return m_w.get();
}

void tst_QueueCommands::compose(const QString &text, const QString &service, const QString &cc,
                                const QString &ac, const QString &number)
{
    // Exact, case-sensitive lookup, so centres whose names differ only in letter case are told
    // apart. A miss records a failure and returns from compose only; the calling test goes on.
    const int i = m_w->Services->findText(service, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(i >= 0, qPrintable(service));
    m_w->Services->setCurrentIndex(i);
    m_w->txtCountryCode->setText(cc);
    m_w->txtAreaCode->setText(ac);
    m_w->txtNumber->setText(number);
    m_w->txtMessage->setPlainText(text);
}

// Sorted by name. Tests use this to count the records written for messages that could not be
// queued or sent.
QStringList tst_QueueCommands::outboxRecords() const
{
    return QDir(m_folders.folder().outbox())
        .entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
}

// Returns an empty string when the record cannot be opened, so the contains() checks on it then
// fail.
QString tst_QueueCommands::outboxText(const QString &file) const
{
    QFile f(m_folders.folder().outbox() + u'/' + file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// Each row leaves a field out, and the prompt expected is the first failing check in the order
// text, centre, country code, area code, number. The first row, with everything missing, still
// gets only the text prompt. A missing centre sends focus to txtMessage, not to the centre box.
void tst_QueueCommands::queueChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("noCentre");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("ac");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no text, all else missing too")
        << "" << true << "" << "" << "" << "Please Enter Some Text For Your Message" << "txtMessage";
    QTest::newRow("no centre") << "hi" << true << "44" << "0207" << "555"
                               << "Please Set Up Your Pager Network" << "txtMessage";
    QTest::newRow("no country code") << "hi" << false << "" << "" << ""
                                     << "Please Enter A Country Code" << "txtCountryCode";
    QTest::newRow("no area code") << "hi" << false << "44" << "" << "555"
                                  << "Please Enter A City Code" << "txtAreaCode";
    QTest::newRow("no number") << "hi" << false << "44" << "0207" << ""
                               << "Please Enter A Telephone Number" << "txtNumber";
}

void tst_QueueCommands::queueChecks()
{
    QFETCH(QString, text);
    QFETCH(bool, noCentre);
    QFETCH(QString, cc);
    QFETCH(QString, ac);
    QFETCH(QString, number);
    QFETCH(QString, prompt);
    QFETCH(QString, focus);
    // A centre table whose only centre has no name shows an empty Services text.
    frmMain *w = noCentre ? open({centre(QString())}) : open();
    QVERIFY(w);
    // A centre is selected only in rows that have a named one.
    if (!noCentre)
        w->Services->setCurrentIndex(0);
    w->txtCountryCode->setText(cc);
    w->txtAreaCode->setText(ac);
    w->txtNumber->setText(number);
    w->txtMessage->setPlainText(text);
    // Each check guards both the queue command and the single-message send.
    for (QAction *command : {w->mnuQueue, w->mnuSendSingle}) {
        // Cleared per command, so each command's single prompt is counted on its own.
        m_prompts.clear();
        // Focus ends on Names, which is in no row's focus column. The focus check below therefore
        // shows the command itself moved focus to the field that needs input.
        w->txtMessage->setFocus();
        w->Names->setFocus();
        command->trigger();
        // Exactly one prompt: checking stops at the first missing field.
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, prompt);
        QCOMPARE(m_prompts[0].style, 64);
        QCOMPARE(m_prompts[0].title, QStringLiteral("Tellaro"));
        QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), focus);
        // A refused command queues nothing, lists nothing and arms no send.
        QCOMPARE(w->state().queue.count(), 0);
        QCOMPARE(w->MessageQueue->count(), 0);
        QVERIFY(!w->timSendMessages->isActive());
    }
    // Neither command saved the queue aside. A single send that passes its checks does, as
    // singleSendSavesAndRestores shows.
    QVERIFY(!QFile::exists(w->state().folder.queue()));
}

void tst_QueueCommands::queueNumbersAndCounts()
{
    frmMain *w = open();
    QVERIFY(w);
    const QStringList counts = {"1 Message in Queue", "2 Messages in Queue", "3 Messages in Queue"};
    for (int i = 1; i <= 3; ++i) {
        // Only the second message goes to Beta. Numbers run 555001 to 555003.
        compose(QStringLiteral("message %1").arg(i), i == 2 ? "Beta" : "Alpha", "44", "0207",
                QStringLiteral("55500%1").arg(i));
        w->mnuQueue->trigger();
        QCOMPARE(w->state().queue.count(), i);
        // MessageId equals the entry's position, counted from 1 after the placeholder.
        QCOMPARE(w->state().queue.queue.at(i).MessageId, i);
        // The Beta message also has ServiceIndex 0. The index is filled in at hand-over, where
        // handOverSortsByCentre sees 0 and 1.
        QCOMPARE(w->state().queue.queue.at(i).ServiceIndex, 0);
        // Singular wording for one message, plural from two.
        QCOMPARE(w->statusText(), counts.at(i - 1));
        QVERIFY(w->txtMessage->toPlainText().isEmpty());
        // The compose text is cleared, while the preview and the list's current row follow the
        // message just queued.
        QCOMPARE(w->txtMessageQueue->toPlainText(), QStringLiteral("message %1").arg(i));
        QCOMPARE(w->MessageQueue->currentRow(), i - 1);
    }
    QCOMPARE(lines(w->MessageQueue), QStringList({"Alpha 44 0207 555001", "Beta 44 0207 555002",
                                                  "Alpha 44 0207 555003"}));
    QVERIFY(m_prompts.isEmpty());
    // Queueing alone writes no outbox record.
    QVERIFY(outboxRecords().isEmpty());
}

// The flag says whether the stored message is the FindAsciiCharacter form of the text or the text
// as typed. The centre name decides. The rows in other letter cases fix the outcome for those
// spellings too.
void tst_QueueCommands::substitutionByCentreName_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("substituted");
    QTest::newRow("TAP centre") << "Alpha" << true;
    QTest::newRow("Orange network") << "Orange UK" << false;
    QTest::newRow("Vodafone network") << "Vodafone" << false;
    QTest::newRow("Libertel network") << "libertel nl" << false;
    QTest::newRow("Orange over TAP") << "ORANGE tap" << true;
}

void tst_QueueCommands::substitutionByCentreName()
{
    QFETCH(QString, service);
    QFETCH(bool, substituted);
    frmMain *w = open({centre("Alpha"), centre("Orange UK"), centre("ORANGE tap"),
                       centre("Vodafone"), centre("libertel nl")});
    QVERIFY(w);
    // Pound sign, braces, brackets, bar and tilde, to give FindAsciiCharacter something to change.
    const QString typed = QStringLiteral("Costs \u00a35 {approx} [A|B] ~ok");
    QString safe = typed;
    FindAsciiCharacter(safe);
    // Guards against a vacuous pass: if the text came through unchanged, both expectations would
    // be equal.
    QVERIFY(safe != typed);
    compose(typed, service);
    w->mnuQueue->trigger();
    QCOMPARE(w->state().queue.count(), 1);
    QCOMPARE(w->state().queue.queue.at(1).Message, substituted ? safe : typed);
}

void tst_QueueCommands::unknownCentreWritesRecord()
{
    frmMain *w = open();
    QVERIFY(w);
    compose(QStringLiteral("for a centre that has gone"), "Beta");
    // The centre was deleted after the list of centres was filled.
    w->state().centres.removeLast();
    w->mnuQueue->trigger();
    // The message is neither queued nor listed. Its record goes to the outbox instead.
    QCOMPARE(w->state().queue.count(), 0);
    QCOMPARE(w->MessageQueue->count(), 0);
    // The status text ends with two spaces, as several statuses here do.
    QCOMPARE(w->statusText(), QStringLiteral("Pager Network Details not Found  "));
    const QStringList records = outboxRecords();
    // One record holds the status, the "Unknown Pager Network" marker and the message body.
    QCOMPARE(records.size(), 1);
    const QString text = outboxText(records.at(0));
    QVERIFY2(text.contains(QStringLiteral("Pager Network Details not Found")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Unknown Pager Network")));
    QVERIFY(text.contains(QStringLiteral("for a centre that has gone")));
}

void tst_QueueCommands::queueByName()
{
    // Anne names Gamma, Bill names no centre, and Cleo names a centre that is not in the table.
    frmMain *w = open({centre("Alpha"), centre("Beta"), centre("Gamma")},
                      {person("Anne", "5551111", "Gamma"), person("Bill", "5552222", ""),
                       person("Cleo", "5553333", "Deleted Centre")});
    QVERIFY(w);

    // QueueMessage: the person's centre, queued and the send armed.
    w->Services->setCurrentIndex(0);
    w->txtMessage->setPlainText(QStringLiteral("one"));
    // Upper-case "ANNE" still finds Anne, so the name lookup ignores letter case here.
    QString name = QStringLiteral("ANNE");
    w->QueueMessage(name);
    QCOMPARE(w->state().queue.count(), 1);
    QCOMPARE(w->state().queue.queue.at(1).ServiceName, QStringLiteral("Gamma"));
    QCOMPARE(w->state().queue.queue.at(1).Number, QStringLiteral("5551111"));
    // QueueMessage arms the send timer. It is stopped below so that the later messages stay in the
    // queue.
    QVERIFY(w->timSendMessages->isActive());
    QCOMPARE(w->statusText(), QStringLiteral("Waiting to Send  "));
    w->timSendMessages->stop();

    // A group member without a centre goes to the default centre (Beta).
    w->Services->setCurrentIndex(0);
    w->txtMessage->setPlainText(QStringLiteral("two"));
    name = QStringLiteral("Bill");
    // Queuing for a group member leaves the timer off and shows the count instead of "Waiting to
    // Send".
    w->QueueGroupMessage(name);
    QCOMPARE(w->state().queue.queue.at(2).ServiceName, QStringLiteral("Beta"));
    QVERIFY(!w->timSendMessages->isActive());
    QCOMPARE(w->statusText(), QStringLiteral("2 Messages in Queue"));

    // The same person by the automation's call keeps the selected centre.
    w->Services->setCurrentIndex(0);
    w->txtMessage->setPlainText(QStringLiteral("three"));
    // Bill again, but through RemoteQueueName: with no centre of his own, the selected Alpha is
    // used rather than the default Beta.
    w->RemoteQueueName(name);
    QCOMPARE(w->state().queue.queue.at(3).ServiceName, QStringLiteral("Alpha"));

    // A person whose centre no longer exists keeps the selection as well.
    w->Services->setCurrentIndex(2);
    w->txtMessage->setPlainText(QStringLiteral("four"));
    name = QStringLiteral("Cleo");
    // Selection is Gamma (index 2), and Cleo's missing centre does not override it.
    w->RemoteQueueName(name);
    QCOMPARE(w->state().queue.queue.at(4).ServiceName, QStringLiteral("Gamma"));
    QCOMPARE(w->state().queue.count(), 4);
    // Every name here was found, so no record is written.
    QVERIFY(outboxRecords().isEmpty());
}

// Two centres of one name (an old one kept beside its successor): queuing
// by name chooses the last, as choosing it in the box would, and typing goes
// on in the message.
void tst_QueueCommands::queueByNameChoosesLastCentreOfThatName()
{
    frmMain *w = open({centre("Gamma"), centre("Beta"), centre("Gamma")},
                      {person("Anne", "5551111", "Gamma")});
    QVERIFY(w);
    // Made active so that focus changes take effect and hasFocus() can become true.
    QApplication::setActiveWindow(w);
    w->Names->setFocus();
    w->Services->setCurrentIndex(1);
    w->txtMessage->setPlainText(QStringLiteral("one"));
    QString name = QStringLiteral("Anne");
    w->QueueMessage(name);
    // Index 2, the second Gamma, rather than index 0.
    QCOMPARE(w->Services->currentIndex(), 2);
    // Waited for, because focus may reach txtMessage only after events are processed.
    QTRY_VERIFY(w->txtMessage->hasFocus());
    // Stops the send QueueMessage armed before cleanup.
    w->timSendMessages->stop();
}

void tst_QueueCommands::unknownNameWritesOneRecord()
{
    frmMain *w = open({}, {person("Anne", "5551111", "Alpha")});
    QVERIFY(w);
    compose(QStringLiteral("already queued"), "Alpha");
    // One message queued first, to show that the failed name leaves it alone.
    w->mnuQueue->trigger();
    w->txtMessage->setPlainText(QStringLiteral("for nobody"));
    QString name = QStringLiteral("Zed");
    w->QueueMessage(name);
    QCOMPARE(w->statusText(), QStringLiteral("Name Not in Telephone Directory  "));
    // The queue still holds only the earlier message, and no send is armed.
    QCOMPARE(w->state().queue.count(), 1);
    QCOMPARE(w->MessageQueue->count(), 1);
    QVERIFY(!w->timSendMessages->isActive());
    const QStringList records = outboxRecords();
    QCOMPARE(records.size(), 1);
    const QString text = outboxText(records.at(0));
    QVERIFY2(text.contains(QStringLiteral("Aborted - Zed is not in Telephone Directory")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("for nobody")));
    // No centre was chosen for it, so none is named.
    QVERIFY(text.contains(QStringLiteral("Unknown Pager Network")));
}

void tst_QueueCommands::sendCommand()
{
    frmMain *w = open();
    QVERIFY(w);
    // Nothing queued and nothing composed: the queue command's prompt, no run.
    w->mnuSend->trigger();
    // One prompt from the queue checks, since the text is empty.
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY(!w->timSendMessages->isActive());

    // Nothing queued but a message composed: it is queued and sent.
    compose(QStringLiteral("hello"), "Beta");
    // This time mnuSend queues the composed message first and then starts the send timer.
    w->mnuSend->trigger();
    QCOMPARE(w->state().queue.count(), 1);
    QVERIFY(w->timSendMessages->isActive());
    QCOMPARE(w->statusText(), QStringLiteral("Waiting to Send  "));
    // Area code and number are cleared after queueing. The country code is not checked here.
    QVERIFY(w->txtAreaCode->text().isEmpty());
    QVERIFY(w->txtNumber->text().isEmpty());
    QVERIFY(w->txtMessageQueue->toPlainText().isEmpty());
    QVERIFY(w->MessageQueue->selectedItems().isEmpty());
    // No directory name stays selected.
    QCOMPARE(w->Names->currentIndex(), -1);
    // A single-message send is not under way: the restore stays off.
    QVERIFY(!w->timCheckSingleMessageSent->isActive());
}

void tst_QueueCommands::handOverSortsByCentre()
{
    frmMain *w = open();
    QVERIFY(w);
    // Queued out of centre order: Beta, Alpha, Beta.
    for (const char *c : {"Beta", "Alpha", "Beta"}) {
        compose(QStringLiteral("to %1").arg(QLatin1String(c)), QLatin1String(c));
        w->mnuQueue->trigger();
    }
    // True when there was something to hand over.
    QVERIFY(w->MoveQueueToSendList());
    const QVector<QueueEntry> &list = w->state().queue.sendList;
    // The placeholder plus the three messages.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).Message, QStringLiteral("You Should Never See This Message"));
    // Sorted by the centre's position in the table. The Alpha message comes first, and each
    // ServiceIndex is set to that position.
    QCOMPARE(list.at(1).Message, QStringLiteral("to Alpha"));
    QCOMPARE(list.at(1).ServiceIndex, 0);
    QCOMPARE(list.at(2).ServiceIndex, 1);
    QCOMPARE(list.at(3).ServiceIndex, 1);
    // The queue and its list are emptied by the hand-over.
    QCOMPARE(w->state().queue.count(), 0);
    QCOMPARE(w->MessageQueue->count(), 0);

    // Nothing left: no second run.
    w->state().queue.resetSendList();
    QVERIFY(!w->MoveQueueToSendList());
    // Trailing two spaces, as in the other status texts.
    QCOMPARE(w->statusText(), QStringLiteral("There are no more messages in the queue  "));
}

void tst_QueueCommands::handOverRecordsDeletedCentre()
{
    frmMain *w = open({centre("Alpha"), centre("Beta"), centre("Gamma")});
    QVERIFY(w);
    for (const char *c : {"Gamma", "Beta", "Alpha"}) {
        compose(QStringLiteral("to %1").arg(QLatin1String(c)), QLatin1String(c));
        w->mnuQueue->trigger();
    }
    // Beta is deleted while its message waits.
    w->state().centres.remove(1);
    QVERIFY(w->MoveQueueToSendList());
    // Beta's message is dropped from the send list, and the rest keep centre order.
    QCOMPARE(messages(w->state().queue.sendList), QStringList({"to Alpha", "to Gamma"}));
    // Gamma's ServiceIndex is its current position 1, not the 2 it had when queued.
    QCOMPARE(w->state().queue.sendList.at(2).ServiceIndex, 1);
    QCOMPARE(w->MessageQueue->count(), 0);
    const QStringList records = outboxRecords();
    // One outbox record, for the message whose centre is gone.
    QCOMPARE(records.size(), 1);
    const QString text = outboxText(records.at(0));
    QVERIFY(text.contains(QStringLiteral("Pager Network Details not Found")));
    QVERIFY(text.contains(QStringLiteral("to Beta")));
}

void tst_QueueCommands::tickMovesQueue()
{
    frmMain *w = open();
    QVERIFY(w);
    compose(QStringLiteral("via the timer"), "Alpha");
    w->mnuSend->trigger();
    QVERIFY(w->timSendMessages->isActive());
    // The timer scale of 0.01 set in initTestCase lets the tick arrive well within 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(w->state().queue.count(), 0, 5000);
    QCOMPARE(w->MessageQueue->count(), 0);
}

void tst_QueueCommands::singleSendSavesAndRestores()
{
    frmMain *w = open();
    QVERIFY(w);
    QVERIFY(!w->timCheckSingleMessageSent->isActive());
    for (const char *m : {"waiting 1", "waiting 2"}) {
        compose(QLatin1String(m), "Beta");
        w->mnuQueue->trigger();
    }
    compose(QStringLiteral("urgent"), "Alpha");
    // Keeps the restore check stopped before the single send, so its active state below comes from
    // that send.
    w->timCheckSingleMessageSent->stop();
    w->mnuSendSingle->trigger();

    // The two waiting messages are in queue.dat; only the urgent one is queued.
    QVector<QueueEntry> saved;
    // queue.dat now holds the two messages set aside, read back through the same loader the window
    // uses.
    QVERIFY(DataFiles::loadQueue(w->state().folder.queue(), &saved).ok());
    QCOMPARE(messages(saved), QStringList({"waiting 1", "waiting 2"}));
    QCOMPARE(messages(w->state().queue.queue), QStringList({"urgent"}));
    // Only the urgent message is listed while the others are set aside.
    QCOMPARE(lines(w->MessageQueue), QStringList({"Alpha 44 0207 5551234"}));
    // Both the restore check and the send are armed by the single send.
    QVERIFY(w->timCheckSingleMessageSent->isActive());
    QVERIFY(w->timSendMessages->isActive());

    // Hand the urgent one over ourselves so no line is needed for the test.
    w->timSendMessages->stop();
    QVERIFY(w->MoveQueueToSendList());
    // Another message is queued while it is being sent.
    compose(QStringLiteral("meanwhile"), "Alpha");
    w->mnuQueue->trigger();

    // The run sends the urgent one, then the one queued meanwhile; the
    // step after that finds nothing left and the run is over.
    w->state().queue.resetSendList();
    QVERIFY(w->MoveQueueToSendList());
    // While the run still has work, the restore check stays armed and the set-aside messages stay
    // on disk.
    QVERIFY(w->timCheckSingleMessageSent->isActive());
    w->state().queue.resetSendList();
    // False: nothing left, so the run is over and the restore may happen.
    QVERIFY(!w->MoveQueueToSendList());

    // The restore check brings the saved two back and disarms itself.
    QTRY_VERIFY_WITH_TIMEOUT(!w->timCheckSingleMessageSent->isActive(), 5000);
    QCOMPARE(messages(w->state().queue.queue), QStringList({"waiting 1", "waiting 2"}));
    // The restored entries carry MessageId 1 and 2 in their restored order.
    QCOMPARE(w->state().queue.queue.at(1).MessageId, 1);
    QCOMPARE(w->state().queue.queue.at(2).MessageId, 2);
    QCOMPARE(w->MessageQueue->count(), 2);
    // The first restored line is selected and previewed. The count shows in the status text.
    QCOMPARE(w->MessageQueue->item(0)->text(), QStringLiteral("Beta 44 0207 5551234"));
    QCOMPARE(w->MessageQueue->currentRow(), 0);
    QCOMPARE(w->statusText(), QStringLiteral("2 Messages in Queue"));
}

// A second single send while the first is under way used to save the
// emptied queue over queue.dat, losing the messages set aside there.
void tst_QueueCommands::secondSingleSendKeepsSetAside()
{
    frmMain *w = open();
    QVERIFY(w);
    for (const char *m : {"waiting 1", "waiting 2"}) {
        compose(QLatin1String(m), "Beta");
        w->mnuQueue->trigger();
    }
    compose(QStringLiteral("urgent"), "Alpha");
    // First single send: the two waiting messages go to queue.dat.
    w->mnuSendSingle->trigger();
    w->timSendMessages->stop();
    // The urgent message is now in the send list, so a send is under way.
    QVERIFY(w->MoveQueueToSendList());

    compose(QStringLiteral("urgent too"), "Alpha");
    m_prompts.clear();
    // Refused with one prompt, so queue.dat is not written over.
    w->mnuSendSingle->trigger();
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY2(m_prompts.first().text.contains(QStringLiteral("being sent")),
             qPrintable(m_prompts.first().text));
    QVector<QueueEntry> saved;
    QVERIFY(DataFiles::loadQueue(w->state().folder.queue(), &saved).ok());
    QCOMPARE(messages(saved), QStringList({"waiting 1", "waiting 2"}));
    // The refused message stays in the compose panel to be sent later.
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("urgent too"));

    // The first one's run ends: the set-aside messages come back.
    w->state().queue.resetSendList();
    QVERIFY(!w->MoveQueueToSendList());
    // The restore check then puts the two waiting messages back.
    QTRY_VERIFY_WITH_TIMEOUT(!w->timCheckSingleMessageSent->isActive(), 5000);
    QCOMPARE(messages(w->state().queue.queue), QStringList({"waiting 1", "waiting 2"}));
}

void tst_QueueCommands::emptyQueueSaveRemovesFile()
{
    frmMain *w = open();
    QVERIFY(w);
    // Leaves a queue.dat holding one encoded empty entry, so there is an old file to remove.
    QFile old(w->state().folder.queue());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(DataFiles::encode(QueueEntry()));
    old.close();
    // Saving an empty queue deletes the file rather than writing an empty one.
    QVERIFY(w->SaveQueue());
    QVERIFY(!QFile::exists(w->state().folder.queue()));

    // A queue is written as placeholder + entries and the list box emptied.
    compose(QStringLiteral("kept"), "Alpha");
    w->mnuQueue->trigger();
    QVERIFY(w->SaveQueue());
    QVector<QueueEntry> saved;
    QVERIFY(DataFiles::loadQueue(w->state().folder.queue(), &saved).ok());
    // Two entries: the placeholder and the one message.
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(1), w->state().queue.queue.at(1));
    // SaveQueue empties the list box but leaves the queue in memory.
    QCOMPARE(w->MessageQueue->count(), 0);
    QCOMPARE(w->state().queue.count(), 1);
}

void tst_QueueCommands::failedSaveKeepsOldFile()
{
    frmMain *w = open();
    QVERIFY(w);
    // The previous queue.dat: one message.
    QueueEntry before;
    before.Message = QStringLiteral("saved earlier");
    before.ServiceName = QStringLiteral("Alpha");
    // The earlier queue.dat: placeholder plus one entry.
    QVERIFY(DataFiles::saveQueue(w->state().folder.queue(), {QueueEntry(), before}).ok());
    QFile f(w->state().folder.queue());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Kept to check, byte for byte, that the failed save left the file as it was.
    const QByteArray oldBytes = f.readAll();
    f.close();

    // 300 characters, so the saved queue cannot fit under the 200-byte limit set below.
    compose(QString(300, u'x'), "Alpha");
    w->mnuQueue->trigger();
    // Composed but not queued: the single send saves the queue aside first, and that save is the
    // one that fails.
    compose(QStringLiteral("urgent"), "Beta");

    // A full disk: no file may grow past 200 bytes while we save.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past RLIMIT_FSIZE fails with an error instead of ending the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so setrlimit can raise it again afterwards.
    small.rlim_cur = 200;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    w->mnuSendSingle->trigger();
    // Limit and handler are restored at once, before the file is read or anything else writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(f.open(QIODevice::ReadOnly));
    // The failed save neither truncated nor replaced the earlier file.
    QCOMPARE(f.readAll(), oldBytes);
    f.close();
    // Nothing was cleared or sent: the queue and its list are as they were.
    QCOMPARE(messages(w->state().queue.queue), QStringList({QString(300, u'x')}));
    QCOMPARE(w->MessageQueue->count(), 1);
    QVERIFY(!w->timSendMessages->isActive());
    QVERIFY(!w->timCheckSingleMessageSent->isActive());
    // The status reports that the queue was not saved.
    QVERIFY2(w->statusText().contains(QStringLiteral("not saved")), qPrintable(w->statusText()));
    // The urgent message stays composed, ready to try again.
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("urgent"));
}

void tst_QueueCommands::listCommands()
{
    frmMain *w = open({centre("Alpha"), centre("Beta")});
    QVERIFY(w);
    const QStringList texts = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        // Numbers 550, 551 and 552. The second message goes to Beta.
        compose(texts.at(i), i == 1 ? "Beta" : "Alpha", "44", "0207", QStringLiteral("55%1").arg(i));
        w->mnuQueue->trigger();
    }

    // Clicking a line previews its message.
    QListWidget *list = w->MessageQueue;
    // A click on a row previews that row's message.
    const QRect r0 = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r0.center());
    QCOMPARE(w->txtMessageQueue->toPlainText(), QStringLiteral("first"));

    // Double-click takes the entry back into the compose panel.
    w->Services->setCurrentIndex(0);
    const QRect r1 = list->visualItemRect(list->item(1));
    // A plain click comes before the double click, as a real one would, so row 1 is current when
    // the edit runs.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r1.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r1.center());
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("second"));
    QCOMPARE(w->txtNumber->text(), QStringLiteral("551"));
    QCOMPARE(w->Services->currentText(), QStringLiteral("Beta"));
    // The edited entry leaves the queue, and the list keeps the other two in order.
    QCOMPARE(messages(w->state().queue.queue), QStringList({"first", "third"}));
    QCOMPARE(lines(list), QStringList({"Alpha 44 0207 550", "Alpha 44 0207 552"}));
    QVERIFY(w->txtMessageQueue->toPlainText().isEmpty());
    QCOMPARE(w->statusText(), QStringLiteral("2 Messages in Queue"));

    // Without a selected line the commands leave the queue alone.
    list->setCurrentRow(-1, QItemSelectionModel::Clear);
    w->mnuRemove->trigger();
    w->mnuEdit->trigger();
    // Neither command changed the queue while nothing was selected.
    QCOMPARE(w->state().queue.count(), 2);

    // Row 1 now holds "third", since "second" was taken out.
    list->setCurrentRow(1);
    w->mnuEdit->trigger();
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("third"));
    // After "third" was taken, only "first" remains, at row 0.
    list->setCurrentRow(0);
    w->mnuRemove->trigger();
    QCOMPARE(w->state().queue.count(), 0);
    QCOMPARE(list->count(), 0);
    // Removing the only entry empties the status line.
    QCOMPARE(w->statusText(), QString());
}

void tst_QueueCommands::clearAsksFirst()
{
    frmMain *w = open();
    QVERIFY(w);
    for (const char *m : {"a", "b"}) {
        compose(QLatin1String(m), "Alpha");
        w->mnuQueue->trigger();
    }
    // The first clear is answered No, which must keep the queue.
    m_answer = MsgResult::No;
    w->mnuClear->trigger();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts[0].text, QStringLiteral("Are you certain you want to delete all messages "
                                               "waiting in the Message Queue?"));
    // The confirmation uses a different box style from the check prompts' 64.
    QCOMPARE(m_prompts[0].style, 36);
    QCOMPARE(w->state().queue.count(), 2);
    QCOMPARE(w->MessageQueue->count(), 2);

    m_answer = MsgResult::Yes;
    w->mnuClear->trigger();
    QCOMPARE(w->state().queue.count(), 0);
    QCOMPARE(w->MessageQueue->count(), 0);
    // The status line is empty once the queue is cleared.
    QCOMPARE(w->statusText(), QString());
    QVERIFY(w->txtMessageQueue->toPlainText().isEmpty());
}

// Clear needs only lines in the list. Remove, edit and the separators need a selected line.
void tst_QueueCommands::popUpEnabling_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("others");
    QTest::newRow("empty list") << 0 << false << false << false;
    QTest::newRow("lines, none selected") << 2 << false << true << false;
    QTest::newRow("line selected") << 2 << true << true << true;
}

void tst_QueueCommands::popUpEnabling()
{
    QFETCH(int, queued);
    QFETCH(bool, select);
    QFETCH(bool, clear);
    QFETCH(bool, others);
    frmMain *w = open();
    QVERIFY(w);
    for (int i = 0; i < queued; ++i) {
        compose(QStringLiteral("m%1").arg(i), "Alpha");
        w->mnuQueue->trigger();
    }
    // Selects row 0, or clears the selection, as the row asks.
    w->MessageQueue->setCurrentRow(select ? 0 : -1,
                                   select ? QItemSelectionModel::ClearAndSelect
                                          : QItemSelectionModel::Clear);
    // Emitting the signal opens the menu as the list's context request would, without clicking at
    // a position.
    Q_EMIT w->MessageQueue->customContextMenuRequested(QPoint(5, 5));
    // Waited for, since the menu appears through event processing.
    QTRY_VERIFY(w->mnuPopUp->isVisible());
    QCOMPARE(w->mnuClear->isEnabled(), clear);
    QCOMPARE(w->mnuRemove->isEnabled(), others);
    QCOMPARE(w->mnuEdit->isEnabled(), others);
    bool sawSeparator = false;
    // Every separator's enabled state follows that of remove and edit.
    for (QAction *a : w->mnuPopUp->actions()) {
        if (a->isSeparator()) {
            sawSeparator = true;
            QCOMPARE(a->isEnabled(), others);
        }
    }
    QVERIFY(sawSeparator);
    // Hidden so that the keyboard route below opens it afresh.
    w->mnuPopUp->hide();

    // The same menu from the keyboard, for whoever does not use the mouse.
    w->activateWindow();
    // The window must be active for the key press to reach the list.
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->MessageQueue->setFocus();
    // Shift+F10 asks for the same context menu from the keyboard.
    QTest::keyClick(w->MessageQueue, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(w->mnuPopUp->isVisible());
    QCOMPARE(w->mnuClear->isEnabled(), clear);
    w->mnuPopUp->hide();
}

void tst_QueueCommands::viewQueueToggles()
{
    frmMain *w = open();
    QVERIFY(w);
    // Checked because init() saved the queue view as "1".
    QVERIFY(w->mnuViewQueue->isChecked());
    QVERIFY(w->fraQueue->isVisible());
    const int tall = w->height();
    w->mnuViewQueue->trigger();
    QVERIFY(!w->mnuViewQueue->isChecked());
    // Toggling saves the new state at once.
    QCOMPARE(GetSetting("Queue", "View", "?"), QStringLiteral("0"));
    QVERIFY(!w->fraQueue->isVisible());
    QVERIFY(!w->MessageQueue->isVisible());
    // The height lost is 1770 units at 1440 units per inch, scaled by the vertical DPI: at 96 DPI
    // that is 1770 * 96 / 1440 = 118 pixels.
    const int expected = qRound(1770 * w->logicalDpiY() / 1440.0);
    // One pixel of slack for rounding. The message shows both heights on failure.
    QVERIFY2(qAbs(tall - w->height() - expected) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(tall).arg(w->height())));
    w->mnuViewQueue->trigger();
    QCOMPARE(GetSetting("Queue", "View", "?"), QStringLiteral("1"));
    QVERIFY(w->fraQueue->isVisible());
    // Showing the queue again restores the height exactly.
    QCOMPARE(w->height(), tall);
}

void tst_QueueCommands::debugWindowFromStartUp()
{
    frmMain *w = open();
    QVERIFY(w);
    // The debug window already exists at start, hidden, owned by the main window but a top-level
    // window of its own.
    frmDebug *debug = w->debugWindow();
    QVERIFY(debug);
    QVERIFY(!debug->isVisible());
    QCOMPARE(debug->parentWidget(), static_cast<QWidget *>(w));
    QVERIFY(debug->isWindow());
    // The log is kept while the window stays hidden.
    w->debugPanes().AppendTapiLog(QStringLiteral("Success! - lineInitialize"));
    // The logged text appears after a ": " separator.
    QVERIFY(debug->Text1->toPlainText().contains(QStringLiteral(": Success! - lineInitialize")));
}

// Supplies main(), which creates the application and runs each private slot in declaration order.
QTEST_MAIN(tst_QueueCommands)
#include "tst_queuecommands.moc"
