#include "platform/datalocation.h"

#include <QDir>
#include <QStandardPaths>

namespace DataLocation {

QString dataFolder()
{
    QString path = qEnvironmentVariable("TELLARO_HOME");
    if (path.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        path = base + QStringLiteral("/Tellaro");
    }
    path = QDir(path).absolutePath();
    QDir().mkpath(path);
    return path;
}

} // namespace DataLocation

static QSettings &store()
{
    static QSettings s(QSettings::IniFormat, QSettings::UserScope,
                       QStringLiteral("Tellaro"), QStringLiteral("Tellaro"));
    return s;
}

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    return store().value(section + u'/' + key, defaultValue).toString();
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    store().setValue(section + u'/' + key, value);
    store().sync();
}
