#include "platform/serial/smsc.h"

#include "platform/serial/rxcutter.h"
#include "platform/telephony/datadevice.h"
#include "platform/telephony/telephony.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace Smsc {

namespace {

class Link : public QObject
{
public:
    QPointer<Telephony::DataDevice> device;
    CommEventCallback callback;
    RxCutter cutter;
    QTimer due;
    QElapsedTimer clock;
    bool open = false;

    Link()
    {
        due.setSingleShot(true);
        due.setTimerType(Qt::PreciseTimer);
        connect(&due, &QTimer::timeout, this, [this] {
            if (cutter.elapsed(clock.elapsed()))
                announce();
            else
                schedule();
        });
        clock.start();
    }

    void announce()
    {
        if (callback && cutter.announced() > 0)
            callback(kEventReceived);
    }

    void schedule()
    {
        const qint64 at = cutter.dueAtMs();
        if (at < 0)
            due.stop();
        else
            due.start(int(qMax<qint64>(0, at - clock.elapsed())));
    }

    void onReceived(const QByteArray &bytes)
    {
        if (!open)
            return;
        const bool announced = cutter.received(bytes, clock.elapsed());
        schedule();
        if (announced)
            announce();
    }

    void onLost()
    {
        if (!open)
            return;
        CommEventCallback cb = callback;
        close();
        if (cb)
            cb(kEventLost);
    }

    void close()
    {
        due.stop();
        if (device)
            disconnect(device, nullptr, this, nullptr);
        device = nullptr;
        callback = nullptr;
        cutter.clear();
        open = false;
    }
};

Link &link()
{
    static Link *l = new Link;
    return *l;
}

} // namespace

qint32 OpenCommunicationsPort(qint32 portHandle, CommEventCallback callback)
{
    Link &l = link();
    if (l.open)
        l.close();
    Telephony::DataDevice *dev = Telephony::dataDevice(portHandle);
    if (!dev || !dev->isOpen())
        return 0;
    l.device = dev;
    l.callback = std::move(callback);
    // The line's own speed, the connection's where the modem said it
    // (a 2400 bit/s call on a 19200 bit/s port is the usual case).
    l.cutter.clear();
    l.cutter.setTiming(quietGapMs(dev->bitsPerSecond()), lineEndWaitMs(dev->bitsPerSecond()));
    l.open = true;
    QObject::connect(dev, &Telephony::DataDevice::received, &l, &Link::onReceived);
    QObject::connect(dev, &Telephony::DataDevice::lost, &l, &Link::onLost);
    QObject::connect(dev, &QObject::destroyed, &l, &Link::onLost);
    const QByteArray early = dev->takePending();
    if (!early.isEmpty())
        l.onReceived(early);
    return 1;
}

qint32 CloseCommunicationsPort()
{
    Link &l = link();
    if (!l.open)
        return 0;
    l.close();
    return 1;
}

qint32 GetRxCharacters(char *buffer)
{
    Link &l = link();
    if (!buffer)
        return 0;
    // Only what was announced: bytes of a line still arriving wait for
    // their own announcement, however late this call comes.
    const int n = l.cutter.take(buffer);
    if (l.cutter.announced() > 0 && l.open)
        QTimer::singleShot(0, &l, [&l] { l.announce(); }); // the rest is still due
    return n;
}

qint32 TxCharacters(const char *bytes, qint32 count)
{
    Link &l = link();
    if (!l.open || !l.device || !bytes || count <= 0)
        return 0;
    return l.device->write(QByteArray(bytes, count)) ? count : 0;
}

qint32 SetRxThreshold(qint32)
{
    return 1;
}

} // namespace Smsc
