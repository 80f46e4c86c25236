#pragma once
// Remote: the automation class, published on the D-Bus session bus.
//
//   service   org.tellaro.Tellaro
//   object    /Remote
//   interface org.tellaro.Remote
//
// Each method calls the main window's public operations (compose a message,
// choose a recipient, a centre or a group, queue, send), exactly as a person
// at the window would; Remote keeps no state of its own.
// Arguments arrive from another program, so every one is checked before it
// touches a field: texts have a length limit, numbers hold only what the
// number fields accept, indexes must name an item.
// A failure is a D-Bus error reply; fields set before the failing step keep
// their new contents.
//
// The bus is the user's own session bus, so no further access check is
// made. Without a session bus the program runs on without automation.
#include <QDBusContext>
#include <QObject>
#include <QString>

class frmMain;

namespace Automation {
inline constexpr char kService[] = "org.tellaro.Tellaro";
inline constexpr char kObjectPath[] = "/Remote";
inline constexpr char kInterface[] = "org.tellaro.Remote";
inline constexpr char kInvalidIndex[] = "org.tellaro.Remote.Error.InvalidIndex";
inline constexpr char kInvalidArgument[] = "org.tellaro.Remote.Error.InvalidArgument";

// Longest message text and longest other text a client may hand over. The
// message limit is the size of the window's message box; numbers and names
// are short by nature, and the limit keeps a faulty client from pasting
// megabytes into the compose panel and the outbox.
constexpr int kMaxMessageChars = 32767;
constexpr int kMaxFieldChars = 255;
}

class Remote : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tellaro.Remote")
public:
    explicit Remote(frmMain &main, QObject *parent = nullptr);
    ~Remote() override;

    // Registers this object and takes the service name on the session bus.
    // On failure returns false and says why in *reason.
    bool publish(QString *reason);

public Q_SLOTS:
    void TellaroShow();
    void TellaroClose();
    void TellaroQueueMessage(const QString &Country, const QString &Area, const QString &Number,
                             int ProviderIndex, const QString &Message);
    void TellaroQueueByName(const QString &Message, const QString &Name);
    void TellaroQueueGroup(const QString &Message, int GroupIndex);
    void TellaroSendMessages();

private:
    bool checkText(const char *argument, const QString &value, int maxChars);
    bool checkNumber(const char *argument, const QString &value);
    bool checkIndex(const char *argument, int index, int count);
    void keepQueuedOnDisk();
    bool checkCarried(const QString &message);
    void fail(const char *errorName, const QString &text);

    frmMain &m_main;
    bool m_published = false;
};
