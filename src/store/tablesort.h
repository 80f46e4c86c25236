#pragma once
// The program's table sort: a quicksort with the last element as pivot, not
// stable. Its exact result is part of the design (names differing only in
// case keep the order it gives), so it is kept as designed; the recursion
// goes into the smaller part and loops over the larger, so its depth stays
// near log2(n) even for an already sorted table.
#include "store/records.h"

#include <QVector>

// cmp returns -1, 0 or 1. Sorts elements lo..hi inclusive; lo = hi = 0
// stands for the whole table.
template <typename T, typename Cmp>
void tableSort(QVector<T> &table, Cmp cmp, int lo = 0, int hi = 0);

int compareCentreNames(const ServiceCentre &a, const ServiceCentre &b);
int compareServiceIndex(const QueueEntry &a, const QueueEntry &b);

void sortServiceCentres(QVector<ServiceCentre> &table);
void sortSendList(QVector<QueueEntry> &table);
