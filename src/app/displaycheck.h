#pragma once
// Whether Tellaro can put up its window, decided before QApplication exists.
//
// Qt aborts the process (and dumps core) when none of the platforms it is
// told to use can be opened. Tellaro is also run on servers with no screen
// at all, by alarm scripts and by the session bus; those runs need no window
// and go on without one on Qt's offscreen platform. A person who starts the
// program with no arguments wants the window, and is told in one line that
// it needs a display and how to send without one.
//
// Pure environment text in, a decision out; main() applies it.
#include <QByteArray>
#include <QString>

namespace DisplayCheck {

struct Environment {
    QByteArray platform;       // QT_QPA_PLATFORM
    QByteArray display;        // DISPLAY
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType;    // XDG_SESSION_TYPE

    static Environment current();
};

enum class Outcome {
    AsChosen,     // the caller chose to run offscreen: Qt is left to it
    TryPlatforms, // set QT_QPA_PLATFORM to `platforms` while Qt starts
    NeedsDisplay, // print needsDisplayLine() and end with kNeedsDisplayStatus
};

struct Choice {
    Outcome outcome = Outcome::AsChosen;
    QByteArray platforms; // Qt's fallback list, tried left to right
};

// The exit status of a start that needs a window and has no display.
constexpr int kNeedsDisplayStatus = 2;

// unattended: started to send from the command line or by automation.
// Offscreen always ends the list, so a display that is named but cannot be
// opened does not abort the program either; main() tells an attended start
// that landed there that it needs a display.
Choice choose(const Environment &env, bool unattended);

// One line, ending in a newline, for standard error.
QString needsDisplayLine(const Environment &env);

} // namespace DisplayCheck
