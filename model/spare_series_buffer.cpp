/*
 * Keeps plotted series as parallel key and value lists cut to their newest points. point_limit
 * turns a time span and a sample rate into a count, the list operations store it in the records,
 * and append_points enforces it.
 */
#include "model/spare_series_buffer.h"

#include <climits>
#include <cmath>

int spare_series_buffer::point_limit(double span_s, double rate_hz)
{
    if (!std::isfinite(rate_hz) || !(rate_hz > 0))
        return 0;
    const double count = span_s / (1.0 / rate_hz);
    // Written as a negated comparison so that NaN gives 0 too. A span of 2 at 4 Hz gives 2 / 0.25
    // = 8 points.
    if (!(count > 0))
        return 0;
    // Converting a double beyond the range of int is undefined, so large counts stop here.
    if (count >= double(INT_MAX))
        return INT_MAX;
    return int(count);
}

void spare_series_buffer::free_series(spare_series *record)
{
    delete record;
}

void spare_series_buffer::set_point_limits(double span_s, double rate_hz, series_list &list)
{
    const int limit = point_limit(span_s, rate_hz);
    // A lowered limit trims nothing yet; the surplus goes at the next append.
    for (spare_series *record : qAsConst(list))
        record->point_limit = limit;
}

void spare_series_buffer::remove_series(int index, series_list &list)
{
    if (index < 0 || index >= list.size())
        return;
    free_series(list.takeAt(index));
}

spare_series *spare_series_buffer::new_series(int limit)
{
    auto *record = new spare_series;
    record->point_limit = limit;
    record->keys.append(0.0);
    record->values.append(0.0);
    return record;
}

void spare_series_buffer::add_series(double span_s, double rate_hz, series_list &list)
{
    list.append(new_series(point_limit(span_s, rate_hz)));
}

void spare_series_buffer::clear_all(series_list &list)
{
    for (spare_series *record : qAsConst(list))
        clear_series(record);
}

void spare_series_buffer::clear_series(spare_series *record)
{
    if (!record)
        return;
    record->keys.clear();
    record->values.clear();
}

void spare_series_buffer::append_points(const QVector<double> &keys, const QVector<double> &values,
                                        spare_series &record)
{
    if (keys.size() != values.size())
        return;
    record.keys += keys;
    record.values += values;
    // A negative limit counts as 0 and empties the record. With limit 3, two stored points and a
    // batch of four, excess is 3 and the batch's last three remain.
    const int excess = record.keys.size() - qMax(0, record.point_limit);
    if (excess > 0) {
        record.keys.remove(0, excess);
        record.values.remove(0, excess);
    }
}

void spare_series_buffer::append_points(const QVector<double> &keys, const QVector<double> &values,
                                        spare_series *record)
{
    if (record)
        append_points(keys, values, *record);
}
