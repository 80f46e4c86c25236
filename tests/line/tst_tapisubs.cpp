// TAPISubs' log texts and its device, configuration and location
// operations over the line library, with the modems in a private settings
// store. Calls over real lines are in tst_tapisubs_calls.
#include "tst_tapisubs_fixture.h"

#include "platform/telephony/devconfig.h"
#include "platform/telephony/telephonydialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace LineTest;

// Each private slot runs as one test; a slot ending in _data fills the rows that the same-named
// slot without the suffix then reads, one row per run.
class tst_TAPISubs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void errorText_data();
    void errorText();
    void names_data();
    void names();
    void modeTexts_data();
    void modeTexts();
    void callbackLogs();
    void sessionReactsToChangesOnly();
    void listsDevicesWithUnavailableOnes();
    void noDevicesLeavesListAlone();
    void openLineAndFailures();
    void deviceConfigReadApplyEdit();
    void locationAndTranslation();

private:
    // Owns the directory that isolateSettings returns, so the store that setModems and setLocation
    // write into lives until the test object is destroyed.
    QScopedPointer<QTemporaryDir> m_settings;
};

void tst_TAPISubs::initTestCase()
{
    // Runs once before every test, so every setModems and setLocation call below writes into this
    // one temporary store.
    m_settings.reset(isolateSettings());
}

void tst_TAPISubs::errorText_data()
{
    // Declared unsigned so the codes can be written in hex; errorText casts them to qint32, so any
    // code with the top bit set reaches TapiErrorText as a negative int.
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    // The rows probe the edges of the named line codes: the first (0x80000001) and the last
    // (0x8000005C), each side of the unnamed values 4 and 31, and one past the end. Any code
    // without a name falls back to "Unknown TAPI Error!".
    QTest::newRow("first line code") << 0x80000001u << "LINEERR_ALLOCATED [80000001]";
    QTest::newRow("in use") << 0x8000000Fu << "LINEERR_INUSE [8000000F]";
    QTest::newRow("after the gap at 4") << 0x80000005u << "LINEERR_CALLUNAVAIL [80000005]";
    QTest::newRow("device class") << 0x80000023u << "LINEERR_INVALDEVICECLASS [80000023]";
    QTest::newRow("before the gap at 31") << 0x80000030u << "LINEERR_INVALMESSAGEID [80000030]";
    QTest::newRow("after the gap at 31") << 0x80000032u << "LINEERR_INVALPARAM [80000032]";
    QTest::newRow("pointer") << 0x80000035u << "LINEERR_INVALPOINTER [80000035]";
    QTest::newRow("no device") << 0x80000042u << "LINEERR_NODEVICE [80000042]";
    QTest::newRow("last line code") << 0x8000005Cu << "LINEERR_DIALVOICEDETECT [8000005C]";
    QTest::newRow("unnamed 4") << 0x80000004u << "Unknown TAPI Error! [80000004]";
    QTest::newRow("unnamed 31") << 0x80000031u << "Unknown TAPI Error! [80000031]";
    QTest::newRow("past the line codes") << 0x8000005Du << "Unknown TAPI Error! [8000005D]";
    // Phone codes run from 0x90000001 to 0x90000023, with 0x1E the only unnamed value tested
    // between them.
    QTest::newRow("first phone code") << 0x90000001u << "PHONEERR_ALLOCATED [90000001]";
    QTest::newRow("before phone gap") << 0x9000001Du << "PHONEERR_OPERATIONUNAVAIL [9000001D]";
    QTest::newRow("unnamed phone 1E") << 0x9000001Eu << "Unknown TAPI Error! [9000001E]";
    QTest::newRow("after phone gap") << 0x9000001Fu << "PHONEERR_RESOURCEUNAVAIL [9000001F]";
    QTest::newRow("last phone code") << 0x90000023u << "PHONEERR_REINIT [90000023]";
    // Codes outside both ranges, zero included, still get their value appended in upper-case hex
    // with no leading zeros: 0x12 gives "[12]", not "[00000012]".
    QTest::newRow("zero") << 0u << "Unknown TAPI Error! [0]";
    QTest::newRow("small positive") << 0x12u << "Unknown TAPI Error! [12]";
}

void tst_TAPISubs::errorText()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    // The cast keeps the bits and changes the sign: 0x8000000F becomes -2147483633, the signed
    // value that TapiErrorText takes.
    QCOMPARE(TAPISubs::TapiErrorText(qint32(code)), text);
}

void tst_TAPISubs::names_data()
{
    QTest::addColumn<int>("kind"); // 0 call state, 1 message
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("text");
    // Named call states are single bits, printed in decimal after a space. A value with two bits
    // (3), with none (0) or above the top named bit 32768 (65536) gives "Unknown Call State".
    QTest::newRow("idle") << 0 << 1u << "LINECALLSTATE_IDLE [ 1]";
    QTest::newRow("dialing") << 0 << 16u << "LINECALLSTATE_DIALING [ 16]";
    QTest::newRow("connected") << 0 << 256u << "LINECALLSTATE_CONNECTED [ 256]";
    QTest::newRow("proceeding") << 0 << 512u << "LINECALLSTATE_PROCEEDING [ 512]";
    QTest::newRow("disconnected") << 0 << 16384u << "LINECALLSTATE_DISCONNECTED [ 16384]";
    QTest::newRow("unknown state bit") << 0 << 32768u << "LINECALLSTATE_UNKNOWN [ 32768]";
    QTest::newRow("two bits") << 0 << 3u << "Unknown Call State [ 3]";
    QTest::newRow("zero state") << 0 << 0u << "Unknown Call State [ 0]";
    QTest::newRow("beyond") << 0 << 65536u << "Unknown Call State [ 65536]";
    // Message numbers run densely from 0 to 18 and print with no padding space; 19 is the first
    // with no name.
    QTest::newRow("first message") << 1 << 0u << "LINE_ADDRESSSTATE [0]";
    QTest::newRow("reply") << 1 << 12u << "LINE_REPLY [12]";
    QTest::newRow("last message") << 1 << 18u << "PHONE_STATE [18]";
    QTest::newRow("unknown message") << 1 << 19u << "Unknown Message [19]";
}

void tst_TAPISubs::names()
{
    QFETCH(int, kind);
    QFETCH(quint32, value);
    QFETCH(QString, text);
    // The kind column picks the function, so both name tables share one data table.
    QCOMPARE(kind == 0 ? TAPISubs::CallStateName(value) : TAPISubs::TapiMessageName(value), text);
}

void tst_TAPISubs::modeTexts_data()
{
    QTest::addColumn<bool>("media");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QString>("text");
    // Each text is a header ending in "\r\n", then one tab-indented name per set bit, each ending
    // in "\r\n".
    QTest::newRow("data modem") << true << 16u << "LineMediaModes - \r\n\tDATAMODEM\r\n";
    // Names come out in ascending bit order whatever the order of the OR: 8192|2|16 gives UNKNOWN
    // (2), DATAMODEM (16), then ADSI (8192).
    QTest::newRow("media in bit order") << true << (8192u | 2u | 16u)
                                        << "LineMediaModes - \r\n\tUNKNOWN\r\n\tDATAMODEM\r\n\tADSI\r\n";
    // Bit 0 is set but has no name, so it is left out without a note and only the header remains.
    QTest::newRow("bit 0 has no name") << true << 1u << "LineMediaModes - \r\n";
    // Digit modes differ from media modes on zero, which prints NONE instead of an empty list; 7
    // is 1|2|4 and prints all three names.
    QTest::newRow("no digit modes") << false << 0u << "LineDigitMonitorModes - \r\n\tNONE\r\n";
    QTest::newRow("all digit modes") << false << 7u
                                     << "LineDigitMonitorModes - \r\n\tPULSE\r\n\tDTMF\r\n\tDTMFEND\r\n";
    QTest::newRow("dtmf") << false << 2u << "LineDigitMonitorModes - \r\n\tDTMF\r\n";
}

void tst_TAPISubs::modeTexts()
{
    QFETCH(bool, media);
    QFETCH(quint32, bits);
    QFETCH(QString, text);
    QCOMPARE(media ? TAPISubs::MediaModesText(bits) : TAPISubs::DigitModesText(bits), text);
}

void tst_TAPISubs::callbackLogs()
{
    // TAPISubs writes its numbered log into the panes object it is given, and tapiLog reads that
    // log back.
    DebugPanes panes;
    TAPISubs tapi(&panes);
    QStringList captions;
    // Records the first argument of each callStateChanged signal; with tapi as the context object
    // the connection ends when tapi is destroyed.
    QObject::connect(&tapi, &TAPISubs::callStateChanged, &tapi,
                     [&](quint32 state, quint32) { captions << QString::number(state); });
    // The arguments are device, message, instance and three parameters, as the generic log entry
    // below spells out. Message 2 is a call state: param1 holds the state and the device is taken
    // as the call handle.
    tapi.LineCallback(77, 2, 0, 256, 0, 0);
    tapi.LineCallback(78, 2, 0, 2, 0, 0); // offered: only replaces the call handle
    // Message 12 is a reply: param1 is logged as the request id and no signal is sent.
    tapi.LineCallback(0, 12, 0, 5, 0, 0);
    // Message 8 has no handling of its own, so each field is logged raw; param3 0xFFFFFFFF prints
    // as -1 because it is formatted as a signed int.
    tapi.LineCallback(9, 8, 1, 2, 3, 0xFFFFFFFFu);
    // Only the two call-state messages raised the signal, the offered one included.
    QCOMPARE(captions, QStringList({"256", "2"}));
    // The last call-state message set the handle; the reply and the device-state message left it
    // alone.
    QCOMPARE(tapi.CallHandle, 78u);
    // Entries are numbered from 001 in three digits, and each one ends in "\r\n".
    QCOMPARE(panes.tapiLog(),
             QStringLiteral("001: Line CallState LINECALLSTATE_CONNECTED [ 256]\r\n"
                            "002: Line CallState LINECALLSTATE_OFFERING [ 2]\r\n"
                            "003: LineReply LINE_REPLY [12] ReqID: 5\r\n"
                            "004: LINE_LINEDEVSTATE [8] hDevice=9, dwMessage=8, dwInstance=1, "
                            "dwParam1=2, dwParam2=3, dwParam3=-1\r\n"));
}

// The call session reacts to a call state only when it differs from the
// last one, and shows each new one in its view's mirror.
void tst_TAPISubs::sessionReactsToChangesOnly()
{
    // Rig records what the session produces (caption, states, hang-up count, whether the link came
    // up), and the checks below read those fields.
    Rig rig;
    rig.tapi.InitializeTapi(); // idle at start: no change, nothing released
    // The caption is the current state in decimal, so "1" means idle.
    QCOMPARE(rig.caption, QStringLiteral("1"));
    QVERIFY(!rig.panes.tapiLog().contains(QStringLiteral("lineDeallocateCall")));

    // Sends a call-state message for call handle 5 with the given state.
    const auto state = [&rig](quint32 s) { rig.tapi.LineCallback(5, 2, 0, s, 0, 0); };
    // Idle to disconnected is a change, so the session hangs up once and the link is marked down.
    state(Telephony::LINECALLSTATE_DISCONNECTED);
    QCOMPARE(rig.caption, QStringLiteral("16384"));
    QCOMPARE(rig.hangUps, 1);
    QVERIFY(!rig.callUp);
    state(Telephony::LINECALLSTATE_DISCONNECTED); // the same again: no second hang-up
    QCOMPARE(rig.hangUps, 1);
    state(Telephony::LINECALLSTATE_IDLE);         // idle releases the call
    QCOMPARE(rig.caption, QStringLiteral("1"));
    QVERIFY(rig.panes.tapiLog().contains(QStringLiteral("lineDeallocateCall")));
    // A restart of the line layer after a disconnected call releases it too.
    state(Telephony::LINECALLSTATE_DISCONNECTED);
    // Counts the releases so far, so the check after the restart sees only the release the restart
    // adds.
    const int released = rig.panes.tapiLog().count(QStringLiteral("lineDeallocateCall"));
    // The last state was disconnected, so the reset to idle is a change and releases the call.
    rig.tapi.InitializeTapi();
    QCOMPARE(rig.caption, QStringLiteral("1"));
    QCOMPARE(rig.panes.tapiLog().count(QStringLiteral("lineDeallocateCall")), released + 1);
    // One hang-up for each disconnected that followed a different state; the restart releases the
    // call but adds no hang-up of its own.
    QCOMPARE(rig.hangUps, 2);
}

void tst_TAPISubs::listsDevicesWithUnavailableOnes()
{
    // PtyPeer supplies a real pseudo-terminal path, so the first modem's port exists.
    PtyPeer modem;
    // Four kinds of port: an existing pseudo-terminal, a device path that does not exist, a tcp:
    // address, and a bare name with no path.
    setModems({{QStringLiteral("Desk modem"), modem.path(), {}},
               {QStringLiteral("Unplugged"), QStringLiteral("/dev/tellaro-no-such-modem"), {}},
               {QStringLiteral("Terminal"), QStringLiteral("tcp:127.0.0.1:5000"), {}},
               {QStringLiteral("Nonsense"), QStringLiteral("ttyS0"), {}}});
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();
    // All four entries count as line devices, even the two that are later listed as unavailable.
    QCOMPARE(tapi.LineDeviceCount, 4u);
    // The stale entry shows that ListLineDevices clears the list before it fills it.
    QStringList list{QStringLiteral("old entry")};
    tapi.ListLineDevices(list);
    // A device whose capabilities cannot be read keeps its slot as "Not Available", so position i
    // in the list stays device id i.
    QCOMPARE(list, QStringList({"Desk modem", "Not Available", "Terminal", "Not Available"}));
    // 0x00010004 is the negotiated version, which the log shows as hex 10004 here and elsewhere as
    // decimal 65540.
    QCOMPARE(tapi.ApiVersion, 0x00010004u);
    const QString log = panes.tapiLog();
    // The first four entries are fixed. Entry four goes on with the port path, which changes from
    // run to run, so only its prefix is compared; on failure QVERIFY2 prints the whole log.
    QVERIFY2(log.startsWith(QStringLiteral("001: NumLineDevices: 4 - lineInitalize\r\n"
                                           "002: Line #0 supports ver 10004 - LineNegAPI\r\n"
                                           "003: LineDevCaps String Format is ASCII - Ok\r\n"
                                           "004: Line #0 TSP Info:- Hayes modem on ")),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Line #0 Line Name:-Desk modem\r\n")));
    QVERIFY(log.contains(QStringLiteral("Line #0, LineMediaModes - \r\n\tDATAMODEM\r\n\r\n")));
    QVERIFY(log.contains(QStringLiteral("Line #0, LineDigitMonitorModes - \r\n\tNONE\r\n\r\n")));
    // The missing device path is reported when its capabilities are read, not during
    // initialisation.
    QVERIFY(log.contains(QStringLiteral("LINEERR_NODEVICE [80000042] - lineGetDevCaps")));

    QComboBox combo;
    // The combo box overload fills the same four entries in the same order.
    tapi.ListLineDevices(&combo);
    QCOMPARE(combo.count(), 4);
    QCOMPARE(combo.itemText(1), QStringLiteral("Not Available"));
}

void tst_TAPISubs::noDevicesLeavesListAlone()
{
    setModems({});
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();
    QStringList list{QStringLiteral("kept")};
    // With no devices ListLineDevices returns before clearing, unlike the four-device case that
    // dropped "old entry".
    tapi.ListLineDevices(list);
    QCOMPARE(list, QStringList{"kept"});
    // Initialisation logs one entry and nothing else, so no negotiation or capabilities entries
    // appear.
    QCOMPARE(panes.tapiLog(), QStringLiteral("001: NumLineDevices: 0 - lineInitalize\r\n"));
    // Every later operation fails with a logged error, never a crash.
    QVERIFY(!tapi.OpenLine(0));
    // MakeCall returns -1 here; in the call tests 0 means the call was placed and 1 means the line
    // is in use.
    QCOMPARE(tapi.MakeCall(QStringLiteral("5551234")), -1);
    // OpenLine stops at version negotiation for device 0; MakeCall then fails on the line handle
    // that was never set.
    QVERIFY(panes.tapiLog().contains(QStringLiteral("LINEERR_BADDEVICEID [80000002] - LineNegAPI(0}")));
    QVERIFY(panes.tapiLog().contains(QStringLiteral("LINEERR_INVALLINEHANDLE [8000002B] - lineMakeCall")));
}

void tst_TAPISubs::openLineAndFailures()
{
    PtyPeer modem;
    setModems({{QStringLiteral("Desk modem"), modem.path(), {}},
               {QStringLiteral("Unplugged"), QStringLiteral("/dev/tellaro-no-such-modem"), {}}});
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();
    // A good port opens: the call returns true and stores a nonzero line handle.
    QVERIFY(tapi.OpenLine(0));
    QVERIFY(tapi.LineHandle != 0);
    // Device 1 negotiates but fails to open, and the log adds an entry that names the port and
    // tells the user where to choose it again.
    QVERIFY(!tapi.OpenLine(1));
    tapi.CloseLine();
    QCOMPARE(tapi.LineHandle, 0u);
    tapi.CloseLine(); // already closed: logged, handle stays 0
    QCOMPARE(tapi.LineHandle, 0u);
    // SkipEmptyParts drops the piece after the final "\r\n"; mid(1) skips the initialisation
    // entry, so the list starts at the first OpenLine.
    const QStringList lines = panes.tapiLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 65540 is 0x00010004, the version negotiated for each device.
    QCOMPARE(lines.mid(1), QStringList({
        "002: LineNegAPI(0) Ver 65540",
        "003: Line #0 - lineOpen",
        "004: LineNegAPI(1) Ver 65540",
        "005: LINEERR_NODEVICE [80000042] - lineOpen",
        "006: Line #1: The port /dev/tellaro-no-such-modem does not exist. Check that the device is "
        "plugged in and switched on, or choose its port again under Properties, Modems.",
        "007: Success! - LineClose",
        "008: LINEERR_INVALLINEHANDLE [8000002B] - lineClose",
    }));
}

void tst_TAPISubs::deviceConfigReadApplyEdit()
{
    PtyPeer modem;
    DeviceConfig stored;
    // This configuration is stored with the modem, and its blob is the reference for the reads and
    // resets below.
    stored.speed = 2400;
    stored.initString = QStringLiteral("&C1");
    setModems({{QStringLiteral("Desk modem"), modem.path(), stored.toBlob()}});
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();

    // Read: exactly the configuration bytes, no header in front.
    QByteArray working = "unchanged";
    // The read replaces the whole working copy, so "unchanged" cannot survive as a prefix.
    tapi.ReadDeviceConfig(0, working);
    QCOMPARE(working, stored.toBlob());
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("Success! - lineGetDevConfig\r\n")));

    // Apply: a good blob is taken and read back; a damaged one is refused.
    DeviceConfig other = stored;
    other.speed = 9600;
    // A well-formed blob is accepted, and the read that follows returns it byte for byte.
    QVERIFY(tapi.ApplyDeviceConfig(0, other.toBlob()));
    tapi.ReadDeviceConfig(0, working);
    QCOMPARE(working, other.toBlob());
    // Overwriting the byte at offset 10 makes the blob fail its check, and lineSetDevConfig
    // reports INVALPARAM.
    QByteArray damaged = other.toBlob();
    damaged[10] = 42;
    QVERIFY(!tapi.ApplyDeviceConfig(0, damaged));
    QVERIFY(panes.tapiLog().contains(QStringLiteral("LINEERR_INVALPARAM [80000032] - lineSetDevConfig")));
    // Empty: back to the modem's own settings.
    QVERIFY(tapi.ApplyDeviceConfig(0, QByteArray()));
    // After an empty blob is applied, the read returns the stored 2400 configuration again, not
    // the 9600 one.
    tapi.ReadDeviceConfig(0, working);
    QCOMPARE(working, stored.toBlob());
    // A device that does not exist leaves the working copy alone.
    tapi.ReadDeviceConfig(5, working);
    // Device 5 does not exist, so the read fails with BADDEVICEID and working keeps the stored
    // blob.
    QCOMPARE(working, stored.toBlob());
    QVERIFY(panes.tapiLog().contains(QStringLiteral("LINEERR_BADDEVICEID [80000002] - lineGetDevConfig")));

    // Edit: the dialog opens on the working copy; OK replaces it, Cancel keeps it.
    auto answerDialog = [](bool accept, int timeout) {
        // Captures by copy, because the timer runs after answerDialog has returned.
        QTimer::singleShot(0, [=] {
            auto *d = qobject_cast<Telephony::ModemConfigDialog *>(QApplication::activeModalWidget());
            // A failed check here returns only from this lambda, though QtTest still records the
            // failure.
            QVERIFY(d);
            // The dialog shows the speed from the working copy, 2400 in both uses below.
            QCOMPARE(d->cboSpeed->currentText(), QStringLiteral("2400"));
            d->txtCallTimeout->setValue(timeout);
            accept ? d->accept() : d->reject();
        });
    };
    answerDialog(true, 45);
    // Blocks until the timer closes the dialog; on OK the edited blob replaces working.
    tapi.EditDeviceConfig(0, nullptr, working);
    DeviceConfig edited;
    // Parsing the result shows the new timeout together with the unchanged init string, so the
    // edit started from the working copy and changed only what the dialog changed.
    QVERIFY(DeviceConfig::fromBlob(working, &edited));
    QCOMPARE(edited.callTimeout, quint16(45));
    QCOMPARE(edited.initString, QStringLiteral("&C1"));
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("Success! - lineGetDevConfigEdit\r\n")));
    const QByteArray before = working;
    // Resets working to a known value for the cancel case.
    working = stored.toBlob();
    answerDialog(false, 99);
    tapi.EditDeviceConfig(0, nullptr, working);
    // Cancel leaves working as it was and is logged as OPERATIONFAILED.
    QCOMPARE(working, stored.toBlob());
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("LINEERR_OPERATIONFAILED [80000048] - lineGetDevConfigEdit\r\n")));
}

void tst_TAPISubs::locationAndTranslation()
{
    // A tcp: port needs no device, so this test runs without a pseudo-terminal.
    setModems({{QStringLiteral("Terminal"), QStringLiteral("tcp:127.0.0.1:5000"), {}}});
    setLocation(QStringLiteral("44"), QStringLiteral("20"));
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();
    QString country, city;
    // With the third argument true, the call returns 0, fills both codes from the stored location
    // and logs request id 0.
    QCOMPARE(tapi.GetLocationCodes(country, city, true), 0);
    QCOMPARE(country, QStringLiteral("44"));
    QCOMPARE(city, QStringLiteral("20"));
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("RequestID 0 - TapiGetLocationInfo\r\n")));
    const int linesBefore = panes.lineCounter();
    tapi.GetLocationCodes(country, city); // the hang-up path logs nothing
    // The counter did not move, so the call with the default argument logged nothing.
    QCOMPARE(panes.lineCounter(), linesBefore);

    QString dialable;
    // The number's country code 44 matches the location's, so it is dropped, city 161 gets a
    // leading 0, and spaces and brackets go: 01614960000.
    QVERIFY(tapi.TranslateAddress(0, QStringLiteral("+44 (161) 496 0000"), dialable));
    QCOMPARE(dialable, QStringLiteral("01614960000"));
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("Success! - LineTranslateAddress\r\n")));
    dialable = QStringLiteral("kept");
    // This address is refused with INVALADDRESS and the output string keeps its old value.
    QVERIFY(!tapi.TranslateAddress(0, QStringLiteral("555;H"), dialable));
    QCOMPARE(dialable, QStringLiteral("kept"));
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("LINEERR_INVALADDRESS [80000010] - LineTranslateAddress\r\n")));
}

// QTEST_MAIN creates the application object, which the modal dialog test needs, then runs each
// private slot in the order declared.
QTEST_MAIN(tst_TAPISubs)
#include "tst_tapisubs.moc"
