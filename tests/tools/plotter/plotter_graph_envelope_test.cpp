// The envelope a plotter graph draws of a long history: which bucket width a
// key axis asks for, and that the points it writes, tick after tick with the
// span trim, are points of the series that show each pixel column's lowest
// and highest point and both ends, the newest at key 0.

#include "tools/plotter/plotter_graph_envelope.h"
#include "tests/tools/plotter/plotter_test_support.h"

#include "toolkit/chart_series.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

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

QVector<QPair<double, double>> points_of(const QCPGraph *graph)
{
    QVector<QPair<double, double>> points;
    for (const QCPGraphData &point : *graph->data())
        points.append({point.key, point.value});
    return points;
}

TEST(plotter_graph_envelope, ticks_under_the_span_trim_draw_each_pixel_columns_extremes_and_both_ends)
{
    // 30 s of points on about 0.1 s a pixel: buckets of 0.04 s, 4 points each.
    QCustomPlot chart;
    chart.resize(400, 300);
    chart.xAxis->setRange(-35, 5);
    chart.replot();
    QCPGraph *graph = chart.addGraph();
    QCPGraph *rebuilt = chart.addGraph();
    const double width = 0.04;
    const double span = 30.0; // not a whole number of buckets: the trim cuts through one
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
        if (t % 50 != 0 && t != 399)
            continue;
        envelope.plot(graph);
        EXPECT_FALSE(graph->adaptiveSampling());
        EXPECT_TRUE(envelope.plotted_for(graph));
        // Followed tick by tick, the envelope draws what one made afresh does.
        plotter_graph_envelope fresh;
        fresh.rebuild(*fed.series, width);
        fresh.plot(rebuilt);
        ASSERT_EQ(points_of(graph), points_of(rebuilt)) << t;

        const chart_series &series = *fed.series;
        const double newest = series.keys.last();
        EXPECT_EQ(graph->data()->constBegin()->key, series.keys.first() - newest);
        EXPECT_EQ(graph->data()->constBegin()->value, series.values.first());
        EXPECT_EQ((graph->data()->constEnd() - 1)->key, 0.0);
        EXPECT_EQ((graph->data()->constEnd() - 1)->value, series.values.last());
        QVector<QPair<double, double>> all;
        for (int i = 0; i < series.keys.size(); ++i)
            all.append({series.keys.at(i) - newest, series.values.at(i)});
        const int columns = expect_same_column_extremes(graph, all);
        EXPECT_GT(columns, 80);
        EXPECT_LE(graph->dataCount(), 2 * columns + 2);
    }
    // The span trim has passed the start: the oldest points are gone.
    EXPECT_GT(fed.series->keys.first(), 1.0);
    EXPECT_FALSE(envelope.follows(fed.series->revision, 2 * width));

    // A key axis moved by a thinning step keeps the columns; one moved
    // further is followed at the next plot.
    chart.xAxis->setRange(-35.01, 5);
    EXPECT_TRUE(envelope.plotted_for(graph));
    chart.xAxis->setRange(-20, 0);
    EXPECT_FALSE(envelope.plotted_for(graph));

    // A series changed behind the envelope's back is no longer followed.
    chart_tools::clear_series(fed.series.get());
    EXPECT_FALSE(envelope.follows(fed.series->revision, width));
}

} // namespace
