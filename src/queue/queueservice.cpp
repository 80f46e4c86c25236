#include "queue/queueservice.h"

#include "queue/textprep.h"

#include <QFile>
#include <QFileInfo>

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
    // Changes arrive in bursts (a group queued, a run handed over); one
    // write per turn of the event loop keeps up with all of them.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        if (m_batchDepth > 0)
            m_flushDue = true;
        else
            flushUnsent();
    });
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
    m_beingRecorded = r.unknownCentre;
    for (const QueueEntry &e : r.unknownCentre) {
        Q_EMIT statusChanged(QStringLiteral("Unknown Pager Network  "));
        writeRecord(kCentreNotFound, e);
    }
    m_beingRecorded.clear();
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

FileResult QueueService::saveQueue(const std::function<void(int)> &progress, Saving what)
{
    const QString path = m_folder.queue();
    // At shut-down queue.dat takes every message still without a record: a
    // run or a single send under way must not lose the rest of its messages.
    const QVector<QueueEntry> table = what == Saving::AllUnsent ? unsentEntries() : m_table.queue;
    const int n = table.size() - 1;
    if (n <= 0) {
        QFile::remove(path);
        return FileResult{};
    }
    return DataFiles::saveQueue(path, table, [&progress, n](int index) {
        if (progress)
            progress(100 * index / n);
    });
}

bool QueueService::hasSavedQueue() const
{
    return QFileInfo::exists(m_folder.queue()) || QFileInfo::exists(m_folder.unsent());
}

FileResult QueueService::loadSavedQueue()
{
    // unsent.dat outlives only a run that died: it then holds every message
    // without a record, those of queue.dat included, and is the one to trust.
    const QString unsent = m_folder.unsent();
    const QString path = QFileInfo::exists(unsent) ? unsent : m_folder.queue();
    QVector<QueueEntry> loaded;
    const FileResult r = DataFiles::loadQueue(path, &loaded);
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
    const bool fileThere = QFile::exists(path);
    if (!fileThere && m_queueAside.isEmpty()) {
        endSingleSend();
        return false;
    }
    QVector<QueueEntry> saved(1);
    FileResult r;
    if (fileThere)
        r = DataFiles::loadQueue(path, &saved);
    // What was set aside is still in memory: a queue.dat that went missing
    // or cannot be read any more does not take those messages with it.
    if ((!fileThere || !r.ok()) && !m_queueAside.isEmpty()) {
        saved = QVector<QueueEntry>(1);
        saved += m_queueAside;
    }
    // Messages queued while the single message was being sent stay; the
    // saved ones, queued before them, go first.
    QVector<QueueEntry> merged = saved;
    if (merged.isEmpty())
        merged.resize(1);
    for (int i = 1; i < m_table.queue.size(); ++i)
        merged.append(m_table.queue.at(i));
    m_table.queue = merged;
    m_queueAside.clear();
    m_singleSend = false;
    m_table.touched();
    if (result)
        *result = r;
    Q_EMIT queueReplaced();
    return true;
}

void QueueService::setQueueAside()
{
    m_queueAside = m_table.queue.mid(1);
    m_singleSend = true;
    m_table.ClearQueue();
}

void QueueService::endSingleSend()
{
    m_singleSend = false;
    if (!m_queueAside.isEmpty()) {
        m_queueAside.clear();
        m_table.touched();
    }
}

QVector<QueueEntry> QueueService::unsentEntries() const
{
    QVector<QueueEntry> out(1);
    QSet<qint32> seen;
    auto take = [&](const QVector<QueueEntry> &from, int first) {
        for (int i = first; i < from.size(); ++i) {
            const QueueEntry &e = from.at(i);
            if (m_recorded.contains(e.MessageId))
                continue;
            // A message is one message wherever it is held just now.
            if (e.MessageId > 0 && seen.contains(e.MessageId))
                continue;
            seen.insert(e.MessageId);
            out.append(e);
        }
    };
    // Oldest first: set aside before the single message, then the run under
    // way, then what was queued since.
    take(m_queueAside, 0);
    take(m_beingRecorded, 0);
    take(m_table.sendList, 1);
    take(m_table.queue, 1);
    return out;
}

void QueueService::keepUnsentOnDisk()
{
    recoverPendingRecords();
    m_keepUnsent = true;
    m_table.changed = [this] {
        if (!m_flushTimer.isActive())
            m_flushTimer.start();
    };
    flushUnsent();
}

FileResult QueueService::flushUnsent()
{
    m_flushTimer.stop();
    m_flushDue = false;
    if (!m_keepUnsent)
        return FileResult{};
    const FileResult r = DataFiles::saveQueue(m_folder.unsent(), unsentEntries());
    // Ids recorded and gone from every table need no more remembering.
    QSet<qint32> held;
    for (const QueueEntry &e : m_table.sendList)
        held.insert(e.MessageId);
    for (const QueueEntry &e : m_table.queue)
        held.insert(e.MessageId);
    m_recorded.intersect(held);
    if (!r.ok())
        Q_EMIT statusChanged(r.message);
    return r;
}

void QueueService::stopKeepingUnsent()
{
    m_flushTimer.stop();
    m_keepUnsent = false;
    m_table.changed = nullptr;
    QFile::remove(m_folder.unsent());
}

Outbox::WriteResult QueueService::writeRecord(const QString &status, const QueueEntry &entry)
{
    const QString centre = centreName(m_centres, entry.ServiceIndex);
    if (!m_keepUnsent || entry.MessageId <= 0) {
        const Outbox::WriteResult r =
            Outbox::WriteOutboxRecord(m_folder.outbox(), status, entry, centre, m_now());
        Q_EMIT recordWritten(status, entry, r);
        return r;
    }
    // The message has its record: from now on it is not unsent, even while
    // the run still holds it at the head of the SendList. The record is
    // written whole under a pending name first, then the message leaves
    // unsent.dat, then the record takes its name: killed at any point, the
    // program comes back with the message either queued or recorded, never
    // both (see recoverPendingRecords). A record that could not be written
    // leaves the message unsent on disk.
    Outbox::WriteResult r = Outbox::writePendingRecord(m_folder.outbox(), status, entry, centre,
                                                       m_now(), entry.MessageId);
    if (r.ok) {
        const QString pending = r.path;
        m_recorded.insert(entry.MessageId);
        flushUnsent();
        r = Outbox::publishPendingRecord(pending);
        if (!r.ok) {
            // No record after all: the message is unsent again.
            Outbox::discardPendingRecord(pending);
            m_recorded.remove(entry.MessageId);
            flushUnsent();
        }
    }
    Q_EMIT recordWritten(status, entry, r);
    return r;
}

void QueueService::recoverPendingRecords()
{
    QSet<qint32> queued;
    for (int i = 1; i < m_table.queue.size(); ++i)
        queued.insert(m_table.queue.at(i).MessageId);
    for (const Outbox::PendingRecord &p : Outbox::pendingRecords(m_folder.outbox())) {
        // Still queued: the program died before the message left unsent.dat,
        // so the message is sent again rather than recorded twice.
        if (queued.contains(p.tag))
            Outbox::discardPendingRecord(p.path);
        else
            Outbox::publishPendingRecord(p.path);
    }
}
