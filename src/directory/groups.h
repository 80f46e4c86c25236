#pragma once
// Groups without windows: which names a group may have, and the files that
// hold them. A group's name is also the name of its member file,
// Data/<name>.dat, so a name is only used as a file name when it stays a
// plain file inside Data/ and clashes with none of the program's own files.
// A group listed in an old group.dat under such a name is still shown, but
// no file is ever read or written for it.
#include "store/datafiles.h"
#include "store/datafolder.h"

#include <QString>
#include <QStringList>

namespace Groups {

struct Refusal {
    bool warning = false; // the exclamation box instead of information
    QString text;         // empty: the name may be added
    bool ok() const { return text.isEmpty(); }
};

// The checks of the group-name window's OK button, in their order.
// existing: the names the group list holds (compared exactly: names that
// differ in letter case are two groups).
Refusal checkNewName(const QString &name, const QStringList &existing);

// Whether the name can be a member file below Data/: not empty after
// trimming blanks, no "/" or NUL, not starting with "." (which also rules
// out "." and ".."), not group, smsc or phones in any letter case.
bool isFileSafe(const QString &name);

// The status-line text for a group whose name cannot be a file.
QString unsafeStatus(const QString &name);

// The member file is read (created empty when missing); a name that is not
// file-safe reads nothing and creates nothing.
FileResult loadMembers(const DataFolder &folder, const QString &group, QStringList *members);
// The member file is rewritten whole, also when the list is empty, so a
// group whose last member was removed stays empty.
FileResult saveMembers(const DataFolder &folder, const QString &group, const QStringList &members);
FileResult saveNames(const DataFolder &folder, const QStringList &names);
// Removes the member file of a file-safe group; true when there is none now.
bool removeMembersFile(const DataFolder &folder, const QString &group);

// A directory entry renamed from oldName to newName: every group's member
// oldName (exactly) becomes newName, once. Returns the groups whose files
// changed; *errors gets a status text for each file that could not be
// rewritten.
QStringList renameMember(const DataFolder &folder, const QStringList &groups,
                         const QString &oldName, const QString &newName, QStringList *errors);

// "<number> Saving <group> Group List <description>"
QString saveFailureText(const FileResult &r, const QString &group);

extern const char *const kEnterName;
extern const char *const kNameExists;
extern const char *const kNameHasSlash;
extern const char *const kNameStartsWithDot;
extern const char *const kNameReserved;

} // namespace Groups
