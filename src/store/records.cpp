#include "store/records.h"

#include <limits>

bool ServiceCentre::operator==(const ServiceCentre &o) const
{
    return ProviderName == o.ProviderName && Password == o.Password
        && TapiDevice == o.TapiDevice && CountryCode == o.CountryCode
        && AreaCode == o.AreaCode && Number == o.Number
        && ProviderMaxChars == o.ProviderMaxChars
        && ProviderAutoSplit == o.ProviderAutoSplit
        && ProviderMultiMessage == o.ProviderMultiMessage
        && ReservedArrayBounded == o.ReservedArrayBounded
        && ReservedArray == o.ReservedArray
        && DeviceConfigBounded == o.DeviceConfigBounded
        && DeviceConfig == o.DeviceConfig && MaxMessages == o.MaxMessages;
}

bool DirectoryEntry::operator==(const DirectoryEntry &o) const
{
    return Name == o.Name && CountryCode == o.CountryCode && AreaCode == o.AreaCode
        && Number == o.Number && Service == o.Service;
}

bool QueueEntry::operator==(const QueueEntry &o) const
{
    return CountryCode == o.CountryCode && AreaCode == o.AreaCode && Number == o.Number
        && Message == o.Message && MessageId == o.MessageId
        && ServiceIndex == o.ServiceIndex && ServiceName == o.ServiceName;
}

int decimalValue(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 v = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        v = v * 10 + (text.at(i).unicode() - u'0');
        if (v > std::numeric_limits<int>::max())
            v = std::numeric_limits<int>::max();
    }
    return int(negative ? -v : v);
}

qint16 decimalValue16(const QString &text)
{
    const int v = decimalValue(text);
    return qint16(qBound(-32768, v, 32767));
}

QString recipientDigits(const QueueEntry &e)
{
    const QString area = e.AreaCode.startsWith(u'0') ? e.AreaCode.mid(1) : e.AreaCode;
    return e.CountryCode + area + e.Number;
}
