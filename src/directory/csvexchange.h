#pragma once
// The directory as comma-separated text, both ways.
//
// Export: a header line, then one line per entry in directory order; every
// field in double quotes, fields separated by ",", lines ended by CR LF,
// text in Windows-1252 through the one codec. The entry's centre is not
// exported. A double quote inside a field is doubled, so a name holding one
// reads back whole; every other file keeps exactly the plain layout.
//
// Import: the file is read into lines (a UTF-8 byte-order mark, as
// spreadsheets write it, makes the rest UTF-8; otherwise Windows-1252), the
// first line is a header and is skipped, every further line holds four
// quoted fields: name, country code, area code, number. The merge works on a
// copy of the directory, so a malformed line leaves the caller's table as it
// was; the save keeps the previous phones.dat as phones.bak and replaces
// phones.dat atomically.
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "store/records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The code to keep for one character code of a number field, or 32 for
// "remove": digits stay; a code of 128 or more becomes the code 128 below it
// when that is at least 32 (a character with its top bit set, as a 7-bit
// line with parity delivers it); everything else is removed.
qint16 SubstituteNumber(qint16 code);
// Shortens text in place to what SubstituteNumber keeps of each character;
// codes are the Windows-1252 codes of the characters.
void FindNonNumber(QString &text);

namespace CsvExchange {

struct Fields {
    QString name;
    QString countryCode;
    QString areaCode;
    QString number;
};

// The bar position before entry k of n + 1 (k = 0..n): the whole-number part
// of 100 / n * k; 0 for a directory of one entry.
int exportProgress(int k, int n);
// The bar position before line i (2..c) of c lines.
int importProgress(int i, int c);

// The whole export file.
QByteArray exportBytes(const QVector<DirectoryEntry> &directory,
                       const std::function<void(int k)> &progress = {});

struct Result {
    bool ok = true;
    int line = 0;     // 1-based line of a malformed import line
    int added = 0;    // entries an import appended
    QString message;  // what went wrong, naming the file or line
};

// Writes the export file (replaced atomically). progress(k) before entry k.
Result writeExport(const QString &path, const QVector<DirectoryEntry> &directory,
                   const std::function<void(int k)> &progress = {});

// The lines of an import file: CR LF, LF and CR each end a line; the
// terminator of the last line makes no empty line after it.
QStringList splitLines(const QByteArray &bytes);
Result readLines(const QString &path, QStringList *lines);

// One import line into its four fields; false when the line is not four
// quoted fields separated by ",". Anything after the fourth field is ignored.
bool splitFields(const QString &line, Fields *fields);

// Merges lines 2..c into a copy of directory: a name that is not empty and
// not yet in the directory (letter case ignored, also against names added
// by earlier lines) is appended with its codes and number through
// FindNonNumber and no centre. On a malformed line *merged is untouched and
// the result names the line. progress(i) before line i.
Result importLines(const QStringList &lines, const QVector<DirectoryEntry> &directory,
                   QVector<DirectoryEntry> *merged,
                   const std::function<void(int i)> &progress = {});

// Saves an imported directory: the current phones.dat is copied to
// phones.bak (replacing it), then phones.dat is replaced atomically, so there
// is never a moment without one. Nothing is written when the backup copy
// fails. progress(position) before a record whenever the bar's position
// changes.
FileResult saveImportedDirectory(const DataFolder &folder, const QVector<DirectoryEntry> &directory,
                                 const std::function<void(int position)> &progress = {});

} // namespace CsvExchange
