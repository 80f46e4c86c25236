#include "platform/desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

namespace {
// How long a notification stays is the server's choice (-1); servers that
// honour a critical urgency keep it until it is dismissed.
constexpr int kServerDefaultTimeout = -1;
}

DesktopNotifier::DesktopNotifier(QObject *parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

void DesktopNotifier::notify(const QString &summary, const QString &body, Urgency urgency)
{
    if (!m_bus.isConnected()) {
        emit notShown(QStringLiteral("no session bus"));
        return;
    }
    const Pending n{summary, body, urgency};
    if (m_bodyMarkup.has_value()) {
        send(n);
        return;
    }
    m_waiting << n;
    askCapabilities();
}

// Servers that announce "body-markup" read the body as a small subset of
// HTML, so a recipient called "Smith & <Co>" would be mangled unless escaped;
// servers that do not announce it show the body literally.
void DesktopNotifier::askCapabilities()
{
    if (m_asking)
        return;
    m_asking = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
        QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QStringList> reply = *w;
        const QList<Pending> waiting = std::exchange(m_waiting, {});
        if (reply.isError()) {
            // Asked again with the next notification: the service may be
            // started later in the session.
            for (int i = 0; i < waiting.size(); ++i)
                emit notShown(reply.error().message());
            return;
        }
        m_bodyMarkup = reply.value().contains(QLatin1String("body-markup"));
        for (const Pending &n : waiting)
            send(n);
    });
}

void DesktopNotifier::send(const Pending &n)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
        QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(n.urgency)));
    call << QStringLiteral("Tellaro") // app_name
         << uint(0)                   // replaces_id: every outcome is its own
         << QStringLiteral("dialog-warning")
         << n.summary
         << (m_bodyMarkup.value_or(false) ? n.body.toHtmlEscaped() : n.body)
         << QStringList()             // actions
         << hints
         << kServerDefaultTimeout;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            // A service that went away is asked about its markup again.
            m_bodyMarkup.reset();
            emit notShown(reply.error().message());
        } else {
            emit shown(reply.value());
        }
    });
}
