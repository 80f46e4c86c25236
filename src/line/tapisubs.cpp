/*
 * Wraps the line library for the program: it starts and stops the library, lists devices with
 * their capabilities, opens a line, places, drops and releases calls, fetches the data-port handle
 * and reads, edits and applies device configurations. Each result is logged to the debug panes,
 * with error codes turned into names. LineApp, LineHandle and CallHandle hold the current session,
 * line and call, and m_callLines maps each placed call to the line it was placed on. Because of
 * that map, a call that ends after the next one was placed releases only its own line. The usual
 * order is InitializeTapi, OpenLine, MakeCall, and then ReleaseCall once the window reacts to the
 * call states passed on by LineCallback.
 */
#include "line/tapisubs.h"

#include "diagnostics/debugpanes.h"
#include "platform/telephony/deviceregistry.h"
#include "platform/telephony/modemsettings.h"
#include "platform/telephony/telephonydialogs.h"

#include <QComboBox>

using namespace Telephony;

namespace {

// Named by the line error codes 0x80000001 to 0x8000005C, which skip 4 and 0x31. That is 92 codes
// less the two gaps, giving the 90 names checked below, and TapiErrorText maps a code to its
// index.
const char *const kLineErrorNames[] = {
    "LINEERR_ALLOCATED", "LINEERR_BADDEVICEID", "LINEERR_BEARERMODEUNAVAIL",
    "LINEERR_CALLUNAVAIL", "LINEERR_COMPLETIONOVERRUN", "LINEERR_CONFERENCEFULL",
    "LINEERR_DIALBILLING", "LINEERR_DIALDIALTONE", "LINEERR_DIALPROMPT", "LINEERR_DIALQUIET",
    "LINEERR_INCOMPATIBLEAPIVERSION", "LINEERR_INCOMPATIBLEEXTVERSION",
    "LINEERR_INIFILECORRUPT", "LINEERR_INUSE", "LINEERR_INVALADDRESS",
    "LINEERR_INVALADDRESSID", "LINEERR_INVALADDRESSMODE", "LINEERR_INVALADDRESSSTATE",
    "LINEERR_INVALAPPHANDLE", "LINEERR_INVALAPPNAME", "LINEERR_INVALBEARERMODE",
    "LINEERR_INVALCALLCOMPLMODE", "LINEERR_INVALCALLHANDLE", "LINEERR_INVALCALLPARAMS",
    "LINEERR_INVALCALLPRIVILEGE", "LINEERR_INVALCALLSELECT", "LINEERR_INVALCALLSTATE",
    "LINEERR_INVALCALLSTATELIST", "LINEERR_INVALCARD", "LINEERR_INVALCOMPLETIONID",
    "LINEERR_INVALCONFCALLHANDLE", "LINEERR_INVALCONSULTCALLHANDLE",
    "LINEERR_INVALCOUNTRYCODE", "LINEERR_INVALDEVICECLASS", "LINEERR_INVALDEVICEHANDLE",
    "LINEERR_INVALDIALPARAMS", "LINEERR_INVALDIGITLIST", "LINEERR_INVALDIGITMODE",
    "LINEERR_INVALDIGITS", "LINEERR_INVALEXTVERSION", "LINEERR_INVALGROUPID",
    "LINEERR_INVALLINEHANDLE", "LINEERR_INVALLINESTATE", "LINEERR_INVALLOCATION",
    "LINEERR_INVALMEDIALIST", "LINEERR_INVALMEDIAMODE", "LINEERR_INVALMESSAGEID",
    "LINEERR_INVALPARAM", "LINEERR_INVALPARKID", "LINEERR_INVALPARKMODE",
    "LINEERR_INVALPOINTER", "LINEERR_INVALPRIVSELECT", "LINEERR_INVALRATE",
    "LINEERR_INVALREQUESTMODE", "LINEERR_INVALTERMINALID", "LINEERR_INVALTERMINALMODE",
    "LINEERR_INVALTIMEOUT", "LINEERR_INVALTONE", "LINEERR_INVALTONELIST",
    "LINEERR_INVALTONEMODE", "LINEERR_INVALTRANSFERMODE", "LINEERR_LINEMAPPERFAILED",
    "LINEERR_NOCONFERENCE", "LINEERR_NODEVICE", "LINEERR_NODRIVER", "LINEERR_NOMEM",
    "LINEERR_NOREQUEST", "LINEERR_NOTOWNER", "LINEERR_NOTREGISTERED",
    "LINEERR_OPERATIONFAILED", "LINEERR_OPERATIONUNAVAIL", "LINEERR_RATEUNAVAIL",
    "LINEERR_RESOURCEUNAVAIL", "LINEERR_REQUESTOVERRUN", "LINEERR_STRUCTURETOOSMALL",
    "LINEERR_TARGETNOTFOUND", "LINEERR_TARGETSELF", "LINEERR_UNINITIALIZED",
    "LINEERR_USERUSERINFOTOOBIG", "LINEERR_REINIT", "LINEERR_ADDRESSBLOCKED",
    "LINEERR_BILLINGREJECTED", "LINEERR_INVALFEATURE", "LINEERR_NOMULTIPLEINSTANCE",
    "LINEERR_INVALAGENTID", "LINEERR_INVALAGENTGROUP", "LINEERR_INVALPASSWORD",
    "LINEERR_INVALAGENTSTATE", "LINEERR_INVALAGENTACTIVITY", "LINEERR_DIALVOICEDETECT",
};
static_assert(sizeof kLineErrorNames / sizeof *kLineErrorNames == 90);

// Phone error codes run from 0x90000001 to 0x90000023 with a gap at 0x1E: 35 codes less 1 gives
// the 34 names.
const char *const kPhoneErrorNames[] = {
    "PHONEERR_ALLOCATED", "PHONEERR_BADDEVICEID", "PHONEERR_INCOMPATIBLEAPIVERSION",
    "PHONEERR_INCOMPATIBLEEXTVERSION", "PHONEERR_INIFILECORRUPT", "PHONEERR_INUSE",
    "PHONEERR_INVALAPPHANDLE", "PHONEERR_INVALAPPNAME", "PHONEERR_INVALBUTTONLAMPID",
    "PHONEERR_INVALBUTTONMODE", "PHONEERR_INVALBUTTONSTATE", "PHONEERR_INVALDATAID",
    "PHONEERR_INVALDEVICECLASS", "PHONEERR_INVALEXTVERSION", "PHONEERR_INVALHOOKSWITCHDEV",
    "PHONEERR_INVALHOOKSWITCHMODE", "PHONEERR_INVALLAMPMODE", "PHONEERR_INVALPARAM",
    "PHONEERR_INVALPHONEHANDLE", "PHONEERR_INVALPHONESTATE", "PHONEERR_INVALPOINTER",
    "PHONEERR_INVALPRIVILEGE", "PHONEERR_INVALRINGMODE", "PHONEERR_NODEVICE",
    "PHONEERR_NODRIVER", "PHONEERR_NOMEM", "PHONEERR_NOTOWNER", "PHONEERR_OPERATIONFAILED",
    "PHONEERR_OPERATIONUNAVAIL", "PHONEERR_RESOURCEUNAVAIL", "PHONEERR_REQUESTOVERRUN",
    "PHONEERR_STRUCTURETOOSMALL", "PHONEERR_UNINITIALIZED", "PHONEERR_REINIT",
};
static_assert(sizeof kPhoneErrorNames / sizeof *kPhoneErrorNames == 34);

// Indexed directly by message code, from 0 to 18.
const char *const kMessageNames[] = {
    "LINE_ADDRESSSTATE", "LINE_CALLINFO", "LINE_CALLSTATE", "LINE_CLOSE", "LINE_DEVSPECIFIC",
    "LINE_DEVSPECIFICFEATURE", "LINE_GATHERDIGITS", "LINE_GENERATE", "LINE_LINEDEVSTATE",
    "LINE_MONITORDIGITS", "LINE_MONITORMEDIA", "LINE_MONITORTONE", "LINE_REPLY",
    "LINE_REQUEST", "PHONE_BUTTON", "PHONE_CLOSE", "PHONE_DEVSPECIFIC", "PHONE_REPLY",
    "PHONE_STATE",
};

// Indexed by the bit position of a call state that has exactly one bit set.
const char *const kCallStateNames[] = {
    "LINECALLSTATE_IDLE", "LINECALLSTATE_OFFERING", "LINECALLSTATE_ACCEPTED",
    "LINECALLSTATE_DIALTONE", "LINECALLSTATE_DIALING", "LINECALLSTATE_RINGBACK",
    "LINECALLSTATE_BUSY", "LINECALLSTATE_SPECIALINFO", "LINECALLSTATE_CONNECTED",
    "LINECALLSTATE_PROCEEDING", "LINECALLSTATE_ONHOLD", "LINECALLSTATE_CONFERENCED",
    "LINECALLSTATE_ONHOLDPENDCONF", "LINECALLSTATE_ONHOLDPENDTRANSFER",
    "LINECALLSTATE_DISCONNECTED", "LINECALLSTATE_UNKNOWN",
};

// Text out of a platform string: NULs inside become blanks, the
// terminating one is dropped.
QString platformString(const QString &s)
{
    // Example: "ab\0cd\0" loses its final NUL and becomes "ab cd".
    QString t = s;
    if (t.endsWith(QChar(0)))
        t.chop(1);
    t.replace(QChar(0), u' ');
    return t;
}

QString fromBuffer(const QByteArray &b)
{
    // Decodes as Latin-1, turns NULs into blanks and trims the ends, so a buffer holding "44\0\0"
    // gives "44".
    QString t = QString::fromLatin1(b);
    t.replace(QChar(0), u' ');
    return t.trimmed();
}

} // namespace

namespace {

// The library's dialogs: the modem dialogs, reading and writing the
// settings store as the user accepts them.
class SettingsDialogs : public LineDialogs
{
public:
    bool editConfig(QWidget *owner, const QString &modemName, DeviceConfig *config) override
    {
        return editModemConfig(owner, modemName, config);
    }
    DialLocation editLocation(QWidget *owner) override
    {
        // Each edit runs the dialog, which writes the settings store, and then reads the store
        // back, so the library is handed what was saved.
        editDialLocation(owner);
        return loadLocation();
    }
    QVector<ModemEntry> editModems(QWidget *owner) override
    {
        Telephony::editModems(owner);
        return loadModems();
    }
    bool addModem(QWidget *owner, QVector<ModemEntry> *modems) override
    {
        // The modem list is reloaded whether or not a modem was added.
        const bool added = Telephony::addModem(owner);
        *modems = loadModems();
        return added;
    }
};

} // namespace

TAPISubs::TAPISubs(DebugPanes *log, QObject *parent)
    : QObject(parent), m_log(log), m_dialogs(new SettingsDialogs)
{
    // The library shows its dialogs through m_dialogs, which is owned here and lives as long as
    // this object.
    m_lines.setDialogs(m_dialogs.get());
}

TAPISubs::~TAPISubs()
{
    // Only a library that was initialized is shut down. InitializeTapi zeroes LineApp on failure,
    // and ShutdownTapi zeroes it too.
    if (LineApp)
        m_lines.lineShutdown(LineApp);
}

void TAPISubs::readLocation()
{
    m_lines.registry().setLocation(loadLocation());
}

void TAPISubs::log(const QString &text)
{
    if (m_log)
        m_log->AppendTapiLog(text);
}

void TAPISubs::logProblem(quint32 deviceId)
{
    // After the error code, what the user can do about it: the device, its
    // group, the program that holds it.
    const QString why = m_lines.deviceProblem(deviceId);
    // Nothing is logged when the library has no explanation for the device.
    if (!why.isEmpty())
        log(QStringLiteral("Line #") + QString::number(deviceId) + QStringLiteral(": ")
            + why);
}


QString TAPISubs::TapiErrorText(qint32 code)
{
    const quint32 u = quint32(code);
    const QString hex = QStringLiteral(" [") + QString::number(u, 16).toUpper() + u']';
    // Example: 0x80000005 is above the gap at 4, so its index is 4 less 1, which is 3, and the
    // result is "LINEERR_CALLUNAVAIL [80000005]". The codes 4 and 0x31 fall through to "Unknown
    // TAPI Error!".
    if (u >= 0x80000001u && u <= 0x8000005Cu && u != 0x80000004u && u != 0x80000031u) {
        // The line codes run on without a gap except at 4 and 0x31.
        quint32 index = u - 0x80000001u;
        if (u > 0x80000004u)
            --index;
        if (u > 0x80000031u)
            --index;
        return QLatin1String(kLineErrorNames[index]) + hex;
    }
    if (u >= 0x90000001u && u <= 0x90000023u && u != 0x9000001Eu) {
        quint32 index = u - 0x90000001u;
        if (u > 0x9000001Eu)
            --index;
        return QLatin1String(kPhoneErrorNames[index]) + hex;
    }
    return QStringLiteral("Unknown TAPI Error!") + hex;
}

QString TAPISubs::TapiMessageName(quint32 code)
{
    // Codes above 18 have no name; 12, for example, gives "LINE_REPLY [12]".
    const QString name = code <= 18 ? QLatin1String(kMessageNames[code])
                                    : QStringLiteral("Unknown Message");
    return name + QStringLiteral(" [") + QString::number(code) + u']';
}

QString TAPISubs::CallStateName(quint32 state)
{
    QString name = QStringLiteral("Unknown Call State");
    // Only a value equal to a single bit from 0 to 15 is named. The value 4 gives
    // "LINECALLSTATE_ACCEPTED [ 4]", while a combination such as 6 stays unknown.
    for (int bit = 0; bit < 16; ++bit)
        if (state == (1u << bit))
            name = QLatin1String(kCallStateNames[bit]);
    return name + QStringLiteral(" [ ") + QString::number(state) + u']';
}

QString TAPISubs::MediaModesText(quint32 bits)
{
    static const char *const names[] = {"UNKNOWN", "INTERACTIVEVOICE", "AUTOMATEDVOICE",
                                        "DATAMODEM", "G3FAX", "TDD", "G4FAX", "DIGITALDATA",
                                        "TELETEX", "VIDEOTEX", "TELEX", "MIXED", "ADSI"};
    QString t = QStringLiteral("LineMediaModes - \r\n");
    // Name i is tested against bit i+1, so "UNKNOWN" answers to 0x2 and "ADSI" to bit 13; bit 0 is
    // never listed.
    for (int i = 0; i < 13; ++i)
        if (bits & (2u << i))
            t += u'\t' + QLatin1String(names[i]) + QStringLiteral("\r\n");
    return t;
}

QString TAPISubs::DigitModesText(quint32 bits)
{
    QString t = QStringLiteral("LineDigitMonitorModes - \r\n");
    if (bits & LINEDIGITMODE_PULSE)
        t += QStringLiteral("\tPULSE\r\n");
    if (bits & LINEDIGITMODE_DTMF)
        t += QStringLiteral("\tDTMF\r\n");
    if (bits & LINEDIGITMODE_DTMFEND)
        t += QStringLiteral("\tDTMFEND\r\n");
    // NONE is written only when no bit among the low three is set.
    if (!(bits & 7))
        t += QStringLiteral("\tNONE\r\n");
    return t;
}

void TAPISubs::InitializeTapi()
{
    // lineInitialized is emitted before the library starts, whatever the result turns out to be.
    emit lineInitialized();
    // The library starts on the modems and the location as they are now.
    m_lines.registry().setModems(loadModems());
    readLocation();
    // Every line message reaches LineCallback through this lambda.
    const qint32 r = m_lines.lineInitialize(
        &LineApp,
        [this](quint32 h, quint32 m, quint32 i, quint32 p1, quint32 p2, quint32 p3) {
            LineCallback(h, m, i, p1, p2, p3);
        },
        QStringLiteral("Tellaro"), &LineDeviceCount);
    if (r == 0) {
        log(QStringLiteral("NumLineDevices: ") + QString::number(LineDeviceCount)
            + QStringLiteral(" - lineInitalize"));
    } else {
        // On failure both values are zeroed, so ListLineDevices lists nothing and the destructor
        // skips the shutdown.
        LineDeviceCount = 0;
        LineApp = 0;
        log(TapiErrorText(r) + QStringLiteral(" - lineInitalize"));
    }
}

void TAPISubs::ShutdownTapi()
{
    m_lines.lineShutdown(LineApp);
    LineApp = 0;
    LineHandle = 0;
    CallHandle = 0;
    m_callLines.clear();
}

void TAPISubs::QueryLineDevCaps(quint32 deviceId, LineDevCaps &caps)
{
    const QString id = QString::number(deviceId);
    qint32 r = m_lines.lineNegotiateAPIVersion(LineApp, deviceId, kApiVersionLow, kApiVersionHigh,
                                       &ApiVersion, nullptr);
    // Only a negative result counts as a failure here. A dwUsedSize of 0 tells ListLineDevices to
    // show the device as "Not Available".
    if (r < 0) {
        log(TapiErrorText(r) + QStringLiteral(" - LineNegAPI(") + id + u'}');
        caps.dwUsedSize = 0;
        return;
    }
    log(QStringLiteral("Line #") + id + QStringLiteral(" supports ver ")
        + QString::number(ApiVersion, 16).toUpper() + QStringLiteral(" - LineNegAPI"));
    caps.dwTotalSize = 2288;
    r = m_lines.lineGetDevCaps(LineApp, deviceId, kApiVersionHigh, 0, &caps);
    if (r != 0) {
        log(TapiErrorText(r) + QStringLiteral(" - lineGetDevCaps"));
        logProblem(deviceId);
        caps.dwUsedSize = 0;
        return;
    }
    // A caps structure that is not ASCII gets no further logging, and dwUsedSize is left as
    // lineGetDevCaps set it.
    if (caps.dwStringFormat != STRINGFORMAT_ASCII) {
        log(QStringLiteral("Line #") + id + QStringLiteral("LineDevCaps Not ASCII - Stuffed"));
        return;
    }
    log(QStringLiteral("LineDevCaps String Format is ASCII - Ok"));
    log(QStringLiteral("Line #") + id + QStringLiteral(" TSP Info:- ")
        + platformString(caps.providerInfo));
    log(QStringLiteral("Line #") + id + QStringLiteral(" Line Name:-") + platformString(caps.lineName));
    log(QStringLiteral("Line #") + id + QStringLiteral(", ") + MediaModesText(caps.dwMediaModes));
    log(QStringLiteral("Line #") + id + QStringLiteral(", ") + DigitModesText(caps.dwMonitorDigitModes));
}

void TAPISubs::ListLineDevices(QStringList &list)
{
    // With no devices the list is left as it was, not cleared.
    if (LineDeviceCount == 0)
        return;
    list.clear();
    // There is one entry per device id, in order, so a list index equals the device id.
    for (quint32 id = 0; id < LineDeviceCount; ++id) {
        LineDevCaps caps;
        QueryLineDevCaps(id, caps);
        list << (caps.dwUsedSize != 0 ? platformString(caps.lineName)
                                      : QStringLiteral("Not Available"));
    }
}

void TAPISubs::ListLineDevices(QComboBox *list)
{
    if (!list || LineDeviceCount == 0)
        return;
    QStringList names;
    ListLineDevices(names);
    list->clear();
    list->addItems(names);
    // "Not Available" alone does not say what to do: its tip does.
    for (int i = 0; i < list->count(); ++i) {
        // The row index is used as the device id, which holds because the names were listed in id
        // order.
        const QString why = m_lines.deviceProblem(quint32(i));
        if (!why.isEmpty())
            list->setItemData(i, why, Qt::ToolTipRole);
    }
}

bool TAPISubs::OpenLine(quint32 deviceId)
{
    const QString id = QString::number(deviceId);
    qint32 r = m_lines.lineNegotiateAPIVersion(LineApp, deviceId, kApiVersionLow, kApiVersionHigh,
                                       &ApiVersion, nullptr);
    if (r < 0) {
        log(TapiErrorText(r) + QStringLiteral(" - LineNegAPI(") + id + u'}');
        return false;
    }
    log(QStringLiteral("LineNegAPI(") + id + u')' + QStringLiteral(" Ver ")
        + QString::number(ApiVersion));
    LineCallParams params;
    params.dwTotalSize = 2160;
    // The line is opened as owner for data-modem calls.
    r = m_lines.lineOpen(LineApp, deviceId, &LineHandle, ApiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                 LINEMEDIAMODE_DATAMODEM, &params);
    if (r == 0) {
        // The device is kept so that MakeCall can explain a failure on it.
        m_lineDevice = deviceId;
        log(QStringLiteral("Line #") + id + QStringLiteral(" - lineOpen"));
        return true;
    }
    log(TapiErrorText(r) + QStringLiteral(" - lineOpen"));
    logProblem(deviceId);
    return false;
}

int TAPISubs::MakeCall(const QString &address)
{
    LineCallParams params;
    params.dwMediaMode = LINEMEDIAMODE_DATAMODEM;
    readLocation(); // the location as the settings hold it now
    const qint32 r = m_lines.lineMakeCall(LineHandle, &CallHandle, address, 0, &params);
    // A non-negative result is an asynchronous request id and counts as placed. The call is
    // recorded against its line for ReleaseCall and LineCallback.
    if (r >= 0) {
        m_callLines.insert(CallHandle, LineHandle);
        log(QStringLiteral("Call Placed TelNum:- ") + address + QStringLiteral(" - lineMakeCall"));
        return 0;
    }
    log(TapiErrorText(r) + QStringLiteral(" - lineMakeCall"));
    if (r == LINEERR_INUSE || r == LINEERR_NODEVICE || r == LINEERR_RESOURCEUNAVAIL)
        logProblem(m_lineDevice);
    // The results match SendRunHost::makeCall. In use or call unavailable count as busy (1), which
    // leads to the busy-line wait; every other failure gives -1.
    return (r == LINEERR_CALLUNAVAIL || r == LINEERR_INUSE) ? 1 : -1;
}

void TAPISubs::DropCall()
{
    // This only drops the call; its handle stays allocated until DeallocateCall.
    const qint32 r = m_lines.lineDrop(CallHandle, QByteArray());
    log(r >= 0 ? QStringLiteral("Success! - lineDrop") : TapiErrorText(r) + QStringLiteral(" - lineDrop"));
}

void TAPISubs::DeallocateCall()
{
    // The call's line record is removed along with the call.
    m_callLines.remove(CallHandle);
    const qint32 r = m_lines.lineDeallocateCall(CallHandle);
    log(r == 0 ? QStringLiteral("Success! - lineDeallocateCall")
               : TapiErrorText(r) + QStringLiteral(" - lineDeallocateCall"));
}

void TAPISubs::CloseLine()
{
    const qint32 r = m_lines.lineClose(LineHandle);
    // LineHandle is zeroed whatever the result, so no later call is made on the closed handle.
    LineHandle = 0;
    log(r == 0 ? QStringLiteral("Success! - LineClose") : TapiErrorText(r) + QStringLiteral(" - lineClose"));
}

qint32 TAPISubs::GetCommHandle()
{
    QByteArray varString = VarString::make(128);
    const qint32 r = m_lines.lineGetID(LineHandle, 1, 1, LINECALLSELECT_LINE, &varString,
                               QLatin1String(kDeviceClass));
    log(r >= 0 ? QStringLiteral("CommLineID ") + QString::number(r) + QStringLiteral(" - LineGetID")
               : TapiErrorText(r) + QStringLiteral(" - LineGetID"));
    const QByteArray data = VarString::string(varString);
    // The comm handle is the first 4-byte field of the returned string. A shorter string gives 0,
    // which OpenCommPort passes on to the port.
    if (data.size() < 4)
        return 0;
    return qint32(VarString::field(data, 0));
}

bool TAPISubs::ApplyDeviceConfig(quint32 deviceId, const QByteArray &config)
{
    const qint32 r = m_lines.lineSetDevConfig(deviceId, config, QLatin1String(kDeviceClass));
    if (r == 0) {
        log(QStringLiteral("Success! - lineSetDevConfig"));
        return true;
    }
    log(TapiErrorText(r) + QStringLiteral(" - lineSetDevConfig"));
    return false;
}

bool TAPISubs::TranslateAddress(quint32 deviceId, const QString &canonical, QString &dialable)
{
    LineTranslateOutput out;
    readLocation(); // the location as the settings hold it now
    const qint32 r = m_lines.lineTranslateAddress(LineApp, deviceId, kApiVersionHigh, canonical, 0, 0, &out);
    if (r != 0) {
        log(TapiErrorText(r) + QStringLiteral(" - LineTranslateAddress"));
        return false;
    }
    log(QStringLiteral("Success! - LineTranslateAddress"));
    // The dialable text comes back with its final NUL dropped and any inner NULs blanked.
    dialable = platformString(out.dialableString);
    return true;
}

qint32 TAPISubs::GetLocationCodes(QString &countryCode, QString &cityCode, bool logResult)
{
    QByteArray country, city;
    readLocation(); // the location as the settings hold it now
    const qint32 r = m_lines.tapiGetLocationInfo(&country, &city);
    // The codes are filled from the buffers even when the request fails. Passing logResult as
    // false keeps a routine query out of the log.
    countryCode = fromBuffer(country);
    cityCode = fromBuffer(city);
    if (logResult)
        log(r >= 0 ? QStringLiteral("RequestID ") + QString::number(r) + QStringLiteral(" - TapiGetLocationInfo")
                   : TapiErrorText(r) + QStringLiteral(" - TapiGetLocationInfo"));
    return r;
}

void TAPISubs::ReadDeviceConfig(quint32 deviceId, QByteArray &working)
{
    QByteArray first = VarString::make(1048);
    qint32 r = m_lines.lineGetDevConfig(deviceId, &first, QLatin1String(kDeviceClass));
    // If the first query fails, working is left unchanged.
    if (r != 0) {
        log(TapiErrorText(r) + QStringLiteral(" - lineGetDevConfig"));
        return;
    }
    log(QStringLiteral("Success! - lineGetDevConfig"));
    // The size and position of the configuration come from the first reply and are applied to the
    // second buffer.
    const quint32 needed = VarString::neededSize(first);
    const quint32 size = VarString::stringSize(first);
    const quint32 offset = VarString::stringOffset(first);
    // The second query with a buffer of exactly the needed size.
    QByteArray second = VarString::make(qMax<quint32>(needed, VarString::kHeaderSize));
    r = m_lines.lineGetDevConfig(deviceId, &second, QLatin1String(kDeviceClass));
    log(r != 0 ? TapiErrorText(r) + QStringLiteral(" - lineGetDevConfig")
               : QStringLiteral("Success! - lineGetDevConfig"));
    if (quint64(offset) + size > quint64(second.size()))
        return; // a configuration that does not fit its buffer is not taken
    working = second.mid(int(offset), int(size));
}

void TAPISubs::EditDeviceConfig(quint32 deviceId, QWidget *owner, QByteArray &working)
{
    QByteArray out = VarString::make(1024);
    const qint32 r = m_lines.lineConfigDialogEdit(deviceId, owner, QLatin1String(kDeviceClass), working, &out);
    if (r != 0) {
        log(TapiErrorText(r) + QStringLiteral(" - lineGetDevConfigEdit"));
        return;
    }
    log(QStringLiteral("Success! - lineGetDevConfigEdit"));
    // working changes only when the edit succeeds and the span read from the reply lies inside
    // out.
    const quint32 offset = VarString::field(out, 16), size = VarString::field(out, 20);
    if (quint64(offset) + size > quint64(out.size()))
        return;
    working = out.mid(int(offset), int(size));
}

void TAPISubs::DialingProperties(QWidget *owner)
{
    // The dialing-properties dialog is opened for device 0.
    const qint32 r = m_lines.lineTranslateDialog(LineApp, 0, kApiVersionHigh, owner, QString());
    if (r != 0)
        log(TapiErrorText(r) + QStringLiteral(" - lineTranslateDialog"));
}

void TAPISubs::ModemProperties(QWidget *owner)
{
    m_lines.lineConfigProvider(owner, 1);
    // The list may have changed; later calls see the devices as they are now.
    if (LineApp)
        LineDeviceCount = m_lines.lineDeviceCount();
}

void TAPISubs::AddNewModem(QWidget *owner)
{
    m_lines.lineAddModem(owner);
    // As in ModemProperties, the count is refreshed only while the library is initialized.
    if (LineApp)
        LineDeviceCount = m_lines.lineDeviceCount();
}

void TAPISubs::LineCallback(quint32 hDevice, quint32 dwMessage, quint32 dwInstance,
                            quint32 dwParam1, quint32 dwParam2, quint32 dwParam3)
{
    // The full parameter text is logged only for messages that are neither call states nor
    // replies.
    const QString text = QStringLiteral("hDevice=") + QString::number(qint32(hDevice)) + QStringLiteral(", ")
        + QStringLiteral("dwMessage=") + QString::number(qint32(dwMessage)) + QStringLiteral(", ")
        + QStringLiteral("dwInstance=") + QString::number(qint32(dwInstance)) + QStringLiteral(", ")
        + QStringLiteral("dwParam1=") + QString::number(qint32(dwParam1)) + QStringLiteral(", ")
        + QStringLiteral("dwParam2=") + QString::number(qint32(dwParam2)) + QStringLiteral(", ")
        + QStringLiteral("dwParam3=") + QString::number(qint32(dwParam3));
    if (dwMessage == LINE_CALLSTATE) {
        log(QStringLiteral("Line CallState ") + CallStateName(dwParam1));
        // An offered call becomes the current call.
        if (dwParam1 == LINECALLSTATE_OFFERING)
            CallHandle = hDevice;
        if (hDevice != CallHandle && m_callLines.contains(hDevice)) {
            // A call placed before the current one, ending after the next
            // call was placed (a quick redial once the port came free). Its
            // states are not the current call's: its idle releases it and
            // its own line, never the call and line now in use.
            if (dwParam1 == LINECALLSTATE_IDLE)
                releaseEarlierCall(hDevice);
            return;
        }
        // Only the current call's states, and those of calls with no record, reach the window.
        emit callStateChanged(dwParam1, dwParam2);
    } else if (dwMessage == LINE_REPLY) {
        log(QStringLiteral("LineReply ") + TapiMessageName(LINE_REPLY) + QStringLiteral(" ReqID: ")
            + QString::number(qint32(dwParam1)));
    } else {
        log(TapiMessageName(dwMessage) + u' ' + text);
    }
}

TAPISubs::Reaction TAPISubs::reactionFor(quint32 state)
{
    // Every state other than these three gives Reaction::None.
    switch (state) {
    case LINECALLSTATE_CONNECTED: return Reaction::Connected;
    case LINECALLSTATE_DISCONNECTED: return Reaction::Disconnected;
    case LINECALLSTATE_IDLE: return Reaction::Idle;
    default: return Reaction::None;
    }
}

void TAPISubs::ReleaseCall()
{
    // The line the call was placed on. A redial that has opened a line of
    // its own meanwhile (waiting for the port to come free) keeps that one.
    const quint32 line = m_callLines.value(CallHandle, LineHandle);
    DeallocateCall();
    if (line == LineHandle)
        CloseLine();
    else
        closeEarlierLine(line);
}

void TAPISubs::releaseEarlierCall(quint32 hCall)
{
    const quint32 line = m_callLines.take(hCall);
    const qint32 r = m_lines.lineDeallocateCall(hCall);
    log(r == 0 ? QStringLiteral("Success! - lineDeallocateCall")
               : TapiErrorText(r) + QStringLiteral(" - lineDeallocateCall"));
    if (line != LineHandle)
        closeEarlierLine(line);
}

void TAPISubs::closeEarlierLine(quint32 line)
{
    // 0 stands for no recorded line, so there is nothing to close.
    if (line == 0)
        return;
    const qint32 r = m_lines.lineClose(line);
    log(r == 0 ? QStringLiteral("Success! - LineClose") : TapiErrorText(r) + QStringLiteral(" - lineClose"));
}
