#include "call.h"

#include "centre.h"
#include "recorder.h"

Pacer::Pacer(int baud, QObject *parent) : QObject(parent), m_baud(baud)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &Pacer::tick);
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
    if (m_pending.isEmpty()) {
        m_clock.start();
        m_sent = 0;
        m_timer.start();
    }
    m_pending += bytes;
    tick();
}

void Pacer::clear()
{
    m_pending.clear();
    m_timer.stop();
}

void Pacer::tick()
{
    // The first byte leaves at once, each further one 10 bits later.
    const qint64 due = 1 + m_clock.elapsed() * m_baud / 10000 - m_sent;
    if (due <= 0)
        return;
    const QByteArray now = m_pending.left(int(qMin<qint64>(due, m_pending.size())));
    m_pending.remove(0, now.size());
    m_sent += now.size();
    if (m_pending.isEmpty())
        m_timer.stop();
    Q_EMIT deliver(now);
    if (m_pending.isEmpty())
        Q_EMIT drained();
}

Call::Call(const CentreConfig &cfg, const QString &dialled, int id, Recorder *recorder,
           QObject *parent)
    : QObject(parent),
      m_id(id),
      m_recorder(recorder),
      m_centre(Centre::create(cfg, dialled, id, recorder, this)),
      m_in(cfg.baud),
      m_out(cfg.baud)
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
