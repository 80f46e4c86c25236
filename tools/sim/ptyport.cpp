#include "ptyport.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort(QObject *parent) : QObject(parent) {}

PtyPort::~PtyPort()
{
    for (int fd : {m_watch, m_slave, m_master})
        if (fd >= 0)
            ::close(fd);
}

bool PtyPort::open(QString *error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        *error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        *error = QStringLiteral("%1: %2").arg(m_slavePath, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Raw, as a serial port is: no echo, no line editing, no CR/LF mapping.
    // Without this a caller that writes before setting its own mode would
    // see the line discipline echo the modem's replies back at it.
    termios tio;
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(m_slave, TCSANOW, &tio);

    m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0 && inotify_add_watch(m_watch, name, IN_OPEN | IN_CLOSE) >= 0) {
        m_watchNotifier = new QSocketNotifier(m_watch, QSocketNotifier::Read, this);
        connect(m_watchNotifier, &QSocketNotifier::activated, this, &PtyPort::readWatch);
    }
    m_masterNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_masterNotifier, &QSocketNotifier::activated, this, &PtyPort::readMaster);
    return true;
}

void PtyPort::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nobody reads the port and its queue is full: the bytes are
            // lost, as they would be on a serial line with no one listening.
            return;
        }
    }
}

void PtyPort::readMaster()
{
    // A close seen before the next caller's bytes keeps them out of the
    // call the close ends.
    readWatch();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            m_lastRead.start();
            Q_EMIT received(QByteArray(buf, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}

QSet<QString> PtyPort::openers() const
{
    // inotify merges an event with an identical one still unread, so a
    // second open right after the caller's (a program checking that the
    // port is there) arrives as one: counting events would take that
    // check's close for the caller's. The descriptors themselves say it.
    QSet<QString> out;
    const QString self = QString::number(::getpid());
    const QByteArray target = m_slavePath.toLocal8Bit();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (pid == self || !pid.at(0).isDigit())
            continue;
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList fds = QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            char link[256];
            const QByteArray path = QFile::encodeName(fdDir + u'/' + fd);
            const ssize_t n = ::readlink(path.constData(), link, sizeof link - 1);
            if (n > 0 && QByteArray(link, int(n)) == target)
                out.insert(pid + u'/' + fd);
        }
    }
    return out;
}

void PtyPort::readWatch()
{
    alignas(inotify_event) char buf[4096];
    const ssize_t n = ::read(m_watch, buf, sizeof buf);
    // The order matters where the descriptors alone cannot tell: a caller
    // that closed and opened again may get the same descriptor back.
    bool closeThenOpen = false;
    bool sawClose = false;
    bool sawOpen = false;
    for (ssize_t i = 0; i < n;) {
        const auto *ev = reinterpret_cast<const inotify_event *>(buf + i);
        if (ev->mask & IN_OPEN) {
            sawOpen = true;
            closeThenOpen = closeThenOpen || sawClose;
        }
        if (ev->mask & IN_CLOSE)
            sawClose = true;
        i += ssize_t(sizeof(inotify_event)) + ev->len;
    }
    if (!sawOpen && !sawClose)
        return;
    const QSet<QString> before = m_openers;
    m_openers = openers();
    const bool someLeft = !(before - m_openers).isEmpty();
    const bool someCame = !(m_openers - before).isEmpty();
    const bool wasOpen = !before.isEmpty();
    const bool lastClosed = wasOpen && (m_openers.isEmpty() || (someLeft && !before.intersects(m_openers))
                                        || (!someLeft && !someCame && closeThenOpen));
    if (!lastClosed) {
        if (!wasOpen && !m_openers.isEmpty())
            Q_EMIT openedByCaller();
        return;
    }
    // Whatever the modem said that nobody read would greet the next caller:
    // a serial line does not keep it. But the close can be reported after
    // the next caller's first bytes have already been read (the watch and
    // the line are separate queues): when the line was busy a moment ago,
    // what is queued may be that caller's answer, and it stays.
    if (!m_lastRead.isValid() || m_lastRead.elapsed() > kQuietMs) {
        tcflush(m_slave, TCIFLUSH);
    }
    Q_EMIT closedByCaller();
    if (!m_openers.isEmpty())
        Q_EMIT openedByCaller();
}
