#pragma once
// What every fuzz target shares: a property check that stops the run with a
// message (libFuzzer then saves the input as a crash file), and a small
// reader that cuts the fuzzer's bytes into the pieces a target needs.
#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                \
    do {                                                                                \
        if (!(cond)) {                                                                  \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    quint8 byte()
    {
        return atEnd() ? 0 : quint8(m_bytes.at(m_pos++));
    }
    // Bytes up to the next separator (consumed, not returned) or the end.
    QByteArray piece(char separator)
    {
        const qsizetype end = m_bytes.indexOf(separator, m_pos);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        const QByteArray out = m_bytes.mid(m_pos, stop - m_pos);
        m_pos = end < 0 ? m_bytes.size() : end + 1;
        return out;
    }
    QByteArray rest()
    {
        const QByteArray out = m_bytes.mid(m_pos);
        m_pos = m_bytes.size();
        return out;
    }
    const QByteArray &all() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};
