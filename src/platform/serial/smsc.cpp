#include "platform/serial/smsc.h"

#include "platform/telephony/datadevice.h"

#include <QByteArray>

namespace Smsc {

Port::Port(DataDeviceLookup lookup, QObject *parent) : QObject(parent), m_lookup(std::move(lookup))
{
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, [this] {
        if (m_cutter.elapsed(m_clock.elapsed()))
            announce();
        else
            schedule();
    });
    m_clock.start();
}

Port::~Port()
{
    close();
}

void Port::announce()
{
    if (m_callback && m_cutter.announced() > 0)
        m_callback(kEventReceived);
}

void Port::schedule()
{
    const qint64 at = m_cutter.dueAtMs();
    if (at < 0)
        m_due.stop();
    else
        m_due.start(int(qMax<qint64>(0, at - m_clock.elapsed())));
}

void Port::onReceived(const QByteArray &bytes)
{
    if (!m_open)
        return;
    const bool announced = m_cutter.received(bytes, m_clock.elapsed());
    schedule();
    if (announced)
        announce();
}

void Port::onLost()
{
    if (!m_open)
        return;
    CommEventCallback cb = m_callback;
    close();
    if (cb)
        cb(kEventLost);
}

void Port::close()
{
    m_due.stop();
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = nullptr;
    m_callback = nullptr;
    m_cutter.clear();
    m_open = false;
}

qint32 Port::OpenCommunicationsPort(qint32 portHandle, CommEventCallback callback)
{
    if (m_open)
        close();
    Telephony::DataDevice *dev = m_lookup ? m_lookup(portHandle) : nullptr;
    if (!dev || !dev->isOpen())
        return 0;
    m_device = dev;
    m_callback = std::move(callback);
    // The line's own speed, the connection's where the modem said it
    // (a 2400 bit/s call on a 19200 bit/s port is the usual case).
    m_cutter.clear();
    m_cutter.setTiming(quietGapMs(dev->bitsPerSecond()), lineEndWaitMs(dev->bitsPerSecond()));
    m_open = true;
    connect(dev, &Telephony::DataDevice::received, this, &Port::onReceived);
    connect(dev, &Telephony::DataDevice::lost, this, &Port::onLost);
    connect(dev, &QObject::destroyed, this, &Port::onLost);
    const QByteArray early = dev->takePending();
    if (!early.isEmpty())
        onReceived(early);
    return 1;
}

qint32 Port::CloseCommunicationsPort()
{
    if (!m_open)
        return 0;
    close();
    return 1;
}

qint32 Port::GetRxCharacters(char *buffer)
{
    if (!buffer)
        return 0;
    // Only what was announced: bytes of a line still arriving wait for
    // their own announcement, however late this call comes.
    const int n = m_cutter.take(buffer);
    if (m_cutter.announced() > 0 && m_open)
        QTimer::singleShot(0, this, [this] { announce(); }); // the rest is still due
    return n;
}

qint32 Port::TxCharacters(const char *bytes, qint32 count)
{
    if (!m_open || !m_device || !bytes || count <= 0)
        return 0;
    return m_device->write(QByteArray(bytes, count)) ? count : 0;
}

qint32 Port::SetRxThreshold(qint32)
{
    return 1;
}

} // namespace Smsc
