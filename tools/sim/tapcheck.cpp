#include "tapcheck.h"

namespace SimTap {

QByteArray checkCharacters(const QByteArray &stxToEnd)
{
    int total = 0;
    for (int i = 0; i < stxToEnd.size(); ++i)
        total += static_cast<unsigned char>(stxToEnd[i]);
    total %= 4096;
    QByteArray out;
    for (int shift : {8, 4, 0})
        out.append(char('0' + (total >> shift) % 16));
    return out;
}

} // namespace SimTap
