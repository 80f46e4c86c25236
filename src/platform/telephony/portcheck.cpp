/*
 * Turns the state of a device path, or the errno of a failed open, into a PortProblem. The problem
 * names the kind of failure and carries the facts its explanation needs. inspectDevice checks a
 * path without opening it and passes errno failures to problemFromErrno, which sends permission
 * errors to noPermission and EBUSY to portInUse. noPermission gathers the running user, the
 * device's owner, group and mode, and whether a new login would grant the group. portInUse scans
 * /proc for another process with the same device open. summary() and explanation() then render
 * these fields as a short label or a full sentence.
 */
#include "platform/telephony/portcheck.h"

#include <QDir>
#include <QFile>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Telephony {

namespace {

QString userName(uid_t uid)
{
    // With no password entry the numeric id is used, so the message still names the user.
    if (const passwd *pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    if (const group *gr = ::getgrgid(gid))
        return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}

// Checks the groups of the running process rather than the group database: the effective group
// first, then the supplementary list.
bool inSessionGroups(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    // Called with size 0, getgroups only returns how many supplementary groups there are.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    QVector<gid_t> groups(n);
    const int got = ::getgroups(n, groups.data());
    // Only the entries the second call actually filled are searched, in case the list changed
    // between the two calls.
    for (int i = 0; i < got; ++i)
        if (groups[i] == gid)
            return true;
    return false;
}

// Whether the group database lists the user in gid (a membership that a new
// login would bring).
bool inRecordedGroups(uid_t uid, gid_t gid)
{
    const passwd *pw = ::getpwuid(uid);
    if (!pw)
        return false;
    const QByteArray name(pw->pw_name);
    const gid_t primary = pw->pw_gid;
    // The primary group counts as a membership without a group-list lookup.
    if (primary == gid)
        return true;
    int n = 64;
    QVector<gid_t> groups(n);
    // A 64-entry buffer is tried first. When it is too small, getgrouplist fails and sets n to the
    // count it needs, so one resize and retry holds the full list.
    if (::getgrouplist(name.constData(), primary, groups.data(), &n) < 0) {
        groups.resize(n);
        if (::getgrouplist(name.constData(), primary, groups.data(), &n) < 0)
            return false;
    }
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid)
            return true;
    return false;
}

PortProblem noPermission(const QString &path)
{
    PortProblem p;
    p.kind = PortProblem::NoPermission;
    p.port = path;
    p.user = userName(::geteuid());
    struct stat st;
    // If stat fails, only the path and user are set; explanation() then sees an empty group and
    // gives its plain sentence.
    if (::stat(path.toLocal8Bit().constData(), &st) == 0) {
        p.owner = userName(st.st_uid);
        p.group = groupName(st.st_gid);
        // Keeps the permission bits together with setuid, setgid and sticky; explanation() prints
        // them in octal, e.g. read-write for owner and group prints as 0660.
        p.mode = st.st_mode & 07777;
        // The group needs both read and write; read alone would not make joining it useful.
        p.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
        // True only when the database lists the user in the group but this session lacks it, which
        // is the case a new login fixes.
        p.memberOnRecord = !inSessionGroups(st.st_gid) && inRecordedGroups(::geteuid(), st.st_gid);
    }
    return p;
}

} // namespace

PortProblem inspectDevice(const QString &path)
{
    const QByteArray native = path.toLocal8Bit();
    struct stat st;
    // stat comes first, so a missing path reports as Missing before access() is consulted.
    if (::stat(native.constData(), &st) != 0)
        return problemFromErrno(path, errno);
    // access() tests with the process's real user and group ids.
    if (::access(native.constData(), R_OK | W_OK) != 0)
        return problemFromErrno(path, errno);
    PortProblem p;
    p.port = path;
    // An existing, accessible path that is not a character device is NotSerial; otherwise kind
    // stays None, which ok() reads as usable.
    if (!S_ISCHR(st.st_mode))
        p.kind = PortProblem::NotSerial;
    return p;
}

PortProblem problemFromErrno(const QString &path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return noPermission(path);
    case EBUSY:
        return portInUse(path);
    default:
        break;
    }
    PortProblem p;
    p.port = path;
    // ENOENT, ENXIO, ENODEV and ENOTDIR all read as a missing device. Any other errno becomes
    // Unusable and carries the text from strerror.
    if (error == ENOENT || error == ENXIO || error == ENODEV || error == ENOTDIR) {
        p.kind = PortProblem::Missing;
    } else {
        p.kind = PortProblem::Unusable;
        p.detail = QString::fromLocal8Bit(strerror(error));
    }
    return p;
}

PortProblem portInUse(const QString &path)
{
    PortProblem p;
    p.kind = PortProblem::InUse;
    p.port = path;
    struct stat dev;
    // If the path is gone or is not a character device, the problem stays InUse with no holder
    // named.
    if (::stat(path.toLocal8Bit().constData(), &dev) != 0 || !S_ISCHR(dev.st_mode))
        return p;
    // Whoever has the same device open. Only processes we may look into are
    // seen; another user's program stays unnamed.
    const qint64 self = ::getpid();
    bool selfHolds = false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        const qint64 n = pid.toLongLong(&numeric);
        // Only numeric /proc entries are processes; every other entry is skipped.
        if (!numeric)
            continue;
        const QString fdDir = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            struct stat st;
            // stat follows each descriptor entry to the file it has open. A match needs a
            // character device with the same device number as the port, so any path name for that
            // device is found.
            if (::stat((fdDir + u'/' + fd).toLocal8Bit().constData(), &st) != 0
                || !S_ISCHR(st.st_mode) || st.st_rdev != dev.st_rdev)
                continue;
            // Finding our own process only sets a flag and leaves its descriptor list. The scan
            // goes on, so another process that holds the port is reported in preference.
            if (n == self) {
                selfHolds = true;
                break;
            }
            QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                p.holder = QString::fromLocal8Bit(comm.readAll()).trimmed();
            // "?" marks a holder whose name could not be read, so explanation() can still show its
            // pid.
            if (p.holder.isEmpty())
                p.holder = QStringLiteral("?");
            p.holderPid = n;
            return p;
        }
    }
    // Reached only when no other visible process holds the port; explanation() recognises this
    // case because the pid equals getpid().
    if (selfHolds) {
        p.holderPid = self;
        p.holder = QStringLiteral("Tellaro");
    }
    return p;
}

PortProblem badPort(const QString &port)
{
    PortProblem p;
    p.kind = PortProblem::BadPort;
    p.port = port;
    return p;
}

QString PortProblem::summary() const
{
    switch (kind) {
    case None: return QString();
    case Missing: return QStringLiteral("no such device");
    case NoPermission: return QStringLiteral("no permission to use the device");
    case InUse: return QStringLiteral("in use by another program");
    case NotSerial: return QStringLiteral("not a serial device");
    // For Unusable the label is the system's own error text.
    case Unusable: return detail;
    case BadPort:
        return QStringLiteral("the port is not a device path, direct:PATH, tcp:HOST:PORT or "
                              "tls:HOST:PORT");
    }
    // Returned for a kind value outside the enum.
    return QString();
}

QString PortProblem::explanation() const
{
    switch (kind) {
    case None:
        return QString();
    case Missing:
        return QStringLiteral("The port %1 does not exist. Check that the device is plugged in "
                              "and switched on, or choose its port again under Properties, Modems.")
            .arg(port);
    case NoPermission:
        // The NoPermission sentence is chosen in order: no stat data, group lacks read-write,
        // membership waiting for a new login, then not a member at all.
        if (group.isEmpty())
            return QStringLiteral("No permission to use %1: the user \"%2\" may not read and write "
                                  "it.").arg(port, user);
        if (!groupMayUse)
            return QStringLiteral("No permission to use %1: its permissions (owner \"%2\", group "
                                  "\"%3\", mode %4) do not let its group read and write it, so "
                                  "joining the group does not help. Serial ports usually belong to "
                                  "the group \"dialout\" with read and write for the group: ask the "
                                  "administrator to set the device up that way (a udev rule) and to "
                                  "add the user \"%5\" to \"dialout\".")
                .arg(port, owner, group, QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0')),
                     user);
        if (memberOnRecord)
            return QStringLiteral("No permission to use %1 in this session: the user \"%2\" was "
                                  "added to its group \"%3\" after logging in. Log out and back in "
                                  "(or start Tellaro from \"newgrp %3\").")
                .arg(port, user, group);
        return QStringLiteral("No permission to use %1: the device belongs to the group \"%2\", "
                              "and the user \"%3\" is not a member of it. Add the user to that "
                              "group (sudo usermod -aG %2 %3), then log out and back in.")
            .arg(port, group, user);
    case InUse:
        // holderPid 0 means no holder was found, so it must be nonzero to match getpid().
        if (holderPid != 0 && holderPid == qint64(::getpid()))
            return QStringLiteral("The port %1 is in use by another call of this program. Wait "
                                  "until that call has ended and try again.").arg(port);
        if (!holder.isEmpty())
            return QStringLiteral("The port %1 is in use by another program (\"%2\", process %3). "
                                  "Close that program, or wait until it lets go of the port, and "
                                  "try again.").arg(port, holder, QString::number(holderPid));
        return QStringLiteral("The port %1 is in use by another program. Close the program that "
                              "holds it, or wait until it lets go of the port, and try again.")
            .arg(port);
    case NotSerial:
        return QStringLiteral("%1 is not a serial device. Choose the serial port of the modem "
                              "(such as /dev/ttyUSB0) under Properties, Modems.").arg(port);
    case Unusable:
        return QStringLiteral("The port %1 cannot be used: %2.").arg(port, detail);
    case BadPort:
        return QStringLiteral("The port \"%1\" is not a device path, direct:PATH, tcp:HOST:PORT "
                              "or tls:HOST:PORT.").arg(port);
    }
    return QString();
}

} // namespace Telephony
