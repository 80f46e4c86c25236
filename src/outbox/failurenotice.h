#pragma once
// What the user is told about messages that leave the queue without being
// delivered. Every outbox record whose status is not "Message Sent
// Successfully" is such a message: the window raises a desktop notification
// for it and keeps a count of them for the send run it belongs to, shown in
// the title until the next run starts. The status line alone scrolls past
// a failure in a second.
#include "store/records.h"

#include <QString>
#include <QVector>

namespace FailureNotice {

bool isFailure(const QString &status);

// Notification texts: a fixed summary, and a body naming the recipient (the
// directory name whose number the entry was sent to, when there is one,
// and the number as dialled) and the outcome.
QString summary();
QString body(const QString &status, const QueueEntry &entry,
             const QVector<DirectoryEntry> &directory);

// The window title for a count of failures in the last send run.
QString windowTitle(int failures);

// The count of one send run: from its start to the start of the next one.
class RunTally
{
public:
    void runStarted() { m_failures = 0; m_running = true; }
    void runEnded() { m_running = false; }
    // A record written during a run counts against it; records written
    // outside a run (refused at queuing) are notified but not counted.
    void recordWritten(const QString &status)
    {
        if (m_running && isFailure(status))
            ++m_failures;
    }
    int failures() const { return m_failures; }
    bool running() const { return m_running; }

private:
    int m_failures = 0;
    bool m_running = false;
};

} // namespace FailureNotice
