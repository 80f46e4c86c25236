#pragma once
// A desktop notification service of the test's own: it takes the name
// org.freedesktop.Notifications on a (private) bus and keeps what it was
// asked to show, so tests can read the notifications back.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit NotificationService(QStringList capabilities = {QStringLiteral("body")})
        : m_capabilities(std::move(capabilities))
    {
    }
    ~NotificationService() override { stop(); }

    bool start(const QString &busAddress)
    {
        m_name = QStringLiteral("notification-service-%1").arg(quintptr(this));
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_name);
        return bus.isConnected()
               && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportAllSlots)
               && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    void stop()
    {
        if (m_name.isEmpty())
            return;
        QDBusConnection bus(m_name);
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(m_name);
        m_name.clear();
    }

    QList<Shown> shown;

public Q_SLOTS:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString &app, uint /*replacesId*/, const QString &icon,
                const QString &summary, const QString &body, const QStringList & /*actions*/,
                const QVariantMap &hints, int timeout)
    {
        shown << Shown{app, icon, summary, body, hints, timeout};
        return uint(shown.size());
    }
    void CloseNotification(uint) {}

private:
    QStringList m_capabilities;
    QString m_name;
};
