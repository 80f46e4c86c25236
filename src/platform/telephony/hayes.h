#pragma once
// Hayes result codes, verbose ("CONNECT 9600") and numeric ("1"), and the
// line splitter that finds them in what a modem sends. UI-free so that the
// whole modem dialogue can be checked from a byte script.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Hayes {

enum class Result { None, Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

// The result a single line stands for; None for anything else (an echo, a
// banner, an ATI answer).
Result classify(const QByteArray &line);
// The line speed a CONNECT result names ("CONNECT 2400", numeric 10); 0
// when it names none.
int connectSpeed(const QByteArray &line);

// Collects bytes and hands out whole lines. A line ends at CR or LF; the
// end-of-line bytes right after it (one CR and one LF at most, in either
// order of a CR LF pair) are consumed with it, so that what follows a
// CONNECT line stays byte for byte as the peer sent it.
class LineSplitter
{
public:
    void feed(const QByteArray &bytes) { m_raw += bytes; }
    // Takes the next whole line (possibly empty); false when none is whole.
    bool next(QByteArray *line);
    QByteArray takeRest();
    void clear() { m_raw.clear(); }

private:
    QByteArray m_raw;
};

// The conversation with a Hayes modem for one call, as a state machine that
// never touches the device: the line layer feeds it what the modem sent and
// tells it when its one timer ran out; it answers through Host (send these
// bytes, start or stop the timer, the call got this far). Times are real
// modem timings, never scaled.
//
// A call brings the modem to a known state (the commands given to start,
// each answered OK within its time), dials, and reports dialling, then
// connected on CONNECT or disconnected with a reason. Drop ends the call
// from any point: online it escapes with "+++" between guard times, then
// ATH0; the host reports idle when hungUp() comes.
class Dialer
{
public:
    enum class Ended { None, Busy, NoAnswer, NoDialtone, NoCarrier, Error, Silent, CarrierLost, DeviceLost };

    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void send(const QByteArray &bytes) = 0;
        virtual void startTimer(int ms) = 0; // replaces a running one
        virtual void stopTimer() = 0;
        virtual void dialling() = 0;
        // What followed the CONNECT line belongs to the conversation.
        virtual void connected(const QByteArray &following) = 0;
        virtual void disconnected(Ended why) = 0;
        virtual void hungUp() = 0; // after drop(): the modem is on hook
    };

    static constexpr int kFirstCommandMs = 5000; // ATH0 and ATZ take longer
    static constexpr int kCommandMs = 3000;
    static constexpr int kGuardMs = 1100;        // silence before "+++"
    static constexpr int kEscapeAnswerMs = 2500; // the modem's own guard, then OK
    static constexpr int kHangUpMs = 3000;
    // After a command's OK the next command waits until the modem has been
    // quiet this long: answers that arrive meanwhile (a modem that says OK
    // twice) are read and dropped, so each command is judged by its own.
    static constexpr int kSettleMs = 30;

    explicit Dialer(Host &host) : m_host(host) {}

    // Sends the commands one by one (each without its CR), then dialCommand;
    // callTimeoutMs bounds the wait for the dial's result.
    void start(const QStringList &commands, const QString &dialCommand, int callTimeoutMs);
    void feed(const QByteArray &bytes);
    void timerElapsed();
    void deviceLost();
    // The carrier-detect line went down while online.
    void carrierLost();
    void drop();

    bool isOnline() const { return m_phase == Phase::Connected; }
    bool isDone() const { return m_phase == Phase::Done; }
    QString pendingCommand() const; // for a log line when the modem is silent
    // The speed of the connection as the modem reported it, 0 if it did not.
    int connectSpeed() const { return m_connectSpeed; }

private:
    enum class Phase { Idle, Init, Settle, Dialing, Connected, Disconnected, EscapeGuard, Escape, HangUp, Done };
    void sendCommand(const QString &cmd);
    void nextCommand();
    void fail(Ended why);
    void hangUpCommand();
    void finish();
    void onLine(Result r, const QByteArray &line);

    Host &m_host;
    Phase m_phase = Phase::Idle;
    QStringList m_commands;
    int m_next = 0;
    QString m_dial;
    int m_callTimeoutMs = 60000;
    int m_connectSpeed = 0;
    LineSplitter m_splitter;
};

} // namespace Hayes
