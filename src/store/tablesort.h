#pragma once
// The program's table sort: a quicksort with the last element as pivot, not
// stable. Its exact result is what users have always seen (names differing
// only in case keep the order it gives), so the partition is kept as it was; the
// recursion goes into the smaller part and loops over the larger, so its
// depth stays near log2(n) even for an already sorted table.
#include "store/records.h"

#include <QVector>

#include <utility>

namespace TableSortDetail {

template <typename T, typename Cmp>
void sortRange(QVector<T> &t, Cmp &cmp, int lo, int hi)
{
    while (lo <= hi) {
        if (hi - lo == 1) {
            if (cmp(t[lo], t[hi]) > 0)
                std::swap(t[lo], t[hi]);
            return;
        }
        const T pivot = t[hi];
        // The original restarts both scans from lo and hi after every swap.
        // Everything left of i is already not greater than the pivot and
        // everything right of j not less, so the restarted scans stop exactly
        // where these continued ones do; only the wasted passes are dropped.
        int i = lo;
        int j = hi;
        for (;;) {
            while (i < j && cmp(t[i], pivot) <= 0)
                ++i;
            while (j > i && cmp(t[j], pivot) >= 0)
                --j;
            if (i >= j)
                break;
            std::swap(t[i], t[j]);
        }
        if (i != hi)
            std::swap(t[i], t[hi]);
        // The two parts are disjoint, so which goes first does not change
        // the result; the smaller one is recursed into.
        if (i - lo < hi - i) {
            sortRange(t, cmp, lo, i - 1);
            lo = i + 1;
        } else {
            sortRange(t, cmp, i + 1, hi);
            hi = i - 1;
        }
    }
}

} // namespace TableSortDetail

// cmp returns -1, 0 or 1. Sorts elements lo..hi inclusive; lo = hi = 0
// stands for the whole table.
template <typename T, typename Cmp>
void tableSort(QVector<T> &table, Cmp cmp, int lo = 0, int hi = 0)
{
    if (lo == 0 && hi == 0)
        hi = table.size() - 1;
    lo = qMax(lo, 0);
    hi = qMin(hi, int(table.size()) - 1);
    TableSortDetail::sortRange(table, cmp, lo, hi);
}

int compareCentreNames(const ServiceCentre &a, const ServiceCentre &b);
int compareServiceIndex(const QueueEntry &a, const QueueEntry &b);

void sortServiceCentres(QVector<ServiceCentre> &table);
// The whole list, sentinel included, by ServiceIndex.
void sortSendList(QVector<QueueEntry> &table);
