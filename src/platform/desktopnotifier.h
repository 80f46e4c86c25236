#pragma once
// DesktopNotifier: a message on the desktop through the freedesktop
// notification service (org.freedesktop.Notifications on the session bus).
//
// The status line only shows what happens while somebody looks at it; a
// page that failed while the window was covered or minimised must still be
// seen. Where no notification service runs (no desktop, a bare window
// manager, no session bus) the call fails on the bus and nothing else
// happens: the status line and the outbox still tell the story.
//
// Every call is asynchronous, so a slow or hung service never stalls the
// window or a call in progress.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";

    enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

    // On the user's session bus.
    explicit DesktopNotifier(QObject *parent = nullptr);
    // On a given bus (tests use a private one).
    explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    // summary and body are plain text; they are escaped for servers that
    // read markup in the body. Returns at once.
    void notify(const QString &summary, const QString &body, Urgency urgency = Urgency::Normal);

Q_SIGNALS:
    // The service took the notification and gave it this id.
    void shown(uint id);
    // The notification could not be shown (no service, no bus); why.
    void notShown(const QString &reason);

private:
    struct Pending {
        QString summary;
        QString body;
        Urgency urgency;
    };
    void askCapabilities();
    void send(const Pending &n);

    QDBusConnection m_bus;
    // Whether the server reads markup in the body; unknown until asked.
    std::optional<bool> m_bodyMarkup;
    bool m_asking = false;
    QList<Pending> m_waiting; // notifications held while the server is asked
};
