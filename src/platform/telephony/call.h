#pragma once
// One call on a line device, whatever carries it: the state it has reached
// and the line messages that report each change. One transport per file
// (hayescall, networkcall, directcall) speaks to the device.
#include "platform/telephony/datadevice.h"
#include "platform/telephony/devconfig.h"
#include "platform/telephony/modemsettings.h"
#include "platform/telephony/portcheck.h"
#include "platform/telephony/telephony.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Telephony {

class Call;

// A line device: one modem of the list and what the line layer knows of it.
struct LineDevice {
    ModemEntry modem;
    PortSpec spec;
    DeviceConfig config;   // what lineSetDevConfig last applied
    QPointer<Call> holder; // the latest call placed on it
    PortProblem problem;   // why it was last found unusable
};

// What a call needs of the library that placed it.
class LineEvents
{
public:
    virtual ~LineEvents() = default;
    // Queues a line message; it is delivered from the event loop.
    virtual void post(quint32 hDevice, quint32 msg, quint32 p1, quint32 p2 = 0, quint32 p3 = 0) = 0;
    // Runs then from the event loop.
    virtual void later(std::function<void()> then) = 0;
    // A call found the port of modem unusable.
    virtual void portFailed(const ModemEntry &modem, const PortProblem &problem) = 0;
};

// One call on a line. Subclasses speak to the device; the base keeps the
// state and reports each change once.
class Call : public QObject
{
public:
    Call(LineEvents &events, quint32 hCall, const LineDevice &dev)
        : m_events(events), m_hCall(hCall), m_device(dev)
    {
    }
    ~Call() override { releaseDevice(); }

    // Synchronous part of placing the call: 0 or an error code.
    virtual qint32 start(const QString &dialable, qint32 request) = 0;
    // Ends the call and reports idle; answers request with a LINE_REPLY.
    virtual void drop(qint32 request) = 0;

    quint32 state() const { return m_state; }
    DataDevice *dataDevice() const { return m_data; }
    // Whether the call still has its port open (a call hanging up does).
    bool holdsDevice() const { return !m_data.isNull(); }
    // Dropped, or disconnected: it lets go of the port soon.
    bool isEnding() const { return m_dropRequested || m_state == LINECALLSTATE_DISCONNECTED; }
    void dropRequested() { m_dropRequested = true; }
    // Runs then from the event loop once the port is let go.
    void whenReleased(std::function<void()> then) { m_whenReleased = std::move(then); }
    // A start put off until an earlier call let go of the port, failed.
    void failedToStart(qint32 request, qint32 error)
    {
        reply(request, error);
        disconnected(LINEDISCONNECTMODE_UNAVAIL);
    }

protected:
    void setState(quint32 s, quint32 mode = 0)
    {
        if (m_state == s)
            return;
        m_state = s;
        m_events.post(m_hCall, LINE_CALLSTATE, s, mode);
    }
    void reply(qint32 request, qint32 result = 0)
    {
        m_events.post(m_hCall, LINE_REPLY, quint32(request), quint32(result));
    }
    // The call is over and the device let go: report idle.
    void finish(qint32 request)
    {
        releaseDevice();
        reply(request);
        setState(LINECALLSTATE_IDLE);
    }
    void disconnected(quint32 mode)
    {
        if (m_state == LINECALLSTATE_IDLE || m_state == LINECALLSTATE_DISCONNECTED)
            return;
        setState(LINECALLSTATE_DISCONNECTED, mode);
    }
    virtual void releaseDevice()
    {
        if (m_data) {
            m_data->close();
            m_data->deleteLater();
            m_data = nullptr;
        }
        if (m_whenReleased) {
            m_events.later(std::move(m_whenReleased));
            m_whenReleased = nullptr;
        }
    }

    // Opens the call's serial device; when it cannot be had, says why in
    // the log and gives the line error the call reports.
    int openLine(qint32 *error);

    LineEvents &m_events;
    quint32 m_hCall;
    LineDevice m_device;
    quint32 m_state = 0;
    QPointer<DataDevice> m_data;
    std::function<void()> m_whenReleased;
    bool m_dropRequested = false;
};

} // namespace Telephony
