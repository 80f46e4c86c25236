#include "call.h"

#include "centre.h"
#include "recorder.h"

#include <QRandomGenerator>

Pacer::Pacer(int baud, int jitterMs, QObject *parent)
    : QObject(parent), m_baud(baud), m_jitterMs(qMax(0, jitterMs))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Pacer::tick);
    m_clock.start();
}

qint64 Pacer::byteGapUs()
{
    qint64 us = 10 * 1000000LL / m_baud;
    if (m_jitterMs > 0)
        us += QRandomGenerator::global()->bounded(m_jitterMs * 1000 + 1);
    return us;
}

void Pacer::push(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_baud <= 0) {
        Q_EMIT deliver(bytes);
        Q_EMIT drained();
        return;
    }
    const bool wasIdle = m_pending.isEmpty();
    m_pending += bytes;
    if (wasIdle) {
        // A line that was quiet carries the first byte at once.
        m_nextDueUs = qMax(m_nextDueUs, m_clock.nsecsElapsed() / 1000);
        tick();
    }
}

void Pacer::clear()
{
    m_pending.clear();
    m_timer.stop();
}

void Pacer::tick()
{
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    // Every byte that is due leaves in a write of its own.
    while (!m_pending.isEmpty() && m_nextDueUs <= nowUs) {
        const QByteArray one = m_pending.left(1);
        m_pending.remove(0, 1);
        m_nextDueUs += byteGapUs();
        Q_EMIT deliver(one);
        if (m_pending.isEmpty())
            Q_EMIT drained();
    }
    scheduleNext();
}

void Pacer::scheduleNext()
{
    if (m_pending.isEmpty())
        return;
    const qint64 waitUs = m_nextDueUs - m_clock.nsecsElapsed() / 1000;
    m_timer.start(int(qMax<qint64>(0, (waitUs + 999) / 1000)));
}

Call::Call(const CentreConfig &cfg, const QString &dialled, int id, Recorder *recorder,
           QObject *parent)
    : QObject(parent),
      m_id(id),
      m_recorder(recorder),
      m_centre(Centre::create(cfg, dialled, id, recorder, this)),
      m_in(cfg.baud),
      m_out(cfg.baud, cfg.jitterMs)
{
    connect(&m_in, &Pacer::deliver, this, [this](const QByteArray &bytes) {
        m_recorder->bytes(m_id, Recorder::Direction::FromCaller, maskLogon(bytes));
        m_centre->receive(bytes);
    });
    connect(m_centre, &Centre::output, &m_out, &Pacer::push);
    connect(&m_out, &Pacer::deliver, this, [this](const QByteArray &bytes) {
        m_recorder->bytes(m_id, Recorder::Direction::ToCaller, bytes);
        Q_EMIT toCaller(bytes);
    });
    connect(&m_out, &Pacer::drained, this, &Call::finishIfDrained);
    connect(m_centre, &Centre::dropped, this, [this] {
        m_centreDropped = true;
        m_in.clear();
        finishIfDrained();
    });
}

// The transcript shows a TAP logon as ESC "PG1" and a star per password
// character: the password is the caller's secret, and the transcript is a
// plain file. The bytes may come in pieces as small as one (paced lines).
QByteArray Call::maskLogon(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out) {
        const char original = c;
        if (m_inPassword) {
            if (c == '\r')
                m_inPassword = false;
            else
                c = '*';
        }
        m_lastFour = (m_lastFour + original).right(4);
        if (m_lastFour == "\x1bPG1")
            m_inPassword = true;
    }
    return out;
}

void Call::start()
{
    m_centre->start();
}

void Call::fromCaller(const QByteArray &bytes)
{
    if (!m_centreDropped && !m_over)
        m_in.push(bytes);
}

void Call::hangUpByCaller()
{
    if (m_over)
        return;
    m_over = true;
    m_in.clear();
    m_out.clear();
    m_centre->carrierLost();
    m_recorder->event(m_id, QStringLiteral("caller hung up"));
}

void Call::finishIfDrained()
{
    if (m_centreDropped && !m_over && m_out.isIdle()) {
        m_over = true;
        m_recorder->event(m_id, QStringLiteral("centre hung up"));
        Q_EMIT ended();
    }
}
