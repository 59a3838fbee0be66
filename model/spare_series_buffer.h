#pragma once

#include <QList>
#include <QVector>

// One plotted series of the spare series buffer: the newest (key, value)
// points, at most point_limit of them.
struct spare_series {
    int point_limit = 0;
    QVector<double> keys;
    QVector<double> values;
};

// A second set of series-buffer operations over plain records, kept beside
// the plotter's own buffer. The operations hold no state; each works on the
// list or the record given. The list owns its records.
class spare_series_buffer
{
public:
    using series_list = QList<spare_series *>;

    // span_s / (1 / rate_hz), truncated; 0 when the rate or the span gives
    // no positive finite count, INT_MAX at most.
    static int point_limit(double span_s, double rate_hz);

    static void free_series(spare_series *record);
    static void set_point_limits(double span_s, double rate_hz, series_list &list);
    // An index outside the list changes nothing.
    static void remove_series(int index, series_list &list);
    // A record holding the one point (0, 0).
    static spare_series *new_series(int limit);
    static void add_series(double span_s, double rate_hz, series_list &list);
    static void clear_all(series_list &list);
    static void clear_series(spare_series *record);
    // Appends the batch, then drops the oldest points beyond the limit. A
    // batch whose keys and values differ in count is refused whole: it
    // would pair every later key with the wrong value.
    static void append_points(const QVector<double> &keys, const QVector<double> &values, spare_series &record);
    // The same for a record that may be absent.
    static void append_points(const QVector<double> &keys, const QVector<double> &values, spare_series *record);
};
