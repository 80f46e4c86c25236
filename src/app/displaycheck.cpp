#include "app/displaycheck.h"

#include <QList>

namespace DisplayCheck {

Environment Environment::current()
{
    return Environment{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                       qgetenv("XDG_SESSION_TYPE")};
}

Choice choose(const Environment &env, bool unattended)
{
    // A platform the caller chose is tried first; offscreen after it keeps
    // a chosen display that cannot be opened from aborting the program.
    if (!env.platform.isEmpty()) {
        if (env.platform.split(';').contains("offscreen"))
            return Choice{Outcome::AsChosen, {}};
        return Choice{Outcome::TryPlatforms, env.platform + ";offscreen"};
    }

    // The order Qt itself would try: X11, unless the session is a Wayland
    // one. A platform whose display variable is empty is left out, so that
    // it does not fill standard error with its failure to connect.
    QList<QByteArray> platforms;
    const bool waylandSession = env.sessionType == "wayland";
    if (waylandSession && !env.waylandDisplay.isEmpty())
        platforms << "wayland";
    if (!env.display.isEmpty())
        platforms << "xcb";
    if (!waylandSession && !env.waylandDisplay.isEmpty() && env.display.isEmpty())
        platforms << "wayland";

    if (platforms.isEmpty() && !unattended)
        return Choice{Outcome::NeedsDisplay, {}};
    platforms << "offscreen";
    return Choice{Outcome::TryPlatforms, platforms.join(';')};
}

QString needsDisplayLine(const Environment &env)
{
    QString why;
    if (env.display.isEmpty() && env.waylandDisplay.isEmpty())
        why = QStringLiteral("none is set (DISPLAY and WAYLAND_DISPLAY are empty)");
    else
        why = QStringLiteral("none could be opened (DISPLAY=%1, WAYLAND_DISPLAY=%2)")
                  .arg(QString::fromLocal8Bit(env.display), QString::fromLocal8Bit(env.waylandDisplay));
    return QStringLiteral("tellaro: the window needs a display and %1; to send without one, "
                          "give a name and a message: tellaro NAME MESSAGE (see tellaro --help)\n")
        .arg(why);
}

} // namespace DisplayCheck
