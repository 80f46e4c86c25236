#pragma once
// Directory and groups, the part without windows.
//
// directoryedit: the checks that decide whether an entry may be stored, and
// the changes to the directory table that storing, adding and deleting
// make. frmDirectoryAdd checks its boxes here and stores through store();
// the CSV import appends through add(). Every change is made to the table
// in memory first; the caller then rewrites phones.dat with save().
//
// groups (groups.h): group names, which become file names below Data/, and
// the member files.
#include "store/datafiles.h"
#include "store/records.h"

#include <QString>
#include <QVector>

#include <functional>

namespace DirectoryEdit {

enum class Field { None, Name, CountryCode, AreaCode, Number };

struct Refusal {
    Field field = Field::None; // None: the entry may be stored
    bool warning = false;      // the exclamation box instead of information
    QString text;
    bool ok() const { return field == Field::None; }
};

// The checks of the entry window's OK button, in their order. openedIndex
// is the entry the window edits (-1 when it adds one). A name that equals
// another entry's name, also one that differs from it only in letter case,
// is refused: storing it would overwrite that entry.
Refusal check(const DirectoryEntry &pending, int openedIndex,
              const QVector<DirectoryEntry> &directory);

// The entry a window opened for editing under a name: the one with exactly
// that name, else the first that matches ignoring case; -1 when none.
int openedEntry(const QVector<DirectoryEntry> &directory, const QString &name);

struct Stored {
    int index = -1;       // where the entry is now; -1: nothing stored
    bool added = false;   // appended as a new last entry
    QString replacedName; // the name the overwritten entry had
};

// Stores pending into the table: over the opened entry when there is one
// (renaming it), else over the entry of the same name ignoring case, else
// as a new last entry. An empty name stores nothing.
Stored store(QVector<DirectoryEntry> &directory, const DirectoryEntry &pending, int openedIndex = -1);

// Appends pending as the new last entry; returns its index.
int add(QVector<DirectoryEntry> &directory, const DirectoryEntry &pending);

// Removes entry index. Refuses (false) the only entry and an index that is
// not in the table.
bool remove(QVector<DirectoryEntry> &directory, int index);

// The saving bar before entry k of entries 0..last: the whole-number part of
// 100 / last * k; 0 throughout for a directory of one entry.
int progressPosition(int k, int last);

// Rewrites phones.dat; progress(position) is called before each entry is
// written whenever the bar's position changes.
FileResult save(const QString &path, const QVector<DirectoryEntry> &directory,
                const std::function<void(int)> &progress = {});

// "<number> <operation> <description>", the way a failed step shows in
// the status line.
QString failureText(const FileResult &r, const QString &operation);

extern const char *const kEnterName;
extern const char *const kEnterCountryCode;
extern const char *const kEnterCityCode;
extern const char *const kEnterNumber;
extern const char *const kNameExists;

} // namespace DirectoryEdit
