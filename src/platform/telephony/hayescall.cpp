/*
 * Drives one outgoing call on a Hayes modem attached to a serial device. HayesCall is the Call the
 * line layer sees and also the Host of its own Hayes::Dialer. Bytes from the DataDevice go into
 * the dialer, the dialer's requests to send or to time come back through send, startTimer and
 * stopTimer, and its progress reports become call states. start opens the device, pulses DTR when
 * it can, then gives the dialer its command list. drop asks the dialer to hang up, and the drop
 * request is finished when hungUp arrives. A 500 ms poll of carrier detect catches a carrier that
 * goes away without a NO CARRIER line.
 */
#include "platform/telephony/hayescall.h"

#include "platform/telephony/hayes.h"
#include "platform/telephony/serialline.h"

#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

namespace {

class HayesCall : public Call, private Hayes::Dialer::Host
{
public:
    HayesCall(LineEvents &events, quint32 hCall, const LineDevice &dev)
        : Call(events, hCall, dev), m_dialer(*this) {}

    qint32 start(const QString &dialable, qint32 request) override
    {
        qint32 error = 0;
        const int fd = openLine(&error);
        // The error code that openLine filled in is returned, and no connection or timer is set
        // up.
        if (fd < 0)
            return error;
        m_data = new DataDevice(fd, int(m_device.config.speed), this);
        QObject::connect(m_data, &DataDevice::received, this,
                         [this](const QByteArray &b) { m_dialer.feed(b); });
        QObject::connect(m_data, &DataDevice::lost, this, [this](const QString &why) {
            qCInfo(lcSerialLine, "%s: %s", qPrintable(m_device.spec.path), qPrintable(why));
            m_carrier.stop();
            m_dialer.deviceLost();
        });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // This lambda only logs a timeout while a command is waiting. The dialer still gets
            // every timeout and decides what it means in the current phase.
            if (!m_dialer.isOnline() && !m_dialer.pendingCommand().isEmpty())
                qCInfo(lcSerialLine, "%s: no answer to %s", qPrintable(m_device.spec.path),
                       qPrintable(m_dialer.pendingCommand()));
            m_dialer.timerElapsed();
        });
        m_carrier.setInterval(500);
        QObject::connect(&m_carrier, &QTimer::timeout, this, [this] { checkCarrier(); });

        // Bring the modem to a known state before every dial.
        const DeviceConfig &c = m_device.config;
        // ATX4 is chosen when the configuration asks to wait for dial tone, and ATX3 otherwise.
        QStringList commands = {QStringLiteral("ATH0"), QStringLiteral("ATZ"),
                                QStringLiteral("ATE0"), QStringLiteral("ATV1"),
                                c.waitForDialTone ? QStringLiteral("ATX4") : QStringLiteral("ATX3")};
        const QString init = c.initString.trimmed();
        // The user's init string goes last so it can change the fixed settings. "S0=0" is sent as
        // "ATS0=0", while "atS0=0" is kept as typed.
        if (!init.isEmpty())
            commands << (init.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)
                             ? init
                             : QStringLiteral("AT") + init);
        // Pulse dialling is used when either the device configuration or the dialling location
        // asks for it.
        const QString dial = (c.pulse || m_pulseLocation ? QStringLiteral("ATDP")
                                                         : QStringLiteral("ATDT"))
                           + dialable;
        // callTimeout is in seconds, so 60 becomes 60000 ms of waiting for the dial's result.
        const int timeoutMs = int(c.callTimeout) * 1000;
        reply(request);
        // setDtr reports whether DTR could be driven. When it cannot, the dialer starts at once
        // and the modem is reset by the commands alone.
        m_hasDtr = setDtr(fd, false);
        if (m_hasDtr) {
            // A DTR drop hangs up whatever the modem was doing.
            QTimer::singleShot(300, this, [this, commands, dial, timeoutMs] {
                // The device may have been lost during the 300 ms.
                if (m_data && m_data->fd() >= 0)
                    setDtr(m_data->fd(), true);
                QTimer::singleShot(200, this, [this, commands, dial, timeoutMs] {
                    m_dialer.start(commands, dial, timeoutMs);
                });
            });
        } else {
            m_dialer.start(commands, dial, timeoutMs);
        }
        return 0;
    }

    void drop(qint32 request) override
    {
        // The request is kept for hungUp, which finishes it once the dialer reports the modem on
        // hook.
        m_dropRequest = request;
        m_carrier.stop();
        // With no open device there is no modem to talk to, so the drop request is finished at
        // once.
        if (!m_data || !m_data->isOpen()) {
            m_timer.stop();
            finish(request);
            return;
        }
        m_dialer.drop();
    }

    bool m_pulseLocation = false;

private:
    // --- Hayes::Dialer::Host ---
    void send(const QByteArray &bytes) override
    {
        if (m_data)
            m_data->write(bytes);
    }
    void startTimer(int ms) override { m_timer.start(ms); }
    void stopTimer() override { m_timer.stop(); }
    void dialling() override
    {
        setState(LINECALLSTATE_DIALING);
        setState(LINECALLSTATE_PROCEEDING);
    }
    void connected(const QByteArray &following) override
    {
        // A CONNECT that names no speed leaves the device's configured rate in place.
        if (m_dialer.connectSpeed() > 0)
            m_data->setBitsPerSecond(m_dialer.connectSpeed());
        m_data->setPending(following);
        // Carrier polling starts only when carrier detect reads 1 at this moment. Any other
        // reading leaves the poll off.
        if (m_data->fd() >= 0 && carrierDetect(m_data->fd()) == 1)
            m_carrier.start();
        setState(LINECALLSTATE_CONNECTED);
    }
    void disconnected(Hayes::Dialer::Ended why) override
    {
        using E = Hayes::Dialer::Ended;
        m_carrier.stop();
        // Error, Silent and DeviceLost keep UNAVAIL. NoCarrier counts as no answer, and a lost
        // carrier counts as a normal end.
        quint32 mode = LINEDISCONNECTMODE_UNAVAIL;
        switch (why) {
        case E::Busy: mode = LINEDISCONNECTMODE_BUSY; break;
        case E::NoAnswer:
        case E::NoCarrier: mode = LINEDISCONNECTMODE_NOANSWER; break;
        case E::NoDialtone: mode = LINEDISCONNECTMODE_NODIALTONE; break;
        case E::CarrierLost: mode = LINEDISCONNECTMODE_NORMAL; break;
        default: break;
        }
        Call::disconnected(mode);
    }
    void hungUp() override
    {
        m_timer.stop();
        // DTR is lowered only when start found that it could be driven.
        if (m_data && m_data->fd() >= 0 && m_hasDtr)
            setDtr(m_data->fd(), false);
        finish(m_dropRequest);
    }

    void checkCarrier()
    {
        if (!m_data || m_data->fd() < 0)
            return;
        // A device that is gone is reported as lost, not as a lost carrier.
        if (!deviceAlive(m_data->fd())) {
            m_carrier.stop();
            m_dialer.deviceLost();
            return;
        }
        // Only a reading of 0 ends the call. Any other reading leaves the poll running.
        if (carrierDetect(m_data->fd()) == 0) {
            // Carrier gone without a word from the modem.
            m_carrier.stop();
            m_dialer.carrierLost();
        }
    }

    Hayes::Dialer m_dialer;
    bool m_hasDtr = false;
    qint32 m_dropRequest = 0;
    QTimer m_timer;
    QTimer m_carrier;
};

} // namespace

Call *newHayesCall(LineEvents &events, quint32 hCall, const LineDevice &device, bool pulseLocation)
{
    auto *call = new HayesCall(events, hCall, device);
    // This is set before start runs, and start reads it to choose pulse dialling.
    call->m_pulseLocation = pulseLocation;
    return call;
}

} // namespace Telephony
