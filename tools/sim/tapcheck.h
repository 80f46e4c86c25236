#pragma once
// The TAP block check the simulated centre applies, written here on its own
// rather than borrowed from the program, so that a mistake in the program's
// checksum shows up as a refused block instead of hiding on both ends.
#include <QByteArray>

namespace SimTap {

// The three check characters of a block from STX to ETX (or ETB/US)
// inclusive: the sum of its byte values, low 12 bits, as three 4-bit digits
// each added to '0'.
QByteArray checkCharacters(const QByteArray &stxToEnd);

} // namespace SimTap
