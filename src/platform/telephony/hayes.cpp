#include "platform/telephony/hayes.h"

namespace Hayes {

Result classify(const QByteArray &raw)
{
    const QByteArray line = raw.trimmed().toUpper();
    if (line.isEmpty())
        return Result::None;
    bool numeric = false;
    const int n = line.toInt(&numeric);
    if (numeric) {
        switch (n) {
        case 0: return Result::Ok;
        case 1: case 5: return Result::Connect;
        case 2: return Result::Ring;
        case 3: return Result::NoCarrier;
        case 4: return Result::Error;
        case 6: return Result::NoDialtone;
        case 7: return Result::Busy;
        case 8: return Result::NoAnswer;
        default:
            // 9 and up are the speed-specific CONNECT codes.
            return n >= 9 && n < 256 ? Result::Connect : Result::None;
        }
    }
    if (line == "OK")
        return Result::Ok;
    if (line == "CONNECT" || line.startsWith("CONNECT "))
        return Result::Connect;
    if (line == "RING")
        return Result::Ring;
    if (line == "NO CARRIER")
        return Result::NoCarrier;
    if (line == "ERROR")
        return Result::Error;
    if (line == "NO DIALTONE" || line == "NO DIAL TONE")
        return Result::NoDialtone;
    if (line == "BUSY")
        return Result::Busy;
    if (line == "NO ANSWER")
        return Result::NoAnswer;
    return Result::None;
}

bool LineSplitter::next(QByteArray *line)
{
    int end = -1;
    for (int i = 0; i < m_raw.size(); ++i)
        if (m_raw[i] == '\r' || m_raw[i] == '\n') {
            end = i;
            break;
        }
    if (end < 0)
        return false;
    *line = m_raw.left(end);
    int skip = end + 1;
    if (skip < m_raw.size() && m_raw[end] == '\r' && m_raw[skip] == '\n')
        ++skip;
    m_raw.remove(0, skip);
    return true;
}

QByteArray LineSplitter::takeRest()
{
    QByteArray rest = m_raw;
    m_raw.clear();
    return rest;
}

} // namespace Hayes
