// Start-up: one running copy per data folder, the splash window while the
// main window loads, then the main window. SIGTERM and SIGINT close the main
// window like its close box, so the queue is saved on the way out.
//
// A run with arguments (a message to send, or an automation client's
// -Embedding) is unattended: it needs no display and goes on offscreen when
// there is none, and its message boxes go to standard error. A start with
// no arguments wants the window, and ends with one line and status 2 when
// no display can be opened.
#include "app/commandline.h"
#include "app/displaycheck.h"
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "platform/consolelog.h"
#include "platform/datalocation.h"
#include "platform/singleinstance.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void installSignalPipe(QObject *context, const std::function<void()> &handler)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        handler();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// A later copy asked for the front: raise the window and press Enter on its
// focused control, as the user would.
void bringToFront(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// In an unattended run every line on standard error carries a time stamp,
// Qt's own warnings (a missing runtime folder, a font) included, so that a
// caller's log reads as one.
void unattendedQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        ConsoleLog::line(message);
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version answer and end before anything needs a display
    // or could reach a running copy.
    if (argc > 1) {
        const QString answer = CommandLine::optionAnswer(QString::fromLocal8Bit(argv[1]));
        if (!answer.isEmpty()) {
            std::fputs(answer.toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    // QApplication removes the options it knows (-reverse, -style, ...) from
    // argv; every word the user typed belongs to the message, so the words
    // are taken before it sees them.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const bool unattended = CommandLine::count(CommandLine::parse(CommandLine::join(words))) > 0;
    if (unattended)
        qInstallMessageHandler(unattendedQtMessage);
    const DisplayCheck::Environment display = DisplayCheck::Environment::current();
    const DisplayCheck::Choice choice = DisplayCheck::choose(display, unattended);
    if (choice.outcome == DisplayCheck::Outcome::NeedsDisplay) {
        std::fputs(DisplayCheck::needsDisplayLine(display).toLocal8Bit().constData(), stderr);
        return DisplayCheck::kNeedsDisplayStatus;
    }
    if (choice.outcome == DisplayCheck::Outcome::TryPlatforms)
        qputenv("QT_QPA_PLATFORM", choice.platforms);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellaro"));
    QApplication::setOrganizationName(QStringLiteral("Tellaro"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tellaro.Tellaro"));
    if (choice.outcome == DisplayCheck::Outcome::TryPlatforms) {
        // Programs started from here (a mail program, a browser) choose
        // their own platform.
        qunsetenv("QT_QPA_PLATFORM");
        if (!unattended && QGuiApplication::platformName() == QLatin1String("offscreen")) {
            std::fputs(DisplayCheck::needsDisplayLine(display).toLocal8Bit().constData(), stderr);
            return DisplayCheck::kNeedsDisplayStatus;
        }
    }
    setUnattended(unattended);

    // Signals and activation requests can arrive while the window loads
    // (the splash lets events run): both act once there is a window.
    QPointer<frmMain> window;
    bool closeRequested = false;
    installSignalPipe(&app, [&window, &closeRequested] {
        if (window)
            window->close();
        else
            closeRequested = true;
    });

    SingleInstance instance(DataLocation::dataFolder());
    // The running copy has been brought to the front. A message given here
    // was not sent, and a script must not take the exit status for success.
    if (!instance.claim())
        return CommandLine::asksToSend(words) ? 1 : 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, &app,
                     [&window] { bringToFront(window); });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *splash = new frmSplash;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->startAsProgram(words);

    delete splash;
    QApplication::restoreOverrideCursor();
    window->show();
    if (closeRequested) // asked to stop while loading: stop once running
        QTimer::singleShot(0, window, &QWidget::close);

    const int status = app.exec();
    // A restore asked for a fresh start. The new copy is started only now,
    // when this one has saved its queue and no longer answers as the
    // running copy.
    if (frmMain::restartRequested()) {
        instance.release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    }
    // A box that nobody could answer was a failure, however the run ended.
    return status == 0 && unattendedMessageCount() > 0 ? 1 : status;
}
