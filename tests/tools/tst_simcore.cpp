// The simulator's modem and centres driven byte by byte in the test's own
// process, no pseudo-terminal: what a caller types goes to the modem one
// byte at a time and every answer is collected from its output.
#include "sim/modem.h"
#include "sim/phonebook.h"
#include "sim/recorder.h"
#include "sim/tapcheck.h"

#include <QtTest>

namespace {

constexpr char STX = 0x02, ETX = 0x03, CR = 0x0D, ESC = 0x1B, ACK = 0x06, NAK = 0x15;

QByteArray block(const QByteArray &fields, const QByteArray &check)
{
    return QByteArray(1, STX) + fields + ETX + check + CR;
}

} // namespace

class tst_SimCore : public QObject
{
    Q_OBJECT

    PhoneBook m_book;
    Recorder m_recorder;
    std::unique_ptr<Modem> m_modem;
    QByteArray m_out;

    void type(const QByteArray &bytes)
    {
        for (char c : bytes)
            m_modem->input(QByteArray(1, c));
    }
    // Waits until the modem's output ends with `tail`; returns it all and
    // starts collecting afresh.
    QByteArray until(const QByteArray &tail)
    {
        [&] { QTRY_VERIFY2_WITH_TIMEOUT(m_out.endsWith(tail), m_out.toPercentEncoding().constData(), 3000); }();
        return std::exchange(m_out, {});
    }

private Q_SLOTS:
    void checkCharacters_data();
    void checkCharacters();
    void init();
    void tapCallByteByByte();
    void fclassIsAnswered();
};

void tst_SimCore::checkCharacters_data()
{
    QTest::addColumn<QByteArray>("stxToEtx");
    QTest::addColumn<QByteArray>("check");
    // The worked example of the TAP specification: 379 = 0x17B.
    QTest::newRow("123 ABC") << QByteArray("\x02" "123\rABC\r\x03") << QByteArray("17;");
    QTest::newRow("empty fields") << QByteArray("\x02\x03") << QByteArray("005");
    // Bytes of the upper half count with their full value ("£" is 163).
    QTest::newRow("pound") << QByteArray("\x02\xA3\x03") << QByteArray("0:8");
    // Only the low 12 bits: 32 bytes of 255 (8160) plus 5 is 8165 = 0x1FE5.
    QTest::newRow("wraps at 4096") << QByteArray("\x02") + QByteArray(32, '\xFF') + "\x03"
                                   << QByteArray("?>5");
}

void tst_SimCore::checkCharacters()
{
    QFETCH(QByteArray, stxToEtx);
    QFETCH(QByteArray, check);
    QCOMPARE(SimTap::checkCharacters(stxToEtx), check);
}

void tst_SimCore::init()
{
    CentreConfig c;
    c.number = QStringLiteral("5551");
    c.name = QStringLiteral("Test TAP");
    c.password = QStringLiteral("PW");
    c.checkPassword = true;
    c.answerDelayMs = 0;
    c.hangupDelayMs = 0;
    m_book = PhoneBook();
    m_book.add(c);
    m_out.clear();
    m_modem = std::make_unique<Modem>(&m_book, &m_recorder, 5);
    connect(m_modem.get(), &Modem::output, this, [this](const QByteArray &b) { m_out += b; });
}

// A whole TAP call: logon, a block with a wrong check (NAK), the same block
// with the right one (ACK), the farewell.
void tst_SimCore::tapCallByteByByte()
{
    type("ATE0\r");
    QCOMPARE(until("OK\r\n"), QByteArray("ATE0\r\r\nOK\r\n"));
    type("ATDT5551\r");
    QCOMPARE(until("\r\n"), QByteArray("\r\nCONNECT 9600\r\n"));
    type("\r");
    QCOMPARE(until("ID=\r"), QByteArray("ID=\r"));
    type(QByteArray(1, ESC) + "PG1PW\r");
    QCOMPARE(until("[p\r"), QByteArray("110 1.8\r") + ACK + CR + ESC + "[p\r");
    const QByteArray fields = "123\rABC\r";
    type(block(fields, "17:"));
    QCOMPARE(until(QByteArray(1, CR)), QByteArray() + NAK + CR);
    type(block(fields, "17;"));
    QVERIFY(until(QByteArray() + ACK + CR).endsWith(QByteArray() + ACK + CR));
    type("\x04\r");
    // The centre says goodbye and hangs up; the modem reports the carrier gone.
    QCOMPARE(until("NO CARRIER\r\n"),
             QByteArray("115 Goodbye\r") + ESC + "\x04\r\r\nNO CARRIER\r\n");
}

// Callers ask which service classes the modem has before they dial.
void tst_SimCore::fclassIsAnswered()
{
    type("ATE0\r");
    until("OK\r\n");
    type("AT+FCLASS=?\r");
    QCOMPARE(until("OK\r\n"), QByteArray("\r\n0\r\n\r\nOK\r\n"));
    type("AT+FCLASS=0\r");
    QCOMPARE(until("OK\r\n"), QByteArray("\r\nOK\r\n"));
    type("AT+FCLASS=1\r");
    QCOMPARE(until("ERROR\r\n"), QByteArray("\r\nERROR\r\n"));
}

QTEST_GUILESS_MAIN(tst_SimCore)
#include "tst_simcore.moc"
