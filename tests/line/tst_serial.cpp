// The serial link over a real line: a terminal wired to a pseudo-terminal
// ("direct:" port), so the call connects as soon as the port opens and the
// test plays the centre on the other end. Covers the receive handler's rules,
// the debug mirror, transmission, and how received bytes are cut into pieces.
#include "tst_tapisubs_fixture.h"

#include "platform/serial/smsc.h"
#include "platform/telephony/devconfig.h"

#include <QElapsedTimer>

using namespace LineTest;

namespace {

void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace

class tst_Serial : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void receiveTickMirrorsAndDeliversOnce();
    void eventOtherThanDataReadsNothing();
    void notificationWithoutCallReadsNothing();
    void sendTextBytesMirrorAndMask();
    void panesTrimmedAfterTick();
    void cutting_data();
    void cutting();
    void burstOverThousandBytes();
    void lostDeviceClosesLink();
    void sevenBitsOnPseudoTerminal();
    void openAndCloseFailuresAreLogged();

private:
    void connectAt(int speed = 19200, quint8 dataBits = 8, quint8 parity = DeviceConfig::NoParity);

    QScopedPointer<QTemporaryDir> m_settings;
    QScopedPointer<PtyPeer> m_peer;
    QScopedPointer<Rig> m_rig;
};

void tst_Serial::initTestCase()
{
    m_settings.reset(isolateSettings());
}

void tst_Serial::init()
{
    m_peer.reset(new PtyPeer);
    m_rig.reset(new Rig);
}

void tst_Serial::cleanup()
{
    if (m_rig && m_rig->tapi.LineHandle) {
        m_rig->callUp = true;
        m_rig->hangUp();
        QTRY_COMPARE(m_rig->caption, QStringLiteral("1"));
    }
    m_rig.reset();
    m_peer.reset();
}

void tst_Serial::connectAt(int speed, quint8 dataBits, quint8 parity)
{
    DeviceConfig c;
    c.speed = quint32(speed);
    c.dataBits = dataBits;
    c.parity = parity;
    c.flow = DeviceConfig::NoFlow;
    setModems({{QStringLiteral("Wired terminal"), QStringLiteral("direct:") + m_peer->path(), c.toBlob()}});
    m_rig->tapi.InitializeTapi();
    QCOMPARE(m_rig->dial(QStringLiteral("0")), 0);
    QTRY_COMPARE(m_rig->caption, QStringLiteral("256"));
    QVERIFY(m_rig->callUp);
    QVERIFY(m_rig->panes.tapiLog().contains(QStringLiteral("Comm Port Open")));
}

void tst_Serial::receiveTickMirrorsAndDeliversOnce()
{
    connectAt();
    m_peer->write("ID=\r\n");
    QTRY_COMPARE(m_rig->responses.size(), 1);
    pause(200);
    QCOMPARE(m_rig->responses, QStringList{QStringLiteral("ID=\r\n")});
    QCOMPARE(m_rig->panes.fromServer(), QStringLiteral("ID=<13><10>"));
    QCOMPARE(m_rig->panes.toServer(), QString(11, u'.'));
    QCOMPARE(m_rig->link.ReceiveBuffer.left(5), QByteArray("ID=\r\n"));
    // Text bytes become Windows-1252 characters.
    m_peer->write("\xA3\r\n");
    QTRY_COMPARE(m_rig->responses.size(), 2);
    QCOMPARE(m_rig->responses.at(1), QStringLiteral("£\r\n"));
}

void tst_Serial::eventOtherThanDataReadsNothing()
{
    connectAt();
    m_rig->link.CommEventCallback(2);
    QTRY_COMPARE(m_rig->status, QStringLiteral("Unknown Comm Port Error  "));
    QVERIFY(m_rig->responses.isEmpty());
    QCOMPARE(m_rig->link.timer()->interval(), 1);
    QVERIFY(!m_rig->link.timer()->isActive());
}

void tst_Serial::notificationWithoutCallReadsNothing()
{
    connectAt();
    m_rig->callUp = false;
    m_rig->status.clear();
    m_peer->write("ID=\r");
    pause(300);
    QVERIFY(m_rig->responses.isEmpty());
    QVERIFY(m_rig->status.isEmpty());
    QVERIFY(m_rig->panes.fromServer().isEmpty());
}

void tst_Serial::sendTextBytesMirrorAndMask()
{
    connectAt();
    int resets = 0;
    m_rig->link.resetResponseSeconds = [&] { ++resets; };
    m_rig->link.SendText(QStringLiteral("\x1bPG1\r"));
    QTRY_COMPARE(m_peer->received, QByteArray::fromHex("1b5047310d"));
    QCOMPARE(m_rig->panes.toServer(), QStringLiteral("\x1bPG1\r"));
    QCOMPARE(m_rig->panes.fromServer(), QString(5, u'.'));
    QCOMPARE(resets, 1);
    QCOMPARE(m_rig->status, QStringLiteral("Waiting for acknowledgement  "));

    // The password goes out as it is and is starred in the pane.
    m_rig->link.SendText(QStringLiteral("\x1bPG1pa\xA3s\r"));
    QTRY_COMPARE(m_peer->received.mid(5), QByteArray("\x1bPG1pa\xA3s\r"));
    QCOMPARE(m_rig->panes.toServer().mid(5), QStringLiteral("\x1bPG1****\r"));
    QCOMPARE(m_rig->panes.fromServer().size(), m_rig->panes.toServer().size());
    // Other texts are mirrored unchanged.
    m_rig->link.SendText(QStringLiteral("\x02" "123\r"));
    QVERIFY(m_rig->panes.toServer().endsWith(QStringLiteral("\x02" "123\r")));
    QCOMPARE(resets, 3);
}

void tst_Serial::panesTrimmedAfterTick()
{
    connectAt();
    m_rig->panes.mirrorSent(QString(996, u'x'));
    m_peer->write("ID=\r\n");
    QTRY_COMPARE(m_rig->responses.size(), 1);
    // 996 + 11 = 1007 characters: 200 go from after the first one.
    QCOMPARE(m_rig->panes.fromServer().size(), 807);
    QCOMPARE(m_rig->panes.toServer().size(), 807);
    QVERIFY(m_rig->panes.fromServer().endsWith(QStringLiteral("ID=<13><10>")));
}

void tst_Serial::cutting_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QString>("expected");
    QList<QByteArray> bytes;
    for (char c : QByteArray("ID=\r\n"))
        bytes << QByteArray(1, c);
    // 300 baud: a byte every 33 ms, and the line end arrives with its line.
    QTest::newRow("paced at 300 baud") << 300 << bytes << 34 << "ID=\r\n";
    // Bursts 40 ms apart, no line end: one piece after the quiet gap.
    QTest::newRow("40 ms gaps") << 19200 << QList<QByteArray>{"I", "D", "="} << 40 << "ID=";
    QTest::newRow("prompt in two bursts")
        << 19200 << QList<QByteArray>{"Pager num", "ber: "} << 40 << "Pager number: ";
    // A line end followed at once by the start of the next prompt: the
    // go-ahead must not be cut after its ESC, or TAP never sees it whole.
    QTest::newRow("go-ahead right after a line end")
        << 1200 << QList<QByteArray>{"\x06\r\x1b", "[p\r"} << 30
        << QString::fromLatin1("\x06\r\x1b[p\r");
}

void tst_Serial::cutting()
{
    QFETCH(int, speed);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, gapMs);
    QFETCH(QString, expected);
    QCOMPARE(Smsc::quietGapMs(300), 134);
    QCOMPARE(Smsc::quietGapMs(9600), 100);
    connectAt(speed);
    for (const QByteArray &p : pieces) {
        m_peer->write(p);
        pause(gapMs);
    }
    QTRY_VERIFY(!m_rig->responses.isEmpty());
    pause(300);
    QCOMPARE(m_rig->responses, QStringList{expected});
}

void tst_Serial::burstOverThousandBytes()
{
    connectAt(115200);
    QByteArray big;
    for (int i = 0; i < 2500; ++i)
        big += char('A' + i % 26);
    m_peer->write(big);
    QTRY_COMPARE(m_rig->allResponses().size(), 2500);
    for (const QString &r : m_rig->responses)
        QVERIFY(r.size() <= 1000);
    QCOMPARE(m_rig->allResponses().toLatin1(), big);
}

void tst_Serial::lostDeviceClosesLink()
{
    connectAt();
    m_peer->closeMaster();
    QTRY_VERIFY(m_rig->states.contains(Telephony::LINECALLSTATE_DISCONNECTED));
    QTRY_COMPARE(m_rig->caption, QStringLiteral("1"));
    QCOMPARE(m_rig->hangUps, 1);
    // The link closed itself on the read error, before the hang-up got to it.
    QVERIFY(m_rig->panes.tapiLog().contains(QStringLiteral("Failed to Close Comm Port")));
    char buf[Smsc::kBufferSize];
    QCOMPARE(m_rig->link.port().GetRxCharacters(buf), 0);
}

void tst_Serial::sevenBitsOnPseudoTerminal()
{
    // 7E1 cannot be set on a pseudo-terminal: the line falls back to 8N1
    // and says so, instead of failing the call.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("pseudo-terminal.*8N1")));
    connectAt(2400, 7, DeviceConfig::EvenParity);
    m_peer->write("\xA3\r\n");
    QTRY_COMPARE(m_rig->allResponses(), QStringLiteral("£\r\n"));
}

void tst_Serial::openAndCloseFailuresAreLogged()
{
    SerialLink link(&m_rig->panes, &m_rig->tapi);
    bool up = false;
    link.setCallUp = [&](bool v) { up = v; };
    link.OpenCommPort(); // no line, no call: no device
    QVERIFY(!up);
    link.CloseCommPort();
    const QString log = m_rig->panes.tapiLog();
    QVERIFY(log.contains(QStringLiteral("Failed to Open Comm Port")));
    QVERIFY(log.endsWith(QStringLiteral("Failed to Close Comm Port\r\n")));
}

QTEST_MAIN(tst_Serial)
#include "tst_serial.moc"
