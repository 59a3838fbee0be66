#include "tools/plotter/plotter_series_buffer.h"

#include "model/lock_in_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Erases the first `count` points; the seed point, while there, goes first.
// Returns how many of them were measured.
std::size_t erase_oldest(std::size_t count, plotter_series &record)
{
    const std::size_t unmeasured = std::min(count, record.unmeasured);
    record.unmeasured -= unmeasured;
    record.keys.erase(record.keys.begin(), record.keys.begin() + std::ptrdiff_t(count));
    record.values.erase(record.values.begin(),
                        record.values.begin() + std::ptrdiff_t(std::min(count, record.values.size())));
    return count - unmeasured;
}

// Leading points older than the span, measured from the newest one on the
// 40-bit counter, which may wrap between them.
std::size_t older_than_span(const plotter_series &record)
{
    if (record.keys.empty())
        return 0;
    const double newest = double(record.keys.back());
    std::size_t count = 0;
    while (count + 1 < record.keys.size() &&
           lock_in_math::clock_delta_ticks(double(record.keys[count]), newest) > double(record.span_ticks))
        ++count;
    return count;
}

} // namespace

quint64 plotter_series_buffer::span_ticks(double span_s, double clock_hz)
{
    const double ticks = std::round(span_s * clock_hz);
    if (!(ticks > 0) || !(ticks < 0x1p63))
        return std::numeric_limits<quint64>::max();
    return quint64(ticks);
}

double plotter_series_buffer::held_seconds(const plotter_series &record, double clock_hz)
{
    if (record.keys.size() < record.unmeasured + 2)
        return 0.0;
    return lock_in_math::clock_delta_seconds(quint64(record.keys[record.unmeasured]), quint64(record.keys.back()),
                                             clock_hz);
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

void plotter_series_buffer::set_spans(double span_s, double clock_hz, series_list &list)
{
    const quint64 ticks = span_ticks(span_s, clock_hz);
    for (const auto &record : list)
        record->span_ticks = ticks;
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
        record->cut_at_limit = false;
    }
}

// At most one erase for the span and one for the limit; the same counts
// keep keys and values aligned. Once the span drops measured points, the
// record holds its whole span again.
void plotter_series_buffer::append_points(const points &batch, plotter_series *record)
{
    if (!record)
        return;
    record->keys.insert(record->keys.end(), batch.first.cbegin(), batch.first.cend());
    record->values.insert(record->values.end(), batch.second.cbegin(), batch.second.cend());
    if (erase_oldest(older_than_span(*record), *record) > 0)
        record->cut_at_limit = false;
    const qint64 count = qint64(record->keys.size());
    if (count > record->point_limit && erase_oldest(std::size_t(count - record->point_limit), *record) > 0)
        record->cut_at_limit = true;
}
