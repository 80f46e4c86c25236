/*
 * Holds the group-name rules and the member-file helpers built on them. checkNewName and
 * isFileSafe share isReserved and the slash, NUL and leading-dot tests, so any name checkNewName
 * accepts also passes isFileSafe. checkNewName adds the duplicate check and picks each message and
 * box style. Every function that touches a member file runs isFileSafe first, and an unsafe name
 * reads and writes nothing. Member lists travel as QStringList and are converted to and from
 * NameRecord only at the DataFiles calls.
 */
#include "directory/groups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Groups {

const char *const kEnterName = "Please enter a name for this new Group";
const char *const kNameExists = "This Group Name already exists. Please choose a new name";
const char *const kNameHasSlash =
    "A Group Name can not contain the character / . Please choose a new name";
const char *const kNameStartsWithDot =
    "A Group Name can not begin with a full stop. Please choose a new name";
const char *const kNameReserved =
    "This Group Name is used by Tellaro for its own files. Please choose a new name";

namespace {

bool isReserved(const QString &name)
{
    // Member files sit beside group.dat, and in a backup folder beside
    // smsc.dat and phones.dat: a group of one of these names would write
    // its members over that file.
    for (const char *r : {"group", "smsc", "phones"})
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList namesOf(const QVector<NameRecord> &records)
{
    QStringList out;
    out.reserve(records.size());
    for (const NameRecord &r : records)
        out << r.Name;
    return out;
}

QVector<NameRecord> recordsOf(const QStringList &names)
{
    QVector<NameRecord> out;
    out.reserve(names.size());
    for (const QString &n : names)
        out << NameRecord{n};
    return out;
}

// Reported as FileError::Io, so callers handle an unsafe name like a failed file operation, and
// saveFailureText prints that code.
FileResult unsafe(const QString &group)
{
    FileResult r;
    r.error = FileError::Io;
    r.message = unsafeStatus(group);
    return r;
}

} // namespace

Refusal checkNewName(const QString &name, const QStringList &existing)
{
    auto refuse = [](const char *text, bool warning = false) {
        return Refusal{warning, QString::fromLatin1(text)};
    };
    // Only this test trims: "   " is refused as empty, while " a" goes on with its leading blank
    // kept.
    if (name.trimmed().isEmpty())
        return refuse(kEnterName);
    // A NUL has no message of its own and is reported with the slash text.
    if (name.contains(u'/') || name.contains(QChar(0)))
        return refuse(kNameHasSlash, true);
    if (name.startsWith(u'.'))
        return refuse(kNameStartsWithDot, true);
    if (isReserved(name))
        return refuse(kNameReserved, true);
    // The last test and the only exact one: with "Work" listed, "work" is accepted as a new group.
    if (existing.contains(name, Qt::CaseSensitive))
        return refuse(kNameExists, true);
    // An empty Refusal has empty text, so ok() is true.
    return {};
}

bool isFileSafe(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(QChar(0))
        && !name.startsWith(u'.') && !isReserved(name);
}

QString unsafeStatus(const QString &name)
{
    QString shown = name;
    // Any NUL shows as a blank in the status text.
    shown.replace(QChar(0), u' ');
    return QStringLiteral("The Group Name \"%1\" can not be used as a file name in the Data "
                          "folder: its members are not read or saved")
        .arg(shown);
}

FileResult loadMembers(const DataFolder &folder, const QString &group, QStringList *members)
{
    // Cleared first, so an unsafe name returns an empty list rather than what the caller's list
    // held before.
    members->clear();
    if (!isFileSafe(group))
        return unsafe(group);
    QVector<NameRecord> records;
    const FileResult r = DataFiles::loadNames(folder.groupMembers(group), &records);
    *members = namesOf(records);
    return r;
}

FileResult saveMembers(const DataFolder &folder, const QString &group, const QStringList &members)
{
    if (!isFileSafe(group))
        return unsafe(group);
    return DataFiles::saveNames(folder.groupMembers(group), recordsOf(members));
}

FileResult saveNames(const DataFolder &folder, const QStringList &names)
{
    return DataFiles::saveNames(folder.groups(), recordsOf(names));
}

bool removeMembersFile(const DataFolder &folder, const QString &group)
{
    if (!isFileSafe(group))
        return false;
    const QString path = folder.groupMembers(group);
    // A file that does not exist counts as removed; otherwise the result is QFile::remove's.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

QStringList renameMember(const DataFolder &folder, const QStringList &groups,
                         const QString &oldName, const QString &newName, QStringList *errors)
{
    QStringList changed;
    // Equal names return at once, before any file is opened.
    if (oldName == newName)
        return changed;
    for (const QString &group : groups) {
        if (!isFileSafe(group) || !QFileInfo::exists(folder.groupMembers(group)))
            continue;
        QVector<NameRecord> records;
        if (!DataFiles::loadNames(folder.groupMembers(group), &records).ok())
            continue; // a damaged file is left for the user to see, not rewritten
        QStringList members = namesOf(records);
        const int at = members.indexOf(oldName);
        if (at < 0)
            continue;
        // A group that already holds the new name keeps it once.
        if (members.contains(newName))
            members.removeAt(at);
        else
            members[at] = newName;
        // Drops any further copies of oldName. [Ann, Ann] renamed to Cy becomes [Cy, Ann] and then
        // [Cy].
        members.removeAll(oldName);
        // saveMembers repeats the file-safe check. A failed save is collected and the loop goes on
        // to the next group.
        const FileResult r = saveMembers(folder, group, members);
        if (r.ok())
            changed << group;
        else if (errors)
            *errors << saveFailureText(r, group);
    }
    return changed;
}

QString saveFailureText(const FileResult &r, const QString &group)
{
    // If r.error converts to 3, group Work gives "3 Saving Work Group List" followed by r's
    // message.
    return QString::number(int(r.error)) + QStringLiteral(" Saving ") + group
        + QStringLiteral(" Group List ") + r.message;
}

} // namespace Groups
