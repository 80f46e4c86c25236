// The device-configuration blob stored with a service centre. Property: a
// blob is either refused with a reason, or it is a valid configuration that
// writes back to exactly the same bytes (the format allows one spelling of
// each configuration, so anything else must have been refused).
#include "fuzz_check.h"

#include "platform/telephony/devconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray blob(reinterpret_cast<const char *>(data), qsizetype(size));
    DeviceConfig c;
    QString why;
    if (!DeviceConfig::fromBlob(blob, &c, &why)) {
        FUZZ_CHECK(!why.isEmpty());
        return 0;
    }
    FUZZ_CHECK(c.isValid());
    if (blob.isEmpty()) {
        FUZZ_CHECK(c == DeviceConfig());
        return 0;
    }
    FUZZ_CHECK(c.toBlob() == blob);
    for (QChar ch : c.initString)
        FUZZ_CHECK(ch.unicode() >= 0x20 && ch.unicode() <= 0x7E);
    return 0;
}
