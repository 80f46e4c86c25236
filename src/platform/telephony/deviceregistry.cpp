#include "platform/telephony/deviceregistry.h"

namespace Telephony {

DeviceRegistry::DeviceRegistry(const QVector<ModemEntry> &modems, const DialLocation &location)
    : m_location(location)
{
    setModems(modems);
}

void DeviceRegistry::setModems(const QVector<ModemEntry> &modems)
{
    QVector<LineDevice> devices;
    devices.reserve(modems.size());
    for (const ModemEntry &m : modems) {
        LineDevice d;
        d.modem = m;
        d.spec = PortSpec::parse(m.port);
        DeviceConfig::fromBlob(m.config, &d.config);
        devices.append(d);
    }
    m_devices = devices;
}

LineDevice *DeviceRegistry::at(quint32 id)
{
    return id < quint32(m_devices.size()) ? &m_devices[int(id)] : nullptr;
}

const LineDevice *DeviceRegistry::at(quint32 id) const
{
    return id < quint32(m_devices.size()) ? &m_devices.at(int(id)) : nullptr;
}

bool DeviceRegistry::checkAvailable(LineDevice &device)
{
    device.problem = portProblem(device.modem.port);
    return device.problem.ok();
}

void DeviceRegistry::portFailed(const ModemEntry &modem, const PortProblem &problem)
{
    for (LineDevice &d : m_devices)
        if (d.modem.port == modem.port)
            d.problem = problem;
}

} // namespace Telephony
