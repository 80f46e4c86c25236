// Calls that last, end to end against the simulator:
//  - automation during a call: the main window publishes its automation
//    object on a session bus of the test's own, sends through a centre at
//    300 baud, and while that call is up a client queues by number, by name
//    and by group and asks for a send over the bus. The menus' Queue and
//    Send are disabled then; the messages must still be queued, and go out
//    in the call after;
//  - a centre slower than the server time-out, answered through the prompt.
//
// Program time runs at 1/4, not 1/50: the response supervision must outlast
// a block at 300 baud, and a call with several slow replies must stay well
// inside the three-minute safety time-out while the centre answers in real
// time.
#include "app/remote.h"
#include "e2e_fixture.h"
#include "line/frmnoresponse.h"
#include "support/privatebus.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const E2e::Centres kCentres = {
    {"Slow TAP", "5550301", "PW", R"("protocol":"tap","password":"PW","baud":300)"},
    // Every reply 2 s late: twice the 1 s a time-out of 4 takes here.
    {"Slow Vodafone", "5550302", "",
     R"("protocol":"vodafone","behaviour":"slow","replyDelayMs":2000)"},
};

const QString kSent = QStringLiteral("Message Sent Successfully");

} // namespace

class TestE2eLongCalls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PrivateBus m_bus;
    E2e::Simulator m_sim;
    E2e::Session m_s;

    // A method call from another connection, waited for while the window
    // (on this thread) keeps working.
    QDBusMessage call(const QString &method, const QVariantList &args = {})
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("tst_e2e_longcalls client"));
        QDBusMessage msg = QDBusMessage::createMethodCall(
            QLatin1String(Automation::kService), QLatin1String(Automation::kObjectPath),
            QLatin1String(Automation::kInterface), method);
        msg.setArguments(args);
        // The reply's own time-out ends the wait at the latest.
        QDBusPendingCall pending = client.asyncCall(msg, 20000);
        while (!pending.isFinished())
            QTest::qWait(10);
        return pending.reply();
    }

    int dials() const { return int(m_s.statuses.count(QStringLiteral("Dialing  "))); }

private Q_SLOTS:
    void initTestCase()
    {
        E2e::useTestEnvironment(m_dir.path());
        qputenv("TELLARO_TIME_SCALE", "0.25");
        setMessageAnswerer([](const QString &, MsgStyle, const QString &) { return MsgResult::Ok; });
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        // The window publishes the automation object, as the program's does.
        m_s.asProgram = true;
        m_sim.start(m_dir.path(), kCentres, QStringLiteral("Slow TAP"));
    }

    void cleanup() { m_s.close(); }

    void cleanupTestCase() { m_sim.stop(); }

    // A centre that takes longer than the time-out to answer: the prompt
    // asks, "&Yes" keeps waiting, and the message goes through on the first
    // call.
    void slowCentreAnsweredThroughPrompt()
    {
        m_s.open(kCentres, 3, 4);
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
        m_s.queueMessage(QStringLiteral("Slow Vodafone"), QStringLiteral("900061"),
                         QStringLiteral("patience"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 90000);
        clicker.stop();
        QVERIFY2(!labels.isEmpty(), qPrintable(m_s.statuses.join(u'|')));
        QCOMPARE(labels.first(),
                 QStringLiteral("The remote server has not responded for 4 seconds"));
        QVERIFY2(m_s.outboxStatuses() == QStringList{kSent},
                 qPrintable(m_s.outboxStatuses().join('|') + " / " + m_s.statuses.join('|')));
        QCOMPARE(m_s.statuses.count(QStringLiteral("Dialing  ")), 1);
        const auto sim = m_sim.records(QStringLiteral("447700900061"));
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("text").toString(), QStringLiteral("patience"));
    }

    // Queue by number, by name and by group, then Send, all while the first
    // call is up: each is queued at once, none joins the call under way, and
    // all of them reach the centre in the next call of the same run, which
    // then ends the program as an automation send does. (Last in the file:
    // once QCoreApplication::exit() has been called, no modal prompt of a
    // later test would open.)
    void queueAndSendDuringACall()
    {
        m_s.open(kCentres, 3, 30, [](const DataFolder &f) {
            QDir().mkpath(f.dataDir());
            QVERIFY(DataFiles::saveDirectory(
                        f.phones(), {DirectoryEntry{"Carol", "44", "07700", "900102", "Slow TAP"},
                                     DirectoryEntry{"Dave", "44", "07700", "900103", "Slow TAP"}})
                        .ok());
            QVERIFY(DataFiles::saveNames(f.groups(), {NameRecord{"Desk"}}).ok());
            QVERIFY(DataFiles::saveNames(f.groupMembers("Desk"), {NameRecord{"Dave"}}).ok());
        });
        if (QTest::currentTestFailed())
            return;
        QSignalSpy exits(m_s.w->mnuExit, &QAction::triggered);

        // Long enough to keep the line busy for several seconds at 300 baud.
        const QString first = QStringLiteral("first page, long enough to keep a slow line busy "
                                             "for a good few seconds while the bus is used");
        m_s.queueMessage(QStringLiteral("Slow TAP"), QStringLiteral("900100"), first);
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.statuses.contains(QStringLiteral("Sending Message #1  ")),
                                 30000);
        QVERIFY(m_s.w->CallUp);
        QVERIFY(!m_s.w->mnuQueue->isEnabled());
        QVERIFY(!m_s.w->mnuSend->isEnabled());

        struct Step {
            QString method;
            QVariantList args;
            int queuedAfter;
        };
        const QVector<Step> steps = {
            {"TellaroQueueMessage", {"44", "07700", "900101", 0, "by number"}, 1},
            {"TellaroQueueByName", {"by name", "Carol"}, 2},
            {"TellaroQueueGroup", {"by group", 0}, 3},
            {"TellaroSendMessages", {}, 3},
        };
        for (const Step &step : steps) {
            const QDBusMessage reply = call(step.method, step.args);
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage,
                     qPrintable(step.method + u' ' + reply.errorMessage()));
            // Still the first call: nothing hung up and dialled again.
            QVERIFY2(m_s.w->CallUp && dials() == 1,
                     qPrintable(step.method + QStringLiteral(" outlived the call: ")
                                + m_s.statuses.join(u'|')));
            QCOMPARE(m_s.w->state().queue.count(), step.queuedAfter);
        }

        QTRY_COMPARE_WITH_TIMEOUT(exits.count(), 1, 90000);
        QCOMPARE(m_s.outboxStatuses(), QStringList(4, kSent));
        QCOMPARE(m_s.w->state().queue.count(), 0);

        const auto head = m_sim.records(QStringLiteral("447700900100"));
        QCOMPARE(head.size(), 1);
        QCOMPARE(head[0].value("text").toString(), first);
        const int firstCall = head[0].value("call").toInt();
        const QVector<QPair<QString, QString>> midCall = {
            {"447700900101", "by number"}, {"447700900102", "by name"}, {"447700900103", "by group"}};
        for (const auto &[recipient, text] : midCall) {
            const auto got = m_sim.records(recipient);
            QVERIFY2(got.size() == 1, qPrintable(recipient));
            QCOMPARE(got[0].value("text").toString(), text);
            QCOMPARE(got[0].value("outcome").toString(), QStringLiteral("accepted"));
            QVERIFY2(got[0].value("call").toInt() > firstCall, qPrintable(text));
        }
    }

};

QTEST_MAIN(TestE2eLongCalls)
#include "tst_e2e_longcalls.moc"
