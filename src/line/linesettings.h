#pragma once
// The line layer's part of the settings store: the modems ([Modems], a
// 1-based array of Name, Port and an optional Config blob in hex) and the
// dialling location ([Location]). The line library never reads them: the
// line layer passes them into its device registry.
#include "platform/telephony/location.h"
#include "platform/telephony/modems.h"

#include <QSettings>
#include <QVector>

namespace Telephony {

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

} // namespace Telephony
