#include "platform/serial/rxcutter.h"

#include <cstring>

namespace Smsc {

namespace {
// A line nobody reads (notifications ignored while no call is up) must not
// grow without end: the newest bytes are kept.
constexpr int kKeepAtMost = 64 * 1024;
// A network terminal sends a line end in the segment of its line, or a
// moment after.
constexpr int kNetworkLineEndMs = 20;
} // namespace

int quietGapMs(int bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return 100;
    // A character is 10 bits on the line (start, 8 data, stop) in the
    // common case; four of them make the gap.
    const int fourChars = (4 * 10 * 1000 + bitsPerSecond - 1) / bitsPerSecond;
    return qMax(100, fourChars);
}

int lineEndWaitMs(int bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return kNetworkLineEndMs;
    const int twoChars = (2 * 10 * 1000 + bitsPerSecond - 1) / bitsPerSecond;
    return qMax(3, twoChars);
}

void RxCutter::setTiming(int quietGapMs, int lineEndMs)
{
    m_gapMs = qMax(1, quietGapMs);
    m_lineEndMs = qMax(1, lineEndMs);
}

bool RxCutter::announceAll()
{
    m_dueMs = -1;
    if (m_ready == m_bytes.size())
        return false;
    m_ready = int(m_bytes.size());
    return true;
}

bool RxCutter::received(const QByteArray &bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return false;
    bool announced = false;
    // A CR whose wait ran out before these bytes were read ends a piece
    // there: cutting after a line end never splits a line, however late
    // the bytes were read.
    if (m_dueMs >= 0 && m_dueIsLineEnd && nowMs >= m_dueMs)
        announced = announceAll();
    m_bytes += bytes;
    if (m_bytes.size() > kKeepAtMost) {
        const int drop = int(m_bytes.size()) - kKeepAtMost;
        m_bytes.remove(0, drop);
        m_ready = qMax(0, m_ready - drop);
    }
    if (m_bytes.size() - m_ready >= kPieceMax || m_bytes.endsWith('\n')) {
        announced = announceAll() || announced;
    } else if (m_bytes.endsWith('\r')) {
        // Only a CR that is the latest byte shortens the wait: once more
        // bytes follow it, they may be the start of a prompt such as
        // ESC "[p", which must stay whole.
        m_dueMs = nowMs + m_lineEndMs;
        m_dueIsLineEnd = true;
    } else {
        m_dueMs = nowMs + m_gapMs; // restarted by every byte: a quiet gap
        m_dueIsLineEnd = false;
    }
    return announced;
}

bool RxCutter::elapsed(qint64 nowMs)
{
    if (m_dueMs < 0 || nowMs < m_dueMs)
        return false;
    return announceAll();
}

int RxCutter::take(char *buffer)
{
    const int n = qMin(kPieceMax, m_ready);
    if (n <= 0 || !buffer)
        return 0;
    memcpy(buffer, m_bytes.constData(), size_t(n));
    m_bytes.remove(0, n);
    m_ready -= n;
    return n;
}

void RxCutter::clear()
{
    m_bytes.clear();
    m_ready = 0;
    m_dueMs = -1;
    m_dueIsLineEnd = false;
}

} // namespace Smsc
