// The desktop notifier against a private session bus, with a notification
// service of the test's own or with none at all.
#include "platform/desktopnotifier.h"

#include "support/notificationservice.h"
#include "support/privatebus.h"

#include <QSignalSpy>
#include <QtTest>

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

    PrivateBus m_bus;
    QDBusConnection m_client{QString()};

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is needed for a private bus");
        m_client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client"));
        QVERIFY(m_client.isConnected());
    }

    // What the service gets: who speaks, the texts, and an urgency it can
    // act on. A server that reads markup in the body gets the body escaped,
    // so a name like "Smith & <Co>" shows as typed; a plain server gets it
    // as it is.
    void shown_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString plain = QStringLiteral("Smith & <Co> (+12125551111): Message Sending Timed Out");
        QTest::newRow("plain body") << QStringList{"body"} << plain;
        QTest::newRow("markup body")
            << QStringList{"body", "body-markup"}
            << QStringLiteral("Smith &amp; &lt;Co&gt; (+12125551111): Message Sending Timed Out");
    }
    void shown()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        NotificationService service(capabilities);
        QVERIFY(service.start(m_bus.address()));
        DesktopNotifier notifier(m_client);
        QSignalSpy ids(&notifier, &DesktopNotifier::shown);
        QSignalSpy failures(&notifier, &DesktopNotifier::notShown);

        notifier.notify(QStringLiteral("Page not sent"),
                        QStringLiteral("Smith & <Co> (+12125551111): Message Sending Timed Out"),
                        DesktopNotifier::Urgency::Critical);
        notifier.notify(QStringLiteral("Second"), QStringLiteral("two"));
        QTRY_COMPARE(ids.size(), 2);
        QCOMPARE(failures.size(), 0);
        QCOMPARE(service.shown.size(), 2);
        const NotificationService::Shown &n = service.shown.at(0);
        QCOMPARE(n.app, QStringLiteral("Tellaro"));
        QCOMPARE(n.summary, QStringLiteral("Page not sent"));
        QCOMPARE(n.body, body);
        QCOMPARE(n.hints.value(QStringLiteral("urgency")).toInt(), 2);
        QCOMPARE(service.shown.at(1).summary, QStringLiteral("Second"));
        QCOMPARE(service.shown.at(1).hints.value(QStringLiteral("urgency")).toInt(), 1);
    }

    // Without a service nothing is shown and nothing stalls; a service that
    // starts later in the session gets the next notification.
    void noServiceThenOne()
    {
        DesktopNotifier notifier(m_client);
        QSignalSpy ids(&notifier, &DesktopNotifier::shown);
        QSignalSpy failures(&notifier, &DesktopNotifier::notShown);
        notifier.notify(QStringLiteral("lost"), QStringLiteral("nobody listens"));
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(ids.size(), 0);

        NotificationService service;
        QVERIFY(service.start(m_bus.address()));
        notifier.notify(QStringLiteral("seen"), QStringLiteral("now somebody does"));
        QTRY_COMPARE(ids.size(), 1);
        QCOMPARE(service.shown.size(), 1);
        QCOMPARE(service.shown.at(0).summary, QStringLiteral("seen"));

        // The service goes away again: the failure is reported, not hidden.
        service.stop();
        notifier.notify(QStringLiteral("lost again"), QStringLiteral("gone"));
        QTRY_COMPARE(failures.size(), 2);
    }

    void noBus()
    {
        DesktopNotifier notifier(QDBusConnection(QStringLiteral("never connected")));
        QSignalSpy failures(&notifier, &DesktopNotifier::notShown);
        notifier.notify(QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(failures.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
