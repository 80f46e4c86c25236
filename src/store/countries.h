#pragma once
#include <QString>
#include <QStringList>

// The 242 country names in alphabetical order ignoring case, as every
// Country combo box lists them.
QStringList countryNames();
// Dialling code of a country name (exact, case-sensitive), "" when unknown.
QString LookupCountryCode(const QString &name);
