#include "platform/telephony/telephony.h"

#include "platform/telephony/datadevice.h"
#include "platform/telephony/devconfig.h"
#include "platform/telephony/hayes.h"
#include "platform/telephony/location.h"
#include "platform/telephony/modemsettings.h"
#include "platform/telephony/portcheck.h"
#include "platform/telephony/serialline.h"
#include "platform/telephony/telephonydialogs.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QVector>
#include <QtEndian>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

// ---------------------------------------------------------------- VARSTRING

namespace VarString {

QByteArray make(quint32 totalSize)
{
    QByteArray b(int(qMax<quint32>(totalSize, kHeaderSize)), '\0');
    qToLittleEndian<quint32>(totalSize, b.data());
    return b;
}

quint32 field(const QByteArray &buf, int offset)
{
    if (offset < 0 || offset + 4 > buf.size())
        return 0;
    return qFromLittleEndian<quint32>(buf.constData() + offset);
}

QByteArray string(const QByteArray &buf)
{
    const quint64 off = stringOffset(buf), size = stringSize(buf);
    if (off + size > quint64(buf.size()))
        return QByteArray();
    return buf.mid(int(off), int(size));
}

// Writes data into a VARSTRING buffer as the platform does: when it does
// not fit, only the needed size is filled in.
static void fill(QByteArray *buf, const QByteArray &data, quint32 format)
{
    const quint32 total = totalSize(*buf);
    const quint32 needed = kHeaderSize + quint32(data.size());
    char *p = buf->data();
    qToLittleEndian<quint32>(needed, p + 4);
    if (needed > total || needed > quint32(buf->size())) {
        qToLittleEndian<quint32>(kHeaderSize, p + 8);
        qToLittleEndian<quint32>(0, p + 16);
        qToLittleEndian<quint32>(0, p + 20);
        return;
    }
    qToLittleEndian<quint32>(needed, p + 8);
    qToLittleEndian<quint32>(format, p + 12);
    qToLittleEndian<quint32>(kHeaderSize, p + 16);
    qToLittleEndian<quint32>(quint32(data.size()), p + 20);
    memcpy(p + kHeaderSize, data.constData(), size_t(data.size()));
}

} // namespace VarString

// ------------------------------------------------------------ the library

namespace {

class Call;

struct Line {
    quint32 handle = 0;
    quint32 deviceId = 0;
    QPointer<Call> call;
};

struct Device {
    ModemEntry modem;
    PortSpec spec;
    DeviceConfig config; // what lineSetDevConfig last applied
    QPointer<Call> holder; // the latest call placed on it
    PortProblem problem;   // why it was last found unusable
};

class Library : public QObject
{
public:
    quint32 app = 0;
    LineCallback callback;
    QVector<Device> devices;
    QHash<quint32, Line> lines;
    QHash<quint32, QPointer<Call>> calls;
    QHash<qint32, QPointer<DataDevice>> dataDevices;
    quint32 nextHandle = 0x10000;
    qint32 nextRequest = 1;
    quint32 generation = 0;

    // Delivers a line message from the event loop, and only to the session
    // that was current when it was posted.
    void post(quint32 hDevice, quint32 msg, quint32 p1, quint32 p2 = 0, quint32 p3 = 0)
    {
        const quint32 gen = generation;
        QMetaObject::invokeMethod(this, [=] {
            if (gen == generation && callback)
                callback(hDevice, msg, 0, p1, p2, p3);
        }, Qt::QueuedConnection);
    }
    quint32 newHandle() { return nextHandle++; }
    qint32 newRequest()
    {
        const qint32 r = nextRequest++;
        if (nextRequest <= 0)
            nextRequest = 1;
        return r;
    }
};

Library *lib()
{
    static QPointer<Library> instance;
    if (!instance)
        instance = new Library;
    return instance;
}

// One call on a line. Subclasses speak to the device; the base keeps the
// state and reports each change once.
class Call : public QObject
{
public:
    Call(quint32 hCall, const Device &dev) : m_hCall(hCall), m_device(dev) {}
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
        lib()->post(m_hCall, LINE_CALLSTATE, s, mode);
    }
    void reply(qint32 request, qint32 result = 0)
    {
        lib()->post(m_hCall, LINE_REPLY, quint32(request), quint32(result));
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
            QMetaObject::invokeMethod(lib(), std::move(m_whenReleased), Qt::QueuedConnection);
            m_whenReleased = nullptr;
        }
    }

    quint32 m_hCall;
    Device m_device;
    quint32 m_state = 0;
    QPointer<DataDevice> m_data;
    std::function<void()> m_whenReleased;
    bool m_dropRequested = false;
};

qint32 openError(PortProblem::Kind k)
{
    switch (k) {
    case PortProblem::InUse: return LINEERR_INUSE;
    case PortProblem::Missing: return LINEERR_NODEVICE;
    default: return LINEERR_RESOURCEUNAVAIL;
    }
}

void noteProblem(const ModemEntry &modem, const PortProblem &problem);

// Opens the serial device of a call; when it cannot be had, says why in the
// log and gives the line error the call reports.
int openCallLine(const Device &device, qint32 *error)
{
    PortProblem problem;
    const int fd = openSerialLine(device.spec.path, device.config, &problem);
    if (fd < 0) {
        qCInfo(lcSerialLine, "%s", qPrintable(problem.explanation()));
        noteProblem(device.modem, problem);
        *error = openError(problem.kind);
    }
    return fd;
}

// A terminal wired to a serial port: connected as soon as the port opens.
class DirectCall : public Call
{
public:
    using Call::Call;
    qint32 start(const QString &, qint32 request) override
    {
        qint32 error = 0;
        const int fd = openCallLine(m_device, &error);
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

// A paging terminal on the network.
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
        QObject::connect(s, &QAbstractSocket::disconnected, this, [this] {
            if (m_state == LINECALLSTATE_CONNECTED)
                disconnected(LINEDISCONNECTMODE_NORMAL);
        });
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
        reply(request);
        setState(LINECALLSTATE_DIALING);
        setState(LINECALLSTATE_PROCEEDING);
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
        m_timeout.stop();
        finish(request);
    }

protected:
    void releaseDevice() override
    {
        Call::releaseDevice();
        if (m_socket) {
            QObject::disconnect(m_socket, nullptr, this, nullptr);
            m_socket->abort();
        }
    }

private:
    QTcpSocket *m_socket = nullptr;
    QTimer m_timeout;
};

// A Hayes AT modem on a serial device: the device, DTR and the timers here;
// the conversation with the modem is Hayes::Dialer's.
class HayesCall : public Call, private Hayes::Dialer::Host
{
public:
    HayesCall(quint32 hCall, const Device &dev) : Call(hCall, dev), m_dialer(*this) {}

    qint32 start(const QString &dialable, qint32 request) override
    {
        qint32 error = 0;
        const int fd = openCallLine(m_device, &error);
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
            if (!m_dialer.isOnline() && !m_dialer.pendingCommand().isEmpty())
                qCInfo(lcSerialLine, "%s: no answer to %s", qPrintable(m_device.spec.path),
                       qPrintable(m_dialer.pendingCommand()));
            m_dialer.timerElapsed();
        });
        m_carrier.setInterval(500);
        QObject::connect(&m_carrier, &QTimer::timeout, this, [this] { checkCarrier(); });

        // Bring the modem to a known state before every dial.
        const DeviceConfig &c = m_device.config;
        QStringList commands = {QStringLiteral("ATH0"), QStringLiteral("ATZ"),
                                QStringLiteral("ATE0"), QStringLiteral("ATV1"),
                                c.waitForDialTone ? QStringLiteral("ATX4") : QStringLiteral("ATX3")};
        const QString init = c.initString.trimmed();
        if (!init.isEmpty())
            commands << (init.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)
                             ? init
                             : QStringLiteral("AT") + init);
        const QString dial = (c.pulse || m_pulseLocation ? QStringLiteral("ATDP")
                                                         : QStringLiteral("ATDT"))
                           + dialable;
        const int timeoutMs = int(c.callTimeout) * 1000;
        reply(request);
        m_hasDtr = setDtr(fd, false);
        if (m_hasDtr) {
            // A DTR drop hangs up whatever the modem was doing.
            QTimer::singleShot(300, this, [this, commands, dial, timeoutMs] {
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
        m_dropRequest = request;
        m_carrier.stop();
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
        if (m_dialer.connectSpeed() > 0)
            m_data->setBitsPerSecond(m_dialer.connectSpeed());
        m_data->setPending(following);
        if (m_data->fd() >= 0 && carrierDetect(m_data->fd()) == 1)
            m_carrier.start();
        setState(LINECALLSTATE_CONNECTED);
    }
    void disconnected(Hayes::Dialer::Ended why) override
    {
        using E = Hayes::Dialer::Ended;
        m_carrier.stop();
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
        if (m_data && m_data->fd() >= 0 && m_hasDtr)
            setDtr(m_data->fd(), false);
        finish(m_dropRequest);
    }

    void checkCarrier()
    {
        if (!m_data || m_data->fd() < 0)
            return;
        if (!deviceAlive(m_data->fd())) {
            m_carrier.stop();
            m_dialer.deviceLost();
            return;
        }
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

// Looks at the device's port now and remembers what is wrong with it.
bool deviceAvailable(Device &d)
{
    d.problem = d.spec.kind == PortSpec::Invalid ? badPort(d.modem.port)
              : d.spec.kind == PortSpec::Tcp || d.spec.kind == PortSpec::Tls ? PortProblem()
                                                                              : inspectDevice(d.spec.path);
    return d.problem.ok();
}

// A call's copy of its device found the port unusable: the registry's entry
// for the same modem remembers why.
void noteProblem(const ModemEntry &modem, const PortProblem &problem)
{
    for (Device &d : lib()->devices)
        if (d.modem.port == modem.port)
            d.problem = problem;
}

Device *deviceAt(quint32 id)
{
    Library *l = lib();
    if (id >= quint32(l->devices.size()))
        return nullptr;
    return &l->devices[int(id)];
}

bool validApp(quint32 app)
{
    return app != 0 && app == lib()->app;
}

Call *callFor(quint32 hCall)
{
    return lib()->calls.value(hCall).data();
}

void endCall(quint32 hCall)
{
    Library *l = lib();
    QPointer<Call> c = l->calls.take(hCall);
    for (auto it = l->lines.begin(); it != l->lines.end(); ++it)
        if (it->call == c)
            it->call = nullptr;
    if (c)
        c->deleteLater();
}

} // namespace

qint32 lineInitialize(quint32 *lineApp, LineCallback callback, const QString &appName,
                      quint32 *numDevs)
{
    if (!lineApp || !numDevs)
        return LINEERR_INVALPOINTER;
    if (appName.isEmpty())
        return LINEERR_INVALPARAM;
    Library *l = lib();
    if (l->app != 0)
        lineShutdown(l->app);
    l->devices.clear();
    for (const ModemEntry &m : loadModems()) {
        Device d;
        d.modem = m;
        d.spec = PortSpec::parse(m.port);
        DeviceConfig::fromBlob(m.config, &d.config);
        l->devices.append(d);
    }
    l->app = l->newHandle();
    l->callback = std::move(callback);
    *lineApp = l->app;
    *numDevs = quint32(l->devices.size());
    return 0;
}

qint32 lineShutdown(quint32 lineApp)
{
    Library *l = lib();
    if (!validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    ++l->generation; // messages not yet delivered are dropped
    for (const QPointer<Call> &c : qAsConst(l->calls))
        if (c)
            delete c.data();
    l->calls.clear();
    l->lines.clear();
    l->dataDevices.clear();
    l->callback = nullptr;
    l->app = 0;
    return 0;
}

qint32 lineNegotiateAPIVersion(quint32 lineApp, quint32 deviceId, quint32 apiLow,
                               quint32 apiHigh, quint32 *apiVersion, quint32 *extensionId)
{
    if (!validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!deviceAt(deviceId))
        return LINEERR_BADDEVICEID;
    if (!apiVersion)
        return LINEERR_INVALPOINTER;
    if (apiLow > kApiVersionHigh || apiHigh < kApiVersionLow || apiLow > apiHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = qMin(apiHigh, kApiVersionHigh);
    if (extensionId)
        *extensionId = 0;
    return 0;
}

qint32 lineGetDevCaps(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                      quint32 extVersion, LineDevCaps *caps)
{
    if (!validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    Device *d = deviceAt(deviceId);
    if (!d)
        return LINEERR_BADDEVICEID;
    if (apiVersion < kApiVersionLow || apiVersion > kApiVersionHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    if (!caps)
        return LINEERR_INVALPOINTER;
    if (caps->dwTotalSize < 236)
        return LINEERR_STRUCTURETOOSMALL;
    if (!deviceAvailable(*d))
        return LINEERR_NODEVICE;
    caps->dwUsedSize = caps->dwTotalSize;
    caps->dwStringFormat = STRINGFORMAT_ASCII;
    caps->lineName = d->modem.name;
    switch (d->spec.kind) {
    case PortSpec::Hayes:
        caps->providerInfo = QStringLiteral("Hayes modem on ") + d->spec.path;
        break;
    case PortSpec::Direct:
        caps->providerInfo = QStringLiteral("Direct line on ") + d->spec.path;
        break;
    default:
        caps->providerInfo = QStringLiteral("Network terminal at ") + d->modem.port;
        break;
    }
    caps->dwPermanentLineID = deviceId;
    caps->dwMediaModes = LINEMEDIAMODE_DATAMODEM;
    caps->dwMonitorDigitModes = 0;
    caps->dwMaxRate = d->spec.kind == PortSpec::Tcp || d->spec.kind == PortSpec::Tls
                          ? 0 : d->config.speed;
    return 0;
}

qint32 lineOpen(quint32 lineApp, quint32 deviceId, quint32 *hLine, quint32 apiVersion,
                quint32 extVersion, quint32, quint32 privileges, quint32 mediaModes,
                const LineCallParams *)
{
    if (!validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    Device *d = deviceAt(deviceId);
    if (!d)
        return LINEERR_BADDEVICEID;
    if (!hLine)
        return LINEERR_INVALPOINTER;
    if (apiVersion < kApiVersionLow || apiVersion > kApiVersionHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    if (!(mediaModes & LINEMEDIAMODE_DATAMODEM) && privileges != 1)
        return LINEERR_INVALMEDIAMODE;
    if (!deviceAvailable(*d))
        return LINEERR_NODEVICE;
    Line line;
    line.handle = lib()->newHandle();
    line.deviceId = deviceId;
    lib()->lines.insert(line.handle, line);
    *hLine = line.handle;
    return 0;
}

qint32 lineMakeCall(quint32 hLine, quint32 *hCall, const QString &destAddress, quint32,
                    const LineCallParams *params)
{
    Library *l = lib();
    auto it = l->lines.find(hLine);
    if (it == l->lines.end())
        return LINEERR_INVALLINEHANDLE;
    if (!hCall)
        return LINEERR_INVALPOINTER;
    if (params && params->dwMediaMode != 0 && !(params->dwMediaMode & LINEMEDIAMODE_DATAMODEM))
        return LINEERR_INVALMEDIAMODE;
    if (it->call)
        return LINEERR_INUSE;
    Device *d = deviceAt(it->deviceId);
    if (!d)
        return LINEERR_NODEVICE;
    // Only what a modem dials reaches the dial command.
    const QString address = destAddress.trimmed();
    if (d->spec.kind == PortSpec::Hayes && (address.isEmpty() || !isDialable(address)))
        return LINEERR_INVALADDRESS;
    const quint32 handle = l->newHandle();
    Call *call = nullptr;
    switch (d->spec.kind) {
    case PortSpec::Hayes: {
        auto *h = new HayesCall(handle, *d);
        h->m_pulseLocation = loadLocation().pulse;
        call = h;
        break;
    }
    case PortSpec::Direct: call = new DirectCall(handle, *d); break;
    case PortSpec::Tcp:
    case PortSpec::Tls: call = new NetworkCall(handle, *d); break;
    default: return LINEERR_NODEVICE;
    }
    call->setParent(l);
    const qint32 request = l->newRequest();
    Call *earlier = d->holder.data();
    if (earlier && earlier->holdsDevice() && earlier->isEnding() && d->spec.kind != PortSpec::Tcp
        && d->spec.kind != PortSpec::Tls) {
        // An earlier call of ours still has the port: it is hanging up (the
        // escape and ATH0 take a few seconds). The redial goes ahead when
        // the port comes free instead of finding it held.
        QPointer<Call> next = call;
        earlier->whenReleased([next, address, request] {
            if (!next || next->state() == LINECALLSTATE_IDLE)
                return; // dropped or released meanwhile
            const qint32 r = next->start(address, request);
            if (r != 0)
                next->failedToStart(request, r);
        });
    } else {
        const qint32 r = call->start(address, request);
        if (r != 0) {
            delete call;
            return r;
        }
    }
    d->holder = call;
    l->calls.insert(handle, call);
    it->call = call;
    *hCall = handle;
    return request;
}

qint32 lineDrop(quint32 hCall, const QByteArray &)
{
    Call *c = callFor(hCall);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    if (c->state() == LINECALLSTATE_IDLE)
        return LINEERR_INVALCALLSTATE;
    const qint32 request = lib()->newRequest();
    c->dropRequested();
    c->drop(request);
    return request;
}

qint32 lineDeallocateCall(quint32 hCall)
{
    if (!callFor(hCall))
        return LINEERR_INVALCALLHANDLE;
    // A call released while still up is ended without further messages.
    endCall(hCall);
    return 0;
}

qint32 lineClose(quint32 hLine)
{
    Library *l = lib();
    auto it = l->lines.find(hLine);
    if (it == l->lines.end())
        return LINEERR_INVALLINEHANDLE;
    // Closing a line ends the calls on it.
    for (auto c = l->calls.begin(); c != l->calls.end();) {
        if (*c && *c == it->call) {
            delete c->data();
            c = l->calls.erase(c);
        } else {
            ++c;
        }
    }
    l->lines.erase(it);
    return 0;
}

qint32 lineGetID(quint32 hLine, quint32, quint32 hCall, quint32 select, QByteArray *deviceId,
                 const QString &deviceClass)
{
    Library *l = lib();
    if (!deviceId || VarString::totalSize(*deviceId) < VarString::kHeaderSize)
        return LINEERR_STRUCTURETOOSMALL;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    Call *call = nullptr;
    if (select == LINECALLSELECT_LINE) {
        auto it = l->lines.find(hLine);
        if (it == l->lines.end())
            return LINEERR_INVALLINEHANDLE;
        call = it->call;
    } else {
        call = callFor(hCall);
        if (!call)
            return LINEERR_INVALCALLHANDLE;
    }
    qint32 handle = 0;
    l->dataDevices.removeIf([](const auto &entry) { return entry.value().isNull(); });
    if (call && call->dataDevice() && call->dataDevice()->isOpen()) {
        for (auto it = l->dataDevices.cbegin(); it != l->dataDevices.cend(); ++it)
            if (it.value() == call->dataDevice())
                handle = it.key();
        if (handle == 0) {
            handle = qint32(l->newHandle());
            l->dataDevices.insert(handle, call->dataDevice());
        }
    }
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(handle, data.data());
    VarString::fill(deviceId, data, STRINGFORMAT_BINARY);
    return handle == 0 ? LINEERR_OPERATIONUNAVAIL : 0;
}

DataDevice *dataDevice(qint32 handle)
{
    return lib()->dataDevices.value(handle).data();
}

qint32 lineGetDevConfig(quint32 deviceId, QByteArray *deviceConfig, const QString &deviceClass)
{
    Device *d = deviceAt(deviceId);
    if (!d)
        return LINEERR_BADDEVICEID;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    if (!deviceConfig || VarString::totalSize(*deviceConfig) < VarString::kHeaderSize
        || deviceConfig->size() < VarString::kHeaderSize)
        return LINEERR_STRUCTURETOOSMALL;
    VarString::fill(deviceConfig, d->config.toBlob(), STRINGFORMAT_BINARY);
    return 0;
}

qint32 lineSetDevConfig(quint32 deviceId, const QByteArray &config, const QString &deviceClass)
{
    Device *d = deviceAt(deviceId);
    if (!d)
        return LINEERR_BADDEVICEID;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    DeviceConfig c;
    QString why;
    if (!DeviceConfig::fromBlob(config, &c, &why)) {
        qCInfo(lcSerialLine, "refused a device configuration: %s", qPrintable(why));
        return LINEERR_INVALPARAM;
    }
    if (config.isEmpty())
        DeviceConfig::fromBlob(d->modem.config, &c); // the modem's own defaults
    d->config = c;
    return 0;
}

qint32 lineConfigDialogEdit(quint32 deviceId, QWidget *owner, const QString &deviceClass,
                            const QByteArray &configIn, QByteArray *configOut)
{
    Device *d = deviceAt(deviceId);
    if (!d)
        return LINEERR_BADDEVICEID;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    if (!configOut || VarString::totalSize(*configOut) < VarString::kHeaderSize)
        return LINEERR_STRUCTURETOOSMALL;
    DeviceConfig c = d->config;
    if (!configIn.isEmpty() && !DeviceConfig::fromBlob(configIn, &c))
        return LINEERR_INVALPARAM;
    if (!editModemConfig(owner, d->modem.name, &c))
        return LINEERR_OPERATIONFAILED;
    VarString::fill(configOut, c.toBlob(), STRINGFORMAT_BINARY);
    return 0;
}

qint32 lineTranslateAddress(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                            const QString &addressIn, quint32, quint32,
                            LineTranslateOutput *out)
{
    if (!validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!deviceAt(deviceId))
        return LINEERR_BADDEVICEID;
    if (apiVersion < kApiVersionLow || apiVersion > kApiVersionHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (!out)
        return LINEERR_INVALPOINTER;
    const DialLocation loc = loadLocation();
    QString dialable, displayable;
    if (translateAddress(loc, addressIn, &dialable, &displayable) != TranslateResult::Ok)
        return LINEERR_INVALADDRESS;
    out->dialableString = dialable;
    out->displayableString = displayable;
    out->dwCurrentCountry = loc.countryCode.toUInt();
    return 0;
}

qint32 lineTranslateDialog(quint32 lineApp, quint32 deviceId, quint32, QWidget *owner,
                           const QString &)
{
    if (!validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (deviceId != 0 && !deviceAt(deviceId))
        return LINEERR_BADDEVICEID;
    editDialLocation(owner);
    return 0;
}

static void reloadDevices()
{
    // The modem dialogs change the list: the library sees the new modems at
    // once, with the configurations applied so far kept by position.
    Library *l = lib();
    const QVector<ModemEntry> modems = loadModems();
    QVector<Device> devs;
    for (int i = 0; i < modems.size(); ++i) {
        Device d;
        d.modem = modems.at(i);
        d.spec = PortSpec::parse(d.modem.port);
        DeviceConfig::fromBlob(d.modem.config, &d.config);
        devs.append(d);
    }
    l->devices = devs;
}

qint32 lineConfigProvider(QWidget *owner, quint32)
{
    editModems(owner);
    reloadDevices();
    return 0;
}

qint32 lineAddModem(QWidget *owner)
{
    const bool added = addModem(owner);
    reloadDevices();
    return added ? 0 : LINEERR_OPERATIONFAILED;
}

qint32 tapiGetLocationInfo(QByteArray *countryCode, QByteArray *cityCode)
{
    if (!countryCode || !cityCode)
        return LINEERR_INVALPOINTER;
    const DialLocation loc = loadLocation();
    // 8-byte buffers: at most 7 characters and the NUL.
    *countryCode = loc.countryCode.toLatin1().left(7) + '\0';
    *cityCode = loc.cityCode.toLatin1().left(7) + '\0';
    return 0;
}

QString deviceProblem(quint32 deviceId)
{
    const Device *d = deviceAt(deviceId);
    return d ? d->problem.explanation() : QString();
}

quint32 lineDeviceCount()
{
    return quint32(lib()->devices.size());
}

} // namespace Telephony
