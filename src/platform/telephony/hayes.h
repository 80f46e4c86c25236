#pragma once
// Hayes result codes, verbose ("CONNECT 9600") and numeric ("1"), and the
// line splitter that finds them in what a modem sends. UI-free so that the
// whole modem dialogue can be checked from a byte script.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Hayes {

enum class Result { None, Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

// The result a single line stands for; None for anything else (an echo, a
// banner, an ATI answer).
Result classify(const QByteArray &line);

// Collects bytes and hands out whole lines. A line ends at CR or LF; the
// end-of-line bytes right after it (one CR and one LF at most, in either
// order of a CR LF pair) are consumed with it, so that what follows a
// CONNECT line stays byte for byte as the peer sent it.
class LineSplitter
{
public:
    void feed(const QByteArray &bytes) { m_raw += bytes; }
    // Takes the next whole line (possibly empty); false when none is whole.
    bool next(QByteArray *line);
    QByteArray takeRest();
    void clear() { m_raw.clear(); }

private:
    QByteArray m_raw;
};

} // namespace Hayes
