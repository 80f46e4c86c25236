/*
 * Keeps the modem list and the dialling location in a per-user INI settings file, together with
 * the port parsing, port checks and ATI query that go with a modem entry. The public loads and
 * saves without a QSettings argument open the same store through settingsStore, while the
 * overloads that take one work on any file. Modems are a QSettings array read back by position,
 * with the configuration blob stored as hex. The location is one group whose keys fall back to
 * defaults built from the country code. Saving the modem list removes the old array first and then
 * syncs.
 */
#include "platform/telephony/modemsettings.h"

#include "platform/telephony/serialline.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSettings>

#include <poll.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

static QSettings settingsStore()
{
    // Every caller gets a file in user scope under one fixed organisation and application name, so
    // each load reads what a save wrote.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tellaro"),
                     QStringLiteral("Tellaro"));
}

PortSpec PortSpec::parse(const QString &port)
{
    PortSpec s;
    const QString p = port.trimmed();
    // The last colon splits host from port, so "[::1]:23" gives host "::1" and port 23. No colon,
    // an empty host, or a port that is 0 or above 65535 leaves the spec Invalid.
    auto network = [&s](const QString &rest, Kind kind) {
        // HOST:PORT; the host may be a bracketed IPv6 address.
        const int colon = rest.lastIndexOf(u':');
        if (colon <= 0)
            return;
        QString host = rest.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        bool ok = false;
        const uint n = rest.mid(colon + 1).toUInt(&ok);
        if (!ok || n == 0 || n > 65535 || host.isEmpty())
            return;
        s.kind = kind;
        s.path = host;
        s.port = quint16(n);
    };
    if (p.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        network(p.mid(4), Tcp);
    } else if (p.startsWith(QLatin1String("tls:"), Qt::CaseInsensitive)) {
        network(p.mid(4), Tls);
    } else if (p.startsWith(QLatin1String("direct:"), Qt::CaseInsensitive)) {
        // The path keeps its leading slash. "direct:" followed by anything but a slash stays
        // Invalid.
        if (p.size() > 7 && p.at(7) == u'/') {
            s.kind = Direct;
            s.path = p.mid(7);
        }
    } else if (p.startsWith(u'/')) {
        s.kind = Hayes;
        s.path = p;
    }
    return s;
}

QVector<ModemEntry> loadModems()
{
    QSettings s = settingsStore();
    return loadModems(s);
}

QVector<ModemEntry> loadModems(QSettings &s)
{
    QVector<ModemEntry> out;
    const int size = s.beginReadArray(QStringLiteral("Modems"));
    // The size is only a number in a text file: a wrong one must not make us
    // build millions of empty modems. No more than kMaxModems are used, and
    // none past the last entry the file actually holds (positions stay as
    // written, since service centres refer to modems by position).
    int last = 0;
    // QSettings numbers array groups from 1. With size=3 and groups 1, 2 and 3, last is 3. With
    // size=1000000 and groups 1 and 2, last is 2. A group numbered above min(size, kMaxModems) is
    // ignored.
    for (const QString &group : s.childGroups()) {
        bool ok = false;
        const int index = group.toInt(&ok);
        if (ok && index > last && index <= qMin(size, kMaxModems))
            last = index;
    }
    if (size > kMaxModems)
        qCWarning(lcSerialLine, "settings: [Modems] size=%d; only the first %d modems are used",
                  size, kMaxModems);
    const int n = last;
    // setArrayIndex(i) reads group i+1, so the n entries cover groups 1 to last. A group missing
    // in between comes back as an entry with empty fields, which keeps later positions unchanged.
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        ModemEntry m;
        m.name = s.value(QStringLiteral("Name")).toString();
        m.port = s.value(QStringLiteral("Port")).toString();
        // A missing Config reads as an empty string and so as an empty blob, meaning the modem's
        // defaults.
        m.config = QByteArray::fromHex(s.value(QStringLiteral("Config")).toString().toLatin1());
        out.append(m);
    }
    s.endArray();
    return out;
}

void saveModems(const QVector<ModemEntry> &modems)
{
    QSettings s = settingsStore();
    saveModems(s, modems);
}

void saveModems(QSettings &s, const QVector<ModemEntry> &modems)
{
    // Removing the array first keeps entries of a longer earlier list from staying in the file
    // beside the new size.
    s.remove(QStringLiteral("Modems"));
    s.beginWriteArray(QStringLiteral("Modems"), int(modems.size()));
    for (int i = 0; i < modems.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("Name"), modems.at(i).name);
        s.setValue(QStringLiteral("Port"), modems.at(i).port);
        // An empty blob writes no key, and loadModems reads that back as empty.
        if (!modems.at(i).config.isEmpty())
            s.setValue(QStringLiteral("Config"), QString::fromLatin1(modems.at(i).config.toHex()));
    }
    s.endArray();
    // sync writes the file at once, so a store opened right afterwards reads the new list.
    s.sync();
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
    for (const auto &a : aliases)
        if (a.territory == t)
            return ::countryCodeForTerritory(QString::fromLatin1(a.table));
    return ::countryCodeForTerritory(QLocale::territoryToString(t));
}

QString localeCountryCode()
{
    return countryCodeForTerritory(QLocale::system().territory());
}

DialLocation loadLocation()
{
    QSettings s = settingsStore();
    s.beginGroup(QStringLiteral("Location"));
    const QString cc = s.value(QStringLiteral("CountryCode")).toString().trimmed();
    // A stored country code takes priority; without one, the locale's code chooses the prefix
    // defaults. Each key below falls back to those defaults when it is absent.
    DialLocation loc = DialLocation::defaultsFor(cc.isEmpty() ? localeCountryCode() : cc);
    loc.cityCode = s.value(QStringLiteral("CityCode"), loc.cityCode).toString().trimmed();
    loc.outsideLine = s.value(QStringLiteral("OutsideLine"), loc.outsideLine).toString().trimmed();
    loc.longDistance = s.value(QStringLiteral("LongDistance"), loc.longDistance).toString().trimmed();
    loc.international = s.value(QStringLiteral("International"), loc.international).toString().trimmed();
    // Only the text "1" turns pulse dialling on; "true" or "yes" leave it off.
    loc.pulse = s.value(QStringLiteral("Pulse"), QStringLiteral("0")).toString().trimmed()
                == QLatin1String("1");
    s.endGroup();
    return loc;
}

void saveLocation(const DialLocation &loc)
{
    QSettings s = settingsStore();
    saveLocation(s, loc);
}

void saveLocation(QSettings &s, const DialLocation &loc)
{
    s.beginGroup(QStringLiteral("Location"));
    // All six keys are written, the prefixes included, so the next load takes them from the file
    // and not from defaults.
    s.setValue(QStringLiteral("CountryCode"), loc.countryCode);
    s.setValue(QStringLiteral("CityCode"), loc.cityCode);
    s.setValue(QStringLiteral("OutsideLine"), loc.outsideLine);
    s.setValue(QStringLiteral("LongDistance"), loc.longDistance);
    s.setValue(QStringLiteral("International"), loc.international);
    // Pulse is stored as "1" or "0", the form loadLocation compares against.
    s.setValue(QStringLiteral("Pulse"), loc.pulse ? QStringLiteral("1") : QStringLiteral("0"));
    s.endGroup();
    s.sync();
}

static PortProblem problemOf(const PortSpec &spec, const QString &port)
{
    switch (spec.kind) {
    case PortSpec::Tcp:
    case PortSpec::Tls:
        return PortProblem();
    case PortSpec::Hayes:
    case PortSpec::Direct:
        // Both serial kinds are judged by inspecting the device path alone.
        return inspectDevice(spec.path);
    default:
        return badPort(port);
    }
}

bool portUsable(const PortSpec &spec, QString *why)
{
    const PortProblem p = problemOf(spec, QString());
    if (why)
        *why = p.summary();
    // why, when given, gets the problem's short summary; the return value is whether the port is
    // usable.
    return p.ok();
}

PortProblem portProblem(const QString &port)
{
    return problemOf(PortSpec::parse(port), port);
}

QString queryModem(const ModemEntry &modem, int timeoutMs)
{
    const PortSpec spec = PortSpec::parse(modem.port);
    if (spec.kind != PortSpec::Hayes && spec.kind != PortSpec::Direct)
        return QStringLiteral("Only a modem on a serial port can be queried.");
    DeviceConfig cfg;
    DeviceConfig::fromBlob(modem.config, &cfg);
    PortProblem problem;
    const int fd = openSerialLine(spec.path, cfg, &problem);
    if (fd < 0)
        return problem.explanation();
    setDtr(fd, true);
    const QByteArray cmd = "ATI\r";
    (void)!::write(fd, cmd.constData(), size_t(cmd.size()));
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // The poll timeout is at least 1 ms, so poll neither returns at once nor waits forever on
        // a remaining time of -1.
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
        const QByteArray t = got.trimmed();
        // Reading stops at OK, ERROR or a numeric 0 that stands alone or follows a CR, instead of
        // waiting out the whole timeout.
        if (t.endsWith("OK") || t.endsWith("ERROR") || t.endsWith("\r0") || t == "0")
            break;
    }
    ::close(fd);
    QString text = QString::fromLatin1(got).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                       .replace(u'\r', u'\n').trimmed();
    // Drop the echo of the command itself.
    if (text.startsWith(QLatin1String("ATI")))
        text = text.mid(3).trimmed();
    // An answer that is empty after the echo is removed reads as no answer at all.
    return text.isEmpty() ? QStringLiteral("The modem did not answer.") : text;
}

} // namespace Telephony
