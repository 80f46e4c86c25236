#include "line/linesettings.h"

#include <QLoggingCategory>
#include <QSettings>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

static QSettings settingsStore()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tellaro"),
                     QStringLiteral("Tellaro"));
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
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        ModemEntry m;
        m.name = s.value(QStringLiteral("Name")).toString();
        m.port = s.value(QStringLiteral("Port")).toString();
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
    s.remove(QStringLiteral("Modems"));
    s.beginWriteArray(QStringLiteral("Modems"), int(modems.size()));
    for (int i = 0; i < modems.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("Name"), modems.at(i).name);
        s.setValue(QStringLiteral("Port"), modems.at(i).port);
        if (!modems.at(i).config.isEmpty())
            s.setValue(QStringLiteral("Config"), QString::fromLatin1(modems.at(i).config.toHex()));
    }
    s.endArray();
    s.sync();
}

DialLocation loadLocation()
{
    QSettings s = settingsStore();
    s.beginGroup(QStringLiteral("Location"));
    const QString cc = s.value(QStringLiteral("CountryCode")).toString().trimmed();
    DialLocation loc = DialLocation::defaultsFor(cc.isEmpty() ? localeCountryCode() : cc);
    loc.cityCode = s.value(QStringLiteral("CityCode"), loc.cityCode).toString().trimmed();
    loc.outsideLine = s.value(QStringLiteral("OutsideLine"), loc.outsideLine).toString().trimmed();
    loc.longDistance = s.value(QStringLiteral("LongDistance"), loc.longDistance).toString().trimmed();
    loc.international = s.value(QStringLiteral("International"), loc.international).toString().trimmed();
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
    s.setValue(QStringLiteral("CountryCode"), loc.countryCode);
    s.setValue(QStringLiteral("CityCode"), loc.cityCode);
    s.setValue(QStringLiteral("OutsideLine"), loc.outsideLine);
    s.setValue(QStringLiteral("LongDistance"), loc.longDistance);
    s.setValue(QStringLiteral("International"), loc.international);
    s.setValue(QStringLiteral("Pulse"), loc.pulse ? QStringLiteral("1") : QStringLiteral("0"));
    s.endGroup();
    s.sync();
}

} // namespace Telephony
