// The queue service on its own: what each command does to the tables and
// queue.dat, which events it raises, and the outbox records it writes with
// the clock it was given.
#include "queue/queueservice.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
