#include "platform/telephony/telephony.h"

#include "platform/telephony/call.h"
#include "platform/telephony/datadevice.h"
#include "platform/telephony/devconfig.h"
#include "platform/telephony/directcall.h"
#include "platform/telephony/hayescall.h"
#include "platform/telephony/location.h"
#include "platform/telephony/modemsettings.h"
#include "platform/telephony/networkcall.h"
#include "platform/telephony/portcheck.h"
#include "platform/telephony/telephonydialogs.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QVector>
#include <QtEndian>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

// ------------------------------------------------------------ the library

namespace {

struct Line {
    quint32 handle = 0;
    quint32 deviceId = 0;
    QPointer<Call> call;
};

class Library : public QObject, public LineEvents
{
public:
    quint32 app = 0;
    LineCallback callback;
    QVector<LineDevice> devices;
    QHash<quint32, Line> lines;
    QHash<quint32, QPointer<Call>> calls;
    QHash<qint32, QPointer<DataDevice>> dataDevices;
    quint32 nextHandle = 0x10000;
    qint32 nextRequest = 1;
    quint32 generation = 0;

    // Delivers a line message from the event loop, and only to the session
    // that was current when it was posted.
    void post(quint32 hDevice, quint32 msg, quint32 p1, quint32 p2 = 0, quint32 p3 = 0) override
    {
        const quint32 gen = generation;
        QMetaObject::invokeMethod(this, [=] {
            if (gen == generation && callback)
                callback(hDevice, msg, 0, p1, p2, p3);
        }, Qt::QueuedConnection);
    }
    void later(std::function<void()> then) override
    {
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    }
    // A call's copy of its device found the port unusable: the device list's
    // entry for the same modem remembers why.
    void portFailed(const ModemEntry &modem, const PortProblem &problem) override
    {
        for (LineDevice &d : devices)
            if (d.modem.port == modem.port)
                d.problem = problem;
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

// Looks at the device's port now and remembers what is wrong with it.
bool deviceAvailable(LineDevice &d)
{
    d.problem = d.spec.kind == PortSpec::Invalid ? badPort(d.modem.port)
              : d.spec.kind == PortSpec::Tcp || d.spec.kind == PortSpec::Tls ? PortProblem()
                                                                              : inspectDevice(d.spec.path);
    return d.problem.ok();
}

LineDevice *deviceAt(quint32 id)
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
        LineDevice d;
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
    LineDevice *d = deviceAt(deviceId);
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
    LineDevice *d = deviceAt(deviceId);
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
    LineDevice *d = deviceAt(it->deviceId);
    if (!d)
        return LINEERR_NODEVICE;
    // Only what a modem dials reaches the dial command.
    const QString address = destAddress.trimmed();
    if (d->spec.kind == PortSpec::Hayes && (address.isEmpty() || !isDialable(address)))
        return LINEERR_INVALADDRESS;
    const quint32 handle = l->newHandle();
    Call *call = nullptr;
    switch (d->spec.kind) {
    case PortSpec::Hayes: call = newHayesCall(*l, handle, *d, loadLocation().pulse); break;
    case PortSpec::Direct: call = newDirectCall(*l, handle, *d); break;
    case PortSpec::Tcp:
    case PortSpec::Tls: call = newNetworkCall(*l, handle, *d); break;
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
    LineDevice *d = deviceAt(deviceId);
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
    LineDevice *d = deviceAt(deviceId);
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
    LineDevice *d = deviceAt(deviceId);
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
    QVector<LineDevice> devs;
    for (int i = 0; i < modems.size(); ++i) {
        LineDevice d;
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
    const LineDevice *d = deviceAt(deviceId);
    return d ? d->problem.explanation() : QString();
}

quint32 lineDeviceCount()
{
    return quint32(lib()->devices.size());
}

} // namespace Telephony
