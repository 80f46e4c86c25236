/*
 * Reads what a modem's Port value names, checks whether that port can be used, and asks a serial
 * modem for its ATI answer. PortSpec::parse is the common first step of both. portProblem inspects
 * device paths and accepts any well-formed network address as it stands, while queryModem works
 * only with the two serial kinds.
 */
#include "platform/telephony/modems.h"

#include "platform/telephony/serialline.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <unistd.h>

namespace Telephony {

PortSpec PortSpec::parse(const QString &port)
{
    PortSpec s;
    const QString p = port.trimmed();
    // The last colon splits host from port, so "[::1]:23" gives host "::1" and port 23. A missing
    // colon, an empty host or a port outside 1 to 65535 leaves the spec Invalid.
    auto network = [&s](const QString &rest, Kind kind) {
        // HOST:PORT; the host may be a bracketed IPv6 address.
        const int colon = rest.lastIndexOf(u':');
        if (colon <= 0)
            return;
        QString host = rest.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        bool ok = false;
        const uint n = rest.mid(colon + 1).toUInt(&ok);
        if (!ok || n == 0 || n > 65535 || host.isEmpty())
            return;
        s.kind = kind;
        s.path = host;
        s.port = quint16(n);
    };
    if (p.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        network(p.mid(4), Tcp);
    } else if (p.startsWith(QLatin1String("tls:"), Qt::CaseInsensitive)) {
        network(p.mid(4), Tls);
    } else if (p.startsWith(QLatin1String("direct:"), Qt::CaseInsensitive)) {
        // The device path keeps its slash: "direct:/dev/ttyS0" gives "/dev/ttyS0". Anything else
        // after "direct:" is invalid.
        if (p.size() > 7 && p.at(7) == u'/') {
            s.kind = Direct;
            s.path = p.mid(7);
        }
    } else if (p.startsWith(u'/')) {
        s.kind = Hayes;
        s.path = p;
    }
    return s;
}

static PortProblem problemOf(const PortSpec &spec, const QString &port)
{
    switch (spec.kind) {
    case PortSpec::Tcp:
    case PortSpec::Tls:
        // A network address is not contacted here; being well formed is enough.
        return PortProblem();
    case PortSpec::Hayes:
    case PortSpec::Direct:
        return inspectDevice(spec.path);
    default:
        return badPort(port);
    }
}

PortProblem portProblem(const QString &port)
{
    return problemOf(PortSpec::parse(port), port);
}

QString queryModem(const ModemEntry &modem, int timeoutMs)
{
    const PortSpec spec = PortSpec::parse(modem.port);
    if (spec.kind != PortSpec::Hayes && spec.kind != PortSpec::Direct)
        return QStringLiteral("Only a modem on a serial port can be queried.");
    DeviceConfig cfg;
    DeviceConfig::fromBlob(modem.config, &cfg);
    PortProblem problem;
    const int fd = openSerialLine(spec.path, cfg, &problem);
    if (fd < 0)
        return problem.explanation();
    setDtr(fd, true);
    const QByteArray cmd = "ATI\r";
    (void)!::write(fd, cmd.constData(), size_t(cmd.size()));
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // The poll timeout is at least 1 ms, so poll neither returns at once nor waits forever on
        // a remaining time of -1. A timeout or a poll error ends the loop.
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
        const QByteArray t = got.trimmed();
        // Reading stops early on a verbose OK or ERROR, or on a numeric 0 that stands alone or
        // ends a line, instead of waiting out the deadline.
        if (t.endsWith("OK") || t.endsWith("ERROR") || t.endsWith("\r0") || t == "0")
            break;
    }
    ::close(fd);
    // CR LF pairs and lone CRs both become LF, so each line of the answer is one text line.
    QString text = QString::fromLatin1(got).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                       .replace(u'\r', u'\n').trimmed();
    // Drop the echo of the command itself.
    if (text.startsWith(QLatin1String("ATI")))
        text = text.mid(3).trimmed();
    return text.isEmpty() ? QStringLiteral("The modem did not answer.") : text;
}

} // namespace Telephony
