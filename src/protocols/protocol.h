#pragma once
// Which dialogue a service centre is spoken to in, decided by words in its
// name. The same rule decides whether queued text gets the TAP character
// substitution.
#include <QString>

enum class ProtocolKind { Tap, Orange, Vodafone, Libertel };

ProtocolKind selectProtocol(const QString &serviceName);
inline bool speaksTap(const QString &serviceName)
{
    return selectProtocol(serviceName) == ProtocolKind::Tap;
}
