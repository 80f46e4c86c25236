#include "queue/queuetable.h"

#include "store/tablesort.h"

namespace {
const QString kSentinelText = QStringLiteral("You Should Never See This Message");
}

QueueTable::QueueTable()
{
    queue.resize(1);
    resetSendList();
}

qint32 QueueTable::add(QueueEntry entry)
{
    ++messageCounter;
    entry.MessageId = messageCounter;
    queue.append(std::move(entry));
    touched();
    return messageCounter;
}

void QueueTable::RemoveQueueEntry(int index)
{
    if (index < 1 || index >= queue.size())
        return;
    queue.remove(index);
    touched();
}

bool QueueTable::ClearQueue()
{
    queue.resize(1);
    queue[0] = QueueEntry();
    touched();
    return true;
}

void QueueTable::resetSendList()
{
    sendList.resize(1);
    sendList[0] = QueueEntry();
    sendList[0].Message = kSentinelText;
    touched();
}

void QueueTable::AdvanceSendList()
{
    // The entry just handled at 1 becomes the new element 0.
    if (sendList.size() > 1) {
        sendList.removeFirst();
        touched();
    }
}

QString QueueTable::lineText(const QueueEntry &e)
{
    return e.ServiceName + QLatin1Char(' ') + e.CountryCode + QLatin1Char(' ') + e.AreaCode
           + QLatin1Char(' ') + e.Number;
}

QString QueueTable::countText(int n)
{
    if (n <= 0)
        return QString();
    if (n == 1)
        return QStringLiteral("1 Message in Queue");
    return QString::number(n) + QStringLiteral(" Messages in Queue");
}

QueueTable::MoveResult QueueTable::MoveQueueToSendList(const QVector<ServiceCentre> &centres)
{
    MoveResult result;
    if (sendList.isEmpty())
        resetSendList();
    if (count() + sendList.size() - 1 == 0) {
        result.status = QStringLiteral("There are no more messages in the queue  ");
        return result;
    }

    sendList.reserve(sendList.size() + count());
    for (int i = 1; i < queue.size(); ++i) {
        QueueEntry entry = queue[i];
        const int index = FindServiceIndex(centres, entry.ServiceName);
        if (index < 0) {
            // Its centre was deleted after it was queued: it cannot be sent,
            // but it must not vanish either. The caller records it.
            entry.ServiceIndex = -1;
            result.unknownCentre.append(std::move(entry));
            continue;
        }
        entry.ServiceIndex = index;
        sendList.append(std::move(entry));
    }
    ClearQueue();

    sendList[0] = QueueEntry();
    sendList[0].Message = kSentinelText;
    if (sendList.size() == 1) {
        result.status = QStringLiteral("There are no more messages in the queue  ");
        return result;
    }

    // One call per centre, centres in table order.
    sortSendList(sendList);
    if (sendList[0].Message != kSentinelText) {
        result.status = QStringLiteral("Queue Sort Error  ");
        return result;
    }
    touched();
    result.started = true;
    return result;
}

int FindServiceIndex(const QVector<ServiceCentre> &centres, const QString &name)
{
    // A centre matches when its name is how the given name begins, so
    // "Vodafone UK 2" finds "Vodafone UK"; an empty name matches anything.
    for (int i = 0; i < centres.size(); ++i) {
        if (name.startsWith(centres.at(i).ProviderName, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

int FindDirectoryEntry(const QVector<DirectoryEntry> &directory, const QString &name)
{
    for (int i = 0; i < directory.size(); ++i) {
        if (directory.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
