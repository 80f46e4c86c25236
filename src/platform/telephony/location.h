#pragma once
// The dialling location and the translation of a canonical address
// "+CC (AREA) NUMBER" into what the modem dials:
//   same country and area:  NUMBER
//   same country:           long-distance prefix + AREA + NUMBER
//   another country:        international prefix + CC + AREA + NUMBER
// An address without "+" is dialled as written. The outside-line prefix, when
// set, goes in front of every dialable string. Visual separators (blanks,
// hyphens, dots, brackets) are dropped; only characters a modem dials are
// kept, so an address can never carry a command of its own.
#include <QLocale>
#include <QString>

struct DialLocation {
    QString countryCode = QStringLiteral("1");
    QString cityCode;
    QString outsideLine;
    QString longDistance = QStringLiteral("1");
    QString international = QStringLiteral("011");
    bool pulse = false;

    // Prefix defaults that fit a country code: North America "1"/"011",
    // elsewhere "0"/"00".
    static DialLocation defaultsFor(const QString &countryCode);
};

enum class TranslateResult { Ok, Empty, BadAddress };

TranslateResult translateAddress(const DialLocation &loc, const QString &canonical,
                                 QString *dialable, QString *displayable = nullptr);
// True when every character is one a modem dials (digits * # , W P T ! @ $ and A-D).
bool isDialable(const QString &s);
// The dialling code for an English country name of the country table, "1"
// when the territory is not in it.
QString countryCodeForTerritory(const QString &englishName);
QString countryCodeForTerritory(QLocale::Territory territory);
// The country code of the system locale's territory, "1" when unknown: the
// dialling location's default.
QString localeCountryCode();
