#pragma once
// The outbox folder tree on disk: the folders directly below Pager, their
// shown names, the checks a typed folder name must pass, and the file
// operations of the folder browser (copy, move, delete to the trash, create
// and rename a folder).
//
// Folder names are shown with a capital first letter and the rest small, but
// file names on Linux are case-sensitive, so every operation here takes the
// folder's real name and the windows keep it beside the shown one.
//
// No operation overwrites or drops a file: a copy or move onto a name that
// is taken gets a free name (" (2)", " (3)" before the extension), a
// cross-device move copies before it removes, and a delete moves to the
// desktop trash or leaves the file where it is. Each failure names the file
// and the reason.
#include <QString>
#include <QStringList>
#include <QVector>

namespace Outbox {

struct FolderEntry {
    QString name;  // as on disk
    QString shown; // as the tree shows it
};

// "Outbox" for the outbox in any letter case, else the first letter in
// capitals and the rest in small letters.
QString shownFolderName(const QString &name);
bool isOutboxName(const QString &name); // "outbox" in any letter case

// Makes Pager and Pager/Outbox when missing; false with *error set when
// either cannot be made.
bool ensureOutboxFolders(const QString &pager, QString *error = nullptr);

// The folders below pager, names beginning with "." left out, ordered by
// shown name ignoring case (then by real name, so the order is stable).
QVector<FolderEntry> listFolders(const QString &pager);

// Empty when typed may name a new folder (or be the new name of the folder
// renamedFrom), else the message for the user. existing holds the real
// names of the folders now in Pager.
QString checkFolderName(const QString &typed, const QStringList &existing,
                        const QString &renamedFrom = QString());

struct FileProblem {
    QString path;
    QString reason;
};

struct OpResult {
    QStringList done;               // where each handled item now is
    QVector<FileProblem> problems;  // one per item that was not handled
    bool ok() const { return problems.isEmpty(); }
    // "path: reason" lines for a message box.
    QString problemText() const;
};

OpResult createFolder(const QString &pager, const QString &name);
OpResult renameFolder(const QString &pager, const QString &from, const QString &to);

// Copies or moves each source file into destDir. A source already in
// destDir is left alone by a move and copied under a free name by a copy.
OpResult copyFiles(const QStringList &sources, const QString &destDir);
OpResult moveFiles(const QStringList &sources, const QString &destDir);

// Moves files or folders to the freedesktop trash. Where there is no trash
// to take them, they stay where they are and the problem says so.
OpResult moveToTrash(const QStringList &paths);

// "name (n).ext" for n >= 2, the extension being the part after the last
// dot of fileName (none for a name without one).
QString numberedName(const QString &fileName, int n);

} // namespace Outbox
