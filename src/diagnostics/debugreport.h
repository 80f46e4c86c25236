#pragma once
// The debug report (the three panes and the program version as one text
// file) and the hidden debug mode's unlock. UI-free: the windows hand in the
// pane texts, the version and the two passwords from the settings.
#include <QByteArray>
#include <QString>

namespace DebugReport {

// Major version, ".", minor version with two digits: 7.2 gives "7.02".
QString versionText(int major, int minor);

// "TAPI Messages:" CR LF, the TAPI pane, CR LF CR LF, "Data Transmitted:"
// CR LF, the sent pane, CR LF CR LF, "Data Received:" CR LF, the received
// pane, CR LF CR LF, "Program Information:" CR LF, "Tellaro TAPI " and the
// version, CR LF; in Windows-1252 like every text file.
QByteArray reportBytes(const QString &tapi, const QString &sent, const QString &received,
                       const QString &version);

// Writes the report, replacing the file atomically; empty on success, else
// why it could not be written.
QString writeReport(const QString &path, const QByteArray &bytes);

} // namespace DebugReport

namespace DebugUnlock {

// The pair typed into the message and number boxes that asks for the
// password: exact, letter case included.
bool isUnlockPair(const QString &message, const QString &number);

enum class Outcome {
    Cancelled, // empty entry: nothing happens
    Lasting,   // debug mode on and kept in the settings
    RunOnly,   // debug mode on for this run only
    Wrong,     // "Incorrect Password"
};

// The outcome of an entry against the lasting and the run-only password.
Outcome judge(const QString &entry, const QString &lastingPassword, const QString &runPassword);

} // namespace DebugUnlock
