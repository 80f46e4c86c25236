#include "store/tablesort.h"

#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

namespace {

struct Item {
    int key;
    int tag; // tells equal keys apart, so a different unstable order shows
    bool operator==(const Item &o) const { return key == o.key && tag == o.tag; }
};

int byKey(const Item &a, const Item &b) { return a.key == b.key ? 0 : (a.key < b.key ? -1 : 1); }

// The sort exactly as the program has always done it, restarting both
// scans after every swap and recursing into both parts. Fine for small
// tables; the library version must give the very same order.
void designedSort(QVector<Item> &t, int lo, int hi)
{
    if (lo > hi)
        return;
    if (hi - lo == 1) {
        if (byKey(t[lo], t[hi]) > 0)
            std::swap(t[lo], t[hi]);
        return;
    }
    const Item pivot = t[hi];
    int i, j;
    for (;;) {
        i = lo;
        j = hi;
        while (byKey(t[i], pivot) <= 0 && i < j)
            ++i;
        while (byKey(t[j], pivot) >= 0 && j > i)
            --j;
        if (i < j)
            std::swap(t[i], t[j]);
        else
            break;
    }
    std::swap(t[i], t[hi]);
    if (i - lo >= hi - i) {
        designedSort(t, i + 1, hi);
        designedSort(t, lo, i - 1);
    } else {
        designedSort(t, lo, i - 1);
        designedSort(t, i + 1, hi);
    }
}

QVector<ServiceCentre> centres(const QStringList &names)
{
    QVector<ServiceCentre> t;
    for (const QString &n : names) {
        ServiceCentre c;
        c.ProviderName = n;
        t.append(c);
    }
    return t;
}

QStringList namesOf(const QVector<ServiceCentre> &t)
{
    QStringList out;
    for (const ServiceCentre &c : t)
        out.append(c.ProviderName);
    return out;
}

} // namespace

class TestTableSort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void centreNames_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("beta Alpha gamma")
            << QStringList{"beta", "Alpha", "gamma"} << QStringList{"Alpha", "beta", "gamma"};
        QTest::newRow("prefix sorts first")
            << QStringList{"Orange UK", "Orange", "orange tap"}
            << QStringList{"Orange", "orange tap", "Orange UK"};
        // '_' (95) sits between upper and lower case letters: compared as
        // written, "AZ" would come first.
        QTest::newRow("compared lower-cased, code unit by unit")
            << QStringList{"ab", "AZ", "a_b", ""} << QStringList{"", "a_b", "ab", "AZ"};
        QTest::newRow("empty and single") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{"x"} << QStringList{"x"};
    }
    void centreNames()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QVector<ServiceCentre> t = centres(input);
        sortServiceCentres(t);
        QCOMPARE(namesOf(t), expected);
    }

    void compareResults_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("equal ignoring case") << "VoiceStream" << "voicestream" << 0;
        QTest::newRow("less") << "Alpha" << "beta" << -1;
        QTest::newRow("greater") << "beta" << "ALPHA" << 1;
        QTest::newRow("shorter first") << "ab" << "ABC" << -1;
    }
    void compareResults()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(compareCentreNames(centres({a})[0], centres({b})[0]), result);
    }

    // Same result as that reference sort, including where equal keys
    // end up, over many small tables full of duplicates.
    void matchesDesignedOrder()
    {
        QRandomGenerator rng(7);
        for (int round = 0; round < 2000; ++round) {
            QVector<Item> t(rng.bounded(0, 40));
            for (int k = 0; k < t.size(); ++k)
                t[k] = {int(rng.bounded(round % 3 == 0 ? 3 : 12)), k};
            QVector<Item> expected = t;
            designedSort(expected, 0, expected.size() - 1);
            tableSort(t, byKey);
            QCOMPARE(t, expected);
        }
    }

    void sendListByServiceIndex()
    {
        QVector<QueueEntry> list;
        for (int idx : {0, 2, -1, 1, 2, 0}) {
            QueueEntry e;
            e.ServiceIndex = idx;
            e.MessageId = list.size();
            list.append(e);
        }
        sortSendList(list);
        QVector<int> keys;
        for (const QueueEntry &e : list)
            keys.append(e.ServiceIndex);
        QCOMPARE(keys, (QVector<int>{-1, 0, 0, 1, 2, 2}));
    }

    // An already sorted (or all-equal) table makes every partition take one
    // element off the end. Recursing into both parts would nest once per
    // element; on a thread with a small stack that overflows long before
    // 10000 elements.
    void deepTableOnSmallStack_data()
    {
        QTest::addColumn<bool>("allEqual");
        QTest::newRow("already sorted") << false;
        QTest::newRow("all equal") << true;
    }
    void deepTableOnSmallStack()
    {
        QFETCH(bool, allEqual);
        QVector<Item> t(10000);
        for (int k = 0; k < t.size(); ++k)
            t[k] = {allEqual ? 5 : k, k};
        QThread *worker = QThread::create([&t] { tableSort(t, byKey); });
        worker->setStackSize(128 * 1024);
        worker->start();
        QVERIFY(worker->wait());
        delete worker;
        for (int k = 1; k < t.size(); ++k)
            QVERIFY(t[k - 1].key <= t[k].key);
    }
};

QTEST_GUILESS_MAIN(TestTableSort)
#include "tst_tablesort.moc"
