#pragma once
// Our own small line library: the line operations the line-control code
// calls, with the published numeric values of the error codes, call states
// and messages, so that every log text reads as a telephony log should.
//
// Line devices are the modems of the settings store's [Modems] section, in
// that order. A modem's Port is a serial device with a Hayes AT modem on it,
// "direct:PATH" (a terminal wired to a serial port, connected as soon as the
// port opens), or "tcp:HOST:PORT" / "tls:HOST:PORT" (a paging terminal on the
// network, connected when the connection opens; TLS checks the certificate).
//
// Everything runs on the UI thread. Line messages (call states, replies to
// asynchronous requests) are queued and delivered to the callback given to
// lineInitialize from the event loop, never from inside the call that caused
// them. The library is an object its user owns (LineLibrary); the list of
// modems and the dialling location are passed into its device registry, and
// its dialogs are the line layer's (LineDialogs).
#include "platform/telephony/varstring.h"

#include <QByteArray>
#include <QString>

#include <QVector>

#include <functional>
#include <memory>

class QWidget;
struct DeviceConfig;
struct DialLocation;

namespace Telephony {

// --- error codes (negative 32-bit results) ---
constexpr qint32 err(quint32 v) { return static_cast<qint32>(v); }
constexpr qint32 LINEERR_ALLOCATED = err(0x80000001);
constexpr qint32 LINEERR_BADDEVICEID = err(0x80000002);
constexpr qint32 LINEERR_CALLUNAVAIL = err(0x80000005);
constexpr qint32 LINEERR_INCOMPATIBLEAPIVERSION = err(0x8000000C);
constexpr qint32 LINEERR_INCOMPATIBLEEXTVERSION = err(0x8000000D);
constexpr qint32 LINEERR_INUSE = err(0x8000000F);
constexpr qint32 LINEERR_INVALADDRESS = err(0x80000010);
constexpr qint32 LINEERR_INVALAPPHANDLE = err(0x80000014);
constexpr qint32 LINEERR_INVALCALLHANDLE = err(0x80000018);
constexpr qint32 LINEERR_INVALCALLSTATE = err(0x8000001C);
constexpr qint32 LINEERR_INVALDEVICECLASS = err(0x80000023);
constexpr qint32 LINEERR_INVALLINEHANDLE = err(0x8000002B);
constexpr qint32 LINEERR_INVALMEDIAMODE = err(0x8000002F);
constexpr qint32 LINEERR_INVALPARAM = err(0x80000032);
constexpr qint32 LINEERR_INVALPOINTER = err(0x80000035);
constexpr qint32 LINEERR_NODEVICE = err(0x80000042);
constexpr qint32 LINEERR_NOMEM = err(0x80000044);
constexpr qint32 LINEERR_OPERATIONFAILED = err(0x80000048);
constexpr qint32 LINEERR_OPERATIONUNAVAIL = err(0x80000049);
constexpr qint32 LINEERR_RESOURCEUNAVAIL = err(0x8000004B);
constexpr qint32 LINEERR_STRUCTURETOOSMALL = err(0x8000004D);
constexpr qint32 LINEERR_UNINITIALIZED = err(0x80000050);
constexpr qint32 LINEERR_REINIT = err(0x80000052);

// --- call states ---
enum : quint32 {
    LINECALLSTATE_IDLE = 0x1,
    LINECALLSTATE_OFFERING = 0x2,
    LINECALLSTATE_ACCEPTED = 0x4,
    LINECALLSTATE_DIALTONE = 0x8,
    LINECALLSTATE_DIALING = 0x10,
    LINECALLSTATE_RINGBACK = 0x20,
    LINECALLSTATE_BUSY = 0x40,
    LINECALLSTATE_SPECIALINFO = 0x80,
    LINECALLSTATE_CONNECTED = 0x100,
    LINECALLSTATE_PROCEEDING = 0x200,
    LINECALLSTATE_ONHOLD = 0x400,
    LINECALLSTATE_CONFERENCED = 0x800,
    LINECALLSTATE_ONHOLDPENDCONF = 0x1000,
    LINECALLSTATE_ONHOLDPENDTRANSFER = 0x2000,
    LINECALLSTATE_DISCONNECTED = 0x4000,
    LINECALLSTATE_UNKNOWN = 0x8000,
};

// --- disconnect modes (dwParam2 of a disconnected call state) ---
enum : quint32 {
    LINEDISCONNECTMODE_NORMAL = 0x1,
    LINEDISCONNECTMODE_UNKNOWN = 0x2,
    LINEDISCONNECTMODE_REJECT = 0x4,
    LINEDISCONNECTMODE_BUSY = 0x20,
    LINEDISCONNECTMODE_NOANSWER = 0x40,
    LINEDISCONNECTMODE_BADADDRESS = 0x80,
    LINEDISCONNECTMODE_UNREACHABLE = 0x100,
    LINEDISCONNECTMODE_UNAVAIL = 0x800,
    LINEDISCONNECTMODE_NODIALTONE = 0x1000,
};

// --- messages ---
enum : quint32 {
    LINE_ADDRESSSTATE = 0,
    LINE_CALLINFO = 1,
    LINE_CALLSTATE = 2,
    LINE_CLOSE = 3,
    LINE_DEVSPECIFIC = 4,
    LINE_DEVSPECIFICFEATURE = 5,
    LINE_GATHERDIGITS = 6,
    LINE_GENERATE = 7,
    LINE_LINEDEVSTATE = 8,
    LINE_MONITORDIGITS = 9,
    LINE_MONITORMEDIA = 10,
    LINE_MONITORTONE = 11,
    LINE_REPLY = 12,
    LINE_REQUEST = 13,
};

enum : quint32 {
    LINEMEDIAMODE_UNKNOWN = 0x2,
    LINEMEDIAMODE_INTERACTIVEVOICE = 0x4,
    LINEMEDIAMODE_DATAMODEM = 0x10,
    LINEDIGITMODE_PULSE = 0x1,
    LINEDIGITMODE_DTMF = 0x2,
    LINEDIGITMODE_DTMFEND = 0x4,
    LINECALLPRIVILEGE_OWNER = 0x4,
    LINECALLSELECT_LINE = 0x1,
    STRINGFORMAT_ASCII = 1,
    STRINGFORMAT_BINARY = 4,
};

constexpr quint32 kApiVersionLow = 0x00010000;
constexpr quint32 kApiVersionHigh = 0x00010004;
// The one device class for data devices and device configuration.
inline const char *kDeviceClass = "comm/datamodem";

using LineCallback = std::function<void(quint32 hDevice, quint32 dwMessage, quint32 dwInstance,
                                        quint32 dwParam1, quint32 dwParam2, quint32 dwParam3)>;

// Device capabilities. dwUsedSize is 0 until lineGetDevCaps fills the record.
struct LineDevCaps {
    quint32 dwTotalSize = 2288;
    quint32 dwUsedSize = 0;
    quint32 dwStringFormat = 0;
    QString providerInfo;
    QString lineName;
    quint32 dwPermanentLineID = 0;
    quint32 dwMediaModes = 0;
    quint32 dwMonitorDigitModes = 0;
    quint32 dwMaxRate = 0;
};

struct LineCallParams {
    quint32 dwTotalSize = 2160;
    quint32 dwMediaMode = 0;
};

struct LineTranslateOutput {
    quint32 dwTotalSize = 1064;
    QString dialableString;
    QString displayableString;
    quint32 dwCurrentCountry = 0;
    quint32 dwDestCountry = 0;
};

class DataDevice;
class DeviceRegistry;
struct ModemEntry;

// The dialogs the library's dialog operations open. The line layer provides
// them: they read and write the settings store, which the library never
// touches. Each returns what the registry should hold afterwards.
class LineDialogs
{
public:
    virtual ~LineDialogs() = default;
    // The modem configuration dialog; false when cancelled.
    virtual bool editConfig(QWidget *owner, const QString &modemName, DeviceConfig *config) = 0;
    // The dialling-location dialog; the location as it is afterwards.
    virtual DialLocation editLocation(QWidget *owner) = 0;
    // The modems dialog; the modem list as it is afterwards.
    virtual QVector<ModemEntry> editModems(QWidget *owner) = 0;
    // The add-modem dialog; true when a modem was added.
    virtual bool addModem(QWidget *owner, QVector<ModemEntry> *modems) = 0;
};

// One instance of the library: its devices (the registry, filled by the
// caller with the modem list and the dialling location), its open lines and
// calls, and the data devices it has handed out. The owner keeps it for as
// long as any of its handles are in use.
class LineLibrary
{
public:
    LineLibrary();
    ~LineLibrary();
    LineLibrary(const LineLibrary &) = delete;
    LineLibrary &operator=(const LineLibrary &) = delete;

    DeviceRegistry &registry();
    void setDialogs(LineDialogs *dialogs);

    qint32 lineInitialize(quint32 *lineApp, LineCallback callback, const QString &appName,
                          quint32 *numDevs);
    qint32 lineShutdown(quint32 lineApp);
    qint32 lineNegotiateAPIVersion(quint32 lineApp, quint32 deviceId, quint32 apiLow,
                                   quint32 apiHigh, quint32 *apiVersion, quint32 *extensionId);
    qint32 lineGetDevCaps(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                          quint32 extVersion, LineDevCaps *caps);
    qint32 lineOpen(quint32 lineApp, quint32 deviceId, quint32 *hLine, quint32 apiVersion,
                    quint32 extVersion, quint32 callbackInstance, quint32 privileges,
                    quint32 mediaModes, const LineCallParams *params);
    // >= 0: request identifier (a LINE_REPLY follows); < 0: error.
    qint32 lineMakeCall(quint32 hLine, quint32 *hCall, const QString &destAddress,
                        quint32 countryCode, const LineCallParams *params);
    qint32 lineDrop(quint32 hCall, const QByteArray &userUserInfo);
    qint32 lineDeallocateCall(quint32 hCall);
    qint32 lineClose(quint32 hLine);
    // For "comm/datamodem" the variable data is the 32-bit data-device handle
    // (little-endian) that the serial link opens; it is valid while the call
    // is connected.
    qint32 lineGetID(quint32 hLine, quint32 addressId, quint32 hCall, quint32 select,
                     QByteArray *deviceId, const QString &deviceClass);
    qint32 lineGetDevConfig(quint32 deviceId, QByteArray *deviceConfig, const QString &deviceClass);
    qint32 lineSetDevConfig(quint32 deviceId, const QByteArray &config, const QString &deviceClass);
    // Opens the modem configuration dialog on configIn (empty: the modem's
    // current configuration) and writes the result into the VARSTRING configOut.
    qint32 lineConfigDialogEdit(quint32 deviceId, QWidget *owner, const QString &deviceClass,
                                const QByteArray &configIn, QByteArray *configOut);
    qint32 lineTranslateAddress(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                                const QString &addressIn, quint32 card, quint32 options,
                                LineTranslateOutput *out);
    // The dialling-location dialog.
    qint32 lineTranslateDialog(quint32 lineApp, quint32 deviceId, quint32 apiVersion,
                               QWidget *owner, const QString &addressIn);
    // The modems dialog (list, add, edit, remove, query).
    qint32 lineConfigProvider(QWidget *owner, quint32 providerId);
    // The add-modem dialog; 0 when a modem was added.
    qint32 lineAddModem(QWidget *owner);
    // Country and city code of the current location, each at most 7
    // characters (8-byte buffers with their NUL, as the callers expect).
    qint32 tapiGetLocationInfo(QByteArray *countryCode, QByteArray *cityCode);

    // Why the device was last found unusable (its capabilities refused, its
    // line not opened or its port not had for a call), in words for the
    // user; empty when nothing was wrong.
    QString deviceProblem(quint32 deviceId) const;
    // Number of line devices now (the modem dialogs can change it).
    quint32 lineDeviceCount() const;
    // The data device behind a handle from lineGetID; null when the handle
    // is not (or no longer) a connected call's.
    DataDevice *dataDevice(qint32 handle) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Telephony
