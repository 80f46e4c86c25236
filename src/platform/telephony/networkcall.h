#pragma once
// A paging terminal on the network (tcp:HOST:PORT, tls:HOST:PORT): the call
// is connected when the connection opens; TLS checks the certificate.
#include "platform/telephony/call.h"

namespace Telephony {

Call *newNetworkCall(LineEvents &events, quint32 hCall, const LineDevice &device);

} // namespace Telephony
