#include "platform/telephony/devconfig.h"

#include <QtEndian>

namespace {
constexpr char kMagic[4] = {'T', 'L', 'M', 'C'};
constexpr int kFixed = 19;

bool fail(QString *why, const char *text)
{
    if (why)
        *why = QString::fromLatin1(text);
    return false;
}
} // namespace

bool DeviceConfig::isValid(QString *why) const
{
    if (speed < 50 || speed > 4000000)
        return fail(why, "line speed out of range");
    if (dataBits < 5 || dataBits > 8)
        return fail(why, "data bits out of range");
    if (parity > SpaceParity)
        return fail(why, "unknown parity");
    if (stopBits != 1 && stopBits != 2)
        return fail(why, "stop bits must be 1 or 2");
    if (flow > SoftwareFlow)
        return fail(why, "unknown flow control");
    if (callTimeout < 1 || callTimeout > 600)
        return fail(why, "call time-out out of range");
    if (initString.size() > kMaxInit)
        return fail(why, "init string too long");
    // The init string goes to the modem after "AT": a CR or any other
    // control character would let it run further commands of its own.
    for (QChar c : initString)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return fail(why, "init string holds a character that is not printable ASCII");
    return true;
}

QByteArray DeviceConfig::toBlob() const
{
    QByteArray init = initString.toLatin1();
    QByteArray b(kFixed + init.size(), '\0');
    uchar *p = reinterpret_cast<uchar *>(b.data());
    memcpy(p, kMagic, 4);
    qToLittleEndian<quint16>(kVersion, p + 4);
    qToLittleEndian<quint32>(speed, p + 6);
    p[10] = dataBits;
    p[11] = parity;
    p[12] = stopBits;
    p[13] = flow;
    p[14] = (pulse ? 1 : 0) | (waitForDialTone ? 2 : 0);
    qToLittleEndian<quint16>(callTimeout, p + 15);
    qToLittleEndian<quint16>(quint16(init.size()), p + 17);
    memcpy(p + kFixed, init.constData(), size_t(init.size()));
    return b;
}

bool DeviceConfig::fromBlob(const QByteArray &blob, DeviceConfig *out, QString *why)
{
    if (blob.isEmpty()) {
        *out = DeviceConfig();
        return true;
    }
    if (blob.size() < kFixed)
        return fail(why, "configuration shorter than its fixed part");
    const uchar *p = reinterpret_cast<const uchar *>(blob.constData());
    if (memcmp(p, kMagic, 4) != 0)
        return fail(why, "not a modem configuration");
    if (qFromLittleEndian<quint16>(p + 4) != kVersion)
        return fail(why, "unknown configuration version");
    const int initLen = qFromLittleEndian<quint16>(p + 17);
    if (initLen > kMaxInit)
        return fail(why, "init string too long");
    if (blob.size() != kFixed + initLen)
        return fail(why, "configuration length does not match its init string");
    if (p[14] & ~3)
        return fail(why, "unknown flags");
    DeviceConfig c;
    c.speed = qFromLittleEndian<quint32>(p + 6);
    c.dataBits = p[10];
    c.parity = p[11];
    c.stopBits = p[12];
    c.flow = p[13];
    c.pulse = p[14] & 1;
    c.waitForDialTone = p[14] & 2;
    c.callTimeout = qFromLittleEndian<quint16>(p + 15);
    c.initString = QString::fromLatin1(blob.constData() + kFixed, initLen);
    if (!c.isValid(why))
        return false;
    *out = c;
    return true;
}

bool DeviceConfig::operator==(const DeviceConfig &o) const
{
    return speed == o.speed && dataBits == o.dataBits && parity == o.parity
        && stopBits == o.stopBits && flow == o.flow && pulse == o.pulse
        && waitForDialTone == o.waitForDialTone && callTimeout == o.callTimeout
        && initString == o.initString;
}
