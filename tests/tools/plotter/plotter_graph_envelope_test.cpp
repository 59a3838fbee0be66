// The envelope a plotter graph draws of a long history: which bucket width a
// key axis asks for, and that the points it writes, tick after tick with the
// span trim, are points of the series that keep every bucket's first, lowest,
// highest and last point, the newest at key 0.

#include "tools/plotter/plotter_graph_envelope.h"

#include "toolkit/chart_series.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>
#include <memory>

namespace {

using chart_tools = lock_in_chart_tools;

TEST(plotter_graph_envelope, the_bucket_width_is_a_power_of_two_steps_below_a_quarter_pixel)
{
    const int hour = 360000; // points at the thinning step
    const struct {
        double shown_s;
        int pixels;
        double step_s;
        int points;
        double width;
    } cases[] = {
        {5040, 1500, 0.01, hour, 0.64},           // an hour fitted with its margins: 0.84 s a quarter pixel
        {4000, 1000, 0.01, hour, 0.64},           // exactly 1 s a quarter pixel
        {0.16 * 1000, 1000, 0.01, hour, 0.04},    // four thinned steps a bucket: the least worth it
        {0.15 * 1000, 1000, 0.01, hour, 0.0},     // fewer: every point is drawn
        {5040, 1500, 0.01, 16 * 1500 + 1, 0.64},  // more points than four a quarter pixel
        {5040, 1500, 0.01, 16 * 1500, 0.0},       // a short history on a wide axis
        {60, 1500, 0.01, hour, 0.0},
        {5040, 0, 0.01, hour, 0.0},               // a chart not laid out yet
        {-5040, 1500, 0.01, hour, 0.0},
        {NAN, 1500, 0.01, hour, 0.0},
        {5040, 1500, 0.0, hour, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(plotter_graph_envelope::bucket_width(c.shown_s, c.pixels, c.step_s, c.points), c.width)
            << c.shown_s << " s on " << c.pixels << " px, " << c.points << " points";
}

// A graph's series fed in ticks of 10 points 0.01 s apart under a span trim;
// the values wander in steps of a cheap pseudo-random sequence.
struct fed_series {
    std::unique_ptr<chart_series> series{chart_tools::new_series(0.01, false)};
    double next_key = 0.0;
    quint32 state = 12345;

    QPair<QVector<double>, QVector<double>> tick(int count)
    {
        QPair<QVector<double>, QVector<double>> points;
        for (int i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            points.first << next_key;
            points.second << double(state >> 16) / 65536.0 - 0.5 + std::sin(next_key);
            next_key += 0.01;
        }
        return points;
    }
};

struct bucket_extremes {
    double first_key, first_value, low, high, last_key, last_value;
};

// Every bucket of the series, by its index, straight from its points.
QMap<qint64, bucket_extremes> buckets_of(const chart_series &series, double width)
{
    QMap<qint64, bucket_extremes> buckets;
    for (int i = 0; i < series.keys.size(); ++i) {
        const double key = series.keys.at(i);
        const double value = series.values.at(i);
        const qint64 index = qint64(std::floor(key / width));
        auto found = buckets.find(index);
        if (found == buckets.end()) {
            buckets.insert(index, {key, value, value, value, key, value});
            continue;
        }
        found->low = std::min(found->low, value);
        found->high = std::max(found->high, value);
        found->last_key = key;
        found->last_value = value;
    }
    return buckets;
}

void expect_envelope_of(const chart_series &series, double width, const QCPGraph *graph)
{
    const double newest = series.keys.last();
    ASSERT_FALSE(graph->data()->isEmpty());
    EXPECT_EQ((graph->data()->constEnd() - 1)->key, 0.0);
    EXPECT_EQ((graph->data()->constEnd() - 1)->value, series.values.last());
    EXPECT_EQ(graph->data()->constBegin()->key, series.keys.first() - newest);
    EXPECT_EQ(graph->data()->constBegin()->value, series.values.first());

    // Each written point is a point of the series, in its bucket's extremes.
    // Held by written key: (key, value) of the series point.
    QMap<double, QPair<double, double>> held;
    for (int i = 0; i < series.keys.size(); ++i)
        held.insert(series.keys.at(i) - newest, {series.keys.at(i), series.values.at(i)});
    QMap<qint64, bucket_extremes> drawn;
    for (const QCPGraphData &point : *graph->data()) {
        ASSERT_TRUE(held.contains(point.key)) << point.key;
        EXPECT_EQ(held.value(point.key).second, point.value) << point.key;
        const qint64 index = qint64(std::floor(held.value(point.key).first / width));
        auto found = drawn.find(index);
        if (found == drawn.end()) {
            drawn.insert(index, {point.key, point.value, point.value, point.value, point.key, point.value});
            continue;
        }
        found->low = std::min(found->low, point.value);
        found->high = std::max(found->high, point.value);
        found->last_key = point.key;
        found->last_value = point.value;
    }
    const QMap<qint64, bucket_extremes> expected = buckets_of(series, width);
    ASSERT_EQ(drawn.keys(), expected.keys());
    for (auto e = expected.cbegin(); e != expected.cend(); ++e) {
        const bucket_extremes &d = drawn.value(e.key());
        EXPECT_EQ(d.first_key, e->first_key - newest) << e.key();
        EXPECT_EQ(d.low, e->low) << e.key();
        EXPECT_EQ(d.high, e->high) << e.key();
        EXPECT_EQ(d.last_key, e->last_key - newest) << e.key();
    }
    EXPECT_LE(graph->dataCount(), 4 * expected.size());
}

TEST(plotter_graph_envelope, ticks_under_the_span_trim_keep_each_buckets_first_extremes_and_last)
{
    QCustomPlot chart;
    QCPGraph *graph = chart.addGraph();
    const double width = 0.08; // 8 points a bucket
    const double span = 30.0;  // ends inside a bucket: the trim cuts through one
    fed_series fed;
    plotter_graph_envelope envelope;
    const quint64 held = fed.series->revision;
    chart_tools::append_points_in_span(fed.tick(1000), span, fed.series.get());
    EXPECT_FALSE(envelope.follows(held, width));
    envelope.rebuild(*fed.series, width);
    for (int t = 0; t < 400; ++t) {
        const quint64 before = fed.series->revision;
        ASSERT_TRUE(envelope.follows(before, width)) << t;
        // Ticks of 1 to 13 points.
        const QPair<QVector<double>, QVector<double>> points = fed.tick(1 + t % 13);
        chart_tools::append_points_in_span(points, span, fed.series.get());
        envelope.update(points.first, points.second, *fed.series);
        if (t % 50 == 0 || t == 399) {
            envelope.plot(graph);
            expect_envelope_of(*fed.series, width, graph);
        }
    }
    // The span trim has passed the start: the oldest points are gone.
    EXPECT_GT(fed.series->keys.first(), 1.0);
    EXPECT_FALSE(envelope.follows(fed.series->revision, 2 * width));

    // A series changed behind the envelope's back is no longer followed.
    chart_tools::clear_series(fed.series.get());
    EXPECT_FALSE(envelope.follows(fed.series->revision, width));
}

} // namespace
