#include "store/ansi.h"

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five undefined positions, which map
// to the C1 control of the same value so that every byte round-trips.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
}

namespace Ansi {

QChar fromCode(int code)
{
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0) {
        const char16_t u = kHigh[code - 0x80];
        return QChar(u ? u : char16_t(code));
    }
    return QChar(char16_t(code));
}

int code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i))
            return 0x80 + i;
    }
    return '?';
}

QByteArray fromUnicode(const QString &text)
{
    // Most text is ASCII or Latin-1 letters, which are their own codes:
    // converted in one pass. Only text with a character Windows-1252 puts
    // elsewhere goes character by character.
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toLatin1();
    QByteArray out;
    out.resize(text.size());
    for (int i = 0; i < text.size(); ++i)
        out[i] = char(code(text.at(i)));
    return out;
}

QString toUnicode(const QByteArray &bytes)
{
    // Latin-1 is Windows-1252 except for 0x80..0x9F, which are fixed after.
    QString out = QString::fromLatin1(bytes);
    QChar *p = out.data();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 0x80 && u < 0xA0)
            p[i] = fromCode(u);
    }
    return out;
}

QStringList uncarried(const QString &text)
{
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        QString ch(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ch += text.at(++i);
        // '?' itself maps to 63 and is carried.
        const bool carried = ch.size() == 1 && (code(ch.at(0)) != '?' || ch.at(0) == u'?');
        if (!carried && !out.contains(ch))
            out << ch;
    }
    return out;
}

int carriedLength(const QString &text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i, ++n) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return n;
}

} // namespace Ansi
