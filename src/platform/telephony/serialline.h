#pragma once
// Opening and setting up a serial device for the line layer: exclusive
// access (flock plus TIOCEXCL, so another program or another call on the
// same port finds it in use), raw termios from the device configuration, and
// the modem-control lines where the device has them.
#include "platform/telephony/devconfig.h"
#include "platform/telephony/portcheck.h"

#include <QString>

namespace Telephony {

// Returns the descriptor (non-blocking), or -1 with problem saying why.
int openSerialLine(const QString &path, const DeviceConfig &cfg, PortProblem *problem);
// Raises or drops DTR; false when the device has no modem-control lines (a
// pseudo-terminal), which is not an error.
bool setDtr(int fd, bool on);
// Carrier detect: 1 on, 0 off, -1 when the device does not report it.
int carrierDetect(int fd);
// Whether the descriptor still has a device behind it (no hang-up or error
// pending), without reading from it.
bool deviceAlive(int fd);

} // namespace Telephony
