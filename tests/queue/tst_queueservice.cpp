// The queue service on its own: what each command does to the tables and
// queue.dat, which events it raises, and the outbox records it writes with
// the clock it was given.
#include "queue/queueservice.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
ServiceCentre centre(const QString &name)
{
    ServiceCentre c;
    c.ProviderName = name;
    return c;
}

QueueEntry draft(const QString &service, const QString &message)
{
    QueueEntry e;
    e.CountryCode = QStringLiteral("44");
    e.AreaCode = QStringLiteral("0207");
    e.Number = QStringLiteral("5551234");
    e.ServiceName = service;
    e.Message = message;
    return e;
}

QStringList messages(const QVector<QueueEntry> &table)
{
    QStringList out;
    for (int i = 1; i < table.size(); ++i)
        out << table.at(i).Message;
    return out;
}

// One service over its own tables and data folder, on a clock that the
// test sets.
struct Rig {
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    QueueTable table;
    QVector<ServiceCentre> centres{centre("Alpha"), centre("Orange")};
    QVector<DirectoryEntry> directory{
        DirectoryEntry{"Carol Jones", "31", "020", "5550123", "Alpha"}};
    QDateTime now{QDate(2026, 3, 4), QTime(5, 6, 7)};
    QueueService service{table, centres, directory, folder, [this] { return now; }};
    QStringList recordStatuses;

    Rig()
    {
        QDir().mkpath(folder.outbox());
        QObject::connect(&service, &QueueService::recordWritten, &service,
                         [this](const QString &status, const QueueEntry &,
                                const Outbox::WriteResult &r) {
                             if (r.ok)
                                 recordStatuses << status;
                         });
    }
    QStringList outboxFiles() const
    {
        return QDir(folder.outbox()).entryList(QDir::Files, QDir::Name);
    }
};
} // namespace

class tst_QueueService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queueing();
    void unknownCentreAndName();
    void handOverEndsRun();
    void saveAndRestore();
    void unsentFollowsEveryChange();
    void startAfterCrashTakesUnsent();
    void setAsideSurvivesLostQueueFile();
    void killedWhileRecording_data();
    void killedWhileRecording();
};

void tst_QueueService::queueing()
{
    Rig r;
    QSignalSpy queued(&r.service, &QueueService::queued);
    // A TAP centre gets the substitution, a network dialogue the text as typed.
    QVERIFY(r.service.queueMessage(draft("Alpha", "a[b")));
    QVERIFY(r.service.queueMessage(draft("Orange", "a[b")));
    QCOMPARE(messages(r.table.queue), QStringList({"a(b", "a[b"}));
    QCOMPARE(queued.count(), 2);
    const auto second = queued.at(1).at(0).value<QueueEntry>();
    QCOMPARE(second.MessageId, 2);
    QCOMPARE(second.Message, QStringLiteral("a[b"));
    QVERIFY(r.outboxFiles().isEmpty());
}

void tst_QueueService::unknownCentreAndName()
{
    Rig r;
    QSignalSpy status(&r.service, &QueueService::statusChanged);
    QVERIFY(!r.service.queueMessage(draft("Gone", "hello")));
    QCOMPARE(r.service.count(), 0);
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("Pager Network Details not Found  "));

    QVERIFY(r.service.findRecipient(QStringLiteral("carol JONES"), QString()));
    QVERIFY(!r.service.findRecipient(QStringLiteral("Nobody"), QStringLiteral("hi")));
    QCOMPARE(r.recordStatuses, QStringList({"Pager Network Details not Found",
                                            "Aborted - Nobody is not in Telephone Directory"}));
    // Both records are dated by the service's clock, the second in the same
    // second with its counter.
    QCOMPARE(r.outboxFiles(), QStringList({"260304 050607 (2).msg", "260304 050607.msg"}));
    const QString text = Outbox::readFile(r.folder.outbox() + QStringLiteral("/260304 050607.msg"));
    QVERIFY(text.contains(QStringLiteral("Unknown")));
}

void tst_QueueService::handOverEndsRun()
{
    Rig r;
    QSignalSpy ended(&r.service, &QueueService::runEnded);
    QSignalSpy left(&r.service, &QueueService::entriesLeftQueue);
    r.service.queueMessage(draft("Alpha", "one"));
    r.service.queueMessage(draft("Orange", "two"));
    // The second one's centre is deleted after it was queued.
    r.centres.removeLast();
    QVERIFY(r.service.moveQueueToSendList());
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).toInt(), 2);
    QCOMPARE(messages(r.table.sendList), QStringList({"one"}));
    QCOMPARE(r.recordStatuses, QStringList({"Pager Network Details not Found"}));
    QCOMPARE(ended.count(), 0);
    QVERIFY(!r.service.runIsOver());

    // The head went; the next step finds nothing left: the run is over,
    // until something is queued again.
    r.table.AdvanceSendList();
    QVERIFY(!r.service.moveQueueToSendList());
    QCOMPARE(ended.count(), 1);
    QVERIFY(r.service.runIsOver());
    r.service.queueMessage(draft("Alpha", "three"));
    QVERIFY(!r.service.runIsOver());
}

void tst_QueueService::saveAndRestore()
{
    Rig r;
    r.service.queueMessage(draft("Alpha", "saved 1"));
    r.service.queueMessage(draft("Alpha", "saved 2"));
    int lastPercent = -1;
    QVERIFY(r.service.saveQueue([&](int p) { lastPercent = p; }).ok());
    QCOMPARE(lastPercent, 100);
    QVERIFY(QFile::exists(r.folder.queue()));

    // A message queued since the save stays behind the restored ones.
    r.service.clear();
    r.service.queueMessage(draft("Alpha", "meanwhile"));
    QSignalSpy replaced(&r.service, &QueueService::queueReplaced);
    FileResult result;
    QVERIFY(r.service.restoreSavedQueue(&result));
    QVERIFY(result.ok());
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(messages(r.table.queue), QStringList({"saved 1", "saved 2", "meanwhile"}));

    // At start-up the numbering goes on after the highest saved id.
    QueueTable fresh;
    QueueService other(fresh, r.centres, r.directory, r.folder, [] { return QDateTime(); });
    QVERIFY(other.loadSavedQueue().ok());
    QCOMPARE(other.count(), 2);
    QCOMPARE(fresh.add(draft("Alpha", "next")), 3);

    // An empty queue removes the file; restoring without one does nothing.
    other.clear();
    QVERIFY(other.saveQueue().ok());
    QVERIFY(!QFile::exists(r.folder.queue()));
    QVERIFY(!other.restoreSavedQueue());
}

QTEST_GUILESS_MAIN(tst_QueueService)
#include "tst_queueservice.moc"

namespace {
QStringList unsentOnDisk(const Rig &r)
{
    QVector<QueueEntry> t;
    if (!DataFiles::loadQueue(r.folder.unsent(), &t).ok() || t.isEmpty())
        return {QStringLiteral("<unreadable>")};
    return messages(t);
}
} // namespace

// What a SIGKILL at any moment would leave: every message without an outbox
// record is in unsent.dat, and none that has one.
void tst_QueueService::unsentFollowsEveryChange()
{
    Rig r;
    r.service.keepUnsentOnDisk();
    QCOMPARE(unsentOnDisk(r), QStringList());

    r.service.queueMessage(draft("Alpha", "one"));
    r.service.queueMessage(draft("Orange", "two"));
    r.service.queueMessage(draft("Alpha", "three"));
    // Queuing is written at the next turn of the event loop, not per message.
    QTRY_COMPARE(unsentOnDisk(r), QStringList({"one", "two", "three"}));

    // Handed over to a run: the SendList is on disk, in sending order.
    QVERIFY(r.service.moveQueueToSendList());
    r.service.queueMessage(draft("Alpha", "four"));
    r.service.flushUnsent();
    QCOMPARE(unsentOnDisk(r), QStringList({"one", "three", "two", "four"}));

    // The head gets its record: at once it is no longer unsent, although
    // the run still holds it until it moves on.
    r.service.writeRecord(QStringLiteral("Message Sent Successfully"), *r.table.head());
    QCOMPARE(unsentOnDisk(r), QStringList({"three", "two", "four"}));
    r.table.AdvanceSendList();
    QTRY_COMPARE(unsentOnDisk(r), QStringList({"three", "two", "four"}));

    // A message removed by the user is gone from disk too.
    r.service.removeEntry(1);
    QTRY_COMPARE(unsentOnDisk(r), QStringList({"three", "two"}));

    // A group queued in one go: the event loop turns between its members
    // (the bar repaints) without a write; its end writes them all at once.
    {
        const QueueService::Batch group(r.service);
        r.service.queueMessage(draft("Alpha", "g1"));
        QCoreApplication::processEvents();
        r.service.queueMessage(draft("Orange", "g2"));
        QCoreApplication::processEvents();
        QCOMPARE(unsentOnDisk(r), QStringList({"three", "two"}));
    }
    QCOMPARE(unsentOnDisk(r), QStringList({"three", "two", "g1", "g2"}));
    r.service.removeEntry(r.service.count());
    r.service.removeEntry(r.service.count());
    QTRY_COMPARE(unsentOnDisk(r), QStringList({"three", "two"}));

    // Orderly shut-down: queue.dat takes everything unsent, unsent.dat goes.
    QVERIFY(r.service.saveQueue({}, QueueService::Saving::AllUnsent).ok());
    r.service.stopKeepingUnsent();
    QVERIFY(!QFileInfo::exists(r.folder.unsent()));
    QVector<QueueEntry> saved;
    QVERIFY(DataFiles::loadQueue(r.folder.queue(), &saved).ok());
    QCOMPARE(messages(saved), QStringList({"three", "two"}));
}

// A start that finds unsent.dat follows a run that died: its messages are
// queued again, ahead of nothing else, and a stale queue.dat is not mixed in.
void tst_QueueService::startAfterCrashTakesUnsent()
{
    Rig before;
    before.service.keepUnsentOnDisk();
    before.service.queueMessage(draft("Alpha", "old"));
    QVERIFY(before.service.saveQueue().ok()); // queue.dat: "old"
    before.service.queueMessage(draft("Alpha", "new"));
    QVERIFY(before.service.moveQueueToSendList());
    before.service.writeRecord(QStringLiteral("Message Sent Successfully"), *before.table.head());
    before.service.flushUnsent();
    // ... and the program is killed here.

    QueueTable table;
    QueueService after(table, before.centres, before.directory, before.folder,
                       [] { return QDateTime::currentDateTime(); });
    QVERIFY(after.hasSavedQueue());
    QVERIFY(after.loadSavedQueue().ok());
    QCOMPARE(messages(table.queue), QStringList({"new"}));
    QVERIFY(table.messageCounter >= 2);
    QCOMPARE(after.queueMessage(draft("Alpha", "next")), true);
    QVERIFY(table.queue.last().MessageId > 2);
}

// A single send sets the queue aside in queue.dat; the messages also stay in
// memory and in unsent.dat, so losing queue.dat meanwhile loses none.
void tst_QueueService::setAsideSurvivesLostQueueFile()
{
    Rig r;
    r.service.keepUnsentOnDisk();
    r.service.queueMessage(draft("Alpha", "waiting 1"));
    r.service.queueMessage(draft("Orange", "waiting 2"));
    QVERIFY(r.service.saveQueue().ok());
    r.service.setQueueAside();
    QVERIFY(r.service.singleSendInProgress());
    r.service.queueMessage(draft("Alpha", "urgent"));
    r.service.flushUnsent();
    QCOMPARE(unsentOnDisk(r), QStringList({"waiting 1", "waiting 2", "urgent"}));

    QVERIFY(r.service.moveQueueToSendList());
    r.service.writeRecord(QStringLiteral("Message Sent Successfully"), *r.table.head());
    r.table.AdvanceSendList();
    QVERIFY(QFile::remove(r.folder.queue()));
    QVERIFY(r.service.restoreSavedQueue());
    QVERIFY(!r.service.singleSendInProgress());
    QCOMPARE(messages(r.table.queue), QStringList({"waiting 1", "waiting 2"}));
    QTRY_COMPARE(unsentOnDisk(r), QStringList({"waiting 1", "waiting 2"}));
}

// A record is written under a pending name, the message then leaves
// unsent.dat, and the record then takes its name. Killed between any two of
// those steps, the next start has the message either queued or recorded,
// never both and never neither.
void tst_QueueService::killedWhileRecording_data()
{
    QTest::addColumn<bool>("leftUnsent"); // the message was gone from unsent.dat
    QTest::addColumn<bool>("named");      // the record had its name too
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<int>("records");
    QTest::newRow("record written, message still unsent") << false << false
                                                          << QStringList({"head", "next"}) << 0;
    QTest::newRow("message left unsent.dat, record not named yet")
        << true << false << QStringList({"next"}) << 1;
    QTest::newRow("record named, pending name not yet gone")
        << true << true << QStringList({"next"}) << 1;
}

void tst_QueueService::killedWhileRecording()
{
    QFETCH(bool, leftUnsent);
    QFETCH(bool, named);
    QFETCH(QStringList, queued);
    QFETCH(int, records);

    Rig before;
    before.service.keepUnsentOnDisk();
    before.service.queueMessage(draft("Alpha", "head"));
    before.service.queueMessage(draft("Alpha", "next"));
    QVERIFY(before.service.moveQueueToSendList());
    const QueueEntry head = *before.table.head();
    const Outbox::WriteResult pending = Outbox::writePendingRecord(
        before.folder.outbox(), QStringLiteral("Message Sent Successfully"), head,
        QStringLiteral("Alpha"), before.now, head.MessageId);
    QVERIFY(pending.ok);
    before.service.flushUnsent();
    if (leftUnsent) {
        QVector<QueueEntry> rest(1);
        rest << before.table.sendList.at(2);
        QVERIFY(DataFiles::saveQueue(before.folder.unsent(), rest).ok());
    }
    if (named)
        QCOMPARE(::link(QFile::encodeName(pending.path).constData(),
                        QFile::encodeName(before.folder.outbox() + "/260304 050607.msg").constData()),
                 0);
    // ... and the program is killed here.

    QueueTable table;
    QueueService after(table, before.centres, before.directory, before.folder,
                       [] { return QDateTime::currentDateTime(); });
    QVERIFY(after.loadSavedQueue().ok());
    after.keepUnsentOnDisk();
    QCOMPARE(messages(table.queue), queued);
    const QStringList all =
        QDir(before.folder.outbox()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(all.size(), records);
    QCOMPARE(before.outboxFiles(), all); // nothing hidden is left behind
    if (records)
        QCOMPARE(Outbox::readResendMessage(Outbox::readFile(before.folder.outbox() + u'/' + all[0])),
                 QStringLiteral("head"));

    // A record written in one go leaves no pending file either.
    after.flushUnsent();
    QVERIFY(after.moveQueueToSendList());
    QVERIFY(after.writeRecord(QStringLiteral("Message Sent Successfully"), *table.head()).ok);
    QCOMPARE(QDir(before.folder.outbox()).entryList(QDir::Files | QDir::Hidden).size(),
             records + 1);
    QCOMPARE(unsentOnDisk(before), QStringList(queued.mid(1)));
}
