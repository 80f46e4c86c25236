#pragma once
// A terminal wired straight to a serial port: the call is connected as
// soon as the port opens, and dropping it lowers DTR.
#include "platform/telephony/call.h"

namespace Telephony {

Call *newDirectCall(LineEvents &events, quint32 hCall, const LineDevice &device);

} // namespace Telephony
