#include "queue/textprep.h"

#include "protocols/protocol.h"
#include "store/ansi.h"

qint16 SubstituteCharacter(qint16 AsciiCode)
{
    // Tested in this order: the pound and yen signs are recognised before
    // the top bit is cleared. 1 and 3 are their places in the GSM 7-bit
    // alphabet that the paging networks deliver to handsets.
    static const int kPound = Ansi::code(QChar(0x00A3));
    static const int kYen = Ansi::code(QChar(0x00A5));
    const int c = AsciiCode;
    if (c >= 0 && c <= 31)
        return 32;
    switch (c) {
    case '[':
    case '{':
        return '(';
    case '\\':
    case '|':
        return '/';
    case ']':
    case '}':
        return ')';
    case '^':
    case '`':
        return '\'';
    case '_':
    case 127:
        return '-';
    default:
        break;
    }
    if (c == kPound)
        return 1;
    if (c == kYen)
        return 3;
    const int low = c & 127;
    return qint16(low < 32 ? 32 : low);
}

void FindAsciiCharacter(QString &text)
{
    for (int i = 0; i < text.size(); ++i)
        text[i] = Ansi::fromCode(SubstituteCharacter(qint16(Ansi::code(text.at(i)))));
}

QString prepareForCentre(const QString &text, const QString &serviceName)
{
    if (!speaksTap(serviceName))
        return text;
    QString prepared = text;
    FindAsciiCharacter(prepared);
    return prepared;
}
