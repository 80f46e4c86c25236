/*
 * Backs the data files up to a chosen folder and restores them from one. Small helpers list the
 * *.dat files, read a file whole, check that bytes decode as their file type and stage a write in
 * a QSaveFile. backup and restore each start with refusal and a folder check, then build a list of
 * Copy pairs from source path to target path, with only the smsc.dat pair marked secret. backup
 * reads, stages and commits one pair at a time. restore first reads and decodes every source, then
 * stages every target, and only then commits them in list order.
 */
#include "directory/databackup.h"

#include "store/datafiles.h"
#include "store/safesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace DataBackup {

namespace {

const QString kSmsc = QStringLiteral("smsc.dat");
const QString kPhones = QStringLiteral("phones.dat");
const QString kGroups = QStringLiteral("group.dat");

// Resolves links and ".." so two spellings of one folder compare equal. canonicalFilePath is empty
// for a path that does not exist, so such a path falls back to its absolute form.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// *.dat files of a folder, names compared without regard to case.
QStringList datFiles(const QString &folder)
{
    QDir dir(folder);
    // The filter is set without QDir::CaseSensitive, so it also lists "GROUP.DAT" or
    // "Friends.Dat"; callers lower-case names before comparing them.
    dir.setNameFilters({QStringLiteral("*.dat")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name);
    return dir.entryList();
}

bool readAll(const QString &path, QByteArray *bytes, QString *why)
{
    QFile f(path);
    // A missing file is reported on its own, which is how restore tells the user that a backup
    // folder lacks smsc.dat or phones.dat.
    if (!f.exists()) {
        *why = QStringLiteral("is missing");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot be read: %1").arg(f.errorString());
        return false;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *why = QStringLiteral("cannot be read: %1").arg(f.errorString());
        return false;
    }
    return true;
}

// Whether bytes read whole as the file type of name; why says where not.
bool readsAs(const QString &lowerName, const QByteArray &bytes, QString *why)
{
    FileResult r;
    QString kind;
    // Only smsc.dat and phones.dat have their own record types. group.dat and every member file
    // fall to the last branch and must decode as NameRecord entries. The decoded table is thrown
    // away; only the outcome counts.
    if (lowerName == kSmsc) {
        QVector<ServiceCentre> t;
        r = DataFiles::decodeAll(bytes, &t);
        kind = QStringLiteral("a service centre file");
    } else if (lowerName == kPhones) {
        QVector<DirectoryEntry> t;
        r = DataFiles::decodeAll(bytes, &t);
        kind = QStringLiteral("a telephone directory file");
    } else {
        QVector<NameRecord> t;
        r = DataFiles::decodeAll(bytes, &t);
        kind = QStringLiteral("a group file");
    }
    if (r.ok())
        return true;
    *why = QStringLiteral("does not read as %1 (%2 at byte %3)").arg(kind, r.message).arg(r.offset);
    return false;
}

struct Copy {
    QString from;
    QString to;
    bool secret = false;
};

QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// Writes bytes to a new file beside to; committed (renamed over to) later.
std::unique_ptr<QSaveFile> stage(const Copy &c, const QByteArray &bytes, QString *why)
{
    // QSaveFile writes to a temporary file beside c.to and replaces c.to only on commit. One
    // destroyed without commit discards its temporary file, so returning nullptr leaves c.to as it
    // was.
    auto f = std::make_unique<QSaveFile>(c.to);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = QStringLiteral("cannot be written: %1").arg(f->errorString());
        return nullptr;
    }
    if (c.secret)
        f->setPermissions(ownerOnly());
    if (!SafeSave::writeWhole(*f, bytes)) {
        *why = QStringLiteral("cannot be written: %1").arg(f->errorString());
        return nullptr;
    }
    return f;
}

// r is taken by value and handed back, so whatever copied and skipped already hold reaches the
// caller along with the failure.
Result fail(Result r, const QString &file, const QString &message)
{
    r.ok = false;
    r.file = file;
    r.message = message;
    return r;
}

} // namespace

QString refusal(const DataFolder &data, const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No folder was chosen");
    // Both sides are canonical, so "/a/b/../b" is refused exactly like "/a/b" when that is the
    // data folder.
    const QString chosen = canonical(folder);
    if (chosen == canonical(data.root))
        return QStringLiteral("%1 is Tellaro's own data folder: its files would be copied over "
                              "themselves. Please choose another folder")
            .arg(QDir::toNativeSeparators(folder));
    if (chosen == canonical(data.dataDir()))
        return QStringLiteral("%1 is Tellaro's own Data folder: its files would be copied over "
                              "themselves. Please choose another folder")
            .arg(QDir::toNativeSeparators(folder));
    return QString();
}

Result backup(const DataFolder &data, const QString &target)
{
    Result result;
    const QString refused = refusal(data, target);
    if (!refused.isEmpty())
        return fail(result, target, refused);
    // refusal lets through any non-empty path; this check rejects a file or a missing path before
    // anything is read.
    if (!QFileInfo(target).isDir())
        return fail(result, target, QStringLiteral("%1 is not a folder").arg(target));

    QVector<Copy> copies = {
        {data.smsc(), target + u'/' + kSmsc, true},
        {data.phones(), target + u'/' + kPhones, false},
        {data.groups(), target + u'/' + kGroups, false},
    };
    // Names are lower-cased because the listing matches *.dat in any case; a Data file named
    // "Phones.DAT" is therefore skipped as well.
    for (const QString &name : datFiles(data.dataDir())) {
        const QString lower = name.toLower();
        if (lower == kGroups)
            continue; // already copied
        if (lower == kSmsc || lower == kPhones) {
            result.skipped << data.dataDir() + u'/' + name;
            continue;
        }
        copies.append({data.dataDir() + u'/' + name, target + u'/' + name, false});
    }

    for (const Copy &c : copies) {
        QByteArray bytes;
        QString why;
        // A read failure names the source and a write failure names the target. Targets written
        // before the failure stay and remain in copied.
        if (!readAll(c.from, &bytes, &why))
            return fail(result, c.from, QStringLiteral("%1 %2").arg(c.from, why));
        std::unique_ptr<QSaveFile> f = stage(c, bytes, &why);
        // A target goes into copied only after its commit succeeds.
        if (!f || !SafeSave::commit(*f)) {
            if (why.isEmpty())
                why = QStringLiteral("cannot be written: %1").arg(f->errorString());
            return fail(result, c.to, QStringLiteral("%1 %2").arg(c.to, why));
        }
        result.copied << c.to;
    }
    return result;
}

Result restore(const DataFolder &data, const QString &source)
{
    Result result;
    const QString refused = refusal(data, source);
    if (!refused.isEmpty())
        return fail(result, source, refused);
    if (!QFileInfo(source).isDir())
        return fail(result, source, QStringLiteral("%1 is not a folder").arg(source));

    // What would be brought in. smsc.dat and phones.dat must be there; the
    // rest is whatever the folder holds.
    QString smscName, phonesName;
    QStringList others;
    for (const QString &name : datFiles(source)) {
        const QString lower = name.toLower();
        if (lower == kSmsc)
            smscName = name;
        else if (lower == kPhones)
            phonesName = name;
        else
            others << name;
    }
    // A missing smsc.dat or phones.dat falls back to the lower-case name, so readAll later fails
    // on it with "is missing" and nothing is replaced.
    QVector<Copy> copies = {
        {source + u'/' + (smscName.isEmpty() ? kSmsc : smscName), data.smsc(), true},
        {source + u'/' + (phonesName.isEmpty() ? kPhones : phonesName), data.phones(), false},
    };
    // The target keeps the name minus its last four characters plus ".dat". For example,
    // "Friends.DAT" restores as Data/Friends.dat, and group.dat in any case goes to data.groups().
    for (const QString &name : others) {
        const QString lower = name.toLower();
        // The program opens Data/group.dat and Data/<group>.dat exactly.
        const QString to = lower == kGroups
            ? data.groups()
            : data.dataDir() + u'/' + name.left(name.size() - 4) + QStringLiteral(".dat");
        copies.append({source + u'/' + name, to, false});
    }

    // Check every file before anything is replaced.
    QVector<QByteArray> contents;
    // readsAs is given the lower-cased file name of the target, so the type check follows where
    // the bytes will go. contents is filled in the same order as copies.
    for (const Copy &c : copies) {
        QByteArray bytes;
        QString why;
        if (!readAll(c.from, &bytes, &why)
            || !readsAs(QFileInfo(c.to).fileName().toLower(), bytes, &why)) {
            return fail(result, c.from,
                        QStringLiteral("Nothing was restored: %1 %2")
                            .arg(QDir::toNativeSeparators(c.from), why));
        }
        contents << bytes;
    }

    // mkpath also succeeds when Data already exists. Data must exist before staging, because each
    // temporary file is made in its target's folder.
    if (!QDir().mkpath(data.dataDir()))
        return fail(result, data.dataDir(),
                    QStringLiteral("Nothing was restored: %1 cannot be created")
                        .arg(QDir::toNativeSeparators(data.dataDir())));

    // Every file is written beside its target first; only when all of them
    // are written are they renamed over the old files.
    std::vector<std::unique_ptr<QSaveFile>> staged;
    for (int i = 0; i < copies.size(); ++i) {
        QString why;
        std::unique_ptr<QSaveFile> f = stage(copies.at(i), contents.at(i), &why);
        // Returning here destroys staged, which discards every temporary file so far, so no target
        // has changed yet.
        if (!f)
            return fail(result, copies.at(i).to,
                        QStringLiteral("Nothing was restored: %1 %2")
                            .arg(QDir::toNativeSeparators(copies.at(i).to), why));
        staged.push_back(std::move(f));
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        // From here targets are replaced one at a time. If a commit fails, the targets committed
        // before it stay replaced and are listed in copied, and the remaining staged files are
        // discarded on return.
        if (!SafeSave::commit(*staged[i]))
            return fail(result, copies.at(int(i)).to,
                        QStringLiteral("%1 cannot be written: %2")
                            .arg(QDir::toNativeSeparators(copies.at(int(i)).to),
                                 staged[i]->errorString()));
        result.copied << copies.at(int(i)).to;
    }
    return result;
}

} // namespace DataBackup
