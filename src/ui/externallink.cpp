#include "ui/externallink.h"

#include "ui/showmessage.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

ExternalLink::Opener &opener()
{
    static ExternalLink::Opener o;
    return o;
}

// QDesktopServices hands the address to xdg-open and reports success as
// soon as that starts, even when no program is registered for the scheme.
// Asking the MIME database first is what tells "nothing will open".
bool schemeHandled(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true; // cannot tell: let the opener decide
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                      QStringLiteral("x-scheme-handler/") + scheme});
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished();
        return true;
    }
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

bool desktopOpen(const QUrl &url)
{
    if (!schemeHandled(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

namespace ExternalLink {

Opener setOpener(Opener o)
{
    Opener old = std::move(opener());
    opener() = std::move(o);
    return old;
}

QString readableAddress(const QUrl &url)
{
    if (url.scheme() == QLatin1String("mailto"))
        return url.path();
    return url.toString();
}

bool open(const QUrl &url)
{
    const bool opened = opener() ? opener()(url) : desktopOpen(url);
    if (opened)
        return true;
    const bool mail = url.scheme() == QLatin1String("mailto");
    ShowMessage((mail ? QStringLiteral("No e-mail program could be started. Write to:")
                      : QStringLiteral("No web browser could be started. The address is:"))
                    + QStringLiteral("\n\n") + readableAddress(url)
                    + QStringLiteral("\n\nSelect the address to copy it."),
                MsgStyle::Information);
    return false;
}

} // namespace ExternalLink
