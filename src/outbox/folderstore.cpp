/*
 * Does the outbox folder tree's disk work with POSIX calls so that nothing already on disk is
 * replaced: copyExclusive and renameNoReplace fail with EEXIST on a taken name, transferOne steps
 * through numbered names until one is free, and transfer gathers each file's outcome into an
 * OpResult. The public functions check and list folder names, create and rename folders, and move
 * items to the trash, reporting each item rather than stopping at the first failure. Error numbers
 * become text through strerror in the local encoding.
 */
#include "outbox/folderstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reasonOf(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Copies src to a file dst that must not exist yet. The new file is made
// with O_EXCL, so a file that appeared in the meantime is never written
// over; a copy that fails half-way is removed again. Returns 0 or errno
// (EEXIST when dst is taken).
int copyExclusive(const QString &src, const QString &dst)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO or device; the fstat check below then
    // refuses anything that is not a regular file.
    const int in = ::open(native(src).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        // When fstat succeeded but the file is not regular, errno carries no error, so EINVAL is
        // returned; a directory gets EISDIR instead.
        const int err = errno ? errno : EINVAL;
        ::close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : err;
    }
    const int out = ::open(native(dst).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           st.st_mode & 0777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        ssize_t put = 0;
        // write may take fewer bytes than asked, so the rest of the chunk is offered again until
        // all n bytes are written.
        while (put < n) {
            const ssize_t w = ::write(out, buf + put, size_t(n - put));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            put += w;
        }
        if (err)
            break;
    }
    ::close(in);
    // A failed close of the copy counts as a failed copy, since delayed write errors can surface
    // only there.
    if (::close(out) != 0 && !err)
        err = errno;
    if (err)
        ::unlink(native(dst).constData());
    return err;
}

// rename(2) that fails with EEXIST instead of replacing the target. Some
// file systems cannot do that atomically (EINVAL); the caller then copies.
int renameNoReplace(const QString &src, const QString &dst)
{
    // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step as the rename,
    // so no file can appear between a check and the move.
    if (::renameat2(AT_FDCWD, native(src).constData(), AT_FDCWD, native(dst).constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

bool sameFolder(const QString &file, const QString &dir)
{
    // Both sides are canonicalised so symlinks and relative paths compare equal; an empty
    // canonical path, as for a missing folder, never matches.
    const QString a = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    const QString b = QFileInfo(dir).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

enum class Transfer { Copy, Move };

// One file into destDir under its own name or the first free numbered one.
int transferOne(const QString &src, const QString &destDir, Transfer how, QString *placed)
{
    const QString base = QFileInfo(src).fileName();
    // n = 1 tries the file's own name and later rounds numbered names, e.g. "memo.txt", then "memo
    // (2).txt", "memo (3).txt"; only EEXIST moves on to the next n.
    for (int n = 1; n <= 9999; ++n) {
        const QString dst = QDir(destDir).filePath(n == 1 ? base : Outbox::numberedName(base, n));
        int err = 0;
        if (how == Transfer::Copy) {
            err = copyExclusive(src, dst);
        } else {
            err = renameNoReplace(src, dst);
            if (err == EXDEV || err == EINVAL || err == ENOSYS) {
                // Another file system: copy, and remove the original only
                // once the copy is whole.
                err = copyExclusive(src, dst);
                if (err == 0 && ::unlink(native(src).constData()) != 0) {
                    *placed = dst;
                    // The negative errno tells transfer that the file sits at placed although an
                    // error occurred, so it is listed both as done and as a problem.
                    return -errno; // copied, but the original stays too
                }
            }
        }
        if (err == 0) {
            *placed = dst;
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

Outbox::OpResult transfer(const QStringList &sources, const QString &destDir, Transfer how)
{
    Outbox::OpResult r;
    QFileInfo dest(destDir);
    // Without a destination folder every source is reported and nothing is touched.
    if (!dest.isDir()) {
        for (const QString &s : sources)
            r.problems.append({s, QStringLiteral("the folder %1 does not exist").arg(destDir)});
        return r;
    }
    for (const QString &src : sources) {
        // A move into the folder the file already sits in does nothing and reports the file's
        // unchanged path as done.
        if (how == Transfer::Move && sameFolder(src, destDir)) {
            r.done << src;
            continue;
        }
        QString placed;
        const int err = transferOne(src, destDir, how, &placed);
        if (err == 0) {
            r.done << placed;
        } else if (err < 0) {
            r.done << placed;
            r.problems.append({src, QStringLiteral("copied to %1, but the original could not be "
                                                   "removed: %2")
                                        .arg(placed, reasonOf(-err))});
        } else {
            r.problems.append({src, reasonOf(err)});
        }
    }
    return r;
}

} // namespace

namespace Outbox {

QString shownFolderName(const QString &name)
{
    if (isOutboxName(name))
        return QStringLiteral("Outbox");
    if (name.isEmpty())
        return name;
    // E.g. "ARCHIVE" and "archive" both show as "Archive".
    return name.left(1).toUpper() + name.mid(1).toLower();
}

bool isOutboxName(const QString &name)
{
    return name.compare(QLatin1String("outbox"), Qt::CaseInsensitive) == 0;
}

bool ensureOutboxFolders(const QString &pager, QString *error)
{
    // Pager is made first so that Outbox has a parent; EEXIST is accepted because the folder may
    // have appeared since the isDir check.
    for (const QString &dir : {pager, pager + QStringLiteral("/Outbox")}) {
        if (QFileInfo(dir).isDir())
            continue;
        if (::mkdir(native(dir).constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = dir + QStringLiteral(": ") + reasonOf(errno);
            return false;
        }
    }
    return true;
}

QVector<FolderEntry> listFolders(const QString &pager)
{
    QVector<FolderEntry> out;
    const QStringList names =
        QDir(pager).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString &n : names) {
        if (!n.startsWith(u'.'))
            out.append({n, shownFolderName(n)});
    }
    std::sort(out.begin(), out.end(), [](const FolderEntry &a, const FolderEntry &b) {
        const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
        // Real names break ties between folders shown alike: "WORK" and "Work" both show as "Work"
        // and sort by code point, so "WORK" comes first.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

QString checkFolderName(const QString &typed, const QStringList &existing,
                        const QString &renamedFrom)
{
    if (typed.isEmpty())
        return QStringLiteral("Please enter a name for this new Folder");
    if (typed.contains(u'/') || typed.contains(QChar(0)))
        return QStringLiteral("A folder name cannot contain \"/\" or a NUL character.");
    if (typed.startsWith(u'.'))
        return QStringLiteral("A folder name cannot begin with \".\".");
    // Typing an outbox name is allowed only when the outbox itself is being renamed, so a change
    // of its letter case passes.
    if (isOutboxName(typed) && !isOutboxName(renamedFrom))
        return QStringLiteral("The Outbox already exists; please choose another name.");
    for (const QString &e : existing) {
        // The folder being renamed is skipped so a case change of its own name is no clash; any
        // other name equal ignoring case is refused.
        if (e == renamedFrom)
            continue;
        if (e.compare(typed, Qt::CaseInsensitive) == 0)
            return QStringLiteral("There is already a folder named \"%1\"; please choose "
                                  "another name.")
                .arg(e);
    }
    return QString();
}

QString OpResult::problemText() const
{
    QStringList lines;
    for (const FileProblem &p : problems)
        lines << p.path + QStringLiteral(": ") + p.reason;
    return lines.join(u'\n');
}

OpResult createFolder(const QString &pager, const QString &name)
{
    OpResult r;
    const QString path = pager + u'/' + name;
    // Mode 0700 keeps the folder to its owner; an existing name fails with EEXIST and is reported.
    if (::mkdir(native(path).constData(), 0700) == 0)
        r.done << path;
    else
        r.problems.append({path, reasonOf(errno)});
    return r;
}

OpResult renameFolder(const QString &pager, const QString &from, const QString &to)
{
    OpResult r;
    const QString src = pager + u'/' + from;
    const QString dst = pager + u'/' + to;
    if (from == to) {
        r.done << dst;
        return r;
    }
    // Without RENAME_NOREPLACE, rename(2) would put the folder in place of
    // an empty folder of the new name.
    int err = renameNoReplace(src, dst);
    // Where the file system cannot refuse a target itself, any entry lstat finds at dst, even a
    // dangling symlink, counts as EEXIST before a plain rename is tried.
    if (err == EINVAL || err == ENOSYS) {
        struct stat st {};
        if (::lstat(native(dst).constData(), &st) == 0)
            err = EEXIST;
        else
            err = ::rename(native(src).constData(), native(dst).constData()) == 0 ? 0 : errno;
    }
    if (err == 0)
        r.done << dst;
    else
        r.problems.append({src, reasonOf(err)});
    return r;
}

OpResult copyFiles(const QStringList &sources, const QString &destDir)
{
    return transfer(sources, destDir, Transfer::Copy);
}

OpResult moveFiles(const QStringList &sources, const QString &destDir)
{
    return transfer(sources, destDir, Transfer::Move);
}

OpResult moveToTrash(const QStringList &paths)
{
    OpResult r;
    for (const QString &path : paths) {
        QFile f(path);
        if (!f.exists()) {
            r.problems.append({path, reasonOf(ENOENT)});
            continue;
        }
        if (!f.moveToTrash()) {
            r.problems.append({path, QStringLiteral("it could not be moved to the trash (%1); "
                                                    "it was not deleted")
                                         .arg(f.errorString())});
            continue;
        }
        // Qt puts the file in a relative "files" folder when it found no
        // trash location; that is not a trash, so it goes back.
        if (QFileInfo(f.fileName()).isRelative()) {
            const QString stray = QFileInfo(f.fileName()).absoluteFilePath();
            ::rename(native(stray).constData(), native(path).constData());
            r.problems.append({path, QStringLiteral("there is no desktop trash to move it to; "
                                                    "it was not deleted")});
            continue;
        }
        // After moveToTrash, fileName() holds the item's path inside the trash, so done lists
        // where it went.
        r.done << f.fileName();
    }
    return r;
}

QString numberedName(const QString &fileName, int n)
{
    // dot > 0 keeps a leading dot with the stem: ".profile" with 2 gives ".profile (2)", while
    // "report.tar.gz" with 2 gives "report.tar (2).gz".
    const int dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
}

} // namespace Outbox
