#include "tools/plotter/plotter_series_buffer.h"

#include <algorithm>
#include <cmath>

qint64 plotter_series_buffer::point_limit(double span_s, double rate_hz)
{
    if (!std::isfinite(rate_hz) || !(rate_hz > 0))
        return 0;
    // Both reciprocal steps belong to the rule: 1 s at 93 Hz keeps 92 points.
    const double count = span_s / (1.0 / rate_hz);
    if (!(count > 0))
        return 0;
    if (count >= double(max_point_limit))
        return max_point_limit;
    return qint64(count);
}

std::unique_ptr<plotter_series> plotter_series_buffer::new_series(qint64 limit)
{
    auto record = std::make_unique<plotter_series>();
    record->point_limit = limit;
    record->keys.push_back(0);
    record->values.push_back(0.0);
    record->unmeasured = 1;
    return record;
}

void plotter_series_buffer::add_series(qint64 limit, series_list &list)
{
    list.push_back(new_series(limit));
}

void plotter_series_buffer::set_point_limits(double span_s, double rate_hz, series_list &list)
{
    const qint64 limit = point_limit(span_s, rate_hz);
    for (const auto &record : list)
        record->point_limit = limit;
}

void plotter_series_buffer::remove_series(std::size_t index, series_list &list)
{
    if (index < list.size())
        list.erase(list.begin() + std::ptrdiff_t(index));
}

void plotter_series_buffer::clear_all(series_list &list)
{
    for (const auto &record : list) {
        record->keys.clear();
        record->values.clear();
        record->unmeasured = 0;
    }
}

void plotter_series_buffer::append_points(const points &batch, plotter_series *record)
{
    if (!record)
        return;
    record->keys.insert(record->keys.end(), batch.first.cbegin(), batch.first.cend());
    record->values.insert(record->values.end(), batch.second.cbegin(), batch.second.cend());
    const qint64 count = qint64(record->keys.size());
    if (count <= record->point_limit)
        return;
    // One block erase per append; the same count keeps keys and values aligned.
    const std::size_t excess = std::size_t(count - record->point_limit);
    record->unmeasured -= std::min(excess, record->unmeasured);
    record->keys.erase(record->keys.begin(), record->keys.begin() + std::ptrdiff_t(excess));
    record->values.erase(record->values.begin(),
                         record->values.begin() + std::ptrdiff_t(std::min(excess, record->values.size())));
}
