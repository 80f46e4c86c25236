/*
 * Opens a serial device for exclusive raw use and reads or drives its modem-control lines.
 * openSerialLine opens the port non-blocking, confirms it is a terminal, then takes the flock and
 * TIOCEXCL. It then builds termios from the DeviceConfig: raw mode, flow control, the nearest
 * standard speed and the framing. Where the device cannot carry the framing asked for, it falls
 * back to 8N1. Every failure after the open closes the descriptor and fills the PortProblem;
 * success resets the problem and returns the descriptor, which setDtr, carrierDetect and
 * deviceAlive then use.
 */
#include "platform/telephony/serialline.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSerialLine, "tellaro.line")

namespace Telephony {

namespace {

speed_t speedConstant(quint32 bps, quint32 *actual)
{
    static const struct { quint32 bps; speed_t c; } table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
        {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
        {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
        {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
        {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
        {4000000, B4000000},
    };
    // The fastest standard speed that does not exceed the one asked for.
    speed_t best = B50;
    *actual = 50;
    // The table is in ascending order, so the last entry not above bps wins. For example, 100000
    // gives 57600. Anything below 50 gives 50, and *actual then differs from the request, so the
    // caller logs it.
    for (const auto &e : table)
        if (e.bps <= bps) {
            best = e.c;
            *actual = e.bps;
        }
    return best;
}

bool isPseudoTerminal(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned maj = major(st.st_rdev);
    // Unix98 pty slaves (136..143) and the master multiplexer (5, 2).
    return (maj >= 136 && maj <= 143) || (maj == 5 && minor(st.st_rdev) == 2);
}

void applyFraming(termios &t, quint8 dataBits, quint8 parity, quint8 stopBits)
{
    // Every size, parity and stop bit is cleared first, so nothing from the device's previous
    // setting mixes in.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    switch (dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    // Any value other than 5, 6 or 7 gives 8 data bits.
    default: t.c_cflag |= CS8; break;
    }
    switch (parity) {
    case DeviceConfig::OddParity: t.c_cflag |= PARENB | PARODD; break;
    case DeviceConfig::EvenParity: t.c_cflag |= PARENB; break;
    case DeviceConfig::MarkParity: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case DeviceConfig::SpaceParity: t.c_cflag |= PARENB | CMSPAR; break;
    // NoParity and any unknown value leave parity off.
    default: break;
    }
    // Any value other than 2 gives one stop bit.
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
}

} // namespace

int openSerialLine(const QString &path, const DeviceConfig &cfg, PortProblem *problem)
{
    const QByteArray native = path.toLocal8Bit();
    // Used for failures after the open. errno is read at the call site as the argument, before
    // close() can change it.
    auto unusable = [&](int fd, int error) {
        ::close(fd);
        *problem = problemFromErrno(path, error);
        return -1;
    };
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the port from
    // becoming the process's controlling terminal.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *problem = problemFromErrno(path, errno);
        return -1;
    }
    // A path that opens but is not a terminal gets a fresh NotSerial problem with only the path
    // set.
    if (!isatty(fd)) {
        ::close(fd);
        *problem = PortProblem();
        problem->kind = PortProblem::NotSerial;
        problem->port = path;
        return -1;
    }
    // One holder at a time: another call of ours or another program that
    // locks its ports the same way finds the port in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *problem = portInUse(path);
        return -1;
    }
    // Programs that do not lock still cannot open it while we hold it.
    ::ioctl(fd, TIOCEXCL);

    termios t;
    if (tcgetattr(fd, &t) != 0)
        return unusable(fd, errno);
    cfmakeraw(&t);
    // HUPCL: closing the port drops DTR, so a modem left online by an
    // ended program or a shut-down line hangs up.
    t.c_cflag |= CREAD | CLOCAL | HUPCL;
    // Both kinds of flow control are cleared before the configured one is set, so switching from
    // hardware to software flow leaves no RTS/CTS behind.
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (cfg.flow == DeviceConfig::HardwareFlow)
        t.c_cflag |= CRTSCTS;
    else if (cfg.flow == DeviceConfig::SoftwareFlow)
        t.c_iflag |= IXON | IXOFF;
    // A read waits for at least one byte with no inter-byte timer; with O_NONBLOCK still set, a
    // read with nothing pending returns at once.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    quint32 actual = 0;
    const speed_t sp = speedConstant(cfg.speed, &actual);
    // For example, a request of 100000 bit/s logs that 57600 is used.
    if (actual != cfg.speed)
        qCInfo(lcSerialLine, "%s: %u bit/s is not a standard speed, using %u",
               native.constData(), cfg.speed, actual);
    cfsetispeed(&t, sp);
    cfsetospeed(&t, sp);

    quint8 dataBits = cfg.dataBits, parity = cfg.parity;
    // Only a change in data bits or parity counts as framing; stop bits alone never trigger the
    // pseudo-terminal or fallback handling.
    const bool wantsFraming = dataBits != 8 || parity != DeviceConfig::NoParity;
    if (wantsFraming && isPseudoTerminal(fd)) {
        // A pseudo-terminal carries whole bytes and has no parity to set.
        qCInfo(lcSerialLine, "%s is a pseudo-terminal: %d data bits with parity cannot be set, "
               "using 8N1", native.constData(), int(dataBits));
        dataBits = 8;
        parity = DeviceConfig::NoParity;
    }
    applyFraming(t, dataBits, parity, cfg.stopBits);
    // tcsetattr can succeed while the driver keeps other values, so the size and parity bits are
    // read back and compared. A mismatch counts as a refusal.
    bool ok = tcsetattr(fd, TCSANOW, &t) == 0;
    termios back;
    if (ok && tcgetattr(fd, &back) == 0
        && (back.c_cflag & (CSIZE | PARENB | PARODD)) != (t.c_cflag & (CSIZE | PARENB | PARODD)))
        ok = false;
    // Only a framing request gets the 8N1 retry; a plain 8N1 setting that fails goes straight to
    // unusable.
    if (!ok && wantsFraming) {
        qCInfo(lcSerialLine, "%s refused %d data bits with parity, using 8N1",
               native.constData(), int(dataBits));
        applyFraming(t, 8, DeviceConfig::NoParity, cfg.stopBits);
        ok = tcsetattr(fd, TCSANOW, &t) == 0;
    }
    if (!ok)
        return unusable(fd, errno);
    // Discards anything queued in either direction before the caller starts using the line.
    tcflush(fd, TCIOFLUSH);
    *problem = PortProblem();
    return fd;
}

bool setDtr(int fd, bool on)
{
    int bits = TIOCM_DTR;
    // TIOCMBIS sets and TIOCMBIC clears only the DTR bit, leaving the other modem lines alone.
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

int carrierDetect(int fd)
{
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) != 0)
        return -1;
    return (bits & TIOCM_CAR) ? 1 : 0;
}

bool deviceAlive(int fd)
{
    // No events are requested and the timeout is zero, so poll returns at once with only the
    // hang-up, error and invalid conditions it always reports.
    pollfd p{fd, 0, 0};
    // A failed poll counts as the device being gone.
    if (::poll(&p, 1, 0) < 0)
        return false;
    return !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace Telephony
