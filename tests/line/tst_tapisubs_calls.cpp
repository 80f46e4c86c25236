// Calls over real lines: the simulator's modem on a pseudo-terminal and its
// TCP listener, and scripted modems on pseudo-terminals for the faults the
// simulator does not make. TAPISubs and SerialLink are joined the way the
// main window joins them (see Rig).
#include "tst_tapisubs_fixture.h"

#include "platform/telephony/devconfig.h"
#include "platform/telephony/telephony.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/file.h>

using namespace LineTest;
using namespace Telephony;

namespace {

// The phone book that the simulator loads: one entry answers, with the name and password that the
// logon test sends, and each other entry fails in one way, the last dropping the line one second
// after it connects.
const char kBook[] = R"([
 {"number": "5550100", "name": "Test TAP", "password": "SECRET"},
 {"number": "5550110", "behaviour": "busy"},
 {"number": "5550111", "behaviour": "no-answer"},
 {"number": "5550112", "behaviour": "no-dialtone"},
 {"number": "5550113", "behaviour": "drop-after", "dropAfterSeconds": 1}
])";

// Common simulator options (book path, answer and hang-up delays, guard), with the caller's extra
// options after them.
QStringList simArgs(const QString &book, const QStringList &more = {})
{
    return QStringList{QStringLiteral("--book"), book, QStringLiteral("--answer-delay"),
                       QStringLiteral("50"), QStringLiteral("--hangup-delay"),
                       QStringLiteral("100"), QStringLiteral("--guard"), QStringLiteral("5")}
         + more;
}

// The TAPI pane without its line numbers.
QStringList logLines(const DebugPanes &panes)
{
    QStringList out;
    for (QString l : panes.tapiLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Cuts at the first ": ", which follows the three-digit counter, so "003: Line #0 -
        // lineOpen" becomes "Line #0 - lineOpen".
        const int colon = l.indexOf(QStringLiteral(": "));
        out << l.mid(colon + 2);
    }
    return out;
}

} // namespace

class tst_TAPISubsCalls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tapCallConnectsExchangesAndDrops();
    void dialFailures_data();
    void dialFailures();
    void secondCallIsInUse();
    void carrierLostMidCall();
    void deviceVanishesMidCall();
    void silentModem();
    void scriptedModem_data();
    void scriptedModem();
    void tcpTerminal();
    void earlierCallEndsAfterRedial();
    void tcpTerminalRefused();
    void tcpTerminalDropsConnection();
    void tlsTerminalCertificateChecked();

private:
    // Holds the private store, and the book file in it, for every test in the class.
    QScopedPointer<QTemporaryDir> m_settings;
    QString m_book;
};

void tst_TAPISubsCalls::initTestCase()
{
    // A skip in initTestCase skips every test in the class.
    if (!Sim::available())
        QSKIP("tellaro-sim is not built");
    m_settings.reset(isolateSettings());
    // The book goes inside the temporary directory, so it is removed along with it.
    m_book = m_settings->filePath(QStringLiteral("book.json"));
    QFile f(m_book);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kBook);
    f.close();
    // Every call test dials from this location, which address translation uses on the dialled
    // number.
    setLocation(QStringLiteral("1"), QStringLiteral("212"));
}

void tst_TAPISubsCalls::tapCallConnectsExchangesAndDrops()
{
    Sim sim(simArgs(m_book));
    // An empty port means the simulator gave no modem, and every later step would fail.
    QVERIFY(!sim.port().isEmpty());
    setModems({{QStringLiteral("Simulated modem"), sim.port(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    // dial returns 0 once the call is placed; the hyphen is gone by the time the call is placed,
    // as the "TelNum:- 5550100" entry below shows.
    QCOMPARE(rig.dial(QStringLiteral("555-0100")), 0);
    // 256 is connected; the long timeout covers the simulated dialling and answer.
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 15000);
    QCOMPARE(rig.status, QStringLiteral("Connected  "));
    QVERIFY(rig.callUp); // the link opened

    // The centre answers a CR with "ID=" CR; it reaches the dialogue whole.
    rig.link.SendText(QStringLiteral("\r"));
    // The status changes as soon as the text is sent, before any reply arrives.
    QCOMPARE(rig.status, QStringLiteral("Waiting for acknowledgement  "));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allResponses().contains(QStringLiteral("ID=")), 5000);
    // The first delivery already holds "ID=", so the reply was not split across deliveries.
    QVERIFY(rig.responses.first().contains(QStringLiteral("ID=")));
    // The from-server pane shows the received CR as <13>, while the to-server pane keeps the sent
    // CR raw.
    QVERIFY(rig.panes.fromServer().startsWith(QStringLiteral(".ID=<13>")));
    QCOMPARE(rig.panes.toServer().left(2), QStringLiteral("\r."));
    QCOMPARE(rig.panes.toServer().size(), rig.panes.fromServer().size());

    // The logon goes out whole; its password never reaches the pane.
    rig.link.SendText(QStringLiteral("\x1bPG1SECRET\r"));
    // Waits for the centre's reply to the logon.
    QTRY_VERIFY_WITH_TIMEOUT(rig.allResponses().contains(QStringLiteral("\x1b[p")), 5000);
    QVERIFY(!rig.panes.toServer().contains(QStringLiteral("SECRET")));
    // The password after "PG1" is masked with one asterisk per character, six for this one, and
    // the rest of the command is shown as sent.
    QVERIFY(rig.panes.toServer().contains(QStringLiteral("\x1bPG1******\r")));

    rig.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
    // A hang-up by the program goes from connected straight to idle, with no disconnected state in
    // between.
    QCOMPARE(rig.states, QList<quint32>({LINECALLSTATE_DIALING, LINECALLSTATE_PROCEEDING,
                                         LINECALLSTATE_CONNECTED, LINECALLSTATE_IDLE}));
    // QTRY because the line is closed by the idle reaction, which can run after the caption has
    // changed.
    QTRY_COMPARE(rig.tapi.LineHandle, 0u); // released and closed by the idle reaction
    QCOMPARE(rig.hangUps, 1);

    const QStringList log = logLines(rig.panes);
    const QStringList expected = {
        "NumLineDevices: 1 - lineInitalize",
        "LineNegAPI(0) Ver 65540",
        "Line #0 - lineOpen",
        "Success! - lineSetDevConfig",
        "Success! - LineTranslateAddress",
        "Call Placed TelNum:- 5550100 - lineMakeCall",
    };
    // The opening entries come in a fixed order: initialise, negotiate, open, apply the device
    // configuration, translate the address, place the call.
    QCOMPARE(log.mid(0, expected.size()), expected);
    QVERIFY(log.contains(QStringLiteral("Line CallState LINECALLSTATE_CONNECTED [ 256]")));
    QVERIFY(log.contains(QStringLiteral("Comm Port Open")));
    QVERIFY(log.contains(QStringLiteral("Comm Port Closed")));
    QVERIFY(log.contains(QStringLiteral("Success! - lineDrop")));
    // The last three entries show the order of the idle reaction: the idle state, then the call
    // released, then the line closed.
    QCOMPARE(log.mid(log.size() - 3), QStringList({"Line CallState LINECALLSTATE_IDLE [ 1]",
                                                   "Success! - lineDeallocateCall",
                                                   "Success! - LineClose"}));
    // Setting this environment variable prints the full log, to help when a comparison fails.
    if (qEnvironmentVariableIsSet("TELLARO_SHOW_TAPI_LOG"))
        qInfo().noquote() << "\n" << rig.panes.tapiLog();

    // The line is free again for the next call.
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 15000);
    rig.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
}

void tst_TAPISubsCalls::dialFailures_data()
{
    QTest::addColumn<QString>("number");
    // The expected disconnect mode for each number.
    QTest::addColumn<quint32>("mode");
    QTest::newRow("busy") << "5550110" << quint32(LINEDISCONNECTMODE_BUSY);
    QTest::newRow("no answer") << "5550111" << quint32(LINEDISCONNECTMODE_NOANSWER);
    QTest::newRow("no dial tone") << "5550112" << quint32(LINEDISCONNECTMODE_NODIALTONE);
    // 5559999 is not in the book; the modem's no carrier maps to the same mode as the no-answer
    // entry.
    QTest::newRow("no carrier") << "5559999" << quint32(LINEDISCONNECTMODE_NOANSWER);
}

void tst_TAPISubsCalls::dialFailures()
{
    QFETCH(QString, number);
    QFETCH(quint32, mode);
    Sim sim(simArgs(m_book, {QStringLiteral("--number"), QStringLiteral("5550100")}));
    setModems({{QStringLiteral("Simulated modem"), sim.port(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(number), 0);
    // Disconnected with its mode, so the program hangs up and redials by its
    // own rules; the hang-up brings the call to idle and releases the line.
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 15000);
    // modes runs in step with states, so the mode at the index of disconnected is the reason the
    // call ended.
    QCOMPARE(rig.modes.at(rig.states.indexOf(LINECALLSTATE_DISCONNECTED)), mode);
    QVERIFY(!rig.states.contains(LINECALLSTATE_CONNECTED));
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
    QCOMPARE(rig.hangUps, 1);
    // QTRY because the line is released after idle is reported.
    QTRY_COMPARE(rig.tapi.LineHandle, 0u);
    QCOMPARE(rig.states.last(), quint32(LINECALLSTATE_IDLE));
}

void tst_TAPISubsCalls::secondCallIsInUse()
{
    Sim sim(simArgs(m_book));
    setModems({{QStringLiteral("Simulated modem"), sim.port(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    // A second call on the same line while the first is up.
    QCOMPARE(rig.tapi.MakeCall(QStringLiteral("5550100")), 1);
    QVERIFY(rig.panes.tapiLog().contains(QStringLiteral("LINEERR_INUSE [8000000F] - lineMakeCall")));
    // Another line on the same port finds it held as well.
    quint32 hLine = 0, hCall = 0;
    // lines() exposes the library behind TAPISubs, so a second line can be opened on the same
    // device directly.
    LineLibrary &lines = rig.tapi.lines();
    QCOMPARE(lines.lineOpen(rig.tapi.LineApp, 0, &hLine, kApiVersionHigh, 0, 0, 4, 16, nullptr), 0);
    // The library itself refuses the call, so the port is held by the first call, not only by
    // TAPISubs' own state.
    QCOMPARE(lines.lineMakeCall(hLine, &hCall, QStringLiteral("5550100"), 0, nullptr), LINEERR_INUSE);
    lines.lineClose(hLine);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 15000);
    rig.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);

    // A port locked by another program is in use too.
    const int fd = ::open(sim.port().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // LOCK_NB makes the lock fail at once instead of waiting; 0 means this descriptor now holds
    // the exclusive lock.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // Opening the line still succeeds; only placing the call finds the lock, and MakeCall returns
    // 1.
    QVERIFY(rig.tapi.OpenLine(0));
    QCOMPARE(rig.tapi.MakeCall(QStringLiteral("5550100")), 1);
    ::close(fd);
    rig.tapi.CloseLine();
}

void tst_TAPISubsCalls::carrierLostMidCall()
{
    Sim sim(simArgs(m_book));
    setModems({{QStringLiteral("Simulated modem"), sim.port(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    // This entry drops the call one second after it connects.
    QCOMPARE(rig.dial(QStringLiteral("5550113")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 15000);
    // The centre drops the carrier a second later: the modem's NO CARRIER
    // ends the call, the program hangs up once, the line is released.
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
    QCOMPARE(rig.hangUps, 1);
    // Unlike a hang-up by the program, a drop from the far end passes through disconnected before
    // idle.
    QCOMPARE(rig.states, QList<quint32>({LINECALLSTATE_DIALING, LINECALLSTATE_PROCEEDING,
                                         LINECALLSTATE_CONNECTED, LINECALLSTATE_DISCONNECTED,
                                         LINECALLSTATE_IDLE}));
}

void tst_TAPISubsCalls::deviceVanishesMidCall()
{
    PtyPeer modem;
    // Answers any dial command with CONNECT 9600 and everything else with OK.
    modem.answer = [](const QByteArray &line) -> QByteArray {
        if (line.startsWith("ATD"))
            return "\r\nCONNECT 9600\r\n";
        return "\r\nOK\r\n";
    };
    setModems({{QStringLiteral("Scripted modem"), modem.path(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 10000);
    // received holds the raw bytes written to the pseudo-terminal, each command ending in CR.
    QVERIFY(modem.received.contains("ATZ\r"));
    QVERIFY(modem.received.contains("ATDT5550100\r"));
    // Closing the far side of the pseudo-terminal makes the device vanish while the call is up;
    // the call ends with mode UNAVAIL.
    modem.closeMaster();
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 5000);
    QCOMPARE(rig.modes.at(rig.states.indexOf(LINECALLSTATE_DISCONNECTED)),
             quint32(LINEDISCONNECTMODE_UNAVAIL));
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 5000);
    QCOMPARE(rig.hangUps, 1);
    // Sending into the vanished line neither blocks nor crashes.
    rig.link.SendText(QStringLiteral("\r"));
}

void tst_TAPISubsCalls::silentModem()
{
    PtyPeer modem; // never answers
    setModems({{QStringLiteral("Silent modem"), modem.path(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 10000);
    // With no replies the modem never gets past its reset, so the call ends as unavailable and no
    // dialling state is reported.
    QCOMPARE(rig.modes.last(), quint32(LINEDISCONNECTMODE_UNAVAIL));
    QVERIFY(!rig.states.contains(LINECALLSTATE_DIALING)); // it never got to dial
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
    QCOMPARE(modem.received.count("ATH0\r"), 2); // the reset and the hang-up
}

void tst_TAPISubsCalls::scriptedModem_data()
{
    QTest::addColumn<QByteArray>("dialAnswer");   // the modem's answer to ATD
    QTest::addColumn<QByteArray>("initAnswer");   // its answer to the extra init string
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<quint32>("state");           // where the call ends up
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<QByteArray>("sent");         // a command the modem must have seen
    QTest::addColumn<QString>("early");           // text the link delivers unasked
    // Short names for the two end states used in the rows.
    const quint32 up = LINECALLSTATE_CONNECTED, down = LINECALLSTATE_DISCONNECTED;
    // CONNECT and "ID=\r" come in one write; the early column requires the centre's text after
    // CONNECT to reach the dialogue instead of being lost with the modem's reply.
    QTest::newRow("verbose connect, centre speaks at once")
        << QByteArray("\r\nCONNECT 9600/ARQ\r\nID=\r") << QByteArray("\r\nOK\r\n") << false
        << up << 0u << QByteArray("AT&C1\r") << "ID=\r";
    // Numeric result codes: 1 is CONNECT, 0 is OK and 7 is BUSY, and a busy reply ends the call
    // with mode BUSY.
    QTest::newRow("numeric connect") << QByteArray("1\r") << QByteArray("0\r") << false
        << up << 0u << QByteArray("ATDT5550100\r") << "";
    QTest::newRow("numeric busy") << QByteArray("7\r") << QByteArray("0\r") << false
        << down << quint32(LINEDISCONNECTMODE_BUSY) << QByteArray("ATX4\r") << "";
    QTest::newRow("pulse dialling") << QByteArray("\r\nCONNECT\r\n") << QByteArray("\r\nOK\r\n")
        << true << up << 0u << QByteArray("ATDP5550100\r") << "";
    // The modem answers the extra init string with ERROR, and the call ends as unavailable.
    QTest::newRow("init string refused") << QByteArray("\r\nCONNECT\r\n") << QByteArray("\r\nERROR\r\n")
        << false << down << quint32(LINEDISCONNECTMODE_UNAVAIL) << QByteArray("AT&C1\r") << "";
}

void tst_TAPISubsCalls::scriptedModem()
{
    QFETCH(QByteArray, dialAnswer);
    QFETCH(QByteArray, initAnswer);
    QFETCH(bool, pulse);
    QFETCH(quint32, state);
    QFETCH(quint32, mode);
    QFETCH(QByteArray, sent);
    QFETCH(QString, early);
    PtyPeer modem;
    // Commands come in without their CR, which is why the init string is compared to "AT&C1" while
    // received holds "AT&C1\r".
    modem.answer = [&](const QByteArray &line) -> QByteArray {
        if (line.startsWith("ATD"))
            return dialAnswer;
        if (line == "AT&C1")
            return initAnswer;
        return "\r\nOK\r\n";
    };
    // The init string and the dialling method are stored in the modem's configuration blob.
    DeviceConfig c;
    c.initString = QStringLiteral("&C1");
    c.pulse = pulse;
    setModems({{QStringLiteral("Scripted modem"), modem.path(), c.toBlob()}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QVERIFY(rig.tapi.OpenLine(0));
    QVERIFY(rig.tapi.ApplyDeviceConfig(0, QByteArray())); // the modem's own configuration
    // MakeCall is used directly on the line opened above, not through rig.dial.
    QCOMPARE(rig.tapi.MakeCall(QStringLiteral("5550100")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(state), 10000);
    QCOMPARE(rig.modes.at(rig.states.indexOf(state)), mode);
    QVERIFY2(modem.received.contains(sent), modem.received.constData());
    // The reset ATZ is sent before the echo-off ATE0.
    QVERIFY(modem.received.indexOf("ATZ\r") < modem.received.indexOf("ATE0\r"));
    // Only the first row has text that arrives with CONNECT.
    if (!early.isEmpty())
        QTRY_COMPARE(rig.allResponses(), early);
    // Only a connected call needs the hang-up; a disconnected one is hung up by the program.
    if (state == LINECALLSTATE_CONNECTED)
        rig.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
    // Online, the hang-up escapes first; it ends with ATH0 either way.
    if (state == LINECALLSTATE_CONNECTED)
        QVERIFY(modem.received.contains("+++ATH0\r"));
    // Every row ends with ATH0, whatever came before it.
    QVERIFY(modem.received.endsWith("ATH0\r"));
}

void tst_TAPISubsCalls::tcpTerminal()
{
    Sim sim(simArgs(m_book, {QStringLiteral("--tcp"), QStringLiteral("0"),
                             QStringLiteral("--tcp-number"), QStringLiteral("5550100")}));
    // With these options the simulator gives a tcp: address instead of a pseudo-terminal path.
    QVERIFY(sim.port().startsWith(QLatin1String("tcp:")));
    setModems({{QStringLiteral("Network terminal"), sim.port(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 10000);
    rig.link.SendText(QStringLiteral("\r"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allResponses().contains(QStringLiteral("ID=")), 5000);
    rig.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 5000);
    // Over TCP the states match those over a modem.
    QCOMPARE(rig.states, QList<quint32>({LINECALLSTATE_DIALING, LINECALLSTATE_PROCEEDING,
                                         LINECALLSTATE_CONNECTED, LINECALLSTATE_IDLE}));
}

// The next call is placed before the one before it has reported its end (a
// redial the moment the port came free): the earlier call's idle releases
// that call and its own line, and the new call goes on. (A network terminal
// takes both calls at once, so the order is certain.)
void tst_TAPISubsCalls::earlierCallEndsAfterRedial()
{
    Sim sim(simArgs(m_book, {QStringLiteral("--tcp"), QStringLiteral("0"),
                             QStringLiteral("--tcp-number"), QStringLiteral("5550100")}));
    setModems({{QStringLiteral("Network terminal"), sim.port(), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 10000);
    // Kept to show that the redial gets a line handle of its own.
    const quint32 firstLine = rig.tapi.LineHandle;

    rig.hangUp(); // its idle is on its way
    // Cleared so the checks below see only the states of the new call.
    rig.states.clear();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    const quint32 secondCall = rig.tapi.CallHandle;
    const quint32 secondLine = rig.tapi.LineHandle;
    // Each call opens its own line, so the two handles differ.
    QVERIFY(secondLine != firstLine);
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_CONNECTED), 10000);
    // The earlier call's late idle released its own call and line and left the new call's handles
    // alone.
    QCOMPARE(rig.tapi.CallHandle, secondCall);
    QCOMPARE(rig.tapi.LineHandle, secondLine);
    QVERIFY(rig.callUp); // the link opened on the new call
    rig.link.SendText(QStringLiteral("\r"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allResponses().contains(QStringLiteral("ID=")), 5000);

    rig.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 5000);
    QTRY_COMPARE(rig.tapi.LineHandle, 0u);
}

void tst_TAPISubsCalls::tcpTerminalRefused()
{
    // Nobody listens: the call ends disconnected, then idle after the hang-up.
    QTcpServer probe;
    // Listening on any free port and then closing gives a port with nothing listening on it.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    setModems({{QStringLiteral("Network terminal"),
                QStringLiteral("tcp:127.0.0.1:%1").arg(port), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 10000);
    // A refused connection ends the call with mode REJECT.
    QCOMPARE(rig.modes.at(rig.states.indexOf(LINECALLSTATE_DISCONNECTED)),
             quint32(LINEDISCONNECTMODE_REJECT));
    QCOMPARE(rig.hangUps, 1);
}

void tst_TAPISubsCalls::tcpTerminalDropsConnection()
{
    // A plain server in the test plays the terminal, so it can close the connection at a chosen
    // moment.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    setModems({{QStringLiteral("Network terminal"),
                QStringLiteral("tcp:127.0.0.1:%1").arg(server.serverPort()), {}}});
    Rig rig;
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 10000);
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();
    // Text sent by the terminal reaches the dialogue unchanged.
    peer->write("ID=\r");
    peer->flush();
    QTRY_COMPARE(rig.allResponses(), QStringLiteral("ID=\r"));
    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 5000);
    // A close by the far side gives mode NORMAL, unlike UNAVAIL when the device vanished.
    QCOMPARE(rig.modes.at(rig.states.indexOf(LINECALLSTATE_DISCONNECTED)),
             quint32(LINEDISCONNECTMODE_NORMAL));
    QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 5000);
    QCOMPARE(rig.hangUps, 1);
}

void tst_TAPISubsCalls::tlsTerminalCertificateChecked()
{
    if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("no TLS support or no openssl to make a certificate");
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem")), cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                   "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile kf(key), cf(cert);
    QVERIFY(kf.open(QIODevice::ReadOnly) && cf.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&cf, QSsl::Pem);
    QSslConfiguration serverConf = QSslConfiguration::defaultConfiguration();
    serverConf.setLocalCertificate(certificate);
    serverConf.setPrivateKey(QSslKey(&kf, QSsl::Rsa, QSsl::Pem));
    // The server asks for no client certificate, so only the client's check of the server can stop
    // the call.
    serverConf.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(serverConf);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The tls: prefix makes the port connect over TLS.
    setModems({{QStringLiteral("Secure terminal"),
                QStringLiteral("tls:127.0.0.1:%1").arg(server.serverPort()), {}}});

    // A certificate nobody vouches for: the call never connects.
    {
        Rig rig;
        rig.tapi.InitializeTapi();
        QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.states.contains(LINECALLSTATE_DISCONNECTED), 10000);
        QVERIFY(!rig.states.contains(LINECALLSTATE_CONNECTED));
        // A failed certificate check ends the call with mode UNAVAIL and it never connects.
        QCOMPARE(rig.modes.at(rig.states.indexOf(LINECALLSTATE_DISCONNECTED)),
                 quint32(LINEDISCONNECTMODE_UNAVAIL));
        QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 5000);
    }
    // Once its issuer is trusted, the same terminal connects.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Adds the self-signed certificate as a CA, so the client's check accepts it.
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
        Rig rig;
        rig.tapi.InitializeTapi();
        QCOMPARE(rig.dial(QStringLiteral("5550100")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("256"), 10000);
        rig.hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(rig.caption, QStringLiteral("1"), 5000);
    }
    // Puts the saved default configuration back.
    QSslConfiguration::setDefaultConfiguration(saved);
}

// Creates the application object and runs each private slot in the order declared.
QTEST_MAIN(tst_TAPISubsCalls)
#include "tst_tapisubs_calls.moc"
