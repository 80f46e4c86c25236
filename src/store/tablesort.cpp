#include "store/tablesort.h"

int compareCentreNames(const ServiceCentre &a, const ServiceCentre &b)
{
    // Lower-cased, then code unit by code unit: no locale collation, so the
    // order is the same on every machine.
    const QString x = a.ProviderName.toLower();
    const QString y = b.ProviderName.toLower();
    const int n = qMin(x.size(), y.size());
    for (int k = 0; k < n; ++k) {
        if (x.at(k) != y.at(k))
            return x.at(k).unicode() < y.at(k).unicode() ? -1 : 1;
    }
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}

int compareServiceIndex(const QueueEntry &a, const QueueEntry &b)
{
    if (a.ServiceIndex == b.ServiceIndex)
        return 0;
    return a.ServiceIndex < b.ServiceIndex ? -1 : 1;
}

void sortServiceCentres(QVector<ServiceCentre> &table)
{
    tableSort(table, compareCentreNames);
}

void sortSendList(QVector<QueueEntry> &table)
{
    tableSort(table, compareServiceIndex);
}
