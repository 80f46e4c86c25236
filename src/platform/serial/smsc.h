#pragma once
// The serial library the link calls: open on a connected call's data-device
// handle with an event callback, fetch up to 1000 received bytes, transmit,
// close. A Port is one link at a time, as the program has one call at a
// time; its owner tells it how a handle becomes a data device (the line
// library that handed the handle out).
//
// Received bytes are gathered and announced (callback code 1) as a batch,
// cut by RxCutter: when a line end has arrived, when the line has been quiet
// for a short gap (at least 100 ms and four character times at the
// connection's speed), or when 1000 bytes are waiting, so that a reply such
// as "ID=" reaches the dialogue in one piece however the bytes were paced.
// GetRxCharacters hands over announced bytes only. The callback runs on the
// UI thread. When the stream fails (the device vanished, the peer closed)
// the link closes itself and reports code 2.
#include "platform/serial/rxcutter.h"
#include "platform/telephony/datadevice.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace Telephony {
class DataDevice;
}

namespace Smsc {

constexpr int kBufferSize = 1000;
constexpr qint32 kEventReceived = 1;
constexpr qint32 kEventLost = 2;

using CommEventCallback = std::function<void(qint32 code)>;
using DataDeviceLookup = std::function<Telephony::DataDevice *(qint32 portHandle)>;

class Port : public QObject
{
public:
    explicit Port(DataDeviceLookup lookup, QObject *parent = nullptr);
    ~Port() override;

    // Non-zero when the link opened.
    qint32 OpenCommunicationsPort(qint32 portHandle, CommEventCallback callback);
    // Non-zero when a link was open and is now closed.
    qint32 CloseCommunicationsPort();
    // Moves up to kBufferSize waiting bytes to buffer[0..]; returns their
    // count, 0 when nothing could be read (no link, or nothing waiting).
    qint32 GetRxCharacters(char *buffer);
    // Transmits count bytes; returns the count sent, 0 on failure.
    qint32 TxCharacters(const char *bytes, qint32 count);
    // Declared for completeness; the announcement rules above are fixed.
    qint32 SetRxThreshold(qint32 threshold);

private:
    void announce();
    void schedule();
    void onReceived(const QByteArray &bytes);
    void onLost();
    void close();

    DataDeviceLookup m_lookup;
    QPointer<Telephony::DataDevice> m_device;
    CommEventCallback m_callback;
    RxCutter m_cutter;
    QTimer m_due;
    QElapsedTimer m_clock;
    bool m_open = false;
};

} // namespace Smsc
