#pragma once
// The line library's devices: one per modem of the list it is given, in that
// order (a service centre names its modem by position), with the dialling
// location that address translation and pulse dialling follow. The owner
// passes both in; the registry reads no settings.
#include "platform/telephony/call.h"
#include "platform/telephony/location.h"

#include <QVector>

namespace Telephony {

class DeviceRegistry
{
public:
    DeviceRegistry() = default;
    DeviceRegistry(const QVector<ModemEntry> &modems, const DialLocation &location);

    // Replaces the devices: each starts with its modem's own configuration.
    void setModems(const QVector<ModemEntry> &modems);
    void setLocation(const DialLocation &location) { m_location = location; }
    const DialLocation &location() const { return m_location; }

    quint32 count() const { return quint32(m_devices.size()); }
    // Null when id names no device.
    LineDevice *at(quint32 id);
    const LineDevice *at(quint32 id) const;
    // Looks at the device's port now (exists, ours to use) and remembers
    // what is wrong with it.
    bool checkAvailable(LineDevice &device);
    // A call found the port of modem unusable: its device remembers why.
    void portFailed(const ModemEntry &modem, const PortProblem &problem);

private:
    QVector<LineDevice> m_devices;
    DialLocation m_location;
};

} // namespace Telephony
