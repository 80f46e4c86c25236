// The whole program against the service-centre simulator on a real
// pseudo-terminal: the main window queues and sends through the line
// library's Hayes modem, the serial link and the dialogue engine, and every
// outcome is checked in the outbox and in the simulator's own record.
//
// One simulator serves the whole file (a phone book with one centre per
// behaviour); each test has its own data folder and window. Program time
// runs at 1/50 (TELLARO_TIME_SCALE), the simulator's and the modem's in
// real time.
#include "e2e_fixture.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using E2e::Outcome;

// Sorted by name, as the program keeps its table.
const E2e::Centres kCentres = {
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
};

} // namespace

class TestE2eTap : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    E2e::Simulator m_sim;
    E2e::Session m_s;
    QStringList m_boxes;
    MsgResult m_boxAnswer = MsgResult::Ok;

    void openWindow(int maxDial = 3, int timeout = 30)
    {
        m_boxes.clear();
        m_s.open(kCentres, maxDial, timeout);
    }

private Q_SLOTS:
    void initTestCase()
    {
        E2e::useTestEnvironment(m_dir.path());
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &) {
            m_boxes << prompt;
            return m_boxAnswer;
        });

        m_sim.start(m_dir.path(), kCentres, QStringLiteral("Accept TAP"));
    }

    void cleanup()
    {
        m_s.close();
        m_boxAnswer = MsgResult::Ok;
    }

    void cleanupTestCase()
    {
        m_sim.stop();
    }

    // One message, accepted: the outbox and the centre agree on who got
    // what, and the status line went through the whole call.
    void messageAccepted()
    {
        openWindow();
        m_s.queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900001"),
                         QStringLiteral("Hello over TAP"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);

        const QVector<Outcome> out = m_s.outbox();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].status, QStringLiteral("Message Sent Successfully"));
        QCOMPARE(out[0].sentTo, QStringLiteral("+447700900001"));
        QCOMPARE(out[0].message, QStringLiteral("Hello over TAP"));
        const auto sim = m_sim.records(QStringLiteral("447700900001"));
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("text").toString(), QStringLiteral("Hello over TAP"));
        QCOMPARE(sim[0].value("outcome").toString(), QStringLiteral("accepted"));

        const QStringList expected{"Dialing  ", "Connected  ", "Logging On  ",
                                   "Sending Message #1  ", "Message Sent Successfully  ",
                                   "Disconnected  "};
        int at = 0;
        for (const QString &s : expected) {
            at = m_s.statuses.indexOf(s, at);
            QVERIFY2(at >= 0, qPrintable(s + " missing from: " + m_s.statuses.join('|')));
        }
        // Back to idle: the stop command off, send and queue on.
        QVERIFY(!m_s.w->mnuHangUp->isEnabled());
        QVERIFY(m_s.w->mnuSend->isEnabled());
        QVERIFY(!m_s.w->CallUp);
    }

    // Messages for two centres: one call per centre, the two messages of
    // the first centre in the same call.
    void severalCentresInOneRun()
    {
        openWindow();
        m_s.queueMessage(QStringLiteral("Second TAP"), QStringLiteral("900013"),
                         QStringLiteral("third"));
        m_s.queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900011"),
                         QStringLiteral("first"));
        m_s.queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900012"),
                         QStringLiteral("second"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 20000);

        QCOMPARE(m_s.outboxStatuses(), QStringList(3, QStringLiteral("Message Sent Successfully")));
        const auto a = m_sim.records(QStringLiteral("447700900011"));
        const auto b = m_sim.records(QStringLiteral("447700900012"));
        const auto c = m_sim.records(QStringLiteral("447700900013"));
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
        m_s.queueMessage(QStringLiteral("Refusing TAP"), QStringLiteral("900021"),
                         QStringLiteral("no"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QCOMPARE(m_s.outboxStatuses(), QStringList{"Message Rejected By Pager Company"});
        const auto sim = m_sim.records(QStringLiteral("447700900021"));
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("outcome").toString(), QStringLiteral("refused"));
    }

    // The centre refuses the logon until it hangs up; the head keeps its
    // place and, with MaxDial 1, is given up at the next step.
    void wrongPassword()
    {
        openWindow(1);
        m_s.queueMessage(QStringLiteral("Locked TAP"), QStringLiteral("900031"),
                         QStringLiteral("hi"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QVERIFY(m_s.statuses.contains(QStringLiteral("Failed - Logging On Again  ")));
        QCOMPARE(m_s.outboxStatuses(), QStringList{"Aborted - Maximum Dial Attempts Exceeded"});
        QVERIFY(m_sim.records(QStringLiteral("447700900031")).isEmpty());
    }

    // The modem port is held by another program: the line is in use, the
    // dial step tries again every 10 seconds, and goes through once the
    // port is free. Those tries are not dial attempts.
    void lineInUseThenSent()
    {
        openWindow(1);
        const int fd = ::open(m_sim.pty().toLocal8Bit().constData(),
                              O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        m_s.queueMessage(QStringLiteral("Accept TAP"), QStringLiteral("900041"),
                         QStringLiteral("busy?"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.statuses.count(QStringLiteral("Line In Use  ")) >= 2, 10000);
        ::flock(fd, LOCK_UN);
        ::close(fd);
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QCOMPARE(m_s.outboxStatuses(), QStringList{"Message Sent Successfully"});
        QCOMPARE(m_sim.records(QStringLiteral("447700900041")).size(), 1);
    }

    // A centre that is always busy: MaxDial dials, then the head ends with
    // its record.
    void maxDialExhausted()
    {
        openWindow(2);
        m_s.queueMessage(QStringLiteral("Busy TAP"), QStringLiteral("900051"), QStringLiteral("x"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QVERIFY(m_s.statuses.contains(QStringLiteral("Failed - Dialing Again  2")));
        QVERIFY(!m_s.statuses.contains(QStringLiteral("Failed - Dialing Again  3")));
        QVERIFY(m_s.statuses.contains(
            QStringLiteral("Message #1 Aborted - Maximum Dial Attempts Exceeded  ")));
        QCOMPARE(m_s.outboxStatuses(), QStringList{"Aborted - Maximum Dial Attempts Exceeded"});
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
        m_s.queueMessage(centre, QStringLiteral("900091"), QStringLiteral("stuck?"));
        m_s.queueMessage(QStringLiteral("Accept TAP"), next, QStringLiteral("after"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QCOMPARE(m_s.statuses.contains(QStringLiteral("Failed - Dialing Again  2")), redialled);
        QCOMPARE(m_s.outboxStatuses(), (QStringList{status, "Message Sent Successfully"}));
        QCOMPARE(m_sim.records(QStringLiteral("447700") + next).size(), 1);
    }

    // A centre that never says a word: the safety timer ends the call on
    // its third tick and marks the message; MaxDial 1 then gives it up.
    void safetyTimeOut()
    {
        openWindow(1);
        m_s.queueMessage(QStringLiteral("Silent TAP"), QStringLiteral("900071"),
                         QStringLiteral("hello?"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.statuses.contains(QStringLiteral("Timed Out  ")), 15000);
        QVERIFY(m_s.w->statusText() != QStringLiteral("There are no more messages in the queue  "));
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QCOMPARE(m_s.outboxStatuses(), (QStringList{"Aborted - Maximum Dial Attempts Exceeded",
                                                "Message Sending Timed Out"}));
        QVERIFY(m_boxes.isEmpty()); // no reply ever came, so no prompt either
    }

    // Stop during a call with three messages, answered Yes: the head ends
    // as stopped, the other two go back to the queue, the run ends.
    void stopWithThreeMessages()
    {
        openWindow();
        for (const char *n : {"900081", "900082", "900083"})
            m_s.queueMessage(QStringLiteral("Silent TAP"), QString::fromLatin1(n),
                             QStringLiteral("m"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.statuses.contains(QStringLiteral("Connected  ")), 15000);
        QVERIFY(m_s.w->mnuHangUp->isEnabled());
        QVERIFY(!m_s.w->mnuSend->isEnabled());
        m_boxAnswer = MsgResult::Yes;
        m_s.w->mnuHangUp->trigger();
        QCOMPARE(m_boxes, QStringList{"Do you want to abort sending the remaining messages in the "
                                      "buffer and save them back to the Message Queue?"});
        QCOMPARE(m_s.w->statusText(), QStringLiteral("2 Messages in Queue"));
        QCOMPARE(m_s.w->MessageQueue->count(), 2);
        QCOMPARE(m_s.w->MessageQueue->item(0)->text(),
                 QStringLiteral("Silent TAP 44 07700 900082"));
        QCOMPARE(m_s.w->state().queue.count(), 2);
        QVERIFY(m_s.w->state().queue.sendListEmpty());
        QCOMPARE(m_s.outboxStatuses(), QStringList{"Aborted - User Pressed Stop"});
        QVERIFY(!m_s.w->mnuHangUp->isEnabled());
        // The run is over: nothing dials again.
        QTest::qWait(500);
        QVERIFY(!m_s.w->timSendMessages->isActive());
        QCOMPARE(m_s.w->statusText(), QStringLiteral("2 Messages in Queue"));
    }
};

QTEST_MAIN(TestE2eTap)
#include "tst_e2e_tap.moc"
