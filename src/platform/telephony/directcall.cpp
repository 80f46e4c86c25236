#include "platform/telephony/directcall.h"

#include "platform/telephony/serialline.h"

namespace Telephony {

namespace {

class DirectCall : public Call
{
public:
    using Call::Call;
    qint32 start(const QString &, qint32 request) override
    {
        qint32 error = 0;
        const int fd = openLine(&error);
        if (fd < 0)
            return error;
        setDtr(fd, true);
        m_data = new DataDevice(fd, int(m_device.config.speed), this);
        QObject::connect(m_data, &DataDevice::lost, this,
                         [this] { disconnected(LINEDISCONNECTMODE_UNAVAIL); });
        reply(request);
        setState(LINECALLSTATE_DIALING);
        setState(LINECALLSTATE_PROCEEDING);
        setState(LINECALLSTATE_CONNECTED);
        return 0;
    }
    void drop(qint32 request) override
    {
        if (m_data && m_data->fd() >= 0)
            setDtr(m_data->fd(), false);
        finish(request);
    }
};

} // namespace

Call *newDirectCall(LineEvents &events, quint32 hCall, const LineDevice &device)
{
    return new DirectCall(events, hCall, device);
}

} // namespace Telephony
