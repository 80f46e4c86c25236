#pragma once
// The line layer's part of the settings store: the modems ([Modems], a
// 1-based array of Name, Port and an optional Config blob in hex) and the
// dialling location ([Location]).
#include "platform/telephony/devconfig.h"
#include "platform/telephony/location.h"
#include "platform/telephony/portcheck.h"

#include <QByteArray>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QVector>

namespace Telephony {

struct ModemEntry {
    QString name;
    QString port;
    QByteArray config; // empty: the modem's defaults
};

// What a Port value names.
struct PortSpec {
    enum Kind { Invalid, Hayes, Direct, Tcp, Tls };
    Kind kind = Invalid;
    QString path; // device path (Hayes, Direct) or host name (Tcp, Tls)
    quint16 port = 0;
    static PortSpec parse(const QString &port);
};

// The most modems the settings store may list; entries past it are ignored
// with one log line.
constexpr int kMaxModems = 256;
QVector<ModemEntry> loadModems();
QVector<ModemEntry> loadModems(QSettings &settings);
void saveModems(const QVector<ModemEntry> &modems);
// The same into a given settings file (the demo and test set-ups write the
// file before the program reads it).
void saveModems(QSettings &settings, const QVector<ModemEntry> &modems);

DialLocation loadLocation();
void saveLocation(const DialLocation &loc);
void saveLocation(QSettings &settings, const DialLocation &loc);
// The country code of the system locale's territory, "1" when unknown.
QString localeCountryCode();
QString countryCodeForTerritory(QLocale::Territory territory);

// Whether the port exists and can be used now: a character device we may read
// and write, or a well-formed network address. why says what is wrong.
bool portUsable(const PortSpec &spec, QString *why = nullptr);
// The same with the whole story (see PortProblem::explanation).
PortProblem portProblem(const QString &port);

// Opens a modem and sends "ATI", returning what the modem answered (or a
// sentence saying why there is no answer). Waits at most timeoutMs.
QString queryModem(const ModemEntry &modem, int timeoutMs = 3000);

} // namespace Telephony
