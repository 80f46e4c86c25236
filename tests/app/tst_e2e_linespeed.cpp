// TAP calls at real line speeds: the simulator's centre hands its replies
// over one byte at a time at 300, 1200 and 2400 baud with a little random
// jitter, as a modem does, while two busy processes keep the machine loaded
// and the program's own thread is kept busy most of the time in bursts a
// little longer than a character on the line (as a loaded machine holds a
// program up), so that its receive tick comes late.
// Every page must go out on the first call: a go-ahead cut in two by a late
// tick stalls the call until the supervision hangs up, and a redial must
// not find the port still held by the call before.
//
// Program time runs at 1/4 here, not 1/50: the response supervision must
// outlast a block at 300 baud.
//
// TELLARO_E2E_PAGES=N adds a run of N pages in a row at 2400 baud, each in
// a call of its own, and prints how long they took.
#include "e2e_fixture.h"
#include "ui/showmessage.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const E2e::Centres kCentres = {
    {"TAP 1200", "5550212", "PW", R"("protocol":"tap","password":"PW","baud":1200,"jitterMs":4)"},
    {"TAP 2400", "5550224", "PW", R"("protocol":"tap","password":"PW","baud":2400,"jitterMs":3)"},
    {"TAP 300", "5550203", "PW", R"("protocol":"tap","password":"PW","baud":300,"jitterMs":10)"},
};

} // namespace

class TestE2eLineSpeed : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    E2e::Simulator m_sim;
    E2e::Session m_s;
    std::vector<std::unique_ptr<QProcess>> m_load;
    QTimer m_holdUp;
    qint64 m_holdUpNs = 0;

    // Sends one page and checks that it went out on the first call.
    void sendOne(const QString &centre, const QString &number, const QString &text)
    {
        const int before = int(m_s.statuses.count(QStringLiteral("Dialing  ")));
        m_s.queueMessage(centre, number, text);
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 120000);
        const int dials = int(m_s.statuses.count(QStringLiteral("Dialing  "))) - before;
        QVERIFY2(dials == 1, qPrintable(QStringLiteral("%1 dials: %2")
                                            .arg(dials)
                                            .arg(m_s.statuses.join(u'|'))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        E2e::useTestEnvironment(m_dir.path());
        qputenv("TELLARO_TIME_SCALE", "0.25");
        setMessageAnswerer([](const QString &, MsgStyle, const QString &) { return MsgResult::Ok; });
        m_sim.start(m_dir.path(), kCentres, QStringLiteral("TAP 2400"));
        for (int i = 0; i < 2; ++i) {
            auto busy = std::make_unique<QProcess>();
            busy->start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                               QStringLiteral("while :; do :; done")});
            QVERIFY(busy->waitForStarted(5000));
            m_load.push_back(std::move(busy));
        }
        m_holdUp.setInterval(1);
        connect(&m_holdUp, &QTimer::timeout, this, [this] {
            QElapsedTimer spin;
            spin.start();
            while (spin.nsecsElapsed() < m_holdUpNs) {
            }
        });
    }

    // Busy for 1.2 characters at a time at this speed, nearly always.
    void holdUpAt(int baud)
    {
        m_holdUpNs = 12 * 1000000000LL / baud;
        m_holdUp.start();
    }

    void cleanup()
    {
        m_holdUp.stop();
        m_s.close();
    }

    void cleanupTestCase()
    {
        for (auto &busy : m_load) {
            busy->kill();
            busy->waitForFinished(5000);
        }
        m_sim.stop();
    }

    void pageAtLineSpeed_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("baud");
        QTest::newRow("300 baud") << "TAP 300" << "5550203" << 300;
        QTest::newRow("1200 baud") << "TAP 1200" << "5550212" << 1200;
        QTest::newRow("2400 baud") << "TAP 2400" << "5550224" << 2400;
    }

    void pageAtLineSpeed()
    {
        QFETCH(QString, centre);
        QFETCH(QString, number);
        QFETCH(int, baud);
        m_s.open(kCentres, 3, 30);
        holdUpAt(baud);
        // Three pages, one call each, one right after the other.
        for (int i = 1; i <= 3; ++i) {
            const QString pager = QStringLiteral("9%1").arg(i) + number.right(4);
            const QString text = QStringLiteral("Page %1 at ").arg(i) + centre;
            sendOne(centre, pager, text);
            if (QTest::currentTestFailed())
                return;
            const auto got = m_sim.records(QStringLiteral("447700") + pager);
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].value("text").toString(), text);
            QCOMPARE(got[0].value("outcome").toString(), QStringLiteral("accepted"));
        }
        QStringList statuses = m_s.outboxStatuses();
        QCOMPARE(statuses.size(), 3);
        statuses.removeDuplicates();
        QCOMPARE(statuses, QStringList{QStringLiteral("Message Sent Successfully")});
    }

    void manyPagesInARow()
    {
        const int pages = qEnvironmentVariableIntValue("TELLARO_E2E_PAGES");
        if (pages <= 0)
            QSKIP("set TELLARO_E2E_PAGES=N for a run of N pages at 2400 baud");
        m_s.open(kCentres, 3, 30);
        holdUpAt(2400);
        QElapsedTimer t;
        t.start();
        QVector<qint64> ms;
        for (int i = 0; i < pages; ++i) {
            const qint64 at = t.elapsed();
            sendOne(QStringLiteral("TAP 2400"), QStringLiteral("8%1").arg(i, 5, 10, QChar(u'0')),
                    QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
            if (QTest::currentTestFailed())
                return;
            ms << t.elapsed() - at;
        }
        QStringList statuses = m_s.outboxStatuses();
        statuses.removeDuplicates();
        QCOMPARE(statuses, QStringList{QStringLiteral("Message Sent Successfully")});
        QCOMPARE(m_s.outbox().size(), pages);
        std::sort(ms.begin(), ms.end());
        qInfo("%d pages, each sent on its first call: %.1f s in all, per page median %lld ms, "
              "slowest %lld ms",
              pages, t.elapsed() / 1000.0, ms.at(ms.size() / 2), ms.last());
    }
};

QTEST_MAIN(TestE2eLineSpeed)
#include "tst_e2e_linespeed.moc"
