#pragma once
// QueueService: what the queue commands do, without the window. It queues
// messages, hands the queue over to a send run as the SendList, saves and
// restores queue.dat, and writes every outbox record of the program, each
// with the time the clock it was given says.
//
// It raises events; windows and scripts listen:
//   queued         a message joined the queue (with its MessageId)
//   runEnded       a send step found nothing left to send: the run is over
//   recordWritten  an outbox record was written, or failed to be
//   statusChanged  a status-line text of the queue's own
//   queueReplaced  the queue was replaced wholesale (restore, a stopped run)
//   entriesLeftQueue  the first n queued messages left the queue
// The command line's exit status and the end of a command-line run come from
// these events, never from reading a widget or the outbox folder back.
//
// Once keepUnsentOnDisk() is called, every message that has no outbox record
// yet (queued, in the SendList of a run under way, or set aside for a single
// send) is kept in unsent.dat, rewritten whenever the tables change. A run
// that ends in order writes them to queue.dat and removes unsent.dat; after a
// crash, the next start finds unsent.dat and queues its messages again.
#include "outbox/outboxrecord.h"
#include "queue/queuetable.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "store/records.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>

class QueueService : public QObject
{
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;

    // The tables belong to the caller and outlive the service.
    QueueService(QueueTable &table, const QVector<ServiceCentre> &centres,
                 const QVector<DirectoryEntry> &directory, const DataFolder &folder, Now now,
                 QObject *parent = nullptr);

    QueueTable &table() { return m_table; }
    const QueueTable &table() const { return m_table; }
    int count() const { return m_table.count(); }

    // Queues a message composed for a recipient: draft carries the number,
    // the centre's name and the text as typed. TAP centres get the text
    // substitution; a centre that does not exist leaves an outbox record
    // instead and nothing is queued. True when the message was queued.
    bool queueMessage(QueueEntry draft);

    // The directory entry of name (any case), or nullptr: then the outbox
    // gets "Aborted - <name> is not in Telephone Directory" for message.
    const DirectoryEntry *findRecipient(const QString &name, const QString &message);

    void removeEntry(int index); // 1..N
    void clear();

    // The hand-over to a send run: the queue moves into the SendList, sorted
    // by centre; messages whose centre has gone are recorded. True when
    // there is something to send; otherwise the run is over (runEnded when
    // there is nothing left at all).
    bool moveQueueToSendList();

    // queue.dat: save replaces the file only once the new one is whole (an
    // empty queue removes it); load at start-up takes what the file holds
    // (or, when the last run died, what unsent.dat holds) and continues the
    // numbering after it; restore puts the saved messages in front of those
    // queued since. Restore is false when there is nothing saved.
    enum class Saving { Queue, AllUnsent };
    FileResult saveQueue(const std::function<void(int)> &progress = {},
                         Saving what = Saving::Queue);
    FileResult loadSavedQueue();
    bool restoreSavedQueue(FileResult *result = nullptr);

    // Whether start-up has something to load: queue.dat or unsent.dat.
    bool hasSavedQueue() const;

    // The single-message send: the queue, just saved to queue.dat, is set
    // aside (and stays in unsent.dat) until the single message has gone.
    void setQueueAside();
    bool singleSendInProgress() const { return m_singleSend; }
    bool hasQueueAside() const { return !m_queueAside.isEmpty(); }
    void endSingleSend();

    // unsent.dat: see above. flushUnsent() writes it now; changes otherwise
    // reach it at the next turn of the event loop. stopKeepingUnsent()
    // removes it, once queue.dat holds everything (orderly shut-down).
    // keepUnsentOnDisk also settles the records a killed program left half
    // written (see writeRecord), against the queue loaded at start-up.
    void keepUnsentOnDisk();
    FileResult flushUnsent();
    void stopKeepingUnsent();
    // Many changes made in one go (a group queued, a bar repainted between
    // them): while a Batch lives, unsent.dat waits, and is written once when
    // the outermost Batch ends, rather than rewritten at every turn of the
    // event loop the bar lets run.
    class Batch
    {
    public:
        explicit Batch(QueueService &service) : m_service(service) { ++m_service.m_batchDepth; }
        ~Batch()
        {
            if (--m_service.m_batchDepth == 0 && m_service.m_flushDue)
                m_service.flushUnsent();
        }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        QueueService &m_service;
    };
    // Every message without an outbox record, oldest first; [0] placeholder.
    QVector<QueueEntry> unsentEntries() const;
    int unsentCount() const { return unsentEntries().size() - 1; }

    // Writes an outbox record for entry, dated now.
    Outbox::WriteResult writeRecord(const QString &status, const QueueEntry &entry);

    // Whoever replaced the queue table directly says so here.
    void notifyQueueReplaced() { Q_EMIT queueReplaced(); }

    // Whether the last send step found the run over, and nothing was queued
    // or sent since.
    bool runIsOver() const { return m_runOver; }

Q_SIGNALS:
    void queued(const QueueEntry &entry);
    void runEnded();
    void recordWritten(const QString &status, const QueueEntry &entry,
                       const Outbox::WriteResult &result);
    void statusChanged(const QString &text);
    void queueReplaced();
    void entriesLeftQueue(int count);

private:
    void recoverPendingRecords();

    QueueTable &m_table;
    const QVector<ServiceCentre> &m_centres;
    const QVector<DirectoryEntry> &m_directory;
    const DataFolder &m_folder;
    Now m_now;
    bool m_runOver = false;

    bool m_keepUnsent = false;
    bool m_singleSend = false;
    QVector<QueueEntry> m_queueAside;   // set aside for a single send
    QVector<QueueEntry> m_beingRecorded; // left both tables, record on its way
    QSet<qint32> m_recorded;             // recorded, still in a table
    QTimer m_flushTimer;
    int m_batchDepth = 0;
    bool m_flushDue = false; // a change waits for the end of a Batch
};
