#include "line/sendrun.h"

namespace {
const QString kWaitingForAck = QStringLiteral("Waiting for acknowledgement");
const QString kUserStop = QStringLiteral("Aborted - User Pressed Stop");
const QString kMaxDial = QStringLiteral("Aborted - Maximum Dial Attempts Exceeded");
const QString kUnableToOpen = QStringLiteral("Aborted - Unable to Open Line, Re-Starting Tapi");
constexpr int kBusyWaitMs = 10000;
} // namespace

SendRun::SendRun(SendRunHost &host, QueueTable &queue, const QVector<ServiceCentre> &centres,
                 bool &callUp)
    : CallUp(callUp), m_host(host), m_queue(queue), m_centres(centres)
{
}

QString SendRun::canonicalAddress(const ServiceCentre &centre)
{
    QString address;
    if (!centre.CountryCode.isEmpty())
        address = u'+' + centre.CountryCode + QStringLiteral(" (") + centre.AreaCode
                  + QStringLiteral(") ");
    return address + centre.Number;
}

int SendRun::deviceIndex(const QString &tapiDevice, int deviceCount)
{
    const QString t = tapiDevice.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return -1;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return -1;
    const int device = t.toInt();
    return device < deviceCount ? device : -1;
}

void SendRun::sendMessagesTick()
{
    m_host.setTimer(SendRunHost::Timer::SendMessages, false);
    if (m_sendRunActive)
        return;
    if (m_host.prepareSendList())
        startSendRun();
    else
        m_host.showStatus(QStringLiteral("There are no more messages in the queue  "));
}

void SendRun::startSendRun()
{
    m_sendRunActive = true;
    DialHead();
}

void SendRun::DialHead()
{
    if (m_queue.sendListEmpty()) {
        // Nothing left (the list was emptied between the tick and here):
        // let the next tick find the queue.
        m_sendRunActive = false;
        return;
    }
    bool stopFlag = false;
    if (m_stopRequested != 0) {
        stopFlag = true;
        m_dialAttempts = m_maxDial;
        m_stopRequested = 0;
    }

    const QueueEntry head = m_queue.sendList.at(1);
    const bool centreKnown = head.ServiceIndex >= 0 && head.ServiceIndex < m_centres.size();
    const ServiceCentre centre = centreKnown ? m_centres.at(head.ServiceIndex) : ServiceCentre();
    m_host.prepareDialogue(head.ServiceName, centre.Password);
    m_host.showStatus(QStringLiteral("Sending  "));
    m_host.showHead(head);

    if (head.MessageId == m_lastDialledId) {
        ++m_dialAttempts;
    } else {
        m_lastDialledId = head.MessageId;
        m_dialAttempts = 0;
    }

    if (m_dialAttempts > m_maxDial - 1) {
        const QString id = QString::number(head.MessageId);
        if (stopFlag) {
            m_host.showStatus(QStringLiteral("Message #") + id + u' ' + kUserStop
                              + QStringLiteral("  "));
            m_host.recordStatus(kUserStop, head);
        } else {
            m_host.showStatus(QStringLiteral("Message #") + id + u' ' + kMaxDial
                              + QStringLiteral("  "));
            m_host.recordStatus(kMaxDial, head);
        }
        m_queue.AdvanceSendList();
        m_dialAttempts = 0;
        HangUp();
        return;
    }

    if (m_dialAttempts > 0)
        m_host.showStatus(QStringLiteral("Failed - Dialing Again  ")
                          + QString::number(m_dialAttempts + 1));
    else
        m_host.showStatus(QStringLiteral("Dialing  "));

    // A centre whose modem position names no line device cannot be dialled
    // at all; it ends the way a line that will not open does, so the run
    // goes on with the next head instead of dialling some other modem.
    m_callDevice = centreKnown ? deviceIndex(centre.TapiDevice, m_host.lineDeviceCount()) : -1;
    if (m_callDevice < 0 || !m_host.openLine(m_callDevice)) {
        abortUnableToOpenLine(head);
        return;
    }
    dialFromConfiguration(m_busyWaitGeneration);
}

void SendRun::abortUnableToOpenLine(const QueueEntry &head)
{
    m_host.recordStatus(kUnableToOpen, head);
    m_host.restartTapi();
    m_host.showStatus(QStringLiteral("Unable to Open Line - Retrying  "));
    m_queue.AdvanceSendList();
    m_dialAttempts = 0;
    HangUp();
}

void SendRun::dialFromConfiguration(quint32 generation)
{
    // A busy-line wait that was ended (stop command) must not dial.
    if (generation != m_busyWaitGeneration || m_queue.sendListEmpty())
        return;
    const QueueEntry head = m_queue.sendList.at(1);
    const ServiceCentre centre = head.ServiceIndex >= 0 && head.ServiceIndex < m_centres.size()
                                     ? m_centres.at(head.ServiceIndex)
                                     : ServiceCentre();

    if (!m_host.applyDeviceConfig(m_callDevice, centre.DeviceConfig)) {
        failedDial(QStringLiteral("Error Making Call  "));
        return;
    }
    QString dialable;
    if (!m_host.translateAddress(m_callDevice, canonicalAddress(centre), &dialable)) {
        failedDial(QStringLiteral("Error Making Call  "));
        return;
    }

    m_host.setCallingState(true);
    m_host.showStatus(QStringLiteral("Dialing  "));
    const int r = m_host.makeCall(dialable);
    m_lineInUseRetry = false;

    if (r == 1) {
        m_host.showStatus(QStringLiteral("Line In Use  "));
        m_lineInUseRetry = true;
        const quint32 gen = ++m_busyWaitGeneration;
        m_host.schedule(kBusyWaitMs, [this, gen] { dialFromConfiguration(gen); });
        return;
    }
    if (r != 0) {
        m_host.showStatus(QStringLiteral("Error Making Call  "));
        HangUp();
    }
    callPlaced();
}

// The configuration or the address translation failed before anything was
// dialled. Counting it as a failed dial keeps the run moving: the head is
// dialled again on the next step and given up after MaxDial attempts, where
// otherwise the run would stand still with the line open and no timer armed.
void SendRun::failedDial(const QString &status)
{
    m_host.showStatus(status);
    m_host.closeLine(); // no call was placed, so no idle state will close it
    HangUp();
}

void SendRun::callPlaced()
{
    // Each call gets its own three minutes; ticks of an earlier call do not
    // count against it.
    m_safetyTicks = 0;
    m_host.setTimer(SendRunHost::Timer::Safety, false);
    m_host.setTimer(SendRunHost::Timer::Safety, true);
}

void SendRun::HangUp()
{
    m_host.setTimer(SendRunHost::Timer::Safety, false);
    m_host.setTimer(SendRunHost::Timer::SendCR, false);
    m_host.setTimer(SendRunHost::Timer::Response, false);
    m_host.setTimer(SendRunHost::Timer::UnloadResponse, false);
    // A prompt about a call that is over would otherwise outlive it, and
    // its "No" would hang up whatever call is up by then.
    if (m_promptOpen)
        m_host.closeNoResponsePrompt();

    m_host.showStatus(QStringLiteral("Disconnecting  "));
    m_host.closeCommPort();
    if (CallUp)
        m_host.dropCall();
    m_host.setCallingState(false);
    CallUp = false;
    m_host.dialogueCallEnded();
    ++m_callGeneration;
    m_host.showStatus(QStringLiteral("Disconnected  "));
    m_host.resetComposePanel();

    if (m_lineInUseRetry)
        return;
    m_host.setTimer(SendRunHost::Timer::SendMessages, false);
    m_sendRunActive = false;
    m_host.setTimer(SendRunHost::Timer::SendMessages, true);
}

void SendRun::stopCommand()
{
    m_host.disableStopIcon();
    CallUp = true;
    // The stop command also ends a busy-line wait; left running, the wait
    // would dial the same centre again after the user stopped the run.
    if (m_lineInUseRetry) {
        m_lineInUseRetry = false;
        ++m_busyWaitGeneration;
        m_host.closeLine();
    }
    HangUp();
    m_stopRequested = 1;
    m_host.setTimer(SendRunHost::Timer::SendMessages, false);

    if (m_queue.sendList.size() - 1 < 2) {
        m_host.setTimer(SendRunHost::Timer::SendMessages, true);
        return;
    }
    const bool abortRest = m_host.askYesNo(QStringLiteral(
        "Do you want to abort sending the remaining messages in the buffer and save them "
        "back to the Message Queue?"));
    if (!abortRest) {
        m_host.setTimer(SendRunHost::Timer::SendMessages, true);
        return;
    }
    m_host.recordStatus(kUserStop, m_queue.sendList.at(1));
    QVector<QueueEntry> queue;
    queue.append(m_queue.queue.isEmpty() ? QueueEntry() : m_queue.queue.at(0));
    for (int i = 2; i < m_queue.sendList.size(); ++i)
        queue.append(m_queue.sendList.at(i));
    m_queue.queue = queue;
    m_queue.resetSendList();
    m_host.queueReplaced();
    m_host.showStatus(QueueTable::countText(m_queue.count()));
}

void SendRun::dialogueWait(int designMs, std::function<void()> elapsed)
{
    const quint32 generation = m_callGeneration;
    m_host.schedule(designMs, [this, generation, elapsed = std::move(elapsed)] {
        if (generation == m_callGeneration)
            elapsed();
    });
}

void SendRun::sendCrTick()
{
    m_host.sendText(QStringLiteral("\r"));
}

void SendRun::responseTick()
{
    // The prompt is modal but timers keep running under it; one prompt at
    // a time.
    if (m_promptOpen)
        return;
    m_host.showStatus(m_host.statusText() + u'.');
    ++m_responseSeconds;
    if (m_responseSeconds <= m_timeout - 1)
        return;

    m_host.setTimer(SendRunHost::Timer::UnloadResponse, true);
    m_promptOpen = true;
    const quint32 generation = m_callGeneration;
    const int answer = m_host.showNoResponsePrompt(m_timeout);
    m_promptOpen = false;
    if (answer >= 0)
        m_noResponseAnswer = answer;
    if (generation != m_callGeneration)
        return; // the call ended while the prompt was open; nothing to stop

    switch (m_noResponseAnswer) {
    case 1:
        m_host.showStatus(QStringLiteral("Waiting for acknowledgement  "));
        m_noResponseAnswer = 0;
        m_responseSeconds = 0;
        m_host.setTimer(SendRunHost::Timer::UnloadResponse, false);
        break;
    case 3:
        m_responseSeconds = 0;
        m_host.setTimer(SendRunHost::Timer::UnloadResponse, false);
        break;
    case 0:
        m_responseSeconds = 0;
        m_host.setTimer(SendRunHost::Timer::Response, false);
        HangUp();
        break;
    default:
        m_host.setTimer(SendRunHost::Timer::UnloadResponse, false);
        break;
    }
}

void SendRun::unloadResponseTick()
{
    if (!m_promptOpen)
        return;
    if (m_host.statusText().contains(kWaitingForAck))
        return;
    m_noResponseAnswer = 3;
    m_host.setTimer(SendRunHost::Timer::UnloadResponse, false);
    m_host.closeNoResponsePrompt();
}

void SendRun::safetyTick()
{
    ++m_safetyTicks;
    if (m_safetyTicks <= 2)
        return;
    if (const QueueEntry *head = m_queue.head())
        m_host.recordStatus(QStringLiteral("Message Sending Timed Out"), *head);
    m_host.showStatus(QStringLiteral("Timed Out  "));
    CallUp = true;
    HangUp();
    m_safetyTicks = 0;
}
