// How received bytes are cut into the pieces the serial link hands over,
// played on a clock of the test's own: bytes arrive at given times, the
// reader comes when it comes. A piece never ends inside a line that is still
// arriving, however late the reader takes it.
#include "platform/serial/rxcutter.h"

#include <QtTest>

namespace {

QString visible(const QByteArray &b)
{
    QString out;
    for (char c : b) {
        if (uchar(c) < 32)
            out += QStringLiteral("<%1>").arg(int(uchar(c)));
        else
            out += QLatin1Char(c);
    }
    return out;
}

} // namespace

class tst_RxCutter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pieces_data();
    void pieces();
    void waitsFollowTheSpeed();
};

void tst_RxCutter::pieces_data()
{
    // Steps: "rx MS TEXT" (bytes read at MS), "at MS" (the clock reaches
    // MS, as the link's timer would), "take" (the reader takes a piece).
    QTest::addColumn<int>("bps");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("taken");
    QTest::newRow("go-ahead after ACK, reader late")
        << 2400
        << QStringList{"rx 0 \x06\r", "at 9", "rx 13 \x1b", "take", "rx 17 [p", "rx 21 \r", "at 40",
                       "take"}
        << QStringList{"<6><13>", "<27>[p<13>"};
    QTest::newRow("CR wait ran out before the next line was read")
        << 2400 << QStringList{"rx 0 \x06\r", "rx 30 \x1b[p\r", "take", "at 60", "take"}
        << QStringList{"<6><13>", "<27>[p<13>"};
    QTest::newRow("CR LF arrive together")
        << 19200 << QStringList{"rx 0 ID=\r", "rx 1 \n", "take"} << QStringList{"ID=<13><10>"};
    QTest::newRow("LF ends a piece at once")
        << 300 << QStringList{"rx 0 ID=\r\n", "take", "rx 1 more", "take"}
        << QStringList{"ID=<13><10>", ""};
    QTest::newRow("prompt without a line end, after the quiet gap")
        << 19200 << QStringList{"rx 0 Pager num", "rx 40 ber: ", "at 139", "take", "at 140", "take"}
        << QStringList{"", "Pager number: "};
    QTest::newRow("a late quiet-gap timer does not cut between bytes read late")
        << 19200 << QStringList{"rx 0 ID", "rx 150 =", "take", "at 250", "take"}
        << QStringList{"", "ID="};
    QTest::newRow("a prompt right after a CR stays whole")
        << 1200 << QStringList{"rx 0 \x06\r\x1b", "at 20", "take", "rx 30 [p\r", "at 60", "take"}
        << QStringList{"", "<6><13><27>[p<13>"};
    QTest::newRow("two announced lines taken together")
        << 2400 << QStringList{"rx 0 110 1.8\r", "at 9", "rx 20 \x06\r", "at 29", "take"}
        << QStringList{"110 1.8<13><6><13>"};
}

void tst_RxCutter::pieces()
{
    QFETCH(int, bps);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, taken);
    Smsc::RxCutter cutter;
    cutter.setTiming(Smsc::quietGapMs(bps), Smsc::lineEndWaitMs(bps));
    QStringList got;
    for (const QString &step : steps) {
        if (step == QLatin1String("take")) {
            char buf[Smsc::RxCutter::kPieceMax];
            got << visible(QByteArray(buf, cutter.take(buf)));
        } else if (step.startsWith(QLatin1String("at "))) {
            cutter.elapsed(step.mid(3).toInt());
        } else {
            const int space = int(step.indexOf(u' ', 3));
            cutter.received(step.mid(space + 1).toLatin1(), step.mid(3, space - 3).toInt());
        }
    }
    QCOMPARE(got, taken);
}

void tst_RxCutter::waitsFollowTheSpeed()
{
    // Two characters of the connection for an LF to follow a CR; four, and
    // at least 100 ms, of silence for a prompt; a network has no speed.
    QCOMPARE(Smsc::lineEndWaitMs(2400), 9);
    QCOMPARE(Smsc::lineEndWaitMs(300), 67);
    QCOMPARE(Smsc::lineEndWaitMs(19200), 3);
    QCOMPARE(Smsc::lineEndWaitMs(0), 20);
    QCOMPARE(Smsc::quietGapMs(300), 134);
    QCOMPARE(Smsc::quietGapMs(9600), 100);
    QCOMPARE(Smsc::quietGapMs(0), 100);

    // More than a buffer's worth: handed over a buffer at a time.
    Smsc::RxCutter cutter;
    QVERIFY(cutter.received(QByteArray(2500, 'A'), 0));
    char buf[Smsc::RxCutter::kPieceMax];
    QCOMPARE(cutter.take(buf), 1000);
    QCOMPARE(cutter.take(buf), 1000);
    QCOMPARE(cutter.take(buf), 500);
    QCOMPARE(cutter.take(buf), 0);
}

QTEST_GUILESS_MAIN(tst_RxCutter)
#include "tst_rxcutter.moc"
