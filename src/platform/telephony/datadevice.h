#pragma once
// The byte stream of one call: a serial device (file descriptor, read through
// a socket notifier) or a network socket. The line layer and the serial link
// share it: the line layer talks to the modem on it before the call connects
// and while it ends the call, the serial link carries the conversation in
// between. It is the one reader of its descriptor, so nothing is lost or read
// twice when the stream changes hands.
#include <QByteArray>
#include <QObject>
#include <QPointer>

class QIODevice;
class QSocketNotifier;

namespace Telephony {

class DataDevice : public QObject
{
    Q_OBJECT
public:
    // Takes over fd (closed with the device). bitsPerSecond is the line
    // speed, 0 where there is none (a network connection).
    DataDevice(int fd, int bitsPerSecond, QObject *parent = nullptr);
    // A connected socket; not owned.
    DataDevice(QIODevice *socket, QObject *parent = nullptr);
    ~DataDevice() override;

    bool isOpen() const;
    int bitsPerSecond() const { return m_bps; }
    // The speed of the connection once known (a modem's CONNECT 2400 on a
    // port set to 19200): what the bytes of the call arrive at.
    void setBitsPerSecond(int bps) { m_bps = bps; }
    int fd() const { return m_fd; }
    // Writes everything (waiting while a serial line is full); false when the
    // stream is gone.
    bool write(const QByteArray &bytes);
    // Bytes that arrived before the current reader took over (what a peer
    // sent right after CONNECT); the serial link takes them when it opens.
    void setPending(const QByteArray &bytes) { m_pending = bytes; }
    QByteArray takePending();
    // Stops reading and lets go of the descriptor or socket (without closing
    // a socket it does not own).
    void close();

Q_SIGNALS:
    void received(const QByteArray &bytes);
    // The stream ended: the device vanished, a read failed or the peer closed.
    void lost(const QString &why);

private:
    void readFd();
    void readSocket();
    void fail(const QString &why);

    int m_fd = -1;
    int m_bps = 0;
    QSocketNotifier *m_notifier = nullptr;
    QPointer<QIODevice> m_socket;
    QByteArray m_pending;
    bool m_lost = false;
};

} // namespace Telephony
