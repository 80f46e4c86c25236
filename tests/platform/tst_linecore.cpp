// The UI-free parts of the line layer: the device-configuration blob, the
// translation of canonical addresses, and the reading of modem result codes.
#include "platform/telephony/devconfig.h"
#include "platform/telephony/hayes.h"
#include "platform/telephony/location.h"

#include <QtTest>

// Lets Hayes::Result be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Hayes::Result)

class tst_LineCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each test slot once per row that its matching _data slot adds.
    void configRoundTrip();
    void configRefused_data();
    void configRefused();
    void translate_data();
    void translate();
    void resultCodes_data();
    void resultCodes();
    void connectSpeed_data();
    void connectSpeed();
    void splitterKeepsWhatFollowsConnect();
    void dialer_data();
    void dialer();
    void pendingCommand_data();
    void pendingCommand();
    void strayAnswersDropped_data();
    void strayAnswersDropped();
};

// Every field is moved off its default so that a field lost in the blob shows up as a mismatch.
// The size is 19 fixed bytes plus the 8 bytes of "AT&C1&D2".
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
    // Setting a non-default speed first shows that an empty blob resets the object to defaults
    // rather than leaving it as it was.
    d.speed = 1;
    QVERIFY(DeviceConfig::fromBlob(QByteArray(), &d));
    QVERIFY(d == DeviceConfig());
}

// The offsets used follow the row names: 0 magic, 4 version, 10 data bits, 11 parity, 12 stop
// bits, 13 flow, 14 flags, 15 and 16 timeout, 17 init length, and 19 the first init byte.
void tst_LineCore::configRefused_data()
{
    QTest::addColumn<QByteArray>("blob");
    const QByteArray good = DeviceConfig().toBlob();
    // Copies the default blob and changes one byte, so each row breaks exactly one rule.
    auto patched = [&](int at, char v) { QByteArray b = good; b[at] = v; return b; };
    QTest::newRow("short") << good.left(10);
    QTest::newRow("bad magic") << patched(0, 'X');
    QTest::newRow("future version") << patched(4, 2);
    QTest::newRow("data bits 9") << patched(10, 9);
    QTest::newRow("parity 5") << patched(11, 5);
    QTest::newRow("stop bits 3") << patched(12, 3);
    QTest::newRow("flow 3") << patched(13, 3);
    QTest::newRow("unknown flag") << patched(14, 4);
    // Both timeout bytes are zeroed, making the timeout 0.
    QTest::newRow("timeout 0") << patched(15, 0).replace(16, 1, QByteArray(1, '\0'));
    QTest::newRow("trailing byte") << good + 'x';
    // The length byte claims more init bytes than the blob holds.
    QTest::newRow("init length past end") << patched(17, 5);
    DeviceConfig cr;
    cr.initString = QStringLiteral("X");
    QByteArray withCr = cr.toBlob();
    // With initString "X", offset 19 holds its only byte.
    withCr[19] = '\r'; // would end the init command and start another
    QTest::newRow("init with CR") << withCr;
    QTest::newRow("another program's bytes") << QByteArray::fromHex("0000000001000000ffffffff");
}

// The 1234 speed is a sentinel. A refused blob must leave the output untouched and still give a
// reason.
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

// The columns are the caller's country and area code, the outside-line prefix, the canonical
// address, the expected result and the dialable string.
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
    // Worked: the country matches but the area differs, so "1" + "415" + "5551234" gives
    // 14155551234.
    QTest::newRow("same country, other area") << "1" << "212" << "" << "+1 (415) 555 1234" << ok << "14155551234";
    // Dialling from country 1 puts 011 before 44; from country 31, the next row gets 00. Only the
    // country differs, so that prefix comes from DialLocation::defaultsFor.
    QTest::newRow("other country") << "1" << "212" << "" << "+44 (20) 7946 0000" << ok << "01144207946 0000";
    QTest::newRow("other country from Europe") << "31" << "20" << "" << "+44 (20) 79460000" << ok << "00442079460000";
    QTest::newRow("no area, same country") << "44" << "20" << "" << "+44 7700900123" << ok << "7700900123";
    // The outside-line "9," goes in front, and the same country and area leave only the local
    // digits.
    QTest::newRow("outside line prefix") << "44" << "20" << "9," << "+44 (20) 79460000" << ok << "9,79460000";
    // Without a '+' the number is kept as written, but without its hyphen. Commas, which are
    // pauses, survive.
    QTest::newRow("no plus: as written") << "1" << "212" << "" << "555-0100" << ok << "5550100";
    QTest::newRow("no plus keeps pauses") << "1" << "212" << "" << "9,,5550100" << ok << "9,,5550100";
    QTest::newRow("empty") << "1" << "" << "" << "   " << int(TranslateResult::Empty) << "";
    // Any character that could end or extend the dial command, such as ';' or a CR, refuses the
    // whole address and gives an empty result.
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
    // Country-dependent values not set by the row come from defaultsFor.
    DialLocation loc = DialLocation::defaultsFor(country);
    loc.cityCode = city;
    loc.outsideLine = outside;
    QString out;
    QCOMPARE(int(translateAddress(loc, address, &out)), result);
    // Spaces are stripped from the expected string only, so rows can write it in readable groups.
    dialable.remove(u' ');
    QCOMPARE(out, dialable);
}

// Each result is listed in its verbose and its numeric form, and the loop adds a row for both.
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
    // Matching ignores case, while an echoed command and a banner are not results. "CONNECTED"
    // must not match the word CONNECT.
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

// The speed a CONNECT names is the one the centre's bytes arrive at.
void tst_LineCore::connectSpeed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("bps");
    // The speed comes from the digits after CONNECT, with any "/protocol" suffix ignored. Numeric
    // 10 and 5 map to fixed speeds. A bare CONNECT, its numeric 1, or no digits gives 0.
    QTest::newRow("verbose") << QByteArray("CONNECT 2400") << 2400;
    QTest::newRow("with protocol") << QByteArray("CONNECT 28800/ARQ/V42BIS") << 28800;
    QTest::newRow("numeric 10") << QByteArray("10") << 2400;
    QTest::newRow("numeric 5") << QByteArray("5") << 1200;
    QTest::newRow("no speed") << QByteArray("CONNECT") << 0;
    QTest::newRow("numeric 1") << QByteArray("1") << 0;
    QTest::newRow("not a connect") << QByteArray("CONNECTED 2400") << 0;
    QTest::newRow("no digits") << QByteArray("CONNECT FAST") << 0;
}

void tst_LineCore::connectSpeed()
{
    QFETCH(QByteArray, line);
    QFETCH(int, bps);
    QCOMPARE(Hayes::connectSpeed(line), bps);
}

void tst_LineCore::splitterKeepsWhatFollowsConnect()
{
    Hayes::LineSplitter s;
    // The leading CR LF ends an empty line at once, and "CONN" is held until its line ends.
    s.feed("\r\nCONN");
    QByteArray line;
    QVERIFY(s.next(&line));
    QVERIFY(line.isEmpty());
    QVERIFY(!s.next(&line));
    s.feed("ECT 9600\r\nID=\r\n");
    QVERIFY(s.next(&line));
    QCOMPARE(line, QByteArray("CONNECT 9600"));
    // takeRest hands back the bytes after CONNECT unsplit, so the centre's first data is never
    // read as a modem line.
    QCOMPARE(s.takeRest(), QByteArray("ID=\r\n"));
    // Numeric results end with CR alone.
    s.feed("0\r7\r");
    QVERIFY(s.next(&line));
    QCOMPARE(line, QByteArray("0"));
    QVERIFY(s.next(&line));
    QCOMPARE(line, QByteArray("7"));
}

namespace {

// Records what the dialer asks of its host, one short line per action.
class RecordingHost : public Hayes::Dialer::Host
{
public:
    // Every call on the host is appended here in order, so one list comparison checks both the
    // actions and their sequence.
    QStringList log;
    void send(const QByteArray &b) override { log << QStringLiteral("send ") + visible(b); }
    void startTimer(int ms) override { log << QStringLiteral("timer %1").arg(ms); }
    void stopTimer() override { log << QStringLiteral("stop"); }
    void dialling() override { log << QStringLiteral("dialling"); }
    void connected(const QByteArray &f) override { log << QStringLiteral("connected ") + visible(f); }
    void disconnected(Hayes::Dialer::Ended why) override
    {
        static const char *const names[] = {"None", "Busy", "NoAnswer", "NoDialtone", "NoCarrier",
                                            "Error", "Silent", "CarrierLost", "DeviceLost"};
        // Turns the ending into a name by indexing with the enumerator's integer value.
        log << QStringLiteral("disconnected ") + QLatin1String(names[int(why)]);
    }
    void hungUp() override { log << QStringLiteral("hung up"); }
    static QString visible(const QByteArray &b)
    {
        // Shows CR and LF as <CR> and <LF> so log lines can be written as plain strings.
        return QString::fromLatin1(b).replace(u'\r', QLatin1String("<CR>")).replace(u'\n', QLatin1String("<LF>"));
    }
};

// Each step: "feed:TEXT" (\r and \n as written), "timer", "drop" or "lost".
void runSteps(Hayes::Dialer &d, const QStringList &steps)
{
    // Any step text other than the four listed does nothing.
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("feed:")))
            d.feed(step.mid(5).toLatin1());
        else if (step == QLatin1String("timer"))
            d.timerElapsed();
        else if (step == QLatin1String("drop"))
            d.drop();
        else if (step == QLatin1String("lost"))
            d.deviceLost();
    }
}

} // namespace

void tst_LineCore::dialer_data()
{
    // Each row starts the dialer with ATZ and "ATDT1", 60 s to connect.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // Each command is sent with a 5000 ms wait for its answer.
    const QStringList start = {"send ATZ<CR>", "timer 5000"};
    // An OK is followed by a short pause (the "timer" step ends it).
    const QStringList dialled = {"timer 30", "send ATDT1<CR>", "dialling", "timer 60000"};
    // "connected " has nothing after it because the CONNECT line ends the read.
    const QStringList online = start + dialled + QStringList{"stop", "connected "};
    // Trace: OK starts the 30 ms pause, the "timer" step ends it, and ATDT1 is sent. CONNECT stops
    // the timer, and "ID=\r" is passed on untouched.
    QTest::newRow("connects; the centre's first bytes are handed on")
        << QStringList{"feed:\r\nOK\r\n", "timer", "feed:\r\nCONNECT 2400\r\nID=\r"}
        << start + dialled + QStringList{"stop", "connected ID=<CR>"};
    // "0\r" answers ATZ as OK, and "7\r" is BUSY, as in the result-code table.
    QTest::newRow("numeric busy")
        << QStringList{"feed:0\r", "timer", "feed:7\r"} << start + dialled + QStringList{"stop", "disconnected Busy"};
    QTest::newRow("echo and banner are not results")
        << QStringList{"feed:ATZ\r\r\nModem 1.0\r\nOK\r\n", "timer", "feed:NO DIALTONE\r\n"}
        << start + dialled + QStringList{"stop", "disconnected NoDialtone"};
    // An ERROR to an init command ends the attempt before any dial.
    QTest::newRow("init refused") << QStringList{"feed:ERROR\r\n"}
                                  << start + QStringList{"stop", "disconnected Error"};
    // The first timer running out with no answer at all counts as Silent.
    QTest::newRow("silent modem") << QStringList{"timer"} << start + QStringList{"stop", "disconnected Silent"};
    // The second "timer" is the 60000 ms connect wait running out.
    QTest::newRow("nobody answers in time") << QStringList{"feed:OK\r\n", "timer", "timer"}
                                            << start + dialled + QStringList{"stop", "disconnected NoAnswer"};
    // Trace: drop waits the 1100 ms guard, then sends "+++". An OK to the escape stops the 2500 ms
    // wait and sends ATH0, and the OK to ATH0 ends with "hung up".
    QTest::newRow("online drop: guard, escape, hang up")
        << QStringList{"feed:OK\r\n", "timer", "feed:CONNECT\r\n", "drop", "timer", "feed:\r\nOK\r\n", "feed:OK\r\n"}
        << online + QStringList{"timer 1100", "send +++", "timer 2500", "stop", "send ATH0<CR>",
                                "timer 3000", "stop", "hung up"};
    // The centre hung up while the escape guard ran: the modem is back in
    // command state, so no "+++" (it would go unanswered for seconds while
    // the port stays held), straight to ATH0.
    QTest::newRow("carrier lost during the escape guard")
        << QStringList{"feed:OK\r\n", "timer", "feed:CONNECT\r\n", "drop", "feed:\r\nNO CARRIER\r\n",
                       "feed:\r\nOK\r\n"}
        << online + QStringList{"timer 1100", "send ATH0<CR>", "timer 3000", "stop", "hung up"};
    // The 2500 ms wait ending still leads to ATH0. The 3000 ms wait ending is also reported as
    // hung up.
    QTest::newRow("escape not answered: hang up anyway")
        << QStringList{"feed:OK\r\n", "timer", "feed:CONNECT\r\n", "drop", "timer", "timer", "timer"}
        << online + QStringList{"timer 1100", "send +++", "timer 2500", "send ATH0<CR>", "timer 3000",
                                "stop", "hung up"};
    // Dropping while dialling sends a bare CR to break off the dial. ATH0 only follows the NO
    // CARRIER that answers it.
    QTest::newRow("drop while dialling")
        << QStringList{"feed:OK\r\n", "timer", "drop", "feed:NO CARRIER\r\nOK\r\n"}
        << start + dialled + QStringList{"send <CR>", "send ATH0<CR>", "timer 3000", "stop", "hung up"};
    QTest::newRow("online: a centre's 3 is text, NO CARRIER split over reads is not")
        << QStringList{"feed:OK\r\n", "timer", "feed:CONNECT\r\n", "feed:menu\r\n3\r\nNO CAR", "feed:RIER\r\n"}
        << online + QStringList{"stop", "disconnected CarrierLost"};
    // Losing the device online is reported as its own ending, after the timer is stopped.
    QTest::newRow("device lost online") << QStringList{"feed:OK\r\n", "timer", "feed:CONNECT\r\n", "lost"}
                                        << online + QStringList{"stop", "disconnected DeviceLost"};
    // Losing the device during the ATH0 wait still finishes with "hung up", after Busy was already
    // reported.
    QTest::newRow("device lost while hanging up")
        << QStringList{"feed:OK\r\n", "timer", "feed:BUSY\r\n", "drop", "lost"}
        << start + dialled + QStringList{"stop", "disconnected Busy", "send ATH0<CR>", "timer 3000",
                                         "stop", "hung up"};
}

void tst_LineCore::dialer()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    RecordingHost host;
    Hayes::Dialer d(host);
    // A single init command, ATZ, then the dial with a 60000 ms limit.
    d.start({QStringLiteral("ATZ")}, QStringLiteral("ATDT1"), 60000);
    runSteps(d, steps);
    QCOMPARE(host.log, expected);
    // The speed is checked only for the row whose CONNECT names 2400.
    if (steps.join(QString()).contains(QLatin1String("CONNECT 2400")))
        QCOMPARE(d.connectSpeed(), 2400);
}

// The command named in the "no answer to" log line when the dialer's timer
// runs out: only one that waits for the modem, never the escape guard,
// which is a silence the dialer keeps itself.
void tst_LineCore::pendingCommand_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("pending");
    // Worked: the empty string means nothing is awaiting the modem. This covers the 30 ms pauses,
    // the online state and the escape guard.
    QTest::newRow("first init command") << QStringList{} << "ATZ";
    QTest::newRow("pause after an OK") << QStringList{"feed:OK\r\n"} << "";
    QTest::newRow("second init command") << QStringList{"feed:OK\r\n", "timer"} << "ATE0";
    const QStringList bothOk{"feed:OK\r\n", "timer", "feed:OK\r\n", "timer"};
    QTest::newRow("dialling") << bothOk << "ATDT1";
    const QStringList online = bothOk + QStringList{"feed:CONNECT\r\n"};
    QTest::newRow("online") << online << "";
    QTest::newRow("escape guard") << online + QStringList{"drop"} << "";
    QTest::newRow("escape sent") << online + QStringList{"drop", "timer"} << "+++";
    // After the escape's OK, ATH0 is pending. The OK to ATH0 clears it.
    QTest::newRow("hanging up") << online + QStringList{"drop", "timer", "feed:OK\r\n"} << "ATH0";
    QTest::newRow("hung up") << online + QStringList{"drop", "timer", "feed:OK\r\n", "feed:OK\r\n"}
                             << "";
    QTest::newRow("busy") << bothOk + QStringList{"feed:BUSY\r\n"} << "";
}

void tst_LineCore::pendingCommand()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, pending);
    RecordingHost host;
    Hayes::Dialer d(host);
    // Two init commands, so the second one, ATE0, can appear as pending.
    d.start({QStringLiteral("ATZ"), QStringLiteral("ATE0")}, QStringLiteral("ATDT1"), 60000);
    runSteps(d, steps);
    QCOMPARE(d.pendingCommand(), pending);
}

// A modem (or an emulator) that answers one command with two OKs: the
// second must not count as the answer to the next command, or the dialer
// runs one answer ahead and sends two commands in one go.
void tst_LineCore::strayAnswersDropped_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("pauses"); // the quiet the dialer waits for
    // Each row starts with ATH0 then ATZ. The pauses column lists the 30 ms waits logged before
    // ATZ is sent.
    QTest::newRow("both OKs in one read")
        << QStringList{"feed:\r\nOK\r\n\r\nOK\r\n", "timer"} << QStringList{"timer 30"};
    QTest::newRow("second OK a moment later: the quiet starts again")
        << QStringList{"feed:\r\nOK\r\n", "feed:\r\nOK\r\n", "timer"}
        << QStringList{"timer 30", "timer 30"};
    QTest::newRow("half a stray answer before the next command")
        << QStringList{"feed:\r\nOK\r\n", "feed:\r\nO", "timer"}
        << QStringList{"timer 30", "timer 30"};
}

void tst_LineCore::strayAnswersDropped()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, pauses);
    RecordingHost host;
    Hayes::Dialer d(host);
    d.start({QStringLiteral("ATH0"), QStringLiteral("ATZ")}, QStringLiteral("ATDT1"), 60000);
    runSteps(d, steps);
    // Whatever the stray answers, exactly one ATZ must follow ATH0.
    const QStringList expected = QStringList{"send ATH0<CR>", "timer 5000"} + pauses
                               + QStringList{"send ATZ<CR>", "timer 5000"};
    QCOMPARE(host.log, expected);
    // ATZ still waits for its own answer, which then leads to the dial.
    host.log.clear();
    // Whatever each row left behind, this feed yields one answer to ATZ: one 30 ms pause, then the
    // dial.
    runSteps(d, {"feed:K\r\nOK\r\n", "timer"});
    QCOMPARE(host.log, (QStringList{"timer 30", "send ATDT1<CR>", "dialling", "timer 60000"}));
}

QTEST_GUILESS_MAIN(tst_LineCore)
#include "tst_linecore.moc"
