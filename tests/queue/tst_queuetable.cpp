#include "queue/queuetable.h"

#include <QSet>
#include <QTest>

namespace {
ServiceCentre centre(const QString &name)
{
    ServiceCentre c;
    c.ProviderName = name;
    return c;
}

QueueEntry entry(const QString &service, const QString &message, const QString &number = "555")
{
    QueueEntry e;
    e.CountryCode = QStringLiteral("44");
    e.AreaCode = QStringLiteral("0123");
    e.Number = number;
    e.Message = message;
    e.ServiceName = service;
    return e;
}

QStringList messages(const QVector<QueueEntry> &table, int from)
{
    QStringList out;
    for (int i = from; i < table.size(); ++i)
        out << table.at(i).Message;
    return out;
}
}

class tst_QueueTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberingAndCounts();
    void removeAndClear();
    void lineText();
    void findServiceIndex_data();
    void findServiceIndex();
    void findDirectoryEntry();
    void moveSortsByCentre();
    void moveAppendsToWaitingSendList();
    void moveKeepsEntriesOfDeletedCentre();
    void moveEmpty();
    void advance();
};

void tst_QueueTable::numberingAndCounts()
{
    QueueTable q;
    QCOMPARE(q.count(), 0);
    QCOMPARE(QueueTable::countText(0), QString());
    const QStringList texts = {"1 Message in Queue", "2 Messages in Queue", "3 Messages in Queue"};
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(q.add(entry("Alpha", QString::number(i))), i);
        QCOMPARE(q.queue.at(i).MessageId, i);
        QCOMPARE(QueueTable::countText(q.count()), texts.at(i - 1));
    }
    QCOMPARE(QueueTable::countText(12), QStringLiteral("12 Messages in Queue"));
    // Numbers are never reused within a run, even after the queue empties.
    q.ClearQueue();
    QCOMPARE(q.add(entry("Alpha", "4")), 4);
}

void tst_QueueTable::removeAndClear()
{
    QueueTable q;
    for (const char *m : {"a", "b", "c"})
        q.add(entry("Alpha", m));
    q.RemoveQueueEntry(2);
    QCOMPARE(messages(q.queue, 1), QStringList({"a", "c"}));
    q.RemoveQueueEntry(0);   // the placeholder is not an entry
    q.RemoveQueueEntry(3);   // past the end
    QCOMPARE(q.count(), 2);
    QVERIFY(q.ClearQueue());
    QCOMPARE(q.queue.size(), 1);
}

void tst_QueueTable::lineText()
{
    QCOMPARE(QueueTable::lineText(entry("Vodafone UK", "x", "777123")),
             QStringLiteral("Vodafone UK 44 0123 777123"));
    QCOMPARE(QueueTable::lineText(QueueEntry()), QStringLiteral("   "));
}

void tst_QueueTable::findServiceIndex_data()
{
    QTest::addColumn<QStringList>("centres");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("exact") << QStringList{"Alpha", "Beta"} << "Beta" << 1;
    QTest::newRow("prefix of the name") << QStringList{"Alpha", "Vodafone UK"} << "Vodafone UK 2" << 1;
    QTest::newRow("first match wins") << QStringList{"Voda", "Vodafone UK"} << "Vodafone UK" << 0;
    QTest::newRow("case counts") << QStringList{"alpha"} << "Alpha" << -1;
    QTest::newRow("longer centre name") << QStringList{"Vodafone UK"} << "Vodafone" << -1;
    QTest::newRow("empty centre matches all") << QStringList{"Alpha", ""} << "Zulu" << 1;
    QTest::newRow("unknown") << QStringList{"Alpha", "Beta"} << "Gamma" << -1;
    QTest::newRow("empty table") << QStringList{} << "Alpha" << -1;
}

void tst_QueueTable::findServiceIndex()
{
    QFETCH(QStringList, centres);
    QFETCH(QString, name);
    QFETCH(int, index);
    QVector<ServiceCentre> table;
    for (const QString &n : centres)
        table << centre(n);
    QCOMPARE(FindServiceIndex(table, name), index);
}

void tst_QueueTable::findDirectoryEntry()
{
    QVector<DirectoryEntry> dir(3);
    dir[0].Name = QStringLiteral("Anne");
    dir[1].Name = QStringLiteral("bob smith");
    dir[2].Name = QStringLiteral("Bob Smith");
    QCOMPARE(FindDirectoryEntry(dir, QStringLiteral("BOB SMITH")), 1);
    QCOMPARE(FindDirectoryEntry(dir, QStringLiteral("anne")), 0);
    QCOMPARE(FindDirectoryEntry(dir, QStringLiteral("Ann")), -1);
    QCOMPARE(FindDirectoryEntry({}, QStringLiteral("Anne")), -1);
}

void tst_QueueTable::moveSortsByCentre()
{
    const QVector<ServiceCentre> centres = {centre("Alpha"), centre("Beta"), centre("Gamma")};
    QueueTable q;
    q.add(entry("Beta", "b1"));
    q.add(entry("Gamma", "g1"));
    q.add(entry("Alpha", "a1"));
    q.add(entry("Beta", "b2"));
    const auto r = q.MoveQueueToSendList(centres);
    QVERIFY(r.started);
    QVERIFY(r.unknownCentre.isEmpty());
    QCOMPARE(q.count(), 0);
    QCOMPARE(q.sendList.at(0).Message, QStringLiteral("You Should Never See This Message"));
    QCOMPARE(q.sendList.at(0).ServiceIndex, 0);
    const QStringList order = messages(q.sendList, 1);
    QCOMPARE(order.size(), 4);
    QCOMPARE(order.at(0), QStringLiteral("a1"));
    QCOMPARE(QSet<QString>(order.begin() + 1, order.begin() + 3), QSet<QString>({"b1", "b2"}));
    QCOMPARE(order.at(3), QStringLiteral("g1"));
    for (int i = 1; i < q.sendList.size(); ++i)
        QCOMPARE(q.sendList.at(i).ServiceIndex,
                 FindServiceIndex(centres, q.sendList.at(i).ServiceName));
}

void tst_QueueTable::moveAppendsToWaitingSendList()
{
    const QVector<ServiceCentre> centres = {centre("Alpha"), centre("Beta")};
    QueueTable q;
    q.add(entry("Beta", "b1"));
    QVERIFY(q.MoveQueueToSendList(centres).started);
    q.add(entry("Alpha", "a1"));
    QVERIFY(q.MoveQueueToSendList(centres).started);
    QCOMPARE(messages(q.sendList, 1), QStringList({"a1", "b1"}));
}

void tst_QueueTable::moveKeepsEntriesOfDeletedCentre()
{
    // Centre "Gone" was deleted after its message was queued.
    const QVector<ServiceCentre> centres = {centre("Alpha"), centre("Beta")};
    QueueTable q;
    q.add(entry("Beta", "b1"));
    q.add(entry("Gone", "lost?"));
    q.add(entry("Alpha", "a1"));
    const auto r = q.MoveQueueToSendList(centres);
    QVERIFY(r.started);
    QCOMPARE(r.unknownCentre.size(), 1);
    QCOMPARE(r.unknownCentre.at(0).Message, QStringLiteral("lost?"));
    QCOMPARE(r.unknownCentre.at(0).ServiceIndex, -1);
    QCOMPARE(r.unknownCentre.at(0).MessageId, 2);
    QCOMPARE(messages(q.sendList, 1), QStringList({"a1", "b1"}));
    QCOMPARE(q.count(), 0);

    // Only such entries: nothing to send, but each is still reported.
    q.add(entry("Gone", "x"));
    q.add(entry("Gone", "y"));
    q.resetSendList();
    const auto none = q.MoveQueueToSendList(centres);
    QVERIFY(!none.started);
    QCOMPARE(none.unknownCentre.size(), 2);
    QCOMPARE(none.status, QStringLiteral("There are no more messages in the queue  "));
    QVERIFY(q.sendListEmpty());
}

void tst_QueueTable::moveEmpty()
{
    QueueTable q;
    const auto r = q.MoveQueueToSendList({centre("Alpha")});
    QVERIFY(!r.started);
    QCOMPARE(r.status, QStringLiteral("There are no more messages in the queue  "));
    QVERIFY(q.sendListEmpty());
}

void tst_QueueTable::advance()
{
    QueueTable q;
    q.add(entry("Alpha", "a1"));
    q.add(entry("Alpha", "a2"));
    QVERIFY(q.MoveQueueToSendList({centre("Alpha")}).started);
    QCOMPARE(q.head()->Message, QStringLiteral("a1"));
    q.AdvanceSendList();
    QCOMPARE(q.sendList.at(0).Message, QStringLiteral("a1"));
    QCOMPARE(q.head()->Message, QStringLiteral("a2"));
    q.AdvanceSendList();
    QVERIFY(q.sendListEmpty());
    QVERIFY(!q.head());
    q.AdvanceSendList(); // nothing left: stays a one-element table
    QCOMPARE(q.sendList.size(), 1);
}

QTEST_GUILESS_MAIN(tst_QueueTable)
#include "tst_queuetable.moc"
