#include "platform/serial/smsc.h"

#include "platform/telephony/datadevice.h"
#include "platform/telephony/telephony.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace Smsc {

namespace {

// After a CR, wait this many character times for an LF to follow before
// announcing, so that a line and its end arrive together.
constexpr int kLineEndChars = 2;
constexpr int kKeepAtMost = 64 * 1024;

class Link : public QObject
{
public:
    QPointer<Telephony::DataDevice> device;
    CommEventCallback callback;
    QByteArray rx;
    QTimer gap;
    int gapMs = 100;
    int charMs = 1;
    bool open = false;

    Link()
    {
        gap.setSingleShot(true);
        connect(&gap, &QTimer::timeout, this, [this] { announce(); });
    }

    void announce()
    {
        gap.stop();
        if (!rx.isEmpty() && callback)
            callback(kEventReceived);
    }

    void onReceived(const QByteArray &bytes)
    {
        if (!open)
            return;
        rx += bytes;
        // A line nobody reads (notifications ignored while no call is up)
        // must not grow without end: keep the newest bytes.
        if (rx.size() > kKeepAtMost)
            rx.remove(0, rx.size() - kKeepAtMost);
        if (rx.size() >= kBufferSize || rx.endsWith('\n')) {
            announce();
        } else if (rx.endsWith('\r')) {
            // Only a CR that is the latest byte shortens the wait: once more
            // bytes follow it, they may be the start of a prompt such as
            // ESC "[p", and cutting there would split it over two pieces.
            gap.start(qMax(3, kLineEndChars * charMs));
        } else {
            gap.start(gapMs); // restarted by every byte: announces after a quiet gap
        }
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
        gap.stop();
        if (device)
            disconnect(device, nullptr, this, nullptr);
        device = nullptr;
        callback = nullptr;
        rx.clear();
        open = false;
    }
};

Link &link()
{
    static Link *l = new Link;
    return *l;
}

} // namespace

int quietGapMs(int bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return 100;
    // A character is 10 bits on the line (start, 8 data, stop) in the
    // common case; four of them make the gap.
    const int fourChars = (4 * 10 * 1000 + bitsPerSecond - 1) / bitsPerSecond;
    return qMax(100, fourChars);
}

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
    l.gapMs = quietGapMs(dev->bitsPerSecond());
    l.charMs = dev->bitsPerSecond() > 0 ? qMax(1, 10000 / dev->bitsPerSecond()) : 1;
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
    if (!buffer || l.rx.isEmpty())
        return 0;
    const int n = qMin<int>(kBufferSize, int(l.rx.size()));
    memcpy(buffer, l.rx.constData(), size_t(n));
    l.rx.remove(0, n);
    if (!l.rx.isEmpty() && l.open)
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
