#pragma once
// CallSession: one place where a call is made and carried. It owns the line
// layer (TAPISubs), the serial link, the dialogue engine and the send run,
// and the timers that pace them; the window sees it only through CallView.
//
// Data flows in a loop. timSendMessages asks the queue service for the
// SendList and SendRun dials its head through TAPISubs. Call states come
// back as TAPISubs' typed notifications: connected opens the SerialLink,
// whose receive ticks feed every piece of text to the DialogueEngine;
// disconnected hangs up; idle releases the call. The engine answers through
// SendText, records and removes heads, and ends the call through HangUp,
// which re-arms timSendMessages for the next centre. The supervision timers
// (timSendCR, timResponse, timUnloadfrmResponse, timSafetyTimer) tick into
// SendRun. Every interval goes through Clock.
#include "line/sendrun.h"
#include "line/seriallink.h"
#include "line/tapisubs.h"
#include "protocols/dialogue.h"

#include <QObject>

class CallView;
class DebugPanes;
class QTimer;
class QueueService;

class CallSession : public QObject, private SendRunHost, private DialogueHost
{
    Q_OBJECT
public:
    // callUp is the program's CallUp flag (a call is up and a hang-up must
    // drop it), which the window's animation and the command line watch.
    CallSession(CallView &view, QueueService &queue, const QVector<ServiceCentre> &centres,
                bool &callUp, DebugPanes *panes, QObject *parent = nullptr);
    ~CallSession() override;

    // Dial attempts per message and seconds to wait for a reply; the
    // settings dialogs change them between calls.
    void setLimits(int maxDial, int timeoutSeconds);

    // Start-up and shut-down of the line layer.
    void initializeTapi();
    void shutdown();
    // The dialling location's country code; false when the line layer
    // cannot say.
    bool locationCountryCode(QString *countryCode);

    void HangUp();
    void stopCommand(); // mnuHangUp
    bool sendRunActive() const { return m_run.sendRunActive(); }
    // Hands a SendList that is already prepared to a new run.
    void startSendRun();

    TAPISubs &tapi() { return m_tapi; }
    SerialLink &link() { return m_link; }
    const DialogueEngine &engine() const { return m_engine; }
    const SendRun &run() const { return m_run; }
    quint32 lastCallState() const { return m_lastState; }

    // The session's timers, named as the window has always named them.
    QTimer *timSendMessages = nullptr;
    QTimer *timCommEvent = nullptr;
    QTimer *timSendCR = nullptr;
    QTimer *timResponse = nullptr;
    QTimer *timUnloadfrmResponse = nullptr;
    QTimer *timSafetyTimer = nullptr;

Q_SIGNALS:
    // Every piece of text received on the link, as the dialogue gets it.
    void textReceived(const QString &text);

private:
    void callStateArrived(quint32 state);
    void sendMessagesTick();
    void received(const QString &text);
    void showStatus(const QString &text) override;
    static void switchTimer(QTimer *timer, bool enabled);
    QTimer *timerFor(Timer t) const;

    // --- SendRunHost ---
    int lineDeviceCount() const override;
    bool openLine(int device) override;
    void closeLine() override;
    bool applyDeviceConfig(int device, const QByteArray &config) override;
    bool translateAddress(int device, const QString &canonical, QString *dialable) override;
    int makeCall(const QString &dialable) override;
    void dropCall() override;
    void restartTapi() override;
    void closeCommPort() override;
    void prepareDialogue(const QString &serviceName, const QString &password) override;
    void dialogueCallEnded() override;
    void sendText(const QString &text) override;
    bool prepareSendList() override;
    void recordStatus(const QString &status, const QueueEntry &entry) override;
    void queueReplaced() override;
    QString statusText() const override;
    void showHead(const QueueEntry &head) override;
    void resetComposePanel() override;
    void setCallingState(bool calling) override;
    void disableStopIcon() override;
    bool askYesNo(const QString &prompt) override;
    int showNoResponsePrompt(int timeoutSeconds) override;
    void closeNoResponsePrompt() override;
    void setTimer(Timer timer, bool enabled) override;
    void schedule(int designMs, std::function<void()> fn) override;

    // --- DialogueHost (sendText, recordStatus, showStatus, showHead above) ---
    void sendLogon(const QString &line, int passwordStart, int passwordLength) override;
    void hangUp() override;
    void removeHead() override;
    void startWait(int seconds, quint32 waitId) override;
    void setCrPrompting(bool on) override;
    void setReplySupervision(bool on) override;

    CallView &m_view;
    QueueService &m_queue;
    QString m_status; // what the session last put on the status line
    quint32 m_lastState;
    TAPISubs m_tapi;
    SerialLink m_link;
    DialogueEngine m_engine;
    SendRun m_run;
};
