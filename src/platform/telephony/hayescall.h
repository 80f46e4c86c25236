#pragma once
// A Hayes AT modem on a serial device: the device, DTR, carrier detect and
// the timers; the conversation with the modem is Hayes::Dialer's.
#include "platform/telephony/call.h"

namespace Telephony {

// pulseLocation: the dialling location asks for pulse dialling.
Call *newHayesCall(LineEvents &events, quint32 hCall, const LineDevice &device, bool pulseLocation);

} // namespace Telephony
