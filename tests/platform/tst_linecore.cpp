// The UI-free parts of the line layer: the device-configuration blob, the
// translation of canonical addresses, and the reading of modem result codes.
#include "platform/telephony/devconfig.h"
#include "platform/telephony/hayes.h"
#include "platform/telephony/location.h"

#include <QtTest>

Q_DECLARE_METATYPE(Hayes::Result)

class tst_LineCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void configRoundTrip();
    void configRefused_data();
    void configRefused();
    void translate_data();
    void translate();
    void resultCodes_data();
    void resultCodes();
    void splitterKeepsWhatFollowsConnect();
};

void tst_LineCore::configRoundTrip()
{
    DeviceConfig c;
    c.speed = 2400;
    c.dataBits = 7;
    c.parity = DeviceConfig::EvenParity;
    c.stopBits = 2;
    c.flow = DeviceConfig::SoftwareFlow;
    c.pulse = true;
    c.waitForDialTone = false;
    c.callTimeout = 90;
    c.initString = QStringLiteral("AT&C1&D2");
    const QByteArray blob = c.toBlob();
    QCOMPARE(blob.left(4), QByteArray("TLMC"));
    QCOMPARE(blob.size(), 19 + 8);
    DeviceConfig back;
    QVERIFY(DeviceConfig::fromBlob(blob, &back));
    QVERIFY(back == c);

    // Empty means the defaults, not a failure.
    DeviceConfig d;
    d.speed = 1;
    QVERIFY(DeviceConfig::fromBlob(QByteArray(), &d));
    QVERIFY(d == DeviceConfig());
}

void tst_LineCore::configRefused_data()
{
    QTest::addColumn<QByteArray>("blob");
    const QByteArray good = DeviceConfig().toBlob();
    auto patched = [&](int at, char v) { QByteArray b = good; b[at] = v; return b; };
    QTest::newRow("short") << good.left(10);
    QTest::newRow("bad magic") << patched(0, 'X');
    QTest::newRow("future version") << patched(4, 2);
    QTest::newRow("data bits 9") << patched(10, 9);
    QTest::newRow("parity 5") << patched(11, 5);
    QTest::newRow("stop bits 3") << patched(12, 3);
    QTest::newRow("flow 3") << patched(13, 3);
    QTest::newRow("unknown flag") << patched(14, 4);
    QTest::newRow("timeout 0") << patched(15, 0).replace(16, 1, QByteArray(1, '\0'));
    QTest::newRow("trailing byte") << good + 'x';
    QTest::newRow("init length past end") << patched(17, 5);
    DeviceConfig cr;
    cr.initString = QStringLiteral("X");
    QByteArray withCr = cr.toBlob();
    withCr[19] = '\r'; // would end the init command and start another
    QTest::newRow("init with CR") << withCr;
    QTest::newRow("another program's bytes") << QByteArray::fromHex("0000000001000000ffffffff");
}

void tst_LineCore::configRefused()
{
    QFETCH(QByteArray, blob);
    DeviceConfig out;
    out.speed = 1234;
    QString why;
    QVERIFY(!DeviceConfig::fromBlob(blob, &out, &why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(out.speed, 1234u); // untouched
}

void tst_LineCore::translate_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("outside");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("dialable");
    const int ok = int(TranslateResult::Ok), bad = int(TranslateResult::BadAddress);
    QTest::newRow("same country and area") << "1" << "212" << "" << "+1 (212) 555-1234" << ok << "5551234";
    QTest::newRow("same country, other area") << "1" << "212" << "" << "+1 (415) 555 1234" << ok << "14155551234";
    QTest::newRow("other country") << "1" << "212" << "" << "+44 (20) 7946 0000" << ok << "01144207946 0000";
    QTest::newRow("other country from Europe") << "31" << "20" << "" << "+44 (20) 79460000" << ok << "00442079460000";
    QTest::newRow("no area, same country") << "44" << "20" << "" << "+44 7700900123" << ok << "7700900123";
    QTest::newRow("outside line prefix") << "44" << "20" << "9," << "+44 (20) 79460000" << ok << "9,79460000";
    QTest::newRow("no plus: as written") << "1" << "212" << "" << "555-0100" << ok << "5550100";
    QTest::newRow("no plus keeps pauses") << "1" << "212" << "" << "9,,5550100" << ok << "9,,5550100";
    QTest::newRow("empty") << "1" << "" << "" << "   " << int(TranslateResult::Empty) << "";
    QTest::newRow("command smuggled in") << "1" << "" << "" << "5550100;H0" << bad << "";
    QTest::newRow("carriage return") << "1" << "" << "" << "555\r0100" << bad << "";
    QTest::newRow("unclosed area") << "1" << "" << "" << "+1 (212 5551234" << bad << "";
    QTest::newRow("plus without country") << "1" << "" << "" << "+ (212) 5551234" << bad << "";
}

void tst_LineCore::translate()
{
    QFETCH(QString, country);
    QFETCH(QString, city);
    QFETCH(QString, outside);
    QFETCH(QString, address);
    QFETCH(int, result);
    QFETCH(QString, dialable);
    DialLocation loc = DialLocation::defaultsFor(country);
    loc.cityCode = city;
    loc.outsideLine = outside;
    QString out;
    QCOMPARE(int(translateAddress(loc, address, &out)), result);
    dialable.remove(u' ');
    QCOMPARE(out, dialable);
}

void tst_LineCore::resultCodes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Hayes::Result>("result");
    using R = Hayes::Result;
    const struct { const char *verbose; const char *numeric; R r; } rows[] = {
        {"OK", "0", R::Ok}, {"CONNECT", "1", R::Connect}, {"RING", "2", R::Ring},
        {"NO CARRIER", "3", R::NoCarrier}, {"ERROR", "4", R::Error},
        {"CONNECT 1200", "5", R::Connect}, {"NO DIALTONE", "6", R::NoDialtone},
        {"BUSY", "7", R::Busy}, {"NO ANSWER", "8", R::NoAnswer},
        {"CONNECT 9600/ARQ", "12", R::Connect},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.verbose) << QByteArray(row.verbose) << row.r;
        QTest::newRow(row.numeric) << QByteArray(row.numeric) << row.r;
    }
    QTest::newRow("lower case") << QByteArray("busy") << R::Busy;
    QTest::newRow("echo") << QByteArray("ATDT5551234") << R::None;
    QTest::newRow("banner") << QByteArray("U.S. Robotics 56K") << R::None;
    QTest::newRow("CONNECTED is not CONNECT") << QByteArray("CONNECTED") << R::None;
}

void tst_LineCore::resultCodes()
{
    QFETCH(QByteArray, line);
    QFETCH(Hayes::Result, result);
    QCOMPARE(Hayes::classify(line), result);
}

void tst_LineCore::splitterKeepsWhatFollowsConnect()
{
    Hayes::LineSplitter s;
    s.feed("\r\nCONN");
    QByteArray line;
    QVERIFY(s.next(&line));
    QVERIFY(line.isEmpty());
    QVERIFY(!s.next(&line));
    s.feed("ECT 9600\r\nID=\r\n");
    QVERIFY(s.next(&line));
    QCOMPARE(line, QByteArray("CONNECT 9600"));
    QCOMPARE(s.takeRest(), QByteArray("ID=\r\n"));
    // Numeric results end with CR alone.
    s.feed("0\r7\r");
    QVERIFY(s.next(&line));
    QCOMPARE(line, QByteArray("0"));
    QVERIFY(s.next(&line));
    QCOMPARE(line, QByteArray("7"));
}

QTEST_GUILESS_MAIN(tst_LineCore)
#include "tst_linecore.moc"
