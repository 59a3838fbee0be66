#pragma once

#include <QVector>
#include <QtGlobal>

#include <deque>

class QCPGraph;
struct chart_series;

// What one plotter graph draws of a long history. A graph of an hour holds
// hundreds of thousands of points, while the chart shows at most a line per
// pixel column; rewriting and sampling every point at each tick made a tick
// cost the history held. The envelope divides the graph's own time line into
// buckets of a fixed width, a fraction of a pixel, and keeps per bucket its
// first, lowest, highest and last point. The buckets' keys never move; the
// newest point is put at key 0 only when the graph is written, and a tick
// costs the points that arrive and leave plus one pass over the buckets.
//
// The graph gets, per pixel column of its key axis, the column's lowest and
// highest point in time order, and always the oldest and the newest point:
// measured points that show each column's extremes. Drawn as one line in
// time order, a column's span is painted about once, where the library's own
// sampling joins each column's highest point to the next one's lowest.
class plotter_graph_envelope
{
public:
    // Bucket widths are the thinning step times a power of two, so that a
    // fitted key axis that widens slowly rebuilds the envelope only when its
    // width doubles. 0: every one of the `points` is drawn, since there are
    // too few for the envelope to pay: fewer than `min_points_per_bucket`
    // per quarter pixel, on the axis or in all.
    static constexpr int buckets_per_pixel = 4;
    static constexpr int min_points_per_bucket = 4;
    static double bucket_width(double shown_s, int pixels, double step_s, int points);

    // Whether the envelope holds the series as it was at `revision`, in
    // buckets of `width`.
    bool follows(quint64 revision, double width) const;
    // Takes every point of the series afresh; the keys must rise.
    void rebuild(const chart_series &series, double width);
    // Takes the batch the series has just appended, then leaves out what
    // the series' span trim dropped.
    void update(const QVector<double> &keys, const QVector<double> &values, const chart_series &series);
    void reset();
    bool is_drawing() const { return width > 0; }

    // Sets the graph's points for its key axis as it stands, the newest at
    // key 0, and switches the library's own sampling off.
    void plot(QCPGraph *graph);
    // Whether the key axis puts every point within a quarter pixel of where
    // it stood at the last plot: a fitted axis that moves by a thinning step
    // changes no column worth drawing again.
    bool plotted_for(const QCPGraph *graph) const;

private:
    struct point {
        double key;
        double value;
    };
    struct bucket {
        qint64 index;
        point first;
        point low;
        point high;
        point last;
    };

    qint64 index_of(double key) const;
    void take(double key, double value);
    static void widen(const point &p, bucket &b);
    void trim(const chart_series &series);

    struct pixel_map {
        double origin = 0.0; // pixel of key 0
        double scale = 0.0;  // pixels per second
    };
    static pixel_map map_of(const QCPGraph *graph);
    class column_writer;

    double width = 0.0;
    pixel_map plotted;
    double plotted_extent = 0.0; // seconds from the oldest to the newest point
    std::deque<bucket> buckets;
    quint64 revision = 0; // of the series it holds
};
