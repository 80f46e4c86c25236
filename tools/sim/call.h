#pragma once
// One connected call: the caller's bytes reach the centre and the centre's
// reach the caller at the line speed of the centre's modem (10 bits a byte),
// and each direction is written to the transcript.
#include "phonebook.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Centre;
class Recorder;

// Releases bytes one at a time, as a modem hands over what arrives on its
// line: each byte 10 bits after the one before at the given speed, plus up
// to jitterMs of random delay (a real line is never an exact clock). A byte
// that falls due while the simulator was busy leaves as soon as it can, on
// its own.
class Pacer : public QObject
{
    Q_OBJECT
public:
    explicit Pacer(int baud, int jitterMs = 0, QObject *parent = nullptr);
    void push(const QByteArray &bytes);
    void clear();
    bool isIdle() const { return m_pending.isEmpty(); }

Q_SIGNALS:
    void deliver(const QByteArray &bytes);
    void drained();

private:
    void tick();
    void scheduleNext();
    qint64 byteGapUs();
    const int m_baud;
    const int m_jitterMs;
    QByteArray m_pending;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nextDueUs = 0; // when the next byte may leave, on m_clock
};

class Call : public QObject
{
    Q_OBJECT
public:
    Call(const CentreConfig &cfg, const QString &dialled, int id, Recorder *recorder,
         QObject *parent = nullptr);
    void start();
    void fromCaller(const QByteArray &bytes);
    // The caller's side dropped the call (ATH, a closed port, a closed socket).
    void hangUpByCaller();
    int id() const { return m_id; }

Q_SIGNALS:
    void toCaller(const QByteArray &bytes);
    // The centre dropped the line, after the last of its bytes went out.
    void ended();

private:
    void finishIfDrained();
    QByteArray maskLogon(const QByteArray &bytes);
    const int m_id;
    Recorder *const m_recorder;
    Centre *m_centre;
    Pacer m_in;
    Pacer m_out;
    QByteArray m_lastFour;      // of the caller's bytes, to spot ESC "PG1"
    bool m_inPassword = false;
    bool m_centreDropped = false;
    bool m_over = false;
};
