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

namespace {

// A long foreign text can hold dozens of different characters; the first
// ones are enough to show what is wrong.
constexpr int kNamedAtMost = 16;

QString codePoint(const QString &ch)
{
    const uint ucs = QChar::isHighSurrogate(ch.at(0).unicode()) && ch.size() == 2
                         ? QChar::surrogateToUcs4(ch.at(0), ch.at(1))
                         : ch.at(0).unicode();
    return QStringLiteral("U+") + QString::number(ucs, 16).toUpper().rightJustified(4, u'0');
}

// "a, b and c" with at most kNamedAtMost names and a count of the rest.
QString listNames(const QStringList &names)
{
    const int shown = qMin(int(names.size()), kNamedAtMost);
    QString out = names.mid(0, shown).join(QLatin1String(", "));
    if (names.size() > shown)
        out += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return out;
}

} // namespace

QString uncarriedRefusal(const QString &text)
{
    const QStringList chars = Ansi::uncarried(text);
    if (chars.isEmpty())
        return QString();
    QStringList names;
    for (const QString &ch : chars)
        names << QStringLiteral("\"%1\" (%2)").arg(ch, codePoint(ch));
    return QStringLiteral("This message holds characters that cannot be sent to a pager: ")
           + listNames(names) + QStringLiteral(". Please remove or replace them.");
}

QString uncarriedStatus(const QString &text)
{
    const QStringList chars = Ansi::uncarried(text);
    if (chars.isEmpty())
        return QString();
    QStringList names;
    for (const QString &ch : chars)
        names << codePoint(ch);
    return QStringLiteral("Aborted - Message holds characters that cannot be sent: ")
           + listNames(names);
}
