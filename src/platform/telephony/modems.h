#pragma once
// A modem as the list names it (name, port, configuration blob), what its
// Port value names, whether that port can be used now, and the query test
// of the modems dialog. The list itself is kept in the settings store by the
// line layer (line/linesettings.h).
#include "platform/telephony/devconfig.h"
#include "platform/telephony/location.h"
#include "platform/telephony/portcheck.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Telephony {

struct ModemEntry {
    QString name;
    QString port;
    QByteArray config; // empty: the modem's defaults
};

// What a Port value names.
struct PortSpec {
    enum Kind { Invalid, Hayes, Direct, Tcp, Tls };
    Kind kind = Invalid;
    QString path; // device path (Hayes, Direct) or host name (Tcp, Tls)
    quint16 port = 0;
    static PortSpec parse(const QString &port);
};

// Whether the port exists and can be used now (a character device we may
// read and write, or a well-formed network address), and if not, why.
PortProblem portProblem(const QString &port);

// Opens a modem and sends "ATI", returning what the modem answered (or a
// sentence saying why there is no answer). Waits at most timeoutMs.
QString queryModem(const ModemEntry &modem, int timeoutMs = 3000);

} // namespace Telephony
