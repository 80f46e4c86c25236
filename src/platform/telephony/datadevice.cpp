#include "platform/telephony/datadevice.h"

#include <QIODevice>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace Telephony {

DataDevice::DataDevice(int fd, int bitsPerSecond, QObject *parent)
    : QObject(parent), m_fd(fd), m_bps(bitsPerSecond)
{
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DataDevice::readFd);
}

DataDevice::DataDevice(QIODevice *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    connect(socket, &QIODevice::readyRead, this, &DataDevice::readSocket);
}

DataDevice::~DataDevice()
{
    close();
}

bool DataDevice::isOpen() const
{
    if (m_lost)
        return false;
    if (m_fd >= 0)
        return true;
    return m_socket && m_socket->isOpen();
}

QByteArray DataDevice::takePending()
{
    QByteArray p = m_pending;
    m_pending.clear();
    return p;
}

void DataDevice::close()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_socket)
        disconnect(m_socket, nullptr, this, nullptr);
    m_socket = nullptr;
    m_lost = true;
}

void DataDevice::fail(const QString &why)
{
    if (m_lost)
        return;
    // A vanished device keeps the descriptor readable with an error; stop
    // watching it at once or the notifier fires without end.
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_lost = true;
    emit lost(why);
}

void DataDevice::readFd()
{
    QByteArray got;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // 0 (end of file) or EIO: the device or the far side is gone.
        const QString why = n == 0 ? QStringLiteral("end of file")
                                   : QString::fromLocal8Bit(strerror(errno));
        if (!got.isEmpty())
            emit received(got);
        fail(why);
        return;
    }
    if (!got.isEmpty())
        emit received(got);
}

void DataDevice::readSocket()
{
    if (!m_socket)
        return;
    const QByteArray got = m_socket->readAll();
    if (!got.isEmpty())
        emit received(got);
}

bool DataDevice::write(const QByteArray &bytes)
{
    if (m_lost)
        return false;
    if (m_socket) {
        if (!m_socket->isOpen())
            return false;
        return m_socket->write(bytes) == bytes.size();
    }
    if (m_fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The line is full (flow control held): wait a little for room,
            // but never hang the window on a stuck line.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace Telephony
