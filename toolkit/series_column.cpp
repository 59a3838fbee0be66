/*
 * A vector plus a count of dropped front entries, which remove_front raises and now and then works
 * off.
 */
#include "toolkit/series_column.h"

#include <algorithm>

series_column::series_column(const QVector<double> &entries)
    : stored(entries)
{
}

series_column::series_column(std::initializer_list<double> entries)
    : stored(entries)
{
}

void series_column::append(double entry)
{
    stored.append(entry);
}

void series_column::append(const QVector<double> &entries)
{
    stored.append(entries);
}

void series_column::clear()
{
    stored.clear();
    front = 0;
}

void series_column::remove_front(int count)
{
    front += std::min(std::max(count, 0), size());
    // Of 100 entries, dropping 19 leaves 81 and 19 < 20, so nothing moves; dropping 20 leaves 80
    // and 20 >= 20, so the rest moves down.
    if (front > 0 && front >= size() / 4) {
        stored.remove(0, front);
        front = 0;
    }
}

bool operator==(const series_column &a, const series_column &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
