#pragma once
// TAP block framing, shared by the program and the service-centre simulator.
// A block is STX fields ETX, three checksum characters and CR. The checksum
// is the low 12 bits of the byte sum of STX..ETX, written as three 4-bit
// digits each added to '0' (so 10..15 come out as ':' ';' '<' '=' '>' '?').
#include <QByteArray>

namespace Tap {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char CR = 0x0D;
constexpr char NAK = 0x15;
constexpr char SUB = 0x1A;
constexpr char ESC = 0x1B;
constexpr char RS = 0x1E;

// Transparency: a control character (below 32) inside a field would be read
// as framing (ETX ends the block, CR the field), so it goes as SUB followed by
// the character plus 64. unescapeField undoes it; a SUB at the very end (no
// character after it) is kept as it is.
QByteArray escapeField(const QByteArray &field);
QByteArray unescapeField(const QByteArray &field);

// Sum of the bytes, kept to 12 bits: never overflows however long the block.
int checksum(const QByteArray &stxToEtx);
QByteArray checksumChars(int sum);
// STX + fields + ETX + checksum + CR.
QByteArray buildBlock(const QByteArray &fields);
// Checks framing and checksum of one received block (with or without the
// trailing CR). On success fills fields with the bytes between STX and ETX.
bool parseBlock(const QByteArray &block, QByteArray *fields);
}
