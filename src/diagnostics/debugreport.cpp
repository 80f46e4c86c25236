#include "diagnostics/debugreport.h"

#include "store/ansi.h"

#include <QSaveFile>

namespace DebugReport {

QString versionText(int major, int minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

QByteArray reportBytes(const QString &tapi, const QString &sent, const QString &received,
                       const QString &version)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QStringLiteral("TAPI Messages:") + crlf + tapi + crlf + crlf
        + QStringLiteral("Data Transmitted:") + crlf + sent + crlf + crlf
        + QStringLiteral("Data Received:") + crlf + received + crlf + crlf
        + QStringLiteral("Program Information:") + crlf + QStringLiteral("Tellaro TAPI ") + version
        + crlf;
    return Ansi::fromUnicode(text);
}

QString writeReport(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size()
        || !f.commit())
        return f.errorString();
    return QString();
}

} // namespace DebugReport

namespace DebugUnlock {

bool isUnlockPair(const QString &message, const QString &number)
{
    return message == QLatin1String("TrAce") && number == QLatin1String("5927");
}

Outcome judge(const QString &entry, const QString &lastingPassword, const QString &runPassword)
{
    if (entry.isEmpty())
        return Outcome::Cancelled;
    if (!lastingPassword.isEmpty() && entry == lastingPassword)
        return Outcome::Lasting;
    if (!runPassword.isEmpty() && entry == runPassword)
        return Outcome::RunOnly;
    return Outcome::Wrong;
}

} // namespace DebugUnlock
