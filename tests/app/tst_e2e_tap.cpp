// The whole program against the service-centre simulator on a real
// pseudo-terminal: the main window queues and sends through the line
// library's Hayes modem, the serial link and the dialogue engine, and every
// outcome is checked in the outbox and in the simulator's own record.
//
// One simulator serves the whole file (a phone book with one centre per
// behaviour); each test has its own data folder and window. Program time
// runs at 1/50 (TELLARO_TIME_SCALE), the simulator's and the modem's in
// real time.
#include "app/frmmain.h"
#include "line/frmnoresponse.h"
#include "outbox/outboxrecord.h"
#include "platform/datalocation.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

struct Centre {
    const char *name;
    const char *number;
    const char *password;      // what the program logs on with
    const char *book;          // the simulator's view of the centre (JSON fields)
    const char *tapiDevice = "0";
    const char *deviceConfig = ""; // as stored in smsc.dat
};

// Sorted by name, as the program keeps its table.
const Centre kCentres[] = {
    {"Accept TAP", "5550101", "PW1", R"("protocol":"tap","password":"PW1")"},
    {"Busy TAP", "5550105", "", R"("protocol":"tap","behaviour":"busy")"},
    {"Locked TAP", "5550104", "WRONG", R"("protocol":"tap","password":"RIGHT")"},
    // A configuration the line library cannot read, and a modem position
    // that names no modem: neither centre can be dialled.
    {"Misconfigured TAP", "5550108", "", R"("protocol":"tap")", "0", "not a configuration"},
    {"No Modem TAP", "5550109", "", R"("protocol":"tap")", "7"},
    {"Refusing TAP", "5550103", "", R"("protocol":"tap","behaviour":"refuse-rs")"},
    {"Second TAP", "5550102", "PW2", R"("protocol":"tap","password":"PW2")"},
    {"Silent TAP", "5550107", "", R"("protocol":"tap","behaviour":"silent")"},
    {"Slow Vodafone", "5550106", "",
     R"("protocol":"vodafone","behaviour":"slow","replyDelayMs":800)"},
};

struct Outcome {
    QString status;
    QString sentTo;
    QString message;
};

} // namespace

class TestE2eTap : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_sim;
    QString m_pty;
    QString m_recordPath;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<frmMain> m_w;
    QStringList m_statuses;
    QStringList m_boxes;
    int m_boxAnswer = MsgResult::Ok;

    // --- helpers ---

    void writeSettings(const QString &ini)
    {
        QSettings s(ini, QSettings::IniFormat);
        s.beginWriteArray(QStringLiteral("Modems"), 1);
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("Name"), QStringLiteral("Simulated modem"));
        s.setValue(QStringLiteral("Port"), m_pty);
        s.endArray();
        // The centres' own country and area: their numbers are dialled as
        // they are.
        s.setValue(QStringLiteral("Location/CountryCode"), QStringLiteral("44"));
        s.setValue(QStringLiteral("Location/CityCode"), QStringLiteral("20"));
        s.setValue(QStringLiteral("SMSC/Default"), QStringLiteral("Accept TAP"));
        s.sync();
        QCOMPARE(s.status(), QSettings::NoError);
    }

    void openWindow(int maxDial = 3, int timeout = 30)
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TELLARO_HOME", m_home->path().toLocal8Bit());
        QVector<ServiceCentre> table;
        for (const Centre &c : kCentres) {
            ServiceCentre sc;
            sc.ProviderName = QString::fromLatin1(c.name);
            sc.Password = QString::fromLatin1(c.password);
            sc.TapiDevice = QString::fromLatin1(c.tapiDevice);
            sc.DeviceConfig = QByteArray(c.deviceConfig);
            sc.DeviceConfigBounded = !sc.DeviceConfig.isEmpty();
            sc.CountryCode = QStringLiteral("44");
            sc.AreaCode = QStringLiteral("20");
            sc.Number = QString::fromLatin1(c.number);
            sc.ProviderMaxChars = QStringLiteral("160");
            sc.ProviderMultiMessage = 1;
            sc.MaxMessages = QStringLiteral("5");
            table << sc;
        }
        QVERIFY(DataFiles::saveServiceCentres(DataFolder{m_home->path()}.smsc(), table).ok());
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("MaxDial"), QString::number(maxDial));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Timeout"), QString::number(timeout));

        m_statuses.clear();
        m_boxes.clear();
        m_w = std::make_unique<frmMain>();
        QVERIFY(m_w->txtInfo);
        connect(m_w->txtInfo, &QLineEdit::textChanged, this,
                [this](const QString &t) { m_statuses << t; });
        QCOMPARE(m_w->Services->count(), int(std::size(kCentres)));
    }

    void queueMessage(const QString &centre, const QString &number, const QString &text)
    {
        m_w->Services->setCurrentIndex(m_w->Services->findText(centre));
        m_w->txtCountryCode->setText(QStringLiteral("44"));
        m_w->txtAreaCode->setText(QStringLiteral("07700"));
        m_w->txtNumber->setText(number);
        m_w->txtMessage->setPlainText(text);
        m_w->mnuQueue->trigger();
    }

    void send() { m_w->mnuSend->trigger(); }

    QVector<Outcome> outbox() const
    {
        QVector<Outcome> out;
        QDir dir(DataFolder{m_home->path()}.outbox());
        const QStringList files = dir.entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            const QString text = Outbox::readFile(dir.filePath(f));
            out.append({Outbox::readStatus(text), Outbox::readSentTo(text),
                        Outbox::readResendMessage(text)});
        }
        return out;
    }
    QStringList outboxStatuses() const
    {
        QStringList s;
        for (const Outcome &o : outbox())
            s << o.status;
        s.sort();
        return s;
    }

    // The simulator's record of messages for one recipient.
    QVector<QJsonObject> simRecords(const QString &recipient) const
    {
        QVector<QJsonObject> out;
        QFile f(m_recordPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.value(QStringLiteral("recipient")).toString() == recipient)
                out << o;
        }
        return out;
    }

    bool runEnded() const
    {
        return m_w->statusText() == QStringLiteral("There are no more messages in the queue  ");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything reads the clock or the settings store.
        qputenv("TELLARO_TIME_SCALE", "0.02");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        setMessageAnswerer([this](const QString &prompt, int, const QString &) {
            m_boxes << prompt;
            return m_boxAnswer;
        });

        const QString sim = qEnvironmentVariable("TELLARO_BUILD_DIR")
                            + QStringLiteral("/tools/sim/tellaro-sim");
        if (!QFileInfo(sim).isExecutable())
            QSKIP("tellaro-sim is not built (TELLARO_BUILD_DIR)");
        QByteArray book = "{\"centres\": [\n";
        for (const Centre &c : kCentres)
            book += QByteArray("{\"number\":\"") + c.number + "\",\"name\":\"" + c.name + "\","
                    + c.book + "},\n";
        book.chop(2);
        book += "\n]}\n";
        QFile bookFile(m_dir.filePath(QStringLiteral("book.json")));
        QVERIFY(bookFile.open(QIODevice::WriteOnly));
        bookFile.write(book);
        bookFile.close();
        m_recordPath = m_dir.filePath(QStringLiteral("record.jsonl"));

        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sim.start(sim, {QStringLiteral("--book"), bookFile.fileName(), QStringLiteral("--record"),
                          m_recordPath, QStringLiteral("--transcript"),
                          m_dir.filePath(QStringLiteral("transcript.txt"))});
        QVERIFY(m_sim.waitForStarted(5000));
        while (!m_sim.canReadLine())
            QVERIFY(m_sim.waitForReadyRead(5000));
        const QString first = QString::fromUtf8(m_sim.readLine()).trimmed();
        QVERIFY2(first.startsWith(QStringLiteral("PTY ")), qPrintable(first));
        m_pty = first.mid(4);
        writeSettings(m_dir.filePath(QStringLiteral("config/Tellaro/Tellaro.ini")));
    }

    void cleanup()
    {
        m_w.reset();
        m_home.reset();
        m_boxAnswer = MsgResult::Ok;
    }

    void cleanupTestCase()
    {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.terminate();
            m_sim.waitForFinished(5000);
        }
    }

    // One message, accepted: the outbox and the centre agree on who got
    // what, and the status line went through the whole call.
    void messageAccepted()
    {
        openWindow();
        queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900001"),
                     QStringLiteral("Hello over TAP"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);

        const QVector<Outcome> out = outbox();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].status, QStringLiteral("Message Sent Successfully"));
        QCOMPARE(out[0].sentTo, QStringLiteral("+447700900001"));
        QCOMPARE(out[0].message, QStringLiteral("Hello over TAP"));
        const auto sim = simRecords(QStringLiteral("447700900001"));
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("text").toString(), QStringLiteral("Hello over TAP"));
        QCOMPARE(sim[0].value("outcome").toString(), QStringLiteral("accepted"));

        const QStringList expected{"Dialing  ", "Connected  ", "Logging On  ",
                                   "Sending Message #1  ", "Message Sent Successfully  ",
                                   "Disconnected  "};
        int at = 0;
        for (const QString &s : expected) {
            at = m_statuses.indexOf(s, at);
            QVERIFY2(at >= 0, qPrintable(s + " missing from: " + m_statuses.join('|')));
        }
        // Back to idle: the stop command off, send and queue on.
        QVERIFY(!m_w->mnuHangUp->isEnabled());
        QVERIFY(m_w->mnuSend->isEnabled());
        QVERIFY(!m_w->CallUp);
    }

    // Messages for two centres: one call per centre, the two messages of
    // the first centre in the same call.
    void severalCentresInOneRun()
    {
        openWindow();
        queueMessage(QStringLiteral("Second TAP"), QStringLiteral("900013"), QStringLiteral("third"));
        queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900011"), QStringLiteral("first"));
        queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900012"), QStringLiteral("second"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 20000);

        QCOMPARE(outboxStatuses(), QStringList(3, QStringLiteral("Message Sent Successfully")));
        const auto a = simRecords(QStringLiteral("447700900011"));
        const auto b = simRecords(QStringLiteral("447700900012"));
        const auto c = simRecords(QStringLiteral("447700900013"));
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        QCOMPARE(c.size(), 1);
        QCOMPARE(a[0].value("centre").toString(), QStringLiteral("Accept TAP"));
        QCOMPARE(c[0].value("centre").toString(), QStringLiteral("Second TAP"));
        QCOMPARE(a[0].value("call"), b[0].value("call"));
        QVERIFY(a[0].value("call") != c[0].value("call"));
        QCOMPARE(c[0].value("text").toString(), QStringLiteral("third"));
    }

    void messageRejected()
    {
        openWindow();
        queueMessage(QStringLiteral("Refusing TAP"), QStringLiteral("900021"), QStringLiteral("no"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);
        QCOMPARE(outboxStatuses(), QStringList{"Message Rejected By Pager Company"});
        const auto sim = simRecords(QStringLiteral("447700900021"));
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("outcome").toString(), QStringLiteral("refused"));
    }

    // The centre refuses the logon until it hangs up; the head keeps its
    // place and, with MaxDial 1, is given up at the next step.
    void wrongPassword()
    {
        openWindow(1);
        queueMessage(QStringLiteral("Locked TAP"), QStringLiteral("900031"), QStringLiteral("hi"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);
        QVERIFY(m_statuses.contains(QStringLiteral("Failed - Logging On Again  ")));
        QCOMPARE(outboxStatuses(), QStringList{"Aborted - Maximum Dial Attempts Exceeded"});
        QVERIFY(simRecords(QStringLiteral("447700900031")).isEmpty());
    }

    // The modem port is held by another program: the line is in use, the
    // dial step tries again every 10 seconds, and goes through once the
    // port is free. Those tries are not dial attempts.
    void lineInUseThenSent()
    {
        openWindow(1);
        const int fd = ::open(m_pty.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900041"), QStringLiteral("busy?"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(m_statuses.count(QStringLiteral("Line In Use  ")) >= 2, 10000);
        ::flock(fd, LOCK_UN);
        ::close(fd);
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);
        QCOMPARE(outboxStatuses(), QStringList{"Message Sent Successfully"});
        QCOMPARE(simRecords(QStringLiteral("447700900041")).size(), 1);
    }

    // A centre that is always busy: MaxDial dials, then the head ends with
    // its record.
    void maxDialExhausted()
    {
        openWindow(2);
        queueMessage(QStringLiteral("Busy TAP"), QStringLiteral("900051"), QStringLiteral("x"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);
        QVERIFY(m_statuses.contains(QStringLiteral("Failed - Dialing Again  2")));
        QVERIFY(!m_statuses.contains(QStringLiteral("Failed - Dialing Again  3")));
        QVERIFY(m_statuses.contains(
            QStringLiteral("Message #1 Aborted - Maximum Dial Attempts Exceeded  ")));
        QCOMPARE(outboxStatuses(), QStringList{"Aborted - Maximum Dial Attempts Exceeded"});
    }

    // A centre that cannot be dialled does not stall the run: a refused
    // configuration counts as a failed dial (given up after MaxDial), a
    // modem position naming no modem ends the head at once; the next
    // centre's message goes out in the same run.
    void undiallableCentre_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("redialled");
        QTest::addColumn<QString>("next"); // the recipient on the next centre
        QTest::newRow("configuration refused")
            << "Misconfigured TAP" << "Aborted - Maximum Dial Attempts Exceeded" << true << "900092";
        QTest::newRow("no such modem")
            << "No Modem TAP" << "Aborted - Unable to Open Line, Re-Starting Tapi" << false
            << "900093";
    }
    void undiallableCentre()
    {
        QFETCH(QString, centre);
        QFETCH(QString, status);
        QFETCH(bool, redialled);
        QFETCH(QString, next);
        openWindow(2);
        queueMessage(centre, QStringLiteral("900091"), QStringLiteral("stuck?"));
        queueMessage(QStringLiteral("Accept TAP"), next, QStringLiteral("after"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);
        QCOMPARE(m_statuses.contains(QStringLiteral("Failed - Dialing Again  2")), redialled);
        QCOMPARE(outboxStatuses(), (QStringList{status, "Message Sent Successfully"}));
        QCOMPARE(simRecords(QStringLiteral("447700") + next).size(), 1);
    }

    // A centre that takes longer than the time-out to answer: the prompt
    // asks, "&Yes" keeps waiting, and the message goes through. (A time-out
    // of 10, below what the dialog takes, keeps the call well inside the
    // safety time-out while the centre answers in real time.)
    void slowCentreAnsweredThroughPrompt()
    {
        openWindow(3, 10);
        QStringList labels;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto *p = qobject_cast<frmNoResponse *>(QApplication::activeModalWidget());
            if (!p)
                return;
            labels << p->lblMessage->text();
            QTest::mouseClick(p->cmdYes, Qt::LeftButton);
        });
        clicker.start(100);
        queueMessage(QStringLiteral("Slow Vodafone"), QStringLiteral("900061"),
                     QStringLiteral("patience"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 30000);
        clicker.stop();
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first(),
                 QStringLiteral("The remote server has not responded for 10 seconds"));
        QVERIFY2(outboxStatuses() == QStringList{"Message Sent Successfully"},
                 qPrintable(outboxStatuses().join('|') + " / " + m_statuses.join('|')));
        const auto sim = simRecords(QStringLiteral("447700900061"));
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("text").toString(), QStringLiteral("patience"));
    }

    // A centre that never says a word: the safety timer ends the call on
    // its third tick and marks the message; MaxDial 1 then gives it up.
    void safetyTimeOut()
    {
        openWindow(1);
        queueMessage(QStringLiteral("Silent TAP"), QStringLiteral("900071"), QStringLiteral("hello?"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(m_statuses.contains(QStringLiteral("Timed Out  ")), 15000);
        QVERIFY(m_w->statusText() != QStringLiteral("There are no more messages in the queue  "));
        QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 15000);
        QCOMPARE(outboxStatuses(), (QStringList{"Aborted - Maximum Dial Attempts Exceeded",
                                                "Message Sending Timed Out"}));
        QVERIFY(m_boxes.isEmpty()); // no reply ever came, so no prompt either
    }

    // Stop during a call with three messages, answered Yes: the head ends
    // as stopped, the other two go back to the queue, the run ends.
    void stopWithThreeMessages()
    {
        openWindow();
        for (const char *n : {"900081", "900082", "900083"})
            queueMessage(QStringLiteral("Silent TAP"), QString::fromLatin1(n), QStringLiteral("m"));
        send();
        QTRY_VERIFY_WITH_TIMEOUT(m_statuses.contains(QStringLiteral("Connected  ")), 15000);
        QVERIFY(m_w->mnuHangUp->isEnabled());
        QVERIFY(!m_w->mnuSend->isEnabled());
        m_boxAnswer = MsgResult::Yes;
        m_w->mnuHangUp->trigger();
        QCOMPARE(m_boxes, QStringList{"Do you want to abort sending the remaining messages in the "
                                      "buffer and save them back to the Message Queue?"});
        QCOMPARE(m_w->statusText(), QStringLiteral("2 Messages in Queue"));
        QCOMPARE(m_w->MessageQueue->count(), 2);
        QCOMPARE(m_w->MessageQueue->item(0)->text(),
                 QStringLiteral("Silent TAP 44 07700 900082"));
        QCOMPARE(m_w->state().queue.count(), 2);
        QVERIFY(m_w->state().queue.sendListEmpty());
        QCOMPARE(outboxStatuses(), QStringList{"Aborted - User Pressed Stop"});
        QVERIFY(!m_w->mnuHangUp->isEnabled());
        // The run is over: nothing dials again.
        QTest::qWait(500);
        QVERIFY(!m_w->timSendMessages->isActive());
        QCOMPARE(m_w->statusText(), QStringLiteral("2 Messages in Queue"));
    }
};

QTEST_MAIN(TestE2eTap)
#include "tst_e2e_tap.moc"
