// Failed messages made visible. The status line passes on to "There are no
// more messages in the queue  " within seconds, so every outbox record that
// is not "Message Sent Successfully" also raises a desktop notification
// naming the recipient and the outcome, and the window title counts the
// failures of the last send run until the next run starts.
#include "app/frmmain.h"

#include "outbox/failurenotice.h"
#include "platform/desktopnotifier.h"
#include "queue/queueservice.h"

void frmMain::setupFailureNotices()
{
    // A new hand-over of the queue starts a run's count afresh.
    connect(m_queue, &QueueService::entriesLeftQueue, this, [this](int count) {
        if (count <= 0)
            return;
        m_runTally.runStarted();
        setWindowTitle(FailureNotice::windowTitle(0));
    });
    connect(m_queue, &QueueService::runEnded, this, [this] { m_runTally.runEnded(); });
    connect(m_queue, &QueueService::recordWritten, this,
            [this](const QString &status, const QueueEntry &entry, const Outbox::WriteResult &) {
                if (!FailureNotice::isFailure(status))
                    return;
                m_runTally.recordWritten(status);
                setWindowTitle(FailureNotice::windowTitle(m_runTally.failures()));
                // Made on first use: most sessions never need the bus for this.
                if (!m_notifier)
                    m_notifier = new DesktopNotifier(this);
                m_notifier->notify(FailureNotice::summary(),
                                   FailureNotice::body(status, entry, m_state.directory),
                                   DesktopNotifier::Urgency::Critical);
            });
}
