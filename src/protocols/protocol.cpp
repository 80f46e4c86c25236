#include "protocols/protocol.h"

ProtocolKind selectProtocol(const QString &serviceName)
{
    const QString n = serviceName.toLower();
    if (n.contains(u"tap"))
        return ProtocolKind::Tap;
    if (n.contains(u"orange"))
        return ProtocolKind::Orange;
    if (n.contains(u"vodafone"))
        return ProtocolKind::Vodafone;
    if (n.contains(u"libertel"))
        return ProtocolKind::Libertel;
    return ProtocolKind::Tap;
}
