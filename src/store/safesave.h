#pragma once
// Writing a file through QSaveFile so that a full disk names its cause and a
// power cut cannot undo a save: every data file, export and backup copy goes
// through these two steps.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace SafeSave {

// Writes all of bytes. A write that fills the disk part-way returns a short
// count with no error set; only the next write fails and says why ("No space
// left on device"), so the rest is written until every byte is out or the
// device has named the cause in errorString().
bool writeWhole(QFileDevice &f, const QByteArray &bytes);

// Commits (the new file takes the old one's place), then syncs the folder:
// the rename is an entry in the folder, and until the folder reaches the
// disk a power cut can bring the old file back.
bool commit(QSaveFile &f);

// Best effort: some file systems do not sync folders.
void syncFolder(const QString &folder);

} // namespace SafeSave
