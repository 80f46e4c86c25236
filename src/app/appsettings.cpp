#include "app/appsettings.h"

#include "platform/datalocation.h"

namespace {
const QString kSettings = QStringLiteral("Settings");
}

AppSettings AppSettings::load()
{
    AppSettings s;
    bool ok = false;
    s.defaultCentre = GetSetting(QStringLiteral("SMSC"), QStringLiteral("Default"),
                                 kFactoryDefaultCentre);
    const qint16 maxDial = GetSetting(kSettings, QStringLiteral("MaxDial"), QStringLiteral("3"))
                               .toShort(&ok);
    if (ok)
        s.MaxDial = maxDial;
    const qint16 timeout = GetSetting(kSettings, QStringLiteral("Timeout"), QStringLiteral("30"))
                               .toShort(&ok);
    if (ok)
        s.Timeout = timeout;
    s.debugMode = GetSetting(kSettings, QStringLiteral("DebugMode"), QStringLiteral("0"))
                  == QLatin1String("1");
    const double left = GetSetting(kSettings, QStringLiteral("MainLeft"), QStringLiteral("1000"))
                            .toDouble(&ok);
    if (ok)
        s.mainTwips.setX(left);
    const double top = GetSetting(kSettings, QStringLiteral("MainTop"), QStringLiteral("1000"))
                           .toDouble(&ok);
    if (ok)
        s.mainTwips.setY(top);
    s.queueView = GetSetting(QStringLiteral("Queue"), QStringLiteral("View"), QStringLiteral("0"))
                  == QLatin1String("1");
    s.groupView = GetSetting(QStringLiteral("Group"), QStringLiteral("View"), QStringLiteral("0"))
                  == QLatin1String("1");
    s.firstEditShown = GetSetting(kSettings, QStringLiteral("FirstEdit"), QStringLiteral("0")).toInt() != 0;
    return s;
}

void AppSettings::setFirstEditShown()
{
    firstEditShown = true;
    SaveSetting(kSettings, QStringLiteral("FirstEdit"), QStringLiteral("1"));
}

void AppSettings::setDefaultCentre(const QString &name)
{
    defaultCentre = name;
    SaveSetting(QStringLiteral("SMSC"), QStringLiteral("Default"), name);
}

void AppSettings::setQueueView(bool on)
{
    queueView = on;
    SaveSetting(QStringLiteral("Queue"), QStringLiteral("View"),
                on ? QStringLiteral("1") : QStringLiteral("0"));
}

void AppSettings::setDebugMode(bool on)
{
    debugMode = on;
    SaveSetting(kSettings, QStringLiteral("DebugMode"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void AppSettings::setGroupView(bool on)
{
    groupView = on;
    SaveSetting(QStringLiteral("Group"), QStringLiteral("View"),
                on ? QStringLiteral("1") : QStringLiteral("0"));
}

void AppSettings::setMainPosition(double leftTwips, double topTwips)
{
    mainTwips = QPointF(leftTwips, topTwips);
    SaveSetting(kSettings, QStringLiteral("MainLeft"), QString::number(leftTwips));
    SaveSetting(kSettings, QStringLiteral("MainTop"), QString::number(topTwips));
}
