/*
 * Runs a data call over a TCP or TLS connection to the host and port in the device's port spec,
 * and hands the connected socket to a DataDevice. start() builds the socket and wires its error
 * and disconnect signals and a single-shot timer to the call's state changes. It then replies to
 * the request, moves the call through dialing and proceeding, and connects. The call becomes
 * connected when the TCP connection opens, or for TLS when the handshake finishes. releaseDevice()
 * cuts the socket's signals before aborting it.
 */
#include "platform/telephony/networkcall.h"

#include <QLoggingCategory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

namespace {

class NetworkCall : public Call
{
public:
    using Call::Call;
    ~NetworkCall() override { delete m_socket; }

    qint32 start(const QString &, qint32 request) override
    {
        const bool tls = m_device.spec.kind == PortSpec::Tls;
        if (tls && !QSslSocket::supportsSsl())
            return LINEERR_RESOURCEUNAVAIL;
        QTcpSocket *s = tls ? new QSslSocket : new QTcpSocket;
        m_socket = s;
        // Errors are handled by the call's state. Once connected, any socket error ends the call
        // normally after the data device is told why. Before that, the error picks a disconnect
        // mode: an unknown host gives BADADDRESS, a refusal gives REJECT, and anything unlisted
        // gives UNREACHABLE.
        QObject::connect(s, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (m_state == LINECALLSTATE_CONNECTED) {
                if (m_data)
                    emit m_data->lost(m_socket->errorString());
                disconnected(LINEDISCONNECTMODE_NORMAL);
                return;
            }
            quint32 mode = LINEDISCONNECTMODE_UNREACHABLE;
            if (e == QAbstractSocket::HostNotFoundError)
                mode = LINEDISCONNECTMODE_BADADDRESS;
            else if (e == QAbstractSocket::ConnectionRefusedError)
                mode = LINEDISCONNECTMODE_REJECT;
            else if (e == QAbstractSocket::SocketTimeoutError)
                mode = LINEDISCONNECTMODE_NOANSWER;
            else if (e == QAbstractSocket::SslHandshakeFailedError)
                mode = LINEDISCONNECTMODE_UNAVAIL;
            qCInfo(lcSerialLine, "%s: %s", qPrintable(m_device.modem.port),
                   qPrintable(m_socket->errorString()));
            m_timeout.stop();
            disconnected(mode);
        });
        // Only the end of an established connection is reported here; a connect that fails arrives
        // through errorOccurred instead.
        QObject::connect(s, &QAbstractSocket::disconnected, this, [this] {
            if (m_state == LINECALLSTATE_CONNECTED)
                disconnected(LINEDISCONNECTMODE_NORMAL);
        });
        // Shared by the plain and TLS paths, which differ only in which signal counts as
        // connected.
        auto connectedNow = [this] {
            m_timeout.stop();
            m_data = new DataDevice(m_socket, this);
            setState(LINECALLSTATE_CONNECTED);
        };
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, this, [this] {
            m_socket->abort();
            disconnected(LINEDISCONNECTMODE_NOANSWER);
        });
        // The request is answered first, and the call passes through DIALING to PROCEEDING before
        // any network activity starts.
        reply(request);
        setState(LINECALLSTATE_DIALING);
        setState(LINECALLSTATE_PROCEEDING);
        // callTimeout is in seconds: 60 gives a 60000 ms single-shot timer, which is stopped on
        // connect, on error and in drop().
        m_timeout.start(int(m_device.config.callTimeout) * 1000);
        if (tls) {
            auto *ssl = static_cast<QSslSocket *>(s);
            // Certificate checks stay on: a paging terminal that cannot prove
            // who it is does not get the logon password.
            ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
            QObject::connect(ssl, &QSslSocket::encrypted, this, connectedNow);
            ssl->connectToHostEncrypted(m_device.spec.path, m_device.spec.port);
        } else {
            QObject::connect(s, &QAbstractSocket::connected, this, connectedNow);
            s->connectToHost(m_device.spec.path, m_device.spec.port);
        }
        return 0;
    }
    void drop(qint32 request) override
    {
        // Stopped before finishing so a pending timeout cannot end the call a second time.
        m_timeout.stop();
        finish(request);
    }

protected:
    void releaseDevice() override
    {
        Call::releaseDevice();
        if (m_socket) {
            // Removing every connection from the socket to this call first means the abort below
            // cannot re-enter the error or disconnect handlers.
            QObject::disconnect(m_socket, nullptr, this, nullptr);
            m_socket->abort();
        }
    }

private:
    QTcpSocket *m_socket = nullptr;
    QTimer m_timeout;
};

} // namespace

Call *newNetworkCall(LineEvents &events, quint32 hCall, const LineDevice &device)
{
    return new NetworkCall(events, hCall, device);
}

} // namespace Telephony
