#pragma once
// Cuts the bytes received on a line into the pieces the serial link hands
// to the program, with the time passed in so that any pacing of bytes and
// any lateness of the reader can be played exactly.
//
// A piece is announced when a line end has arrived (LF at once; a CR after
// a short wait, in case its LF follows), when the line has been quiet for a
// gap, or when a full buffer's worth is waiting. Only announced bytes are
// handed over: what arrives after an announcement waits for its own, so a
// reader that comes late never takes the first bytes of the next line (the
// ESC of a TAP go-ahead) into the piece before it.
#include <QByteArray>
#include <QtGlobal>

namespace Smsc {

class RxCutter
{
public:
    static constexpr int kPieceMax = 1000;

    // quietGapMs: silence that ends a piece without a line end;
    // lineEndMs: how long a CR waits for an LF.
    void setTiming(int quietGapMs, int lineEndMs);

    // Bytes read from the line at nowMs. True when a piece was announced.
    bool received(const QByteArray &bytes, qint64 nowMs);
    // When the next piece falls due unless more bytes come first; -1 when
    // nothing waits for a timer.
    qint64 dueAtMs() const { return m_dueMs; }
    // The clock reached nowMs. True when a piece was announced.
    bool elapsed(qint64 nowMs);

    // Moves up to kPieceMax announced bytes to buffer; their count.
    int take(char *buffer);
    int announced() const { return m_ready; }
    int waiting() const { return int(m_bytes.size()); }
    void clear();

private:
    bool announceAll();

    QByteArray m_bytes;
    int m_ready = 0;        // m_bytes[0..m_ready) are announced
    qint64 m_dueMs = -1;
    bool m_dueIsLineEnd = false;
    int m_gapMs = 100;
    int m_lineEndMs = 3;
};

// The quiet gap for a line speed (0: unknown, a network connection).
int quietGapMs(int bitsPerSecond);
// How long a CR waits for its LF at a line speed: two characters on the
// line; on a network connection a short fixed wait.
int lineEndWaitMs(int bitsPerSecond);

} // namespace Smsc
