#pragma once
// The send run: the timSendMessages step that takes the head of the SendList
// and dials its centre (with its redial count and the busy-line wait), the
// hang-up that ends each call and arms the next step, the user's stop
// command, and the supervision of a call in progress (carriage-return
// prompting, the reply count with its no-response prompt, the safety
// time-out).
//
// SendRun is a state machine on Qt Core alone. It reads and changes the
// queue and the SendList directly and does everything else through
// SendRunHost: telephony, timers on and off, the status line, the compose
// panel, outbox records, questions and the prompt. The main window is the
// real host; tests drive it with a fake one and no event loop.
//
// Waits (the busy-line wait) are continuations the host schedules; a wait
// that outlives its call or is ended by the stop command is dropped, so it
// never dials again on its own.
#include "queue/queuetable.h"
#include "store/records.h"

#include <QString>
#include <QVector>

#include <functional>

class SendRunHost
{
public:
    virtual ~SendRunHost() = default;

    enum class Timer { SendMessages, SendCR, Response, UnloadResponse, Safety };

    // --- telephony ---
    virtual int lineDeviceCount() const = 0;
    virtual bool openLine(int device) = 0;
    virtual void closeLine() = 0;
    virtual bool applyDeviceConfig(int device, const QByteArray &config) = 0;
    virtual bool translateAddress(int device, const QString &canonical, QString *dialable) = 0;
    virtual int makeCall(const QString &dialable) = 0; // 0 placed, 1 busy, -1 failed
    virtual void dropCall() = 0;
    virtual void restartTapi() = 0; // ShutdownTapi, then InitializeTapi
    virtual void closeCommPort() = 0;

    // --- the dialogue of the call ---
    // The head's centre is about to be dialled: choose the dialogue from the
    // service name and keep the centre's password for the logon.
    virtual void prepareDialogue(const QString &serviceName, const QString &password) = 0;
    // HangUp: the dialogue forgets its state and drops a pending wait.
    virtual void dialogueCallEnded() = 0;
    virtual void sendText(const QString &text) = 0; // SendText

    // --- queue and outbox ---
    // MoveQueueToSendList with its own reporting; true when there is
    // something to send.
    virtual bool prepareSendList() = 0;
    virtual void recordStatus(const QString &status, const QueueEntry &entry) = 0;
    // The queue was replaced by the stop command: rebuild its list box.
    virtual void queueReplaced() = 0;

    // --- window ---
    virtual void showStatus(const QString &text) = 0;
    virtual QString statusText() const = 0;
    virtual void showHead(const QueueEntry &head) = 0;
    // After a hang-up: location country code, empty recipient and message,
    // the default centre selected.
    virtual void resetComposePanel() = 0;
    // Stop command, send and queue commands, toolbar icons 0, 1 and 2.
    virtual void setCallingState(bool calling) = 0;
    virtual void disableStopIcon() = 0;
    // A Yes/No question (a ShowMessage box); true for Yes.
    virtual bool askYesNo(const QString &prompt) = 0;
    // Shows frmNoResponse modally; returns 1 (Yes), 0 (No or its own time
    // limit) or -1 when it was closed by closeNoResponsePrompt().
    virtual int showNoResponsePrompt(int timeoutSeconds) = 0;
    virtual void closeNoResponsePrompt() = 0;

    // --- timers ---
    virtual void setTimer(Timer timer, bool enabled) = 0;
    virtual void schedule(int designMs, std::function<void()> fn) = 0;
};

class SendRun
{
public:
    // callUp is the window's CallUp flag, which other parts watch too.
    SendRun(SendRunHost &host, QueueTable &queue, const QVector<ServiceCentre> &centres,
            bool &callUp);

    // Settings held by the main window; read at each use.
    void setMaxDial(int maxDial) { m_maxDial = maxDial; }
    void setTimeout(int seconds) { m_timeout = seconds; }

    // timSendMessages tick: prepare the SendList and dial, unless a step is
    // under way.
    void sendMessagesTick();
    // The same after the caller has prepared the SendList itself.
    void startSendRun();
    void DialHead();
    void HangUp();
    void stopCommand(); // mnuHangUp

    // Supervision timer ticks.
    void sendCrTick();
    void responseTick();
    void unloadResponseTick();
    void safetyTick();
    // A wait of the dialogue engine: elapsed runs designMs later unless the
    // call hangs up first. A stale continuation must never run inside the
    // next call, where it would act on that call's state.
    void dialogueWait(int designMs, std::function<void()> elapsed);
    // SendText transmitted something: the reply count starts again.
    void transmitted() { m_responseSeconds = 0; }

    bool &CallUp; // a call is up and HangUp must drop it
    bool sendRunActive() const { return m_sendRunActive; }
    bool lineInUseRetry() const { return m_lineInUseRetry; }
    int responseSeconds() const { return m_responseSeconds; }
    int safetyTicks() const { return m_safetyTicks; }
    int dialAttempts() const { return m_dialAttempts; }
    int noResponseAnswer() const { return m_noResponseAnswer; }
    bool promptOpen() const { return m_promptOpen; }
    // Counts hang-ups; the no-response prompt compares it to know whether
    // the call it asked about is still the current one.
    quint32 callGeneration() const { return m_callGeneration; }

    // The canonical address "+CC (AREA) NUMBER", or NUMBER alone without a
    // country code.
    static QString canonicalAddress(const ServiceCentre &centre);
    // The centre's TapiDevice as a device identifier, -1 when it is empty,
    // not a number or not one of the deviceCount devices.
    static int deviceIndex(const QString &tapiDevice, int deviceCount);

private:
    void dialFromConfiguration(quint32 generation);
    void failedDial(const QString &status);
    void abortUnableToOpenLine(const QueueEntry &head);
    void callPlaced();

    SendRunHost &m_host;
    QueueTable &m_queue;
    const QVector<ServiceCentre> &m_centres;
    int m_maxDial = 3;
    int m_timeout = 30;

    bool m_sendRunActive = false;
    bool m_lineInUseRetry = false;
    int m_stopRequested = 0;
    int m_callDevice = -1;
    qint32 m_lastDialledId = -1;
    int m_dialAttempts = 0;
    quint32 m_callGeneration = 0;
    quint32 m_busyWaitGeneration = 0;

    int m_responseSeconds = 0;
    int m_noResponseAnswer = 0;
    bool m_promptOpen = false;
    int m_safetyTicks = 0;
};
