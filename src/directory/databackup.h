#pragma once
// Copies the data files to a folder of the user's choice and back. In the
// backup folder they sit side by side under their plain names: smsc.dat,
// phones.dat, group.dat and the group member files (the Data level is not
// kept). Files are copied as they are; nothing is converted.
//
// Backup copies file by file and stops at the first that fails; the files
// copied before it stay. Restore checks first: every file it would bring in
// must exist and read whole as its file type, otherwise nothing is replaced.
// Then every file is written beside its target and only renamed over it once
// all were written. smsc.dat holds passwords and stays owner-only, in the
// backup folder as well.
#include "store/datafolder.h"

#include <QString>
#include <QStringList>

namespace DataBackup {

struct Result {
    bool ok = true;
    QString file;        // the file that stopped the operation
    QString message;     // why, naming the file
    QStringList copied;  // target paths written, in order
    QStringList skipped; // source files a backup could not keep (see backup)
};

// Why folder cannot be used to back up into or restore from: the data folder
// itself or its Data folder (the copy would go over the files themselves).
// Empty when it can.
QString refusal(const DataFolder &data, const QString &folder);

// smsc.dat, phones.dat and Data/group.dat, then every other *.dat of Data.
// A member file named smsc.dat or phones.dat (a group called "smsc" or
// "phones") would land on the real file of that name in the backup folder;
// it is left out and listed in skipped.
Result backup(const DataFolder &data, const QString &target);

// smsc.dat and phones.dat into the data folder, every other *.dat of source
// into Data (group.dat by that name, member files under their own name with
// ".dat"). Creates Data when missing.
Result restore(const DataFolder &data, const QString &source);

} // namespace DataBackup
