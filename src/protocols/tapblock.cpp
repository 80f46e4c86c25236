#include "protocols/tapblock.h"

namespace Tap {

int checksum(const QByteArray &stxToEtx)
{
    unsigned sum = 0;
    for (char c : stxToEtx)
        sum = (sum + uchar(c)) & 0xFFF;
    return int(sum);
}

QByteArray escapeField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (char c : field) {
        if (uchar(c) < 32)
            out.append(SUB).append(char(c + 64));
        else
            out.append(c);
    }
    return out;
}

QByteArray unescapeField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == SUB && i + 1 < field.size()) {
            out.append(char(field.at(++i) - 64));
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray checksumChars(int sum)
{
    QByteArray out(3, '0');
    out[0] = char('0' + ((sum >> 8) & 0xF));
    out[1] = char('0' + ((sum >> 4) & 0xF));
    out[2] = char('0' + (sum & 0xF));
    return out;
}

QByteArray buildBlock(const QByteArray &fields)
{
    QByteArray block;
    block.reserve(fields.size() + 6);
    block.append(STX).append(fields).append(ETX);
    return block + checksumChars(checksum(block)) + CR;
}

bool parseBlock(const QByteArray &raw, QByteArray *fields)
{
    QByteArray b = raw;
    if (b.endsWith(CR))
        b.chop(1);
    if (b.size() < 5 || b.at(0) != STX || b.at(b.size() - 4) != ETX)
        return false;
    const QByteArray body = b.left(b.size() - 3);
    if (checksumChars(checksum(body)) != b.right(3))
        return false;
    if (fields)
        *fields = body.mid(1, body.size() - 2);
    return true;
}

} // namespace Tap
