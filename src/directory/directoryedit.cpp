/*
 * Validates a pending directory entry, applies it to the in-memory table and rewrites phones.dat
 * with a saving bar. check runs before store; store, add and remove change only the vector. save
 * then writes the vector, turning each entry index into a bar position through progressPosition.
 */
#include "directory/directoryedit.h"

#include "queue/queuetable.h"

#include <cmath>

namespace DirectoryEdit {

const char *const kEnterName = "Please enter a name";
const char *const kEnterCountryCode = "Please enter a country code";
const char *const kEnterCityCode = "Please enter a city code";
const char *const kEnterNumber = "Please enter a telephone number";
const char *const kNameExists =
    "This Telephone Directory name already exists. Please choose a new name";

Refusal check(const DirectoryEntry &pending, int openedIndex,
              const QVector<DirectoryEntry> &directory)
{
    auto refuse = [](Field f, const char *text, bool warning = false) {
        return Refusal{f, warning, QString::fromLatin1(text)};
    };
    if (pending.Name.isEmpty())
        return refuse(Field::Name, kEnterName);
    if (pending.CountryCode.isEmpty())
        return refuse(Field::CountryCode, kEnterCountryCode);
    if (pending.AreaCode.isEmpty())
        return refuse(Field::AreaCode, kEnterCityCode);
    if (pending.Number.isEmpty())
        return refuse(Field::Number, kEnterNumber);
    // Names are looked up ignoring case everywhere (queuing, groups), so two
    // names that differ only in case would be one recipient.
    for (int i = 0; i < directory.size(); ++i) {
        // The opened entry is skipped, so an edit that keeps its name, or only changes its case,
        // is not refused as a duplicate.
        if (i != openedIndex
            && directory.at(i).Name.compare(pending.Name, Qt::CaseInsensitive) == 0)
            return refuse(Field::Name, kNameExists, true);
    }
    return {};
}

int openedEntry(const QVector<DirectoryEntry> &directory, const QString &name)
{
    // An exact match is preferred before falling back to FindDirectoryEntry.
    for (int i = 0; i < directory.size(); ++i)
        if (directory.at(i).Name == name)
            return i;
    return FindDirectoryEntry(directory, name);
}

Stored store(QVector<DirectoryEntry> &directory, const DirectoryEntry &pending, int openedIndex)
{
    Stored s;
    if (pending.Name.isEmpty())
        return s;
    // An openedIndex outside the table, -1 included, counts as no opened entry.
    int i = (openedIndex >= 0 && openedIndex < directory.size())
        ? openedIndex
        : FindDirectoryEntry(directory, pending.Name);
    if (i < 0) {
        s.index = add(directory, pending);
        s.added = true;
        return s;
    }
    s.index = i;
    // Kept so the caller can tell a rename from an overwrite under an unchanged name.
    s.replacedName = directory.at(i).Name;
    directory[i] = pending;
    return s;
}

int add(QVector<DirectoryEntry> &directory, const DirectoryEntry &pending)
{
    directory.append(pending);
    return directory.size() - 1;
}

bool remove(QVector<DirectoryEntry> &directory, int index)
{
    // Refusing the last entry keeps the table from becoming empty.
    if (directory.size() <= 1 || index < 0 || index >= directory.size())
        return false;
    directory.remove(index);
    return true;
}

int progressPosition(int k, int last)
{
    if (last <= 0)
        return 0;
    // The whole-number part of 100 / last * k, computed as the program
    // always has: in floating point, then truncated.
    return int(std::floor(100.0 / last * k));
}

FileResult save(const QString &path, const QVector<DirectoryEntry> &directory,
                const std::function<void(int)> &progress)
{
    if (!progress)
        return DataFiles::saveDirectory(path, directory);
    const int last = directory.size() - 1;
    // Starting at -1 makes the first entry always report position 0. After that progress fires
    // only when the truncated value moves; with 300 entries (last = 299), k = 0 to 2 give 0 and k
    // = 3 gives 1.
    int shown = -1;
    return DataFiles::saveDirectory(path, directory, [&](int k) {
        const int pos = progressPosition(k, last);
        if (pos != shown) {
            shown = pos;
            progress(pos);
        }
    });
}

QString failureText(const FileResult &r, const QString &operation)
{
    // No separators are added; the operation text brings its own spaces.
    return QString::number(int(r.error)) + operation + r.message;
}

} // namespace DirectoryEdit
