#pragma once
// Where Tellaro keeps its data and settings on this machine.
#include <QSettings>
#include <QString>

namespace DataLocation {
// $TELLARO_HOME when set, else $XDG_DATA_HOME/Tellaro; created when missing.
QString dataFolder();
}

// The settings store: $XDG_CONFIG_HOME/Tellaro/Tellaro.ini.
// GetSetting/SaveSetting read and write one key of a section, with a default.
QString GetSetting(const QString &section, const QString &key, const QString &defaultValue);
void SaveSetting(const QString &section, const QString &key, const QString &value);
