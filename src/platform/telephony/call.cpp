#include "platform/telephony/call.h"

#include "platform/telephony/serialline.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSerialLine)

namespace Telephony {

namespace {

qint32 openError(PortProblem::Kind k)
{
    switch (k) {
    case PortProblem::InUse: return LINEERR_INUSE;
    case PortProblem::Missing: return LINEERR_NODEVICE;
    default: return LINEERR_RESOURCEUNAVAIL;
    }
}

} // namespace

int Call::openLine(qint32 *error)
{
    PortProblem problem;
    const int fd = openSerialLine(m_device.spec.path, m_device.config, &problem);
    if (fd < 0) {
        qCInfo(lcSerialLine, "%s", qPrintable(problem.explanation()));
        m_events.portFailed(m_device.modem, problem);
        *error = openError(problem.kind);
    }
    return fd;
}

} // namespace Telephony
