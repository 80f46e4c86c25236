#pragma once
// The platform's variable-size string record (VARSTRING) as a byte buffer,
// the way the line operations hand out device identifiers and device
// configurations.
#include <QByteArray>

namespace Telephony {

// VARSTRING as a byte buffer: six little-endian 32-bit fields (total size,
// needed size, used size, string format, string offset, string size)
// followed by the variable data. The caller sizes the buffer and sets its
// total size, as with the platform's own structure.
namespace VarString {
constexpr int kHeaderSize = 24;
QByteArray make(quint32 totalSize);
quint32 field(const QByteArray &buf, int offset); // 0 when out of range
inline quint32 totalSize(const QByteArray &b) { return field(b, 0); }
inline quint32 neededSize(const QByteArray &b) { return field(b, 4); }
inline quint32 usedSize(const QByteArray &b) { return field(b, 8); }
inline quint32 stringFormat(const QByteArray &b) { return field(b, 12); }
inline quint32 stringOffset(const QByteArray &b) { return field(b, 16); }
inline quint32 stringSize(const QByteArray &b) { return field(b, 20); }
// The variable data that offset/size select; empty when they overrun.
QByteArray string(const QByteArray &buf);
// Writes data into the buffer as the platform does: when it does not fit,
// only the needed size is filled in.
void fill(QByteArray *buf, const QByteArray &data, quint32 format);
}

} // namespace Telephony
