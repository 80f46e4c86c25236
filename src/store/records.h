#pragma once
// The four record types of the data files and the program-wide tables.
// Field order here is the order on disk (see store/datafiles.h).
#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

struct ServiceCentre {
    QString ProviderName;
    QString Password;
    QString TapiDevice;       // decimal text: position in the line-device list
    QString CountryCode;
    QString AreaCode;
    QString Number;
    QString ProviderMaxChars; // decimal text
    qint32 ProviderAutoSplit = 0;
    qint32 ProviderMultiMessage = 0;
    // Dynamic byte arrays keep the distinction between "never given bounds"
    // (stored as 00 00) and an array of zero elements.
    bool ReservedArrayBounded = false;
    QByteArray ReservedArray;
    bool DeviceConfigBounded = false;
    QByteArray DeviceConfig;
    QString MaxMessages;      // decimal text

    bool operator==(const ServiceCentre &o) const;
};

struct DirectoryEntry {
    QString Name;
    QString CountryCode;
    QString AreaCode;
    QString Number;
    QString Service; // ProviderName; empty = the default centre
    bool operator==(const DirectoryEntry &o) const;
};

struct NameRecord {
    QString Name;
    bool operator==(const NameRecord &o) const { return Name == o.Name; }
};

struct QueueEntry {
    QString CountryCode;
    QString AreaCode;
    QString Number;
    QString Message;
    qint32 MessageId = 0;
    qint32 ServiceIndex = 0; // -1 = centre unknown
    QString ServiceName;
    bool operator==(const QueueEntry &o) const;
};

// Value of a decimal text field the way the program reads such fields:
// leading blanks skipped, digits taken up to the first non-digit, 0 when
// there are none. Clamped to the 16-bit range where the program holds
// a 16-bit integer.
int decimalValue(const QString &text);
qint16 decimalValue16(const QString &text);

// Country code, area code without one leading "0" (a trunk prefix) and
// number run together: the pager ID of TAP, the number typed to the network
// dialogues, and line 4 of an outbox record.
QString recipientDigits(const QueueEntry &e);
