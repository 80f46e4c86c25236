/*
 * Turns a canonical address into the string a modem dials from a given location, and finds a
 * location's country code. translateAddress splits "+CC (AREA) NUMBER" and picks the local,
 * long-distance or international form by comparing it with the location. It then puts the
 * outside-line prefix in front and rejects the result unless isDialable accepts every character.
 * The country-code helpers read the country table through LookupCountryCode and fall back to "1".
 */
#include "platform/telephony/location.h"

#include "store/countries.h"

DialLocation DialLocation::defaultsFor(const QString &countryCode)
{
    DialLocation d;
    d.countryCode = countryCode;
    // Only "1" keeps the struct's own "1"/"011". Any other code, an empty one included, gets
    // "0"/"00".
    if (countryCode != QLatin1String("1")) {
        d.longDistance = QStringLiteral("0");
        d.international = QStringLiteral("00");
    }
    return d;
}

bool isDialable(const QString &s)
{
    for (QChar c : s) {
        // Letters count in either case. Anything else, blanks included, makes the whole string
        // undialable.
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '*' || u == '#' || u == ',' || u == '!' || u == '@'
            || u == '$' || u == 'W' || u == 'w' || u == 'P' || u == 'p' || u == 'T' || u == 't'
            || (u >= 'A' && u <= 'D') || (u >= 'a' && u <= 'd'))
            continue;
        return false;
    }
    return true;
}

static QString stripSeparators(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c != u' ' && c != u'-' && c != u'.' && c != u'(' && c != u')' && c != u'\t')
            out += c;
    return out;
}

static QString digitsOnly(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

TranslateResult translateAddress(const DialLocation &loc, const QString &canonical,
                                 QString *dialable, QString *displayable)
{
    const QString in = canonical.trimmed();
    if (in.isEmpty())
        return TranslateResult::Empty;
    QString number;
    if (!in.startsWith(u'+')) {
        number = stripSeparators(in);
    } else {
        // "+CC (AREA) NUMBER": the country code runs to the first blank or
        // bracket; the area is what the brackets hold (it may be absent).
        int i = 1;
        QString cc;
        // The country code is the run of digits right after "+". "+44(20)1234" gives "44", while
        // "+ 44 20" gives none and so is a bad address.
        while (i < in.size() && in.at(i).isDigit())
            cc += in.at(i++);
        QString rest = in.mid(i).trimmed();
        QString area;
        if (rest.startsWith(u'(')) {
            const int close = rest.indexOf(u')');
            if (close < 0)
                return TranslateResult::BadAddress;
            area = digitsOnly(rest.mid(1, close - 1));
            // The brackets may hold only digits, with blanks allowed around them. "( 20 )" gives
            // area 20, but "(2 0)" is a bad address because the digit count and the trimmed length
            // differ.
            if (area.size() != rest.mid(1, close - 1).trimmed().size())
                return TranslateResult::BadAddress;
            rest = rest.mid(close + 1);
        }
        const QString local = stripSeparators(rest);
        if (cc.isEmpty() || local.isEmpty())
            return TranslateResult::BadAddress;
        // With country 44, city 20 and prefixes 0/00: "+44 (20) 7946 0000" dials 79460000, "+44
        // (161) 555 0100" dials 01615550100, and "+1 (212) 555 0100" dials 0012125550100.
        if (cc == loc.countryCode.trimmed()) {
            if (area.isEmpty() || area == loc.cityCode.trimmed())
                number = local;
            else
                number = loc.longDistance.trimmed() + area + local;
        } else {
            number = loc.international.trimmed() + cc + area + local;
        }
    }
    if (number.isEmpty())
        return TranslateResult::Empty;
    // The check runs after the outside-line prefix is added, so a prefix with a character no modem
    // dials makes every address a bad address.
    const QString full = stripSeparators(loc.outsideLine) + number;
    if (!isDialable(full))
        return TranslateResult::BadAddress;
    if (dialable)
        *dialable = full;
    if (displayable)
        *displayable = in;
    return TranslateResult::Ok;
}

QString countryCodeForTerritory(const QString &englishName)
{
    QString code = LookupCountryCode(englishName);
    // The table writes some codes with a blank or a hyphen ("1 809"): the
    // location keeps the digits before the first separator.
    code = code.trimmed();
    QString digits;
    for (QChar c : code) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    // A lookup that is empty or starts with something other than a digit gives "1".
    return digits.isEmpty() ? QStringLiteral("1") : digits;
}

QString countryCodeForTerritory(QLocale::Territory t)
{
    // Where the locale's English name and the country table's differ.
    static const struct { QLocale::Territory territory; const char *table; } aliases[] = {
        {QLocale::UnitedStates, "United States of America"},
        {QLocale::CzechRepublic, "Czech Republic"},
        {QLocale::IvoryCoast, "Ivory Coast"},
        {QLocale::CapeVerde, "Cape Verde Islands"},
        {QLocale::CongoBrazzaville, "Congo"},
        {QLocale::CongoKinshasa, "Congo, Democratic Republic of the"},
        {QLocale::Macedonia, "F.Y.R.O.M. (Former Yugoslav Republic of Macedonia)"},
        {QLocale::Micronesia, "Micronesia, Federated States of"},
        {QLocale::SouthKorea, "Korea (Republic of)"},
        {QLocale::NorthKorea, "Korea (North)"},
        {QLocale::HongKong, "Hong Kong SAR, PRC"},
        {QLocale::BosniaAndHerzegowina, "Bosnia and Herzegovina"},
    };
    // AnyTerritory names no country and gets "1" without a lookup.
    if (t == QLocale::AnyTerritory)
        return QStringLiteral("1");
    // The aliases are tried first. Any other territory is looked up by the locale's English name
    // for it.
    for (const auto &a : aliases)
        if (a.territory == t)
            return countryCodeForTerritory(QString::fromLatin1(a.table));
    return countryCodeForTerritory(QLocale::territoryToString(t));
}

QString localeCountryCode()
{
    return countryCodeForTerritory(QLocale::system().territory());
}
