#pragma once
// The message queue and the send list. Element 0 of each is a placeholder
// (the queue) or sentinel (the send list); messages are 1..N. Windows bind
// their list box to this table; nothing here touches a widget.
#include "store/records.h"

#include <QString>
#include <QVector>

#include <functional>

class QueueTable
{
public:
    QueueTable();

    QVector<QueueEntry> queue;    // [0] placeholder
    QVector<QueueEntry> sendList; // [0] sentinel; [1] is the head
    qint32 messageCounter = 0;

    // Called after every change made through the operations below, so that
    // whoever keeps the table on disk can follow it. Code that assigns queue
    // or sendList directly calls touched() itself.
    std::function<void()> changed;
    void touched() const
    {
        if (changed)
            changed();
    }

    int count() const { return queue.size() - 1; }
    bool sendListEmpty() const { return sendList.size() <= 1; }
    const QueueEntry *head() const { return sendList.size() > 1 ? &sendList[1] : nullptr; }

    // Appends an entry, giving it the next MessageId; returns that id.
    qint32 add(QueueEntry entry);
    void RemoveQueueEntry(int index); // 1..N
    bool ClearQueue();                // always true
    void resetSendList();
    void AdvanceSendList();

    // "ServiceName CountryCode AreaCode Number"
    static QString lineText(const QueueEntry &e);
    // "", "1 Message in Queue", "n Messages in Queue"
    static QString countText(int n);

    struct MoveResult {
        bool started = false;
        QString status; // status-line text to show, when any
        // Entries whose centre no longer exists: they leave with the outbox
        // record "Pager Network Details not Found" (ServiceIndex -1).
        QVector<QueueEntry> unknownCentre;
    };
    MoveResult MoveQueueToSendList(const QVector<ServiceCentre> &centres);
};

// First centre whose ProviderName equals the same number of leading
// characters of name (exact case); -1 when none.
int FindServiceIndex(const QVector<ServiceCentre> &centres, const QString &name);
// First entry whose Name equals name ignoring case; -1 when none.
int FindDirectoryEntry(const QVector<DirectoryEntry> &directory, const QString &name);
