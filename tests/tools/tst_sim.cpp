// Drives the service-centre simulator the way a dialler does: over its real
// pseudo-terminal (or TCP), AT commands in, result codes and the centre's
// replies out, and checks the record it keeps of what arrived.
#include "protocols/tapblock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString simProgram()
{
    return qEnvironmentVariable("TELLARO_BUILD_DIR") + QStringLiteral("/tools/sim/tellaro-sim");
}

const char kBook[] = R"([
 {"number": "5550100", "name": "Test TAP", "password": "SECRET"},
 {"number": "5550101", "behaviour": "refuse-rs"},
 {"number": "5550102", "behaviour": "refuse-nak"},
 {"number": "5550103", "behaviour": "refuse-text"},
 {"number": "5550104", "maxBlocks": 1},
 {"number": "5550105", "behaviour": "bad-password"},
 {"number": "5550106", "behaviour": "password-invalid"},
 {"number": "5550107", "behaviour": "refuse-rs", "refuseIds": ["999"]},
 {"number": "5550110", "behaviour": "busy"},
 {"number": "5550111", "behaviour": "no-answer"},
 {"number": "5550112", "behaviour": "no-dialtone"},
 {"number": "5550113", "behaviour": "drop-after", "dropAfterSeconds": 1},
 {"number": "5550114", "behaviour": "silent"},
 {"number": "5550115", "baud": 300},
 {"number": "5550116", "behaviour": "slow", "replyDelayMs": 400},
 {"number": "5550117", "answerDelayMs": 3000},
 {"number": "5550118", "behaviour": "noise", "noiseIntervalMs": 50},
 {"number": "5550120", "protocol": "orange"},
 {"number": "5550121", "protocol": "vodafone"},
 {"number": "5550122", "protocol": "libertel"},
 {"number": "5550123", "protocol": "vodafone", "behaviour": "refuse-text"}
])";

const QStringList kFastOptions = {
    QStringLiteral("--answer-delay"), QStringLiteral("50"),
    QStringLiteral("--reprompt-delay"), QStringLiteral("100"),
    QStringLiteral("--hangup-delay"), QStringLiteral("100"),
    QStringLiteral("--guard"), QStringLiteral("5"), // 100 ms
};

QByteArray ctl(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), int(bytes.size()));
}

QByteArray corrupted(QByteArray block)
{
    block[block.size() - 2] = char(block.at(block.size() - 2) ^ 1);
    return block;
}

// The words and bytes a caller takes for a refusal or the end of a call.
QString refusalIn(const QByteArray &text)
{
    const QByteArray lower = text.toLower();
    for (const char *w : {"sorry", "unavailable", "invalid", "error", "goodbye", "bad password"})
        if (lower.contains(w))
            return QString::fromLatin1(w);
    for (char c : {Tap::RS, Tap::NAK, Tap::EOT})
        if (text.contains(c))
            return QStringLiteral("control byte %1").arg(int(c));
    return {};
}

// A caller at the other end of a byte stream: sends, and reads until a
// reply has come.
class Line
{
public:
    virtual ~Line() = default;
    virtual void send(const QByteArray &bytes) = 0;
    // Everything received up to and including `until` (or all there was
    // when it never came).
    QByteArray readUntil(const QByteArray &until, int timeoutMs = 4000)
    {
        QDeadlineTimer deadline(timeoutMs);
        int at;
        while ((at = m_pending.indexOf(until)) < 0 && !deadline.hasExpired())
            fill(int(qMax<qint64>(1, deadline.remainingTime())));
        if (at < 0)
            return std::exchange(m_pending, {});
        const QByteArray out = m_pending.left(at + until.size());
        m_pending.remove(0, out.size());
        return out;
    }
    QByteArray readFor(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            fill(int(qMax<qint64>(1, deadline.remainingTime())));
        return std::exchange(m_pending, {});
    }
    QByteArray all; // every byte ever received

protected:
    virtual QByteArray read(int timeoutMs) = 0;
    void fill(int timeoutMs)
    {
        const QByteArray got = read(timeoutMs);
        m_pending += got;
        all += got;
    }
    QByteArray m_pending;
};

class PtyLine : public Line
{
public:
    explicit PtyLine(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            termios tio;
            tcgetattr(m_fd, &tio);
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~PtyLine() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    void send(const QByteArray &bytes) override
    {
        QVERIFY(::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
    }

protected:
    QByteArray read(int timeoutMs) override
    {
        pollfd p {m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buf[1024];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }

private:
    int m_fd = -1;
};

class TcpLine : public Line
{
public:
    TcpLine(const QString &host, quint16 port) { m_socket.connectToHost(host, port); }
    bool connected() { return m_socket.waitForConnected(3000); }
    bool closedByPeer(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
            m_socket.waitForReadyRead(50);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    void send(const QByteArray &bytes) override
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(1000);
    }

protected:
    QByteArray read(int timeoutMs) override
    {
        if (m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(timeoutMs);
        return m_socket.readAll();
    }

private:
    QTcpSocket m_socket;
};

class SimProcess
{
public:
    bool start(const QStringList &args)
    {
        m_process.setProgram(simProgram());
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(5000))
                return false;
        firstLine = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return true;
    }
    ~SimProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    QString firstLine;
    QProcess m_process;
};

} // namespace

class TestSim : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    SimProcess m_sim;
    QString m_pty;
    QString m_book;

    QString recordPath() const { return m_dir.filePath(QStringLiteral("record.jsonl")); }

    QList<QJsonObject> recordsFor(const QString &dialled) const
    {
        QList<QJsonObject> out;
        QFile f(recordPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.value(QStringLiteral("dialled")).toString() == dialled)
                out << o;
        }
        return out;
    }

    // Opens the modem in its power-on state. The simulator learns of the
    // previous caller's close a moment after it happens; a caller arriving
    // within that moment would talk into the call the close is to end.
    std::unique_ptr<PtyLine> openModem()
    {
        QTest::qWait(150);
        auto line = std::make_unique<PtyLine>(m_pty);
        if (!line->isOpen())
            return nullptr;
        line->send("ATZ\r");
        if (!line->readUntil("OK\r\n").endsWith("OK\r\n"))
            return nullptr;
        return line;
    }

    // Dials a TAP centre and waits for its "ID=" prompt.
    bool tapReachId(Line &line, const QByteArray &number)
    {
        line.send("ATE0DT" + number + '\r');
        if (!line.readUntil("\r\nCONNECT 9600\r\n").endsWith("CONNECT 9600\r\n"))
            return false;
        line.send("\r");
        return line.readUntil("ID=\r").endsWith("ID=\r");
    }

    // ... and logs on; false when any step went wrong.
    bool tapLogon(Line &line, const QByteArray &number, const QByteArray &password)
    {
        if (!tapReachId(line, number))
            return false;
        line.send(ctl({Tap::ESC}) + "PG1" + password + '\r');
        return line.readUntil(ctl({Tap::ESC}) + "[p\r") == "110 1.8\r" + ctl({Tap::ACK, Tap::CR, Tap::ESC}) + "[p\r";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_book = m_dir.filePath(QStringLiteral("book.json"));
        QFile book(m_book);
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write(kBook);
        book.close();
        QVERIFY2(QFile::exists(simProgram()), qPrintable(simProgram()));
        QVERIFY(m_sim.start(QStringList {QStringLiteral("--book"), m_book,
                                         QStringLiteral("--record"), recordPath(),
                                         QStringLiteral("--transcript"),
                                         m_dir.filePath(QStringLiteral("transcript.txt"))}
                            + kFastOptions));
        QVERIFY2(m_sim.firstLine.startsWith(QLatin1String("PTY /dev/")), qPrintable(m_sim.firstLine));
        m_pty = m_sim.firstLine.mid(4);
    }

    void resultCodes_data()
    {
        QTest::addColumn<QByteArrayList>("sends");
        QTest::addColumn<QByteArrayList>("replies"); // empty: nothing may come back
        QTest::newRow("echo and verbose codes by default")
            << QByteArrayList {"AT\r"} << QByteArrayList {"AT\r\r\nOK\r\n"};
        QTest::newRow("chained commands, echo off afterwards")
            << QByteArrayList {"ATE0V1\r", "at\r"} << QByteArrayList {"ATE0V1\r\r\nOK\r\n", "\r\nOK\r\n"};
        QTest::newRow("numeric codes, ERROR is 4")
            << QByteArrayList {"ATE0V0\r", "ATJ\r"} << QByteArrayList {"ATE0V0\r0\r", "4\r"};
        QTest::newRow("S register set and read, identification")
            << QByteArrayList {"ATE0S7=45S7?I3\r"}
            << QByteArrayList {"ATE0S7=45S7?I3\r\r\n045\r\n\r\nTellaro simulated modem 1.0\r\n\r\nOK\r\n"};
        QTest::newRow("AT&F restores the defaults")
            << QByteArrayList {"ATE0V0S7=9\r", "AT&F\r", "ATS7?\r"}
            << QByteArrayList {"ATE0V0S7=9\r0\r", "\r\nOK\r\n", "ATS7?\r\r\n050\r\n\r\nOK\r\n"};
        QTest::newRow("quiet mode says nothing")
            << QByteArrayList {"ATE0Q1\r", "AT\r", "ATQ0\r"} << QByteArrayList {"ATE0Q1\r", "", "\r\nOK\r\n"};
        QTest::newRow("busy, dial string with separators")
            << QByteArrayList {"ATE0DT (555) 011-0\r"} << QByteArrayList {"ATE0DT (555) 011-0\r\r\nBUSY\r\n"};
        QTest::newRow("busy numeric")
            << QByteArrayList {"ATE0V0\r", "ATDP5550110\r"} << QByteArrayList {"ATE0V0\r0\r", "7\r"};
        QTest::newRow("busy under X0 is no carrier")
            << QByteArrayList {"ATE0X0\r", "ATDT5550110\r"} << QByteArrayList {"ATE0X0\r\r\nOK\r\n", "\r\nNO CARRIER\r\n"};
        QTest::newRow("no dial tone numeric")
            << QByteArrayList {"ATE0V0\r", "ATDT5550112\r"} << QByteArrayList {"ATE0V0\r0\r", "6\r"};
        QTest::newRow("no answer")
            << QByteArrayList {"ATE0DT5550111\r"} << QByteArrayList {"ATE0DT5550111\r\r\nNO ANSWER\r\n"};
        QTest::newRow("nobody at that number")
            << QByteArrayList {"ATE0DT5559999\r"} << QByteArrayList {"ATE0DT5559999\r\r\nNO CARRIER\r\n"};
        QTest::newRow("a key aborts the dial")
            << QByteArrayList {"ATE0DT5550117\r", "x"} << QByteArrayList {"ATE0DT5550117\r", "\r\nNO CARRIER\r\n"};
        QTest::newRow("connect numeric at 300 baud is 1")
            << QByteArrayList {"ATE0V0DT5550115\r"} << QByteArrayList {"ATE0V0DT5550115\r1\r"};
        QTest::newRow("hang up with no call is fine")
            << QByteArrayList {"ATE0H0\r"} << QByteArrayList {"ATE0H0\r\r\nOK\r\n"};
    }
    void resultCodes()
    {
        QFETCH(QByteArrayList, sends);
        QFETCH(QByteArrayList, replies);
        auto modem = openModem();
        QVERIFY(modem);
        for (int i = 0; i < sends.size(); ++i) {
            modem->send(sends.at(i));
            if (replies.at(i).isEmpty())
                QCOMPARE(modem->readFor(300), QByteArray());
            else
                QCOMPARE(modem->readUntil(replies.at(i)), replies.at(i));
        }
    }

    // One call, two messages: the second first arrives damaged and is sent
    // again. The farewell ends the call and the modem takes the next one.
    void tapCallWithResentBlock()
    {
        auto modem = openModem();
        QVERIFY(modem);
        QVERIFY(tapLogon(*modem, "555-0100", "SECRET"));
        const QByteArray first = Tap::buildBlock("123\rabc\r");
        const QByteArray second = Tap::buildBlock(QByteArray("5551212\rMeet at 10 ") + char(0xA3) + "5\r");
        modem->send(first);
        QCOMPARE(modem->readUntil("\r"), QByteArray("211 Page sent\r"));
        QCOMPARE(modem->readUntil("\r"), ctl({Tap::ACK, Tap::CR}));
        modem->send(corrupted(second));
        QCOMPARE(modem->readUntil("\r"), ctl({Tap::NAK, Tap::CR}));
        modem->send(second);
        QCOMPARE(modem->readUntil(ctl({Tap::ACK, Tap::CR})), "211 Page sent\r" + ctl({Tap::ACK, Tap::CR}));
        const QString before = refusalIn(modem->all);
        QVERIFY2(before.isEmpty() || before == QLatin1String("control byte 21"), qPrintable(before));
        modem->send(ctl({Tap::EOT, Tap::CR}));
        QCOMPARE(modem->readUntil("NO CARRIER\r\n"),
                 "115 Goodbye\r" + ctl({Tap::ESC, Tap::EOT, Tap::CR}) + "\r\nNO CARRIER\r\n");

        const QList<QJsonObject> records = recordsFor(QStringLiteral("5550100"));
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).value(QStringLiteral("recipient")).toString(), QStringLiteral("123"));
        QCOMPARE(records.at(0).value(QStringLiteral("text")).toString(), QStringLiteral("abc"));
        QCOMPARE(records.at(0).value(QStringLiteral("outcome")).toString(), QStringLiteral("accepted"));
        QCOMPARE(records.at(0).value(QStringLiteral("protocol")).toString(), QStringLiteral("tap"));
        QCOMPARE(records.at(0).value(QStringLiteral("centre")).toString(), QStringLiteral("Test TAP"));
        QCOMPARE(records.at(1).value(QStringLiteral("recipient")).toString(), QStringLiteral("5551212"));
        QCOMPARE(records.at(1).value(QStringLiteral("text")).toString(), QString::fromUtf8("Meet at 10 £5"));
        QCOMPARE(records.at(1).value(QStringLiteral("call")), records.at(0).value(QStringLiteral("call")));
        QVERIFY(QDateTime::fromString(records.at(1).value(QStringLiteral("time")).toString(), Qt::ISODateWithMs).isValid());

        // The transcript spells the control bytes out and keeps the
        // password to itself.
        QFile transcript(m_dir.filePath(QStringLiteral("transcript.txt")));
        QVERIFY(transcript.open(QIODevice::ReadOnly));
        const QByteArray log = transcript.readAll();
        QVERIFY(log.contains("C>S <STX>123<CR>abc<CR><ETX>1=;<CR>"));
        QVERIFY(log.contains("C>S <ESC>PG1******<CR>"));
        QVERIFY(!log.contains("SECRET"));

        // Back in command state, ready for the next call of the run.
        modem->send("AT\r");
        QCOMPARE(modem->readUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));
        QVERIFY(tapLogon(*modem, "5550100", "SECRET"));
    }

    void tapWrongPasswordIsAskedAgainThenCut()
    {
        auto modem = openModem();
        QVERIFY(modem);
        QVERIFY(tapReachId(*modem, "5550100"));
        for (int attempt = 1; attempt <= 3; ++attempt)
            modem->send(ctl({Tap::ESC}) + "PG1WRONG\r");
        QCOMPARE(modem->readUntil("NO CARRIER\r\n"),
                 ctl({Tap::NAK, Tap::CR, Tap::NAK, Tap::CR, Tap::ESC, Tap::EOT, Tap::CR})
                     + "\r\nNO CARRIER\r\n");
    }

    void tapLogonRefusals_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("bad password") << QByteArray("5550105") << QByteArray("BAD PASSWORD\r");
        QTest::newRow("password invalid") << QByteArray("5550106") << QByteArray("PASSWORD INVALID\r");
    }
    void tapLogonRefusals()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, text);
        auto modem = openModem();
        QVERIFY(modem);
        QVERIFY(tapReachId(*modem, number));
        modem->send(ctl({Tap::ESC}) + "PG1ANY\r");
        QCOMPARE(modem->readUntil("NO CARRIER\r\n"),
                 text + ctl({Tap::ESC, Tap::EOT, Tap::CR}) + "\r\nNO CARRIER\r\n");
    }

    void tapMessageRefusals_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArrayList>("pagerIds");
        QTest::addColumn<QByteArray>("lastReply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("RS") << QByteArray("5550101") << QByteArrayList {"42"}
                            << QByteArray("Message refused\r\x1E\r") << QStringLiteral("RS");
        QTest::newRow("NAK") << QByteArray("5550102") << QByteArrayList {"42"}
                             << QByteArray("\x15\r") << QStringLiteral("NAK");
        QTest::newRow("refusal text") << QByteArray("5550103") << QByteArrayList {"42"}
                                      << QByteArray("Message refused: sorry\r") << QStringLiteral("text");
        QTest::newRow("second message over the limit")
            << QByteArray("5550104") << QByteArrayList {"41", "42"}
            << QByteArray("Page limit for this call reached\r\x1E\r") << QStringLiteral("limit");
        QTest::newRow("only the listed pager refused")
            << QByteArray("5550107") << QByteArrayList {"41", "999"}
            << QByteArray("Message refused\r\x1E\r") << QStringLiteral("RS");
        QTest::newRow("pager ID that is not a number")
            << QByteArray("5550100") << QByteArrayList {"ab"}
            << QByteArray("Pager ID not known\r\x1E\r") << QStringLiteral("pager-id");
    }
    void tapMessageRefusals()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArrayList, pagerIds);
        QFETCH(QByteArray, lastReply);
        QFETCH(QString, reason);
        const int before = recordsFor(QString::fromLatin1(number)).size();
        auto modem = openModem();
        QVERIFY(modem);
        QVERIFY(tapLogon(*modem, number, "SECRET"));
        for (int i = 0; i < pagerIds.size() - 1; ++i) {
            modem->send(Tap::buildBlock(pagerIds.at(i) + "\rfine\r"));
            QVERIFY(modem->readUntil(ctl({Tap::ACK, Tap::CR})).endsWith(ctl({Tap::ACK, Tap::CR})));
        }
        modem->send(Tap::buildBlock(pagerIds.last() + "\rrefuse me\r"));
        QCOMPARE(modem->readUntil(lastReply), lastReply);
        QCOMPARE(modem->readFor(200), QByteArray()); // nothing more: the caller decides
        const QList<QJsonObject> records = recordsFor(QString::fromLatin1(number)).mid(before);
        QCOMPARE(records.size(), pagerIds.size());
        QCOMPARE(records.last().value(QStringLiteral("outcome")).toString(), QStringLiteral("refused"));
        QCOMPARE(records.last().value(QStringLiteral("reason")).toString(), reason);
        QCOMPARE(records.last().value(QStringLiteral("text")).toString(), QStringLiteral("refuse me"));
    }

    void carrierLoss()
    {
        auto modem = openModem();
        QVERIFY(modem);
        modem->send("ATE0DT5550113\r");
        QVERIFY(modem->readUntil("\r\nCONNECT 9600\r\n").endsWith("\r\nCONNECT 9600\r\n"));
        modem->send("\r");
        QCOMPARE(modem->readUntil("ID=\r"), QByteArray("ID=\r"));
        QCOMPARE(modem->readUntil("NO CARRIER\r\n", 3000), QByteArray("\r\nNO CARRIER\r\n"));
    }

    // Line noise never looks like a word or a control byte to the caller,
    // and the centre still answers through it.
    void noiseIsHarmless()
    {
        auto modem = openModem();
        QVERIFY(modem);
        modem->send("ATE0DT5550118\r");
        QVERIFY(modem->readUntil("\r\nCONNECT 9600\r\n").endsWith("\r\nCONNECT 9600\r\n"));
        QByteArray noise;
        QDeadlineTimer deadline(3000);
        while (noise.size() < 6 && !deadline.hasExpired())
            noise += modem->readFor(100);
        QVERIFY(noise.size() >= 6);
        for (char c : noise)
            QVERIFY2(uchar(c) >= 0xA1, qPrintable(QString::number(uchar(c))));
        modem->send("\r");
        QVERIFY(modem->readUntil("ID=\r").endsWith("ID=\r"));
    }

    // The escape keeps the call: ATO resumes it. Closing the port in the
    // middle of a call drops it, and the next caller finds a fresh modem.
    void escapeResumeAndPortClose()
    {
        auto modem = openModem();
        QVERIFY(modem);
        modem->send("ATE0DT5550114\r");
        QVERIFY(modem->readUntil("\r\nCONNECT 9600\r\n").endsWith("\r\nCONNECT 9600\r\n"));
        modem->send("\r");
        QCOMPARE(modem->readFor(300), QByteArray()); // silent centre
        modem->send("+++");
        QCOMPARE(modem->readUntil("OK\r\n", 2000), QByteArray("\r\nOK\r\n"));
        modem->send("ATO\r");
        QCOMPARE(modem->readUntil("CONNECT 9600\r\n"), QByteArray("\r\nCONNECT 9600\r\n"));
        // Pluses inside the text are data, not an escape.
        modem->send("a+++b");
        QCOMPARE(modem->readFor(400), QByteArray());
        modem->send("+++");
        QCOMPARE(modem->readUntil("OK\r\n", 2000), QByteArray("\r\nOK\r\n"));
        modem->send("ATH0\r");
        QCOMPARE(modem->readUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));

        modem->send("ATDT5550120\r"); // Orange talks first
        QVERIFY(modem->readUntil("Send a message").endsWith("Send a message"));
        modem->readFor(200);
        modem->send("s"); // and asks for the number: unread when the port closes
        QTest::qWait(200);
        modem.reset();
        QTest::qWait(150);
        PtyLine again(m_pty);
        again.send("AT\r");
        QCOMPARE(again.readUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));
    }

    // A second open of the port next to the caller's (a program checking
    // that the port is there), then its close: the caller still has the
    // port, so its call goes on.
    void secondOpenKeepsTheCall()
    {
        QTest::qWait(150);
        auto check = std::make_unique<PtyLine>(m_pty);
        PtyLine modem(m_pty); // at once: the two opens reach the simulator together
        QVERIFY(check->isOpen() && modem.isOpen());
        modem.send("ATZE0DT5550114\r");
        QVERIFY(modem.readUntil("\r\nCONNECT 9600\r\n").endsWith("\r\nCONNECT 9600\r\n"));
        check.reset();
        QTest::qWait(300);
        modem.send("+++");
        QCOMPARE(modem.readUntil("OK\r\n", 2000), QByteArray("\r\nOK\r\n"));
        modem.send("ATO\r");
        QCOMPARE(modem.readUntil("CONNECT 9600\r\n"), QByteArray("\r\nCONNECT 9600\r\n"));
        QTest::qWait(300);
        modem.send("+++");
        QCOMPARE(modem.readUntil("OK\r\n", 2000), QByteArray("\r\nOK\r\n"));
        modem.send("ATH0\r");
        QCOMPARE(modem.readUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));
    }

    void networkDialogues_data()
    {
        // Alternating: what to wait for, what to type.
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArrayList>("script");
        QTest::addColumn<QStringList>("accepted"); // recipient:text per message
        QTest::newRow("Orange, two messages")
            << QByteArray("5550120")
            << QByteArrayList {"Send a message", "s", "Pager number", "07700900123\r", "to send",
                               "Hello there\r", "accepted", "", "Send a message", "s",
                               "Pager number", "447700900124\r", "to send", "Second\r",
                               "accepted", "", "Send a message", "\r"}
            << QStringList {QStringLiteral("07700900123:Hello there"), QStringLiteral("447700900124:Second")};
        QTest::newRow("Vodafone")
            << QByteArray("5550121")
            << QByteArrayList {"MOBILE NUMBER", "447700900125\r", "TELENOTE", "Running late\r",
                               "ACCEPTED", "", "MOBILE NUMBER", "\r"}
            << QStringList {QStringLiteral("447700900125:Running late")};
        QTest::newRow("Libertel")
            << QByteArray("5550122")
            << QByteArrayList {"telefoonnummer", "31612345678\r", "bericht", "Tot straks\r",
                               "geaccepteerd", "", "telefoonnummer", "\r"}
            << QStringList {QStringLiteral("31612345678:Tot straks")};
    }
    void networkDialogues()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArrayList, script);
        QFETCH(QStringList, accepted);
        auto modem = openModem();
        QVERIFY(modem);
        modem->send("ATE0DT" + number + '\r');
        QVERIFY(modem->readUntil("\r\nCONNECT 9600\r\n").endsWith("\r\nCONNECT 9600\r\n"));
        for (int i = 0; i + 1 < script.size(); i += 2) {
            const QByteArray got = modem->readUntil(script.at(i));
            QVERIFY2(got.endsWith(script.at(i)), qPrintable(QStringLiteral("waiting for %1, got %2")
                                                                .arg(QString::fromLatin1(script.at(i)),
                                                                     QString::fromLatin1(got))));
            if (!script.at(i + 1).isEmpty())
                modem->send(script.at(i + 1));
        }
        QVERIFY(modem->readUntil("NO CARRIER\r\n").endsWith("\r\nNO CARRIER\r\n"));
        const QString refusal = refusalIn(modem->all);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));

        QStringList got;
        for (const QJsonObject &o : recordsFor(QString::fromLatin1(number))) {
            QCOMPARE(o.value(QStringLiteral("outcome")).toString(), QStringLiteral("accepted"));
            got << o.value(QStringLiteral("recipient")).toString() + u':' + o.value(QStringLiteral("text")).toString();
        }
        QCOMPARE(got, accepted);
    }

    void networkRefusalText()
    {
        auto modem = openModem();
        QVERIFY(modem);
        modem->send("ATE0DT5550123\r");
        QVERIFY(modem->readUntil("MOBILE NUMBER").endsWith("MOBILE NUMBER"));
        modem->send("447700900126\r");
        QVERIFY(modem->readUntil("TELENOTE").endsWith("TELENOTE"));
        modem->send("No go\r");
        QVERIFY(modem->readUntil("MOBILE NUMBER").contains("Message refused: sorry"));
        const QList<QJsonObject> records = recordsFor(QStringLiteral("5550123"));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("outcome")).toString(), QStringLiteral("refused"));
    }

    // Pacing and the slow behaviour hold every reply back at least this long.
    void replyTiming_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<int>("atLeastMs");
        // "110 1.8" CR ACK CR ESC "[p" CR: 14 bytes of 10 bits at 300 baud.
        QTest::newRow("300 baud") << QByteArray("5550115") << 14 * 1000 / 30 - 20;
        QTest::newRow("slow") << QByteArray("5550116") << 380;
    }
    void replyTiming()
    {
        QFETCH(QByteArray, number);
        QFETCH(int, atLeastMs);
        auto modem = openModem();
        QVERIFY(modem);
        modem->send("ATE0DT" + number + '\r');
        QVERIFY(modem->readUntil("CONNECT").endsWith("CONNECT"));
        modem->readUntil("\r\n");
        modem->send("\r");
        QVERIFY(modem->readUntil("ID=\r").endsWith("ID=\r"));
        QElapsedTimer t;
        t.start();
        modem->send(ctl({Tap::ESC}) + "PG1\r");
        QVERIFY(modem->readUntil("[p\r").endsWith("[p\r"));
        QVERIFY2(t.elapsed() >= atLeastMs, qPrintable(QString::number(t.elapsed())));
    }

    // The link names the modem while the simulator runs, and goes with it.
    void linkFollowsTheSimulator()
    {
        const QString link = m_dir.filePath(QStringLiteral("modem"));
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--link"), link}));
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.firstLine.mid(4));
        PtyLine line(link);
        line.send("AT\r");
        QCOMPARE(line.readUntil("OK\r\n"), QByteArray("AT\r\r\nOK\r\n"));
        sim.m_process.terminate();
        QVERIFY(sim.m_process.waitForFinished(3000));
        QCOMPARE(sim.m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.m_process.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Which centre answers a number: the book's entry, its default, or the
    // centre made from the options.
    void numberRouting_data()
    {
        QTest::addColumn<QByteArray>("book"); // empty: none
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("dial");
        QTest::addColumn<QByteArray>("heard");
        const QByteArray withDefault = R"({"centres": [{"number": "1", "protocol": "orange"}],
                                           "default": {"protocol": "libertel"}})";
        QTest::newRow("options only: every number") << QByteArray() << QStringList {"--protocol", "vodafone"}
                                                    << QByteArray("123") << QByteArray("MOBILE NUMBER");
        QTest::newRow("options at one number: others unanswered")
            << QByteArray() << QStringList {"--protocol", "orange", "--number", "555"}
            << QByteArray("999") << QByteArray("NO CARRIER");
        QTest::newRow("book entry") << withDefault << QStringList() << QByteArray("1")
                                    << QByteArray("Send a message");
        QTest::newRow("book default") << withDefault << QStringList() << QByteArray("42")
                                      << QByteArray("telefoonnummer");
        QTest::newRow("book star entry") << QByteArray(R"([{"number": "*", "protocol": "vodafone"}])")
                                         << QStringList() << QByteArray("42") << QByteArray("MOBILE NUMBER");
        QTest::newRow("options fill what the book leaves out")
            << QByteArray(R"([{"number": "7"}])") << QStringList {"--protocol", "libertel"}
            << QByteArray("7") << QByteArray("telefoonnummer");
    }
    void numberRouting()
    {
        QFETCH(QByteArray, book);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, dial);
        QFETCH(QByteArray, heard);
        if (!book.isEmpty()) {
            const QString path = m_dir.filePath(QStringLiteral("routing.json"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(book);
            options << QStringLiteral("--book") << path;
        }
        SimProcess sim;
        QVERIFY(sim.start(options + kFastOptions));
        PtyLine line(sim.firstLine.mid(4));
        line.send("ATDT" + dial + '\r');
        const QByteArray got = line.readUntil(heard);
        QVERIFY2(got.endsWith(heard), got.constData());
    }

    // A phone book the simulator cannot trust stops it before it offers a
    // line, naming what is wrong.
    void badPhoneBooks_data()
    {
        QTest::addColumn<QByteArray>("book");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("not JSON") << QByteArray("[{\"number\": ") << QStringLiteral("book.json");
        QTest::newRow("unknown protocol") << QByteArray(R"([{"number": "1", "protocol": "fax"}])")
                                          << QStringLiteral("unknown protocol \"fax\"");
        QTest::newRow("unknown behaviour") << QByteArray(R"([{"number": "1", "behaviour": "grumpy"}])")
                                           << QStringLiteral("unknown behaviour \"grumpy\"");
        QTest::newRow("speed that is not a number") << QByteArray(R"([{"number": "1", "baud": "fast"}])")
                                                    << QStringLiteral("baud must be a number");
        QTest::newRow("negative delay") << QByteArray(R"([{"number": "1", "replyDelayMs": -5}])")
                                        << QStringLiteral("replyDelayMs must be a number");
        QTest::newRow("centre without a number") << QByteArray(R"([{"protocol": "tap"}])")
                                                 << QStringLiteral("centre 1 has no number");
    }
    void badPhoneBooks()
    {
        QFETCH(QByteArray, book);
        QFETCH(QString, complaint);
        const QString path = m_dir.filePath(QStringLiteral("bad/book.json"));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(book);
        f.close();
        QProcess sim;
        sim.start(simProgram(), {QStringLiteral("--book"), path});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 2);
        QCOMPARE(sim.readAllStandardOutput(), QByteArray()); // no line offered
        const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
        QVERIFY2(err.contains(complaint), qPrintable(err));
    }

    // No modem: the terminal answers whatever arrives, and after it has said
    // goodbye the next CR starts a new session.
    void directLine()
    {
        SimProcess sim;
        QVERIFY(sim.start(QStringList {QStringLiteral("--direct"), QStringLiteral("--direct-number"),
                                       QStringLiteral("5550100"), QStringLiteral("--book"), m_book}
                          + kFastOptions));
        QVERIFY2(sim.firstLine.startsWith(QLatin1String("DIRECT /dev/")), qPrintable(sim.firstLine));
        PtyLine line(sim.firstLine.mid(7));
        QVERIFY(line.isOpen());
        for (int session = 1; session <= 2; ++session) {
            line.send("\r");
            QCOMPARE(line.readUntil("ID=\r"), QByteArray("ID=\r"));
            line.send(ctl({Tap::ESC}) + "PG1SECRET\r");
            QVERIFY(line.readUntil("[p\r").endsWith("[p\r"));
            line.send(ctl({Tap::EOT, Tap::CR}));
            QCOMPARE(line.readUntil(ctl({Tap::ESC, Tap::EOT, Tap::CR})),
                     "115 Goodbye\r" + ctl({Tap::ESC, Tap::EOT, Tap::CR}));
            QCOMPARE(line.readFor(300), QByteArray()); // no modem, no NO CARRIER
        }
    }

    void tcpCall()
    {
        SimProcess sim;
        QVERIFY(sim.start(QStringList {QStringLiteral("--tcp"), QStringLiteral("0"),
                                       QStringLiteral("--tcp-number"), QStringLiteral("5550100"),
                                       QStringLiteral("--book"), m_book, QStringLiteral("--record"),
                                       m_dir.filePath(QStringLiteral("tcp.jsonl"))}
                          + kFastOptions));
        QVERIFY2(sim.firstLine.startsWith(QLatin1String("TCP 127.0.0.1:")), qPrintable(sim.firstLine));
        TcpLine line(QStringLiteral("127.0.0.1"), quint16(sim.firstLine.section(u':', 1).toUInt()));
        QVERIFY(line.connected());
        line.send("\r");
        QCOMPARE(line.readUntil("ID=\r"), QByteArray("ID=\r"));
        line.send(ctl({Tap::ESC}) + "PG1SECRET\r");
        QVERIFY(line.readUntil("[p\r").endsWith(ctl({Tap::ESC}) + "[p\r"));
        line.send(Tap::buildBlock("777\rover the net\r"));
        QVERIFY(line.readUntil(ctl({Tap::ACK, Tap::CR})).endsWith(ctl({Tap::ACK, Tap::CR})));
        line.send(ctl({Tap::EOT, Tap::CR}));
        QVERIFY(line.readUntil(ctl({Tap::ESC, Tap::EOT, Tap::CR})).startsWith("115 Goodbye\r"));
        QVERIFY(line.closedByPeer(3000));
        QFile record(m_dir.filePath(QStringLiteral("tcp.jsonl")));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(record.readLine()).object();
        QCOMPARE(o.value(QStringLiteral("text")).toString(), QStringLiteral("over the net"));
        QCOMPARE(o.value(QStringLiteral("dialled")).toString(), QStringLiteral("5550100"));
    }
};

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
