#pragma once

#include "tools/plotter/plotter_series.h"

#include <QPair>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <vector>

// The plotter's per-graph point buffers behind the export: one
// plotter_series per graph, entry i for graph i. The operations keep no
// state of their own; they work on the list or the record given.
class plotter_series_buffer
{
public:
    using series_list = std::vector<std::unique_ptr<plotter_series>>;
    // (time-stamp counters, values) of one batch, in record order.
    using points = QPair<QVector<qint64>, QVector<double>>;

    // The most points a graph keeps, whatever span and rate ask for: 32 MiB
    // of keys and values per graph, 256 MiB for eight graphs. At the highest
    // record rate (200 kSa/s) that is about 10 s, at 1 kSa/s about 35 min.
    static constexpr qint64 max_point_limit = qint64(1) << 21;

    // span_s / (1 / rate_hz), truncated toward zero and clamped to
    // max_point_limit; 0 for a rate that is not finite or not above 0, and
    // for a span that gives no positive count.
    static qint64 point_limit(double span_s, double rate_hz);

    // A record holding the one point (0, 0).
    static std::unique_ptr<plotter_series> new_series(qint64 limit);
    // Appends a new record with that limit.
    static void add_series(qint64 limit, series_list &list);
    // Points beyond a lowered limit stay until the next append.
    static void set_point_limits(double span_s, double rate_hz, series_list &list);
    // An index past the list changes nothing.
    static void remove_series(std::size_t index, series_list &list);
    // Empties every record; limits stay and no seed point comes back.
    static void clear_all(series_list &list);
    // Appends the batch, then drops the oldest points beyond the limit.
    static void append_points(const points &batch, plotter_series *record);
};
