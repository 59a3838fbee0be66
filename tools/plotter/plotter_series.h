#pragma once

#include <QtGlobal>

#include <cstddef>
#include <deque>

// The points of one plotter graph at the full record rate, kept for the
// export: each record's raw time-stamp counter and value, oldest first.
// Made, trimmed and freed by plotter_series_buffer. The oldest points go
// from the front at every append: double-ended queues drop them without
// moving the rest, which a vector of a few million points would do per tick.
struct plotter_series {
    // Most points kept; from the time span and the record rate.
    qint64 point_limit = 0;
    std::deque<qint64> keys;
    std::deque<double> values;
    // Leading points that were never measured (the seed point of a new
    // record): kept for the buffer's rules, left out of every export.
    std::size_t unmeasured = 0;
};
