/*
 * Implements LineLibrary: one application session, the lines it opens on registry devices, the
 * calls made on those lines, and handles to the calls' data devices. Impl keeps these in hash
 * tables keyed by handles from one counter. It is also the LineEvents sink the calls report
 * through, and it posts their messages to the callback from the event loop. lineInitialize must
 * come first, since the app-level functions check its handle; lineOpen then gives a line, and
 * lineMakeCall picks the call type from the device's port kind and starts it. lineDrop,
 * lineDeallocateCall, lineClose and lineShutdown end things in widening scope, and the remaining
 * functions work on configuration, location and the modem list through the registry and dialogs.
 */
#include "platform/telephony/telephony.h"

#include "platform/telephony/call.h"
#include "platform/telephony/datadevice.h"
#include "platform/telephony/devconfig.h"
#include "platform/telephony/deviceregistry.h"
#include "platform/telephony/directcall.h"
#include "platform/telephony/hayescall.h"
#include "platform/telephony/location.h"
#include "platform/telephony/modemsettings.h"
#include "platform/telephony/networkcall.h"
#include "platform/telephony/portcheck.h"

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

// One open line: its handle, its registry device, and at most one current call, held by a QPointer
// that goes null once the call is deleted.
struct Line {
    quint32 handle = 0;
    quint32 deviceId = 0;
    QPointer<Call> call;
};

} // namespace

class LineLibrary::Impl : public QObject, public LineEvents
{
public:
    DeviceRegistry registry;
    LineDialogs *dialogs = nullptr;
    quint32 app = 0;
    LineCallback callback;
    // lines is keyed by line handle, calls by call handle, and dataDevices by the handle lineGetID
    // gave out; lineShutdown empties all three.
    QHash<quint32, Line> lines;
    QHash<quint32, QPointer<Call>> calls;
    QHash<qint32, QPointer<DataDevice>> dataDevices;
    // App, line, call and data-device handles all come from this one increasing counter, so they
    // do not collide while it does not wrap.
    quint32 nextHandle = 0x10000;
    qint32 nextRequest = 1;
    // Raised by lineShutdown; post() compares against it to drop messages from a session that has
    // ended.
    quint32 generation = 0;

    ~Impl() override
    {
        // The calls (our children) end while the library they report to is
        // still whole.
        const QObjectList kids = children();
        // A copy of the list is taken first, because deleting a child removes it from children().
        qDeleteAll(kids);
    }

    // Delivers a line message from the event loop, and only to the session
    // that was current when it was posted.
    void post(quint32 hDevice, quint32 msg, quint32 p1, quint32 p2 = 0, quint32 p3 = 0) override
    {
        // Captured when posted: a message posted in generation 3 and delivered after lineShutdown
        // raised it to 4 is discarded.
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
    void portFailed(const ModemEntry &modem, const PortProblem &problem) override
    {
        registry.portFailed(modem, problem);
    }
    quint32 newHandle() { return nextHandle++; }
    qint32 newRequest()
    {
        const qint32 r = nextRequest++;
        // Request ids stay positive: after the largest qint32, numbering starts again at 1, so a
        // request id is never 0 or negative.
        if (nextRequest <= 0)
            nextRequest = 1;
        return r;
    }
    LineDevice *deviceAt(quint32 id) { return registry.at(id); }
    bool validApp(quint32 handle) const { return handle != 0 && handle == app; }
    Call *callFor(quint32 hCall) const { return calls.value(hCall).data(); }
    void endCall(quint32 hCall)
    {
        QPointer<Call> c = calls.take(hCall);
        // Clearing the line's pointer lets a new call be made on that line; deleteLater defers
        // destruction to the event loop.
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it->call == c)
                it->call = nullptr;
        if (c)
            c->deleteLater();
    }
};

LineLibrary::LineLibrary() : d(new Impl) {}

LineLibrary::~LineLibrary() = default;

DeviceRegistry &LineLibrary::registry()
{
    return d->registry;
}

void LineLibrary::setDialogs(LineDialogs *dialogs)
{
    d->dialogs = dialogs;
}

qint32 LineLibrary::lineInitialize(quint32 *lineApp, LineCallback callback, const QString &appName,
                      quint32 *numDevs)
{
    if (!lineApp || !numDevs)
        return LINEERR_INVALPOINTER;
    if (appName.isEmpty())
        return LINEERR_INVALPARAM;
    Impl *const l = d.get();
    // A second initialize first shuts down the earlier session, so only one app handle is valid at
    // a time.
    if (l->app != 0)
        lineShutdown(l->app);
    // The devices are the registry's as the owner last set them.
    l->app = l->newHandle();
    l->callback = std::move(callback);
    *lineApp = l->app;
    *numDevs = l->registry.count();
    return 0;
}

qint32 LineLibrary::lineShutdown(quint32 lineApp)
{
    Impl *const l = d.get();
    if (!l->validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    ++l->generation; // messages not yet delivered are dropped
    // Calls are deleted at once, not deferred, so none survives the tables being cleared below.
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

qint32 LineLibrary::lineNegotiateAPIVersion(quint32 lineApp, quint32 deviceId, quint32 apiLow,
                               quint32 apiHigh, quint32 *apiVersion, quint32 *extensionId)
{
    Impl *const l = d.get();
    if (!l->validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!l->deviceAt(deviceId))
        return LINEERR_BADDEVICEID;
    if (!apiVersion)
        return LINEERR_INVALPOINTER;
    // A range that is inverted or lies wholly outside the supported one is refused. Otherwise the
    // result is the lower of apiHigh and kApiVersionHigh: an app that allows more than
    // kApiVersionHigh gets kApiVersionHigh.
    if (apiLow > kApiVersionHigh || apiHigh < kApiVersionLow || apiLow > apiHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = qMin(apiHigh, kApiVersionHigh);
    if (extensionId)
        *extensionId = 0;
    return 0;
}

qint32 LineLibrary::lineGetDevCaps(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                      quint32 extVersion, LineDevCaps *caps)
{
    Impl *const l = d.get();
    if (!l->validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    LineDevice *dev = l->deviceAt(deviceId);
    if (!dev)
        return LINEERR_BADDEVICEID;
    if (apiVersion < kApiVersionLow || apiVersion > kApiVersionHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    if (!caps)
        return LINEERR_INVALPOINTER;
    if (caps->dwTotalSize < 236)
        return LINEERR_STRUCTURETOOSMALL;
    // Devices the registry finds unavailable give NODEVICE here and in lineOpen.
    if (!l->registry.checkAvailable(*dev))
        return LINEERR_NODEVICE;
    caps->dwUsedSize = caps->dwTotalSize;
    caps->dwStringFormat = STRINGFORMAT_ASCII;
    caps->lineName = dev->modem.name;
    switch (dev->spec.kind) {
    case PortSpec::Hayes:
        caps->providerInfo = QStringLiteral("Hayes modem on ") + dev->spec.path;
        break;
    case PortSpec::Direct:
        caps->providerInfo = QStringLiteral("Direct line on ") + dev->spec.path;
        break;
    default:
        caps->providerInfo = QStringLiteral("Network terminal at ") + dev->modem.port;
        break;
    }
    caps->dwPermanentLineID = deviceId;
    caps->dwMediaModes = LINEMEDIAMODE_DATAMODEM;
    caps->dwMonitorDigitModes = 0;
    // Network terminals report no maximum rate; the configured speed applies only to serial ports.
    caps->dwMaxRate = dev->spec.kind == PortSpec::Tcp || dev->spec.kind == PortSpec::Tls
                          ? 0 : dev->config.speed;
    return 0;
}

qint32 LineLibrary::lineOpen(quint32 lineApp, quint32 deviceId, quint32 *hLine, quint32 apiVersion,
                quint32 extVersion, quint32, quint32 privileges, quint32 mediaModes,
                const LineCallParams *)
{
    Impl *const l = d.get();
    if (!l->validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    LineDevice *dev = l->deviceAt(deviceId);
    if (!dev)
        return LINEERR_BADDEVICEID;
    if (!hLine)
        return LINEERR_INVALPOINTER;
    if (apiVersion < kApiVersionLow || apiVersion > kApiVersionHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    // Data-modem media is required unless privileges equals 1.
    if (!(mediaModes & LINEMEDIAMODE_DATAMODEM) && privileges != 1)
        return LINEERR_INVALMEDIAMODE;
    if (!l->registry.checkAvailable(*dev))
        return LINEERR_NODEVICE;
    // Opening a line only records it; no call exists until lineMakeCall.
    Line line;
    line.handle = l->newHandle();
    line.deviceId = deviceId;
    l->lines.insert(line.handle, line);
    *hLine = line.handle;
    return 0;
}

qint32 LineLibrary::lineMakeCall(quint32 hLine, quint32 *hCall, const QString &destAddress, quint32,
                    const LineCallParams *params)
{
    Impl *const l = d.get();
    auto it = l->lines.find(hLine);
    if (it == l->lines.end())
        return LINEERR_INVALLINEHANDLE;
    if (!hCall)
        return LINEERR_INVALPOINTER;
    if (params && params->dwMediaMode != 0 && !(params->dwMediaMode & LINEMEDIAMODE_DATAMODEM))
        return LINEERR_INVALMEDIAMODE;
    // One call per line: while the line's call is alive, another lineMakeCall gives INUSE.
    if (it->call)
        return LINEERR_INUSE;
    LineDevice *dev = l->deviceAt(it->deviceId);
    if (!dev)
        return LINEERR_NODEVICE;
    // Only what a modem dials reaches the dial command.
    const QString address = destAddress.trimmed();
    // Only Hayes devices require a non-empty dialable address.
    if (dev->spec.kind == PortSpec::Hayes && (address.isEmpty() || !isDialable(address)))
        return LINEERR_INVALADDRESS;
    const quint32 handle = l->newHandle();
    Call *call = nullptr;
    switch (dev->spec.kind) {
    case PortSpec::Hayes: call = newHayesCall(*l, handle, *dev, l->registry.location().pulse); break;
    case PortSpec::Direct: call = newDirectCall(*l, handle, *dev); break;
    case PortSpec::Tcp:
    case PortSpec::Tls: call = newNetworkCall(*l, handle, *dev); break;
    default: return LINEERR_NODEVICE;
    }
    // Parenting to Impl lets ~Impl delete calls that are still alive.
    call->setParent(l);
    const qint32 request = l->newRequest();
    Call *earlier = dev->holder.data();
    // Network kinds never wait, since each call opens its own connection instead of holding a
    // shared port.
    if (earlier && earlier->holdsDevice() && earlier->isEnding() && dev->spec.kind != PortSpec::Tcp
        && dev->spec.kind != PortSpec::Tls) {
        // An earlier call of ours still has the port: it is hanging up (the
        // escape and ATH0 take a few seconds). The redial goes ahead when
        // the port comes free instead of finding it held.
        QPointer<Call> next = call;
        earlier->whenReleased([next, address, request] {
            // A deferred start is skipped if the call was deleted or reached IDLE before the port
            // came free.
            if (!next || next->state() == LINECALLSTATE_IDLE)
                return; // dropped or released meanwhile
            const qint32 r = next->start(address, request);
            if (r != 0)
                next->failedToStart(request, r);
        });
    } else {
        // On a failed start the call is deleted and the error returned, and no handle is recorded.
        const qint32 r = call->start(address, request);
        if (r != 0) {
            delete call;
            return r;
        }
    }
    // Recorded even when the start is deferred, so a drop or deallocate made before the port comes
    // free still finds the call.
    dev->holder = call;
    l->calls.insert(handle, call);
    it->call = call;
    *hCall = handle;
    return request;
}

qint32 LineLibrary::lineDrop(quint32 hCall, const QByteArray &)
{
    Impl *const l = d.get();
    Call *c = l->callFor(hCall);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    if (c->state() == LINECALLSTATE_IDLE)
        return LINEERR_INVALCALLSTATE;
    const qint32 request = l->newRequest();
    // The call is told of the drop before drop() runs.
    c->dropRequested();
    c->drop(request);
    return request;
}

qint32 LineLibrary::lineDeallocateCall(quint32 hCall)
{
    Impl *const l = d.get();
    if (!l->callFor(hCall))
        return LINEERR_INVALCALLHANDLE;
    // A call released while still up is ended without further messages.
    l->endCall(hCall);
    return 0;
}

qint32 LineLibrary::lineClose(quint32 hLine)
{
    Impl *const l = d.get();
    auto it = l->lines.find(hLine);
    if (it == l->lines.end())
        return LINEERR_INVALLINEHANDLE;
    // Closing a line ends the calls on it.
    for (auto c = l->calls.begin(); c != l->calls.end();) {
        // Only the call this line points to is deleted, and at once rather than through
        // deleteLater; other lines' calls stay.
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

qint32 LineLibrary::lineGetID(quint32 hLine, quint32, quint32 hCall, quint32 select, QByteArray *deviceId,
                 const QString &deviceClass)
{
    Impl *const l = d.get();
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
        call = l->callFor(hCall);
        if (!call)
            return LINEERR_INVALCALLHANDLE;
    }
    qint32 handle = 0;
    // Entries whose data device has been destroyed are removed before the search.
    l->dataDevices.removeIf([](const auto &entry) { return entry.value().isNull(); });
    // The same data device keeps its handle across repeated lineGetID calls; a new handle is taken
    // only the first time.
    if (call && call->dataDevice() && call->dataDevice()->isOpen()) {
        for (auto it = l->dataDevices.cbegin(); it != l->dataDevices.cend(); ++it)
            if (it.value() == call->dataDevice())
                handle = it.key();
        if (handle == 0) {
            handle = qint32(l->newHandle());
            l->dataDevices.insert(handle, call->dataDevice());
        }
    }
    // The handle is written as 4 little-endian bytes. When there is no open data device, 0 is
    // written and OPERATIONUNAVAIL returned.
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(handle, data.data());
    VarString::fill(deviceId, data, STRINGFORMAT_BINARY);
    return handle == 0 ? LINEERR_OPERATIONUNAVAIL : 0;
}

DataDevice *LineLibrary::dataDevice(qint32 handle) const
{
    return d->dataDevices.value(handle).data();
}

qint32 LineLibrary::lineGetDevConfig(quint32 deviceId, QByteArray *deviceConfig, const QString &deviceClass)
{
    Impl *const l = d.get();
    LineDevice *dev = l->deviceAt(deviceId);
    if (!dev)
        return LINEERR_BADDEVICEID;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    if (!deviceConfig || VarString::totalSize(*deviceConfig) < VarString::kHeaderSize
        || deviceConfig->size() < VarString::kHeaderSize)
        return LINEERR_STRUCTURETOOSMALL;
    VarString::fill(deviceConfig, dev->config.toBlob(), STRINGFORMAT_BINARY);
    return 0;
}

qint32 LineLibrary::lineSetDevConfig(quint32 deviceId, const QByteArray &config, const QString &deviceClass)
{
    Impl *const l = d.get();
    LineDevice *dev = l->deviceAt(deviceId);
    if (!dev)
        return LINEERR_BADDEVICEID;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    DeviceConfig c;
    QString why;
    if (!DeviceConfig::fromBlob(config, &c, &why)) {
        qCInfo(lcSerialLine, "refused a device configuration: %s", qPrintable(why));
        return LINEERR_INVALPARAM;
    }
    // An empty blob passes fromBlob and is then replaced by the modem's stored configuration,
    // which resets the device to its defaults.
    if (config.isEmpty())
        DeviceConfig::fromBlob(dev->modem.config, &c); // the modem's own defaults
    dev->config = c;
    return 0;
}

qint32 LineLibrary::lineConfigDialogEdit(quint32 deviceId, QWidget *owner, const QString &deviceClass,
                            const QByteArray &configIn, QByteArray *configOut)
{
    Impl *const l = d.get();
    LineDevice *dev = l->deviceAt(deviceId);
    if (!dev)
        return LINEERR_BADDEVICEID;
    if (deviceClass != QLatin1String(kDeviceClass))
        return LINEERR_INVALDEVICECLASS;
    if (!configOut || VarString::totalSize(*configOut) < VarString::kHeaderSize)
        return LINEERR_STRUCTURETOOSMALL;
    // Starts from the current configuration, which a non-empty configIn replaces. Only configOut
    // gets the edited result; dev->config is unchanged.
    DeviceConfig c = dev->config;
    if (!configIn.isEmpty() && !DeviceConfig::fromBlob(configIn, &c))
        return LINEERR_INVALPARAM;
    // A missing dialogs object or a dialog that returns false gives OPERATIONFAILED, and configOut
    // is not written.
    if (!l->dialogs || !l->dialogs->editConfig(owner, dev->modem.name, &c))
        return LINEERR_OPERATIONFAILED;
    VarString::fill(configOut, c.toBlob(), STRINGFORMAT_BINARY);
    return 0;
}

qint32 LineLibrary::lineTranslateAddress(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                            const QString &addressIn, quint32, quint32,
                            LineTranslateOutput *out)
{
    Impl *const l = d.get();
    if (!l->validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!l->deviceAt(deviceId))
        return LINEERR_BADDEVICEID;
    if (apiVersion < kApiVersionLow || apiVersion > kApiVersionHigh)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (!out)
        return LINEERR_INVALPOINTER;
    const DialLocation loc = l->registry.location();
    QString dialable, displayable;
    if (translateAddress(loc, addressIn, &dialable, &displayable) != TranslateResult::Ok)
        return LINEERR_INVALADDRESS;
    out->dialableString = dialable;
    out->displayableString = displayable;
    // toUInt gives 0 for an empty or non-numeric country code.
    out->dwCurrentCountry = loc.countryCode.toUInt();
    return 0;
}

qint32 LineLibrary::lineTranslateDialog(quint32 lineApp, quint32 deviceId, quint32, QWidget *owner,
                           const QString &)
{
    Impl *const l = d.get();
    if (!l->validApp(lineApp))
        return LINEERR_INVALAPPHANDLE;
    if (deviceId != 0 && !l->deviceAt(deviceId))
        return LINEERR_BADDEVICEID;
    if (!l->dialogs)
        return LINEERR_OPERATIONUNAVAIL;
    // Whatever editLocation returns is stored.
    l->registry.setLocation(l->dialogs->editLocation(owner));
    return 0;
}

// The modem dialogs change the list: the library sees the modems as they are
// afterwards at once (each with its own configuration again).
qint32 LineLibrary::lineConfigProvider(QWidget *owner, quint32)
{
    if (!d->dialogs)
        return LINEERR_OPERATIONUNAVAIL;
    d->registry.setModems(d->dialogs->editModems(owner));
    return 0;
}

qint32 LineLibrary::lineAddModem(QWidget *owner)
{
    if (!d->dialogs)
        return LINEERR_OPERATIONUNAVAIL;
    QVector<ModemEntry> modems;
    const bool added = d->dialogs->addModem(owner, &modems);
    // The modem list is replaced even when no modem was added.
    d->registry.setModems(modems);
    return added ? 0 : LINEERR_OPERATIONFAILED;
}

qint32 LineLibrary::tapiGetLocationInfo(QByteArray *countryCode, QByteArray *cityCode)
{
    Impl *const l = d.get();
    if (!countryCode || !cityCode)
        return LINEERR_INVALPOINTER;
    const DialLocation loc = l->registry.location();
    // 8-byte buffers: at most 7 characters and the NUL.
    *countryCode = loc.countryCode.toLatin1().left(7) + '\0';
    *cityCode = loc.cityCode.toLatin1().left(7) + '\0';
    return 0;
}

QString LineLibrary::deviceProblem(quint32 deviceId) const
{
    const LineDevice *dev = d->registry.at(deviceId);
    // An unknown id gives an empty string, the same as a device that has no problem.
    return dev ? dev->problem.explanation() : QString();
}

quint32 LineLibrary::lineDeviceCount() const
{
    return d->registry.count();
}

} // namespace Telephony
