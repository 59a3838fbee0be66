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

    // The most points a graph keeps, whatever its span: 32 MiB of keys and
    // values per graph, 256 MiB for eight graphs. At the highest record rate
    // (200 kSa/s) that is about 10 s, at 1 kSa/s about 35 min.
    static constexpr qint64 max_point_limit = qint64(1) << 21;

    // span_s in ticks of a clock_hz counter, rounded; any age for a clock
    // or span that gives no positive count.
    static quint64 span_ticks(double span_s, double clock_hz);
    // The seconds between a record's oldest measured point and its newest;
    // 0 with fewer than two.
    static double held_seconds(const plotter_series &record, double clock_hz);

    // A record holding the one point (0, 0).
    static std::unique_ptr<plotter_series> new_series(qint64 limit);
    // Appends a new record with that limit.
    static void add_series(qint64 limit, series_list &list);
    // Every record keeps span_s of time, by its time stamps; points beyond
    // a shortened span stay until the next append.
    static void set_spans(double span_s, double clock_hz, series_list &list);
    // An index past the list changes nothing.
    static void remove_series(std::size_t index, series_list &list);
    // Empties every record; limits stay and no seed point comes back.
    static void clear_all(series_list &list);
    // Appends the batch, then drops the points older than the span, then
    // the oldest beyond the point limit.
    static void append_points(const points &batch, plotter_series *record);
};
