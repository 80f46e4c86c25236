#pragma once
// A Hayes-compatible modem as seen from the computer's side of the serial
// line. In command state it takes AT command lines (several commands may be
// chained on one line) and answers with verbose or numeric result codes; ATD
// looks the number up in the phone book and, when a centre answers, goes
// online with a Call. Online, the "+++" escape framed by the S12 guard time
// returns to command state with the call kept; ATH ends it, ATO resumes it.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>

class Call;
class PhoneBook;
class Recorder;
struct CentreConfig;

class Modem : public QObject
{
    Q_OBJECT
public:
    Modem(const PhoneBook *book, Recorder *recorder, int defaultGuard, QObject *parent = nullptr);

    void input(const QByteArray &bytes);
    // The computer closed the port: a real modem sees DTR drop and hangs up.
    void portClosed();

    // Shared call numbering with other line types, for the transcript.
    static int nextCallId();

Q_SIGNALS:
    void output(const QByteArray &bytes);

private:
    enum class State { Command, Dialling, Online, OnlineCommand };
    enum Result { Ok = 0, Connect = 1, Ring = 2, NoCarrier = 3, Error = 4, NoDialtone = 6,
                  Busy = 7, NoAnswer = 8, None = -1 };

    void commandByte(char c);
    void executeLine(const QByteArray &line);
    Result execute(const QByteArray &cmd, QByteArray *info);
    void dial(const QByteArray &dialString);
    void finishDial();
    void connectCall(const CentreConfig &centre, const QString &number);
    void onlineBytes(const QByteArray &bytes);
    void escapeConfirmed();
    void callEnded();
    void hangUp();
    void reset();

    void result(Result r, int speed = 0);
    void infoLine(const QByteArray &text);
    QByteArray eol() const;
    int guardMs() const { return m_s[12] * 20; }

    const PhoneBook *m_book;
    Recorder *m_recorder;
    const int m_defaultGuard;

    State m_state = State::Command;
    std::array<int, 256> m_s {};
    bool m_echo = true;
    bool m_verbose = true;
    bool m_quiet = false;
    int m_x = 4;
    int m_currentS = 0;

    QByteArray m_line;
    QByteArray m_lastCommand;
    QString m_dialled;
    QTimer m_dialTimer;
    Call *m_call = nullptr;
    int m_speed = 0;
    QByteArray m_heldOutput; // what the centre said while we were in command state

    // "+++" escape: silence, three S2 characters, silence.
    QElapsedTimer m_sinceLastByte;
    QElapsedTimer m_sinceLastPlus;
    int m_plusCount = 0;
    QTimer m_escapeTimer;
};
