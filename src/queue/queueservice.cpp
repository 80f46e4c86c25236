#include "queue/queueservice.h"

#include "queue/textprep.h"

#include <QFile>

namespace {
const QString kNoMoreMessages = QStringLiteral("There are no more messages in the queue  ");
const QString kCentreNotFound = QStringLiteral("Pager Network Details not Found");

QString centreName(const QVector<ServiceCentre> &centres, int serviceIndex)
{
    if (serviceIndex < 0 || serviceIndex >= centres.size())
        return QStringLiteral("Unknown");
    return centres.at(serviceIndex).ProviderName;
}
} // namespace

QueueService::QueueService(QueueTable &table, const QVector<ServiceCentre> &centres,
                           const QVector<DirectoryEntry> &directory, const DataFolder &folder,
                           Now now, QObject *parent)
    : QObject(parent), m_table(table), m_centres(centres), m_directory(directory),
      m_folder(folder), m_now(std::move(now))
{
}

bool QueueService::queueMessage(QueueEntry draft)
{
    // Network dialogues take the text as typed; TAP centres get the
    // substitution that keeps it inside what a TAP block may carry.
    draft.Message = prepareForCentre(draft.Message, draft.ServiceName);
    if (FindServiceIndex(m_centres, draft.ServiceName) < 0) {
        Q_EMIT statusChanged(QStringLiteral("Unknown Pager Network  "));
        Q_EMIT statusChanged(kCentreNotFound + QStringLiteral("  "));
        draft.ServiceIndex = -1;
        writeRecord(kCentreNotFound, draft);
        return false;
    }
    m_table.add(draft);
    m_runOver = false;
    Q_EMIT queued(m_table.queue.last());
    return true;
}

const DirectoryEntry *QueueService::findRecipient(const QString &name, const QString &message)
{
    const int i = FindDirectoryEntry(m_directory, name);
    if (i >= 0)
        return &m_directory.at(i);
    Q_EMIT statusChanged(QStringLiteral("Name Not in Telephone Directory  "));
    QueueEntry entry;
    entry.Message = message;
    // No centre was ever chosen for it; the record must not name one.
    entry.ServiceIndex = -1;
    writeRecord(QStringLiteral("Aborted - ") + name
                    + QStringLiteral(" is not in Telephone Directory"),
                entry);
    return nullptr;
}

void QueueService::removeEntry(int index)
{
    m_table.RemoveQueueEntry(index);
}

void QueueService::clear()
{
    m_table.ClearQueue();
}

bool QueueService::moveQueueToSendList()
{
    const int moved = m_table.count();
    const QueueTable::MoveResult r = m_table.MoveQueueToSendList(m_centres);
    // Every queued entry has left the queue, sent on or recorded below.
    if (moved > 0)
        Q_EMIT entriesLeftQueue(moved);

    // Entries whose centre was deleted after they were queued cannot be
    // sent; each leaves a record in the outbox rather than vanishing.
    for (const QueueEntry &e : r.unknownCentre) {
        Q_EMIT statusChanged(QStringLiteral("Unknown Pager Network  "));
        writeRecord(kCentreNotFound, e);
    }
    if (r.started) {
        m_runOver = false;
        return true;
    }
    const QString status = r.status.isEmpty() ? kNoMoreMessages : r.status;
    Q_EMIT statusChanged(status);
    if (status == kNoMoreMessages) {
        m_runOver = true;
        Q_EMIT runEnded();
    }
    return false;
}

FileResult QueueService::saveQueue(const std::function<void(int)> &progress)
{
    const QString path = m_folder.queue();
    if (m_table.count() == 0) {
        QFile::remove(path);
        return FileResult{};
    }
    const int n = m_table.count();
    return DataFiles::saveQueue(path, m_table.queue, [&progress, n](int index) {
        if (progress)
            progress(100 * index / n);
    });
}

FileResult QueueService::loadSavedQueue()
{
    QVector<QueueEntry> loaded;
    const FileResult r = DataFiles::loadQueue(m_folder.queue(), &loaded);
    if (!loaded.isEmpty()) {
        m_table.queue = loaded;
        // Message ids continue after the highest restored one.
        for (const QueueEntry &e : loaded)
            m_table.messageCounter = qMax(m_table.messageCounter, e.MessageId);
    }
    Q_EMIT queueReplaced();
    return r;
}

bool QueueService::restoreSavedQueue(FileResult *result)
{
    const QString path = m_folder.queue();
    if (!QFile::exists(path))
        return false;
    QVector<QueueEntry> saved(1);
    const FileResult r = DataFiles::loadQueue(path, &saved);
    // Messages queued while the single message was being sent stay; the
    // saved ones, queued before them, go first.
    QVector<QueueEntry> merged = saved;
    if (merged.isEmpty())
        merged.resize(1);
    for (int i = 1; i < m_table.queue.size(); ++i)
        merged.append(m_table.queue.at(i));
    m_table.queue = merged;
    if (result)
        *result = r;
    Q_EMIT queueReplaced();
    return true;
}

Outbox::WriteResult QueueService::writeRecord(const QString &status, const QueueEntry &entry)
{
    const Outbox::WriteResult r =
        Outbox::WriteOutboxRecord(m_folder.outbox(), status, entry,
                                  centreName(m_centres, entry.ServiceIndex), m_now());
    Q_EMIT recordWritten(status, entry, r);
    return r;
}
