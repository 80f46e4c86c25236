#pragma once
// A modem's device configuration and its byte form, the blob the line layer
// hands out and a service centre stores with its record.
//
// Layout, all integers little-endian:
//   0  4  magic "TLMC"
//   4  2  format version (1)
//   6  4  line speed in bits per second (50..4000000)
//  10  1  data bits (5..8)
//  11  1  parity: 0 none, 1 odd, 2 even, 3 mark, 4 space
//  12  1  stop bits (1 or 2)
//  13  1  flow control: 0 none, 1 RTS/CTS, 2 XON/XOFF
//  14  1  flags: bit 0 pulse dialling, bit 1 wait for dial tone (others 0)
//  15  2  seconds to wait for the connection (1..600)
//  17  2  length n of the extra init string (0..200)
//  19  n  extra init string, printable ASCII
// Nothing may follow. A blob that is not exactly this is refused whole, so a
// damaged record never reaches the modem. An empty blob means the defaults.
#include <QByteArray>
#include <QString>

struct DeviceConfig {
    enum Parity : quint8 { NoParity = 0, OddParity, EvenParity, MarkParity, SpaceParity };
    enum Flow : quint8 { NoFlow = 0, HardwareFlow, SoftwareFlow };

    quint32 speed = 19200;
    quint8 dataBits = 8;
    quint8 parity = NoParity;
    quint8 stopBits = 1;
    quint8 flow = HardwareFlow;
    bool pulse = false;
    bool waitForDialTone = true;
    quint16 callTimeout = 60;
    QString initString;

    static constexpr quint16 kVersion = 1;
    static constexpr int kMaxInit = 200;

    QByteArray toBlob() const;
    // Empty input gives the defaults. On failure returns false and says why.
    static bool fromBlob(const QByteArray &blob, DeviceConfig *out, QString *why = nullptr);
    // True when every field is in range (what toBlob needs to round-trip).
    bool isValid(QString *why = nullptr) const;

    bool operator==(const DeviceConfig &o) const;
    bool operator!=(const DeviceConfig &o) const { return !(*this == o); }
};
