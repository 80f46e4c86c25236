#include "line/callsession.h"

#include "line/callview.h"
#include "platform/clock.h"
#include "queue/queueservice.h"

#include <QTimer>

namespace {
QTimer *namedTimer(QObject *owner, const char *name, int designMs)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    Clock::setInterval(t, designMs);
    return t;
}
} // namespace

CallSession::CallSession(CallView &view, QueueService &queue,
                         const QVector<ServiceCentre> &centres, bool &callUp, DebugPanes *panes,
                         QObject *parent)
    : QObject(parent),
      m_view(view),
      m_queue(queue),
      // Starts at the idle state, so that InitializeTapi's idle is no change
      // and does not release a call that was never placed.
      m_lastState(Telephony::LINECALLSTATE_IDLE),
      m_tapi(panes),
      m_link(panes, &m_tapi, namedTimer(this, "timCommEvent", 1)),
      m_engine(*this, queue.table().sendList, centres),
      m_run(*this, queue.table(), centres, callUp)
{
    timSendMessages = namedTimer(this, "timSendMessages", 4000);
    timCommEvent = m_link.timer();
    timSendCR = namedTimer(this, "timSendCR", 2000);
    timResponse = namedTimer(this, "timResponse", 1000);
    timUnloadfrmResponse = namedTimer(this, "timUnloadfrmResponse", 500);
    timSafetyTimer = namedTimer(this, "timSafetyTimer", 60000);
    // The CR prompt opens every TAP call and the send timer starts every
    // step: keep them to their intervals.
    timSendCR->setTimerType(Qt::PreciseTimer);
    timSendMessages->setTimerType(Qt::PreciseTimer);

    connect(&m_tapi, &TAPISubs::callStateChanged, this,
            [this](quint32 state, quint32) { callStateArrived(state); });
    connect(&m_tapi, &TAPISubs::lineInitialized, this,
            [this] { callStateArrived(Telephony::LINECALLSTATE_IDLE); });

    m_link.showStatus = [this](const QString &text) { showStatus(text); };
    m_link.processResponse = [this](const QString &text) { received(text); };
    m_link.callUp = [this] { return m_run.CallUp; };
    m_link.setCallUp = [this](bool up) { m_run.CallUp = up; };
    m_link.resetResponseSeconds = [this] { m_run.transmitted(); };
    m_link.linkOpened = [this] {
        switchTimer(timSendCR, m_engine.protocol() == ProtocolKind::Tap);
    };

    connect(timSendMessages, &QTimer::timeout, this, &CallSession::sendMessagesTick);
    connect(timSendCR, &QTimer::timeout, this, [this] { m_run.sendCrTick(); });
    connect(timResponse, &QTimer::timeout, this, [this] { m_run.responseTick(); });
    connect(timUnloadfrmResponse, &QTimer::timeout, this, [this] { m_run.unloadResponseTick(); });
    connect(timSafetyTimer, &QTimer::timeout, this, [this] { m_run.safetyTick(); });
}

CallSession::~CallSession() = default;

void CallSession::setLimits(int maxDial, int timeoutSeconds)
{
    m_run.setMaxDial(maxDial);
    m_run.setTimeout(timeoutSeconds);
    m_engine.setMaxDial(maxDial);
}

void CallSession::initializeTapi()
{
    m_tapi.InitializeTapi();
}

void CallSession::shutdown()
{
    m_link.closeAtShutdown();
    m_tapi.ShutdownTapi();
}

bool CallSession::locationCountryCode(QString *countryCode)
{
    QString country, city;
    if (m_tapi.GetLocationCodes(country, city) < 0)
        return false;
    *countryCode = country;
    return true;
}

void CallSession::HangUp()
{
    m_run.HangUp();
}

void CallSession::stopCommand()
{
    m_run.stopCommand();
}

void CallSession::startSendRun()
{
    m_run.startSendRun();
}

// Only a change of state counts, as a caption that is set to what it already
// shows changes nothing.
void CallSession::callStateArrived(quint32 state)
{
    if (state == m_lastState)
        return;
    m_lastState = state;
    m_view.showCallState(state);
    switch (TAPISubs::reactionFor(state)) {
    case TAPISubs::Reaction::Connected:
        showStatus(QStringLiteral("Connected  "));
        m_link.OpenCommPort();
        break;
    case TAPISubs::Reaction::Disconnected:
        m_run.CallUp = true;
        HangUp();
        break;
    case TAPISubs::Reaction::Idle:
        m_tapi.ReleaseCall();
        break;
    case TAPISubs::Reaction::None:
        break;
    }
}

void CallSession::sendMessagesTick()
{
    timSendMessages->stop();
    if (m_run.sendRunActive())
        return; // a step of the run is under way; its hang-up re-arms the timer
    if (!m_queue.moveQueueToSendList())
        return;
    startSendRun();
}

void CallSession::received(const QString &text)
{
    Q_EMIT textReceived(text);
    // Text that arrives while no send run is under way has no message to act
    // on (a line opened by hand, a late echo); it is mirrored, not answered.
    if (m_run.sendRunActive())
        m_engine.processResponse(text);
}

void CallSession::showStatus(const QString &text)
{
    m_status = text;
    m_view.showCallStatus(text);
}

void CallSession::switchTimer(QTimer *timer, bool enabled)
{
    // Enabling a running timer leaves its count alone; off and on again
    // starts a fresh interval.
    if (!enabled)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

QTimer *CallSession::timerFor(Timer t) const
{
    switch (t) {
    case Timer::SendMessages: return timSendMessages;
    case Timer::SendCR: return timSendCR;
    case Timer::Response: return timResponse;
    case Timer::UnloadResponse: return timUnloadfrmResponse;
    case Timer::Safety: return timSafetyTimer;
    }
    return nullptr;
}

// ------------------------------------------------------------ SendRunHost

int CallSession::lineDeviceCount() const
{
    return int(qMin<quint32>(m_tapi.LineDeviceCount, 0x7fffffff));
}

bool CallSession::openLine(int device)
{
    return m_tapi.OpenLine(quint32(device));
}

void CallSession::closeLine()
{
    m_tapi.CloseLine();
}

bool CallSession::applyDeviceConfig(int device, const QByteArray &config)
{
    return m_tapi.ApplyDeviceConfig(quint32(device), config);
}

bool CallSession::translateAddress(int device, const QString &canonical, QString *dialable)
{
    return m_tapi.TranslateAddress(quint32(device), canonical, *dialable);
}

int CallSession::makeCall(const QString &dialable)
{
    return m_tapi.MakeCall(dialable);
}

void CallSession::dropCall()
{
    m_tapi.DropCall();
}

void CallSession::restartTapi()
{
    m_tapi.ShutdownTapi();
    m_tapi.InitializeTapi();
}

void CallSession::closeCommPort()
{
    m_link.CloseCommPort();
}

void CallSession::prepareDialogue(const QString &serviceName, const QString &password)
{
    m_engine.selectProtocol(serviceName);
    m_engine.setPassword(password);
}

void CallSession::dialogueCallEnded()
{
    m_engine.callEnded();
    Clock::setInterval(timCommEvent, 1);
}

void CallSession::sendText(const QString &text)
{
    m_link.SendText(text);
}

bool CallSession::prepareSendList()
{
    return m_queue.moveQueueToSendList();
}

void CallSession::recordStatus(const QString &status, const QueueEntry &entry)
{
    m_queue.writeRecord(status, entry);
}

void CallSession::queueReplaced()
{
    m_queue.notifyQueueReplaced();
}

// The reply count's dots go after what the call last showed.
QString CallSession::statusText() const
{
    return m_status;
}

void CallSession::showHead(const QueueEntry &head)
{
    m_view.showHead(head);
}

void CallSession::resetComposePanel()
{
    m_view.resetComposePanel();
}

void CallSession::setCallingState(bool calling)
{
    m_view.setCallingState(calling);
}

void CallSession::disableStopIcon()
{
    m_view.disableStopIcon();
}

bool CallSession::askYesNo(const QString &prompt)
{
    return m_view.askYesNo(prompt);
}

int CallSession::showNoResponsePrompt(int timeoutSeconds)
{
    return m_view.showNoResponsePrompt(timeoutSeconds);
}

void CallSession::closeNoResponsePrompt()
{
    m_view.closeNoResponsePrompt();
}

void CallSession::setTimer(Timer t, bool enabled)
{
    switchTimer(timerFor(t), enabled);
}

void CallSession::schedule(int designMs, std::function<void()> fn)
{
    // A coarse timer may fire 5% late, 100 ms on each 2-second wait of the
    // dialogue; the waits pace every message, so keep them exact.
    QTimer::singleShot(Clock::scaled(designMs), Qt::PreciseTimer, this, std::move(fn));
}

// ----------------------------------------------------------- DialogueHost

void CallSession::sendLogon(const QString &line, int, int)
{
    m_link.SendText(line); // the link masks the password in its mirror
}

void CallSession::hangUp()
{
    HangUp();
}

void CallSession::removeHead()
{
    m_queue.table().AdvanceSendList();
}

void CallSession::startWait(int seconds, quint32 waitId)
{
    m_run.dialogueWait(seconds * 1000, [this, waitId] { m_engine.waitElapsed(waitId); });
}

void CallSession::setCrPrompting(bool on)
{
    switchTimer(timSendCR, on);
}

void CallSession::setReplySupervision(bool on)
{
    switchTimer(timResponse, on);
}
