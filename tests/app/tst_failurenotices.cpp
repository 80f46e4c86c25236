// A page that fails is seen: with the modem on a port that does not exist,
// each message of the send run raises a desktop notification naming its
// recipient and outcome (on a private session bus, to a notification service
// of the test's own), and the window title counts the failures of the last
// run until the next one starts.
#include "app/frmmain.h"
#include "platform/telephony/modemsettings.h"
#include "queue/queueservice.h"
#include "store/datafiles.h"
#include "support/notificationservice.h"
#include "support/privatebus.h"
#include "support/testenv.h"
#include "ui/showmessage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class tst_FailureNotices : public QObject
{
    Q_OBJECT

    TestEnv::Folders m_folders;
    PrivateBus m_bus;
    QList<TestEnv::Prompt> m_prompts;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folders.useConfig());
        QVERIFY(m_folders.newHome());
        if (!m_bus.start())
            QSKIP("dbus-daemon is needed for a private bus");
        // Before anything in this process opens the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        qputenv("TELLARO_TIME_SCALE", "0.01");
        setMessageAnswerer(TestEnv::recordPrompts(&m_prompts));
        Telephony::saveModems({{QStringLiteral("Gone modem"), QStringLiteral("/dev/tellaro-no-such-port"), {}}});
        const DataFolder f = m_folders.folder();
        QVERIFY(DataFiles::saveServiceCentres(f.smsc(), {TestEnv::centre(QStringLiteral("Alpha"))}).ok());
        QVERIFY(DataFiles::saveDirectory(
                    f.phones(), {DirectoryEntry{"Bob", "1", "0212", "5552222", "Alpha"}})
                    .ok());
    }

    void failedRunIsSeen()
    {
        NotificationService service;
        QVERIFY(service.start(m_bus.address()));
        frmMain w;
        w.show();
        QSignalSpy ended(&w.queueService(), &QueueService::runEnded);

        // One message to Bob, one to a number typed by hand.
        auto queue = [&w](const QString &number, const QString &text) {
            w.txtCountryCode->setText(QStringLiteral("1"));
            w.txtAreaCode->setText(QStringLiteral("0212"));
            w.txtNumber->setText(number);
            w.txtMessage->setPlainText(text);
            w.mnuQueue->trigger();
        };
        queue(QStringLiteral("5552222"), QStringLiteral("first"));
        queue(QStringLiteral("5550000"), QStringLiteral("second"));
        QCOMPARE(w.state().queue.count(), 2);
        w.mnuSend->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);

        QTRY_COMPARE(service.shown.size(), 2);
        QCOMPARE(service.shown.at(0).app, QStringLiteral("Tellaro"));
        QCOMPARE(service.shown.at(0).summary, QStringLiteral("Tellaro: Message Not Sent"));
        QCOMPARE(service.shown.at(0).body,
                 QStringLiteral("To Bob (+12125552222): Aborted - Unable to Open Line, Re-Starting Tapi"));
        QCOMPARE(service.shown.at(1).body,
                 QStringLiteral("To +12125550000: Aborted - Unable to Open Line, Re-Starting Tapi"));
        QCOMPARE(service.shown.at(0).hints.value(QStringLiteral("urgency")).toInt(), 2);
        // The usual status text stays; the count is in the title.
        QCOMPARE(w.statusText(), QStringLiteral("There are no more messages in the queue  "));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tellaro - Last Send: 2 Messages Not Sent"));

        // The next run counts afresh.
        queue(QStringLiteral("5552222"), QStringLiteral("third"));
        w.mnuSend->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 20000);
        QTRY_COMPARE(service.shown.size(), 3);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tellaro - Last Send: 1 Message Not Sent"));
        QVERIFY(m_prompts.isEmpty());
    }
};

QTEST_MAIN(tst_FailureNotices)
#include "tst_failurenotices.moc"
