#pragma once
// TAPISubs: the program's thin layer over the line library
// (platform/telephony). It initialises the library once, lists the modems for
// the service-centre editor, opens a line, translates and dials a centre's
// number, hands the connected call's data device to the serial link, drops
// and releases the call, and reads, edits and applies a modem's
// configuration. Every outcome is written to the TAPI pane of the debug
// panes in fixed texts, so a user reading the log sees exactly what the line
// did.
//
// Call states come back through LineCallback on the UI thread. The callback
// only logs, remembers an offered call and raises callStateChanged; the call
// session reacts (see reactionFor and ReleaseCall).
#include "platform/telephony/telephony.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DebugPanes;
class QComboBox;
class QWidget;

class TAPISubs : public QObject
{
    Q_OBJECT
public:
    explicit TAPISubs(DebugPanes *log, QObject *parent = nullptr);
    ~TAPISubs() override;

    // --- module-wide state, as the line code keeps it ---
    quint32 LineApp = 0;
    quint32 LineDeviceCount = 0;
    quint32 ApiVersion = 0;
    quint32 LineHandle = 0;
    quint32 CallHandle = 0;

    void InitializeTapi();
    void ShutdownTapi();

    // One entry per device identifier: its line name or "Not Available".
    // Leaves the list unchanged when there are no devices.
    void ListLineDevices(QStringList &list);
    void ListLineDevices(QComboBox *list);
    void QueryLineDevCaps(quint32 deviceId, Telephony::LineDevCaps &caps);

    bool OpenLine(quint32 deviceId);
    // 0 placed, 1 line busy or in use, -1 failed.
    int MakeCall(const QString &address);
    void DropCall();
    void DeallocateCall();
    void CloseLine();
    // The data device of the open line's call, for the serial link.
    qint32 GetCommHandle();

    bool ApplyDeviceConfig(quint32 deviceId, const QByteArray &config);
    bool TranslateAddress(quint32 deviceId, const QString &canonical, QString &dialable);
    // Country and city code of the dialling location, NULs blanked and
    // trimmed. Returns the library's result (>= 0 success). With logResult
    // the editor's "RequestID ..." line (or the error) is logged; the
    // hang-up path logs nothing.
    qint32 GetLocationCodes(QString &countryCode, QString &cityCode, bool logResult = false);
    // The service-centre editor's working configuration: replaced on
    // success, left as it was on failure. The editor skips EditDeviceConfig
    // while its modem box shows no text.
    void ReadDeviceConfig(quint32 deviceId, QByteArray &working);
    void EditDeviceConfig(quint32 deviceId, QWidget *owner, QByteArray &working);

    // The three Properties menu commands.
    void DialingProperties(QWidget *owner);  // mnuDialLocation
    void ModemProperties(QWidget *owner);    // mnuModemProperties
    void AddNewModem(QWidget *owner);        // mnuAddModem

    static QString TapiErrorText(qint32 code);
    static QString TapiMessageName(quint32 code);
    static QString CallStateName(quint32 state);
    static QString MediaModesText(quint32 bits);
    static QString DigitModesText(quint32 bits);

    void LineCallback(quint32 hDevice, quint32 dwMessage, quint32 dwInstance,
                      quint32 dwParam1, quint32 dwParam2, quint32 dwParam3);

    // What the call session does when a call state arrives that differs
    // from the last one:
    //   Connected    -> show "Connected  ", then OpenCommPort
    //   Disconnected -> CallUp = true, then HangUp
    //   Idle         -> ReleaseCall()
    enum class Reaction { None, Connected, Disconnected, Idle };
    static Reaction reactionFor(quint32 state);
    // The idle reaction: DeallocateCall, then CloseLine.
    void ReleaseCall();

    // The line library this layer drives (the serial link looks up its data
    // devices there).
    Telephony::LineLibrary &lines() { return m_lines; }

Q_SIGNALS:
    // Every call state of the current call as it arrives, with the
    // disconnect mode (dwParam2) of a disconnected call.
    void callStateChanged(quint32 state, quint32 mode);
    // InitializeTapi: the line layer starts with no call, in the idle state.
    void lineInitialized();

private:
    void log(const QString &text);
    void logProblem(quint32 deviceId);
    // Passes the settings' dialling location into the library.
    void readLocation();
    void releaseEarlierCall(quint32 hCall);
    void closeEarlierLine(quint32 line);

    DebugPanes *m_log;
    Telephony::LineLibrary m_lines;
    std::unique_ptr<Telephony::LineDialogs> m_dialogs;
    quint32 m_lineDevice = 0; // the device of the line last opened
    // The line each placed call was made on, until the call is released.
    QHash<quint32, quint32> m_callLines;
};
