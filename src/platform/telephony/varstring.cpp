/*
 * Builds and reads VARSTRING buffers: make sizes and stamps one, fill writes header and data (or
 * only the needed size), and string reads the data back.
 */
#include "platform/telephony/varstring.h"

#include <QtEndian>

#include <cstring>

namespace Telephony {

namespace VarString {

QByteArray make(quint32 totalSize)
{
    // Never shorter than the header, so make(10) still gives 24 zero bytes whose total field says
    // 10.
    QByteArray b(int(qMax<quint32>(totalSize, kHeaderSize)), '\0');
    qToLittleEndian<quint32>(totalSize, b.data());
    return b;
}

quint32 field(const QByteArray &buf, int offset)
{
    if (offset < 0 || offset + 4 > buf.size())
        return 0;
    return qFromLittleEndian<quint32>(buf.constData() + offset);
}

QByteArray string(const QByteArray &buf)
{
    const quint64 off = stringOffset(buf), size = stringSize(buf);
    // Summed in 64 bits so that a huge offset plus size cannot wrap around past the check.
    if (off + size > quint64(buf.size()))
        return QByteArray();
    return buf.mid(int(off), int(size));
}

void fill(QByteArray *buf, const QByteArray &data, quint32 format)
{
    const quint32 total = totalSize(*buf);
    const quint32 needed = kHeaderSize + quint32(data.size());
    char *p = buf->data();
    qToLittleEndian<quint32>(needed, p + 4);
    // Both the stamped total and the real buffer size must hold the data; otherwise the used size
    // stays at the header and the string is left empty.
    if (needed > total || needed > quint32(buf->size())) {
        qToLittleEndian<quint32>(kHeaderSize, p + 8);
        qToLittleEndian<quint32>(0, p + 16);
        qToLittleEndian<quint32>(0, p + 20);
        return;
    }
    qToLittleEndian<quint32>(needed, p + 8);
    qToLittleEndian<quint32>(format, p + 12);
    qToLittleEndian<quint32>(kHeaderSize, p + 16);
    qToLittleEndian<quint32>(quint32(data.size()), p + 20);
    memcpy(p + kHeaderSize, data.constData(), size_t(data.size()));
}

} // namespace VarString

} // namespace Telephony
