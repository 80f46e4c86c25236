#include "app/remote.h"

#include "app/frmmain.h"
#include "queue/numberfields.h"
#include "queue/queueservice.h"
#include "queue/textprep.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

Remote::Remote(frmMain &main, QObject *parent) : QObject(parent), m_main(main) {}

Remote::~Remote()
{
    if (!m_published)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(Automation::kObjectPath));
    bus.unregisterService(QLatin1String(Automation::kService));
}

bool Remote::publish(QString *reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *reason = QStringLiteral("no D-Bus session bus (%1)").arg(bus.lastError().message());
        return false;
    }
    // The object goes up before the name, so a client that was waiting for
    // the name (bus activation) finds the object as soon as it appears.
    if (!bus.registerObject(QLatin1String(Automation::kObjectPath), this,
                            QDBusConnection::ExportAllSlots)) {
        *reason = QStringLiteral("the object %1 could not be registered")
                      .arg(QLatin1String(Automation::kObjectPath));
        return false;
    }
    // Do not queue for the name: a second owner (another data folder's copy)
    // would silently take over when the first one ends.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QLatin1String(Automation::kService),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QLatin1String(Automation::kObjectPath));
        *reason = reply.isValid()
                      ? QStringLiteral("the name %1 is held by another program")
                            .arg(QLatin1String(Automation::kService))
                      : reply.error().message();
        return false;
    }
    m_published = true;
    return true;
}

void Remote::fail(const char *errorName, const QString &text)
{
    if (calledFromDBus())
        sendErrorReply(QLatin1String(errorName), text);
}

bool Remote::checkText(const char *argument, const QString &value, int maxChars)
{
    if (value.size() <= maxChars)
        return true;
    fail(Automation::kInvalidArgument,
         QStringLiteral("%1 is longer than %2 characters").arg(QLatin1String(argument)).arg(maxChars));
    return false;
}

// A number takes only what the compose panel's number fields accept, so a
// client cannot smuggle a CR (an extra TAP field or menu answer) into a call.
bool Remote::checkNumber(const char *argument, const QString &value)
{
    if (isNumberFieldText(value))
        return true;
    fail(Automation::kInvalidArgument,
         QStringLiteral("%1 may hold only the digits 0 to 9 and \"+\"").arg(QLatin1String(argument)));
    return false;
}

// A message the line cannot carry is refused before any field is touched,
// as the queue command would refuse it; the caller gets the reason.
bool Remote::checkCarried(const QString &message)
{
    const QString refusal = uncarriedRefusal(message);
    if (refusal.isEmpty())
        return true;
    fail(Automation::kInvalidArgument, refusal);
    return false;
}

// The window's lists take a 16-bit index; anything that does not name an
// existing item is refused rather than clearing the selection.
bool Remote::checkIndex(const char *argument, int index, int count)
{
    if (index >= 0 && index < count && index <= 32767)
        return true;
    fail(Automation::kInvalidIndex,
         count > 0 ? QStringLiteral("%1 %2 is not between 0 and %3")
                         .arg(QLatin1String(argument)).arg(index).arg(count - 1)
                   : QStringLiteral("%1 %2: the list is empty").arg(QLatin1String(argument)).arg(index));
    return false;
}

// The caller takes the reply as "queued": by then the message must survive
// the program being killed, so unsent.dat is written before the reply
// rather than at the next turn of the event loop.
void Remote::keepQueuedOnDisk()
{
    m_main.queueService().flushUnsent();
}

void Remote::TellaroShow()
{
    m_main.RemoteShow();
}

void Remote::TellaroClose()
{
    // The reply goes out first: closing ends the program, and a caller
    // would otherwise see its own call fail.
    QTimer::singleShot(0, &m_main, [main = &m_main] { main->RemoteClose(); });
}

void Remote::TellaroQueueMessage(const QString &Country, const QString &Area,
                                 const QString &Number, int ProviderIndex,
                                 const QString &Message)
{
    if (!checkText("Message", Message, Automation::kMaxMessageChars) || !checkCarried(Message)
        || !checkText("Country", Country, Automation::kMaxFieldChars)
        || !checkText("Area", Area, Automation::kMaxFieldChars)
        || !checkText("Number", Number, Automation::kMaxFieldChars)
        || !checkNumber("Country", Country) || !checkNumber("Area", Area)
        || !checkNumber("Number", Number))
        return;
    m_main.setMessageText(Message);
    m_main.setRecipient(Country, Area, Number);
    if (!checkIndex("ProviderIndex", ProviderIndex, m_main.centreCount()))
        return;
    m_main.selectCentre(ProviderIndex);
    m_main.RemoteQueue();
    keepQueuedOnDisk();
}

void Remote::TellaroQueueByName(const QString &Message, const QString &Name)
{
    if (!checkText("Message", Message, Automation::kMaxMessageChars) || !checkCarried(Message)
        || !checkText("Name", Name, Automation::kMaxFieldChars))
        return;
    m_main.setMessageText(Message);
    QString name = Name;
    m_main.RemoteQueueName(name);
    keepQueuedOnDisk();
}

void Remote::TellaroQueueGroup(const QString &Message, int GroupIndex)
{
    if (!checkText("Message", Message, Automation::kMaxMessageChars) || !checkCarried(Message))
        return;
    m_main.setMessageText(Message);
    if (!checkIndex("GroupIndex", GroupIndex, m_main.groupCount()))
        return;
    m_main.selectGroup(GroupIndex);
    m_main.RemoteQueueGroup();
    keepQueuedOnDisk();
}

void Remote::TellaroSendMessages()
{
    m_main.RemoteSend();
}
