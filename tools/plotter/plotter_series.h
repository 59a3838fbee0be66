#pragma once

#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <limits>

// The points of one plotter graph at the full record rate, kept for the
// export: each record's raw time-stamp counter and value, oldest first.
// Made, trimmed and freed by plotter_series_buffer. The oldest points go
// from the front at every append: double-ended queues drop them without
// moving the rest, which a vector of a few million points would do per tick.
struct plotter_series {
    // Most points kept, whatever the span: the memory cap.
    qint64 point_limit = 0;
    // Oldest age kept, in time-stamp counter ticks from the newest point.
    quint64 span_ticks = std::numeric_limits<quint64>::max();
    std::deque<qint64> keys;
    std::deque<double> values;
    // Leading points that were never measured (the seed point of a new
    // record): kept for the buffer's rules, left out of every export.
    std::size_t unmeasured = 0;
    // The point limit, not the span, dropped the oldest measured points:
    // the record holds less time than the span.
    bool cut_at_limit = false;
};
