/*
 * Tests the markers of a chart, one that goes to the point nearest a key and a pair for the
 * largest and smallest value, and the zoom modes with their buttons. A marker is made of a tracer
 * on a graph, a text and a line. The create functions make these, a move or an update puts them on
 * the data and writes the text, and the show functions turn them on and off. The zoom tests
 * compare the buttons' icons with the resource pictures and read back which axes the chart may
 * drag and zoom.
 */
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using tools = lock_in_chart_tools;

// The chart is declared first because the context and the graph are built on it; the context is
// then destroyed before it.
class marker_fixture : public ::testing::Test
{
protected:
    lock_in_custom_plot chart;
    std::unique_ptr<chart_context> context{tools::init_chart(&chart)};
    QCPGraph *graph = tools::add_graph(1, tools::pick_graph_colors({}), tools::axis_units(5), &chart);

    void SetUp() override { chart.resize(600, 400); }
    // Has no data until a test sets some, so it also serves as the empty graph.
    QCPGraph *second_graph() { return tools::add_graph(1, tools::pick_graph_colors({graph}), {}, &chart); }
};

// Creation puts the tracer on key 0 but does not read the data: the value there is 6, yet the text
// shows zeros until the first move.
TEST_F(marker_fixture, point_marker_starts_at_key_zero_with_zero_coordinates)
{
    graph->setData({-1, 0, 1}, {5, 6, 7});
    const point_marker marker = tools::create_point_marker(graph, &chart);
    EXPECT_EQ(marker.tracer->graph(), graph);
    EXPECT_EQ(marker.tracer->graphKey(), 0);
    EXPECT_TRUE(marker.tracer->interpolating());
    EXPECT_EQ(marker.tracer->pen().color(), QColor(Qt::red));
    EXPECT_EQ(marker.text->text(), QStringLiteral(" x: 0.000000e+00\n y: 0.000000e+00"));
    EXPECT_EQ(marker.text->color(), QColor(152, 46, 142));
    EXPECT_EQ(marker.text->layer()->name(), QStringLiteral("overlay"));
    EXPECT_EQ(marker.line->end->parentAnchor(), marker.tracer->position);
    EXPECT_TRUE(marker.text->visible());

    // A graph without points is not given to the tracer.
    const point_marker on_empty = tools::create_point_marker(second_graph(), &chart);
    EXPECT_EQ(on_empty.tracer->graph(), nullptr);
}

// Of two points equally near, the earlier wins: 0.5 is as far from key 0 as from key 1 and gives
// key 0, value 10. The text shows the coordinates of the point found, not the key asked for, so
// 1.9 reads as 2.
TEST_F(marker_fixture, point_marker_goes_to_the_first_of_the_nearest_points)
{
    // The graph is still empty here, so the tracer starts without one; that it is still null after
    // the first move shows that the move did nothing.
    const point_marker marker = tools::create_point_marker(graph, &chart);
    graph->setData({0}, {3});
    tools::move_point_marker(0.4, marker, graph, &chart); // one point: nothing
    EXPECT_EQ(marker.tracer->graph(), nullptr);

    graph->setData({0, 1, 2}, {10, 20, 30});
    tools::move_point_marker(0.5, marker, graph, &chart);
    EXPECT_EQ(marker.tracer->graph(), graph);
    EXPECT_EQ(marker.tracer->graphKey(), 0);
    EXPECT_EQ(marker.text->text(), QStringLiteral(" x: 0.000000e+00\n y: 1.000000e+01"));
    tools::move_point_marker(1.9, marker, graph, &chart);
    EXPECT_EQ(marker.text->text(), QStringLiteral(" x: 2.000000e+00\n y: 3.000000e+01"));
    EXPECT_TRUE(marker.line->visible());
}

TEST_F(marker_fixture, point_marker_shows_only_on_a_graph_with_points)
{
    graph->setData({0, 1}, {1, 2});
    const point_marker marker = tools::create_point_marker(graph, &chart);
    tools::show_point_marker(true, marker, &chart);
    EXPECT_TRUE(marker.tracer->visible() && marker.text->visible() && marker.line->visible());
    tools::show_point_marker(false, marker, &chart);
    EXPECT_FALSE(marker.tracer->visible() || marker.text->visible() || marker.line->visible());

    QCPGraph *empty = second_graph();
    // An empty graph takes the tracer off its old graph. A request to show the marker then has no
    // effect, and the text stays hidden as the call above left it.
    tools::set_point_marker_graph(empty, marker);
    EXPECT_EQ(marker.tracer->graph(), nullptr);
    tools::show_point_marker(true, marker, &chart);
    EXPECT_FALSE(marker.text->visible());
}

// Keys 1 and 2 both hold the largest value, 5, and the first of them is marked. The smallest, 1,
// stands at key 3.
TEST_F(marker_fixture, peak_markers_label_the_first_largest_and_the_smallest_value)
{
    graph->setData({0, 1, 2, 3}, {3, 5, 5, 1});
    const peak_markers markers = tools::create_peak_markers(graph, &chart);
    // The maximum's tracer has no pen, so its point is shown by the text and the line alone.
    EXPECT_EQ(markers.max_tracer->pen().style(), Qt::NoPen);
    EXPECT_EQ(markers.max_line->pen().color(), QColor(Qt::red));
    EXPECT_EQ(markers.min_line->pen().color(), QColor(Qt::blue));

    tools::update_peak_markers(graph, markers, &chart);
    EXPECT_EQ(markers.max_tracer->graphKey(), 1);
    EXPECT_EQ(markers.min_tracer->graphKey(), 3);
    EXPECT_EQ(markers.max_text->text(), QStringLiteral(" Peak Max Value\n x\uff1a1.000 Hz\n y\uff1a5.000 V"));
    EXPECT_EQ(markers.min_text->text(), QStringLiteral(" Peak Min Value\n x\uff1a3.000 Hz\n y\uff1a1.000 V"));
    EXPECT_EQ(markers.max_text->color(), QColor(Qt::red));
    EXPECT_EQ(markers.min_text->color(), QColor(Qt::blue));
    // The offsets are in pixels, with y growing downwards: (25, -25) is to the right of the point
    // and above it.
    EXPECT_EQ(markers.max_text->position->coords(), QPointF(25, -25));
    EXPECT_EQ(markers.max_line->start->coords(), QPointF(25, 0));

    tools::show_peak_markers(false, markers, &chart);
    EXPECT_FALSE(markers.min_text->visible());
    tools::show_peak_markers(true, markers, &chart);
    EXPECT_TRUE(markers.min_text->visible() && markers.max_line->visible());
}

// The corner anchors give pixels of the chart widget, the same measure as axisRect()->rect(), so
// the two can be compared directly.
QRectF drawn_box(const QCPItemText *text)
{
    return QRectF(text->topLeft->pixelPosition(), text->bottomRight->pixelPosition());
}

// A label that would leave the plot area, where the chart clips it, stays
// whole inside: at the top it moves down, at the right it goes to the left of
// its point with the arrow; one with room keeps its place.
TEST_F(marker_fixture, marker_labels_stay_inside_the_plot_area)
{
    // The maximum is 5 in each case, so a value range that ends at 5 puts it on the top edge, and
    // one that ends at 20 leaves room above it.
    const struct {
        const char *name;
        QCPRange keys;
        QCPRange values;
        bool max_at_default;
    } cases[] = {
        {"peaks in the middle", {-10, 10}, {-20, 20}, true},
        {"maximum at the top edge", {-10, 10}, {-1, 5}, false},
        {"maximum at the right edge", {-1, 4}, {-20, 20}, false},
        {"maximum at the top right corner", {-1, 4}, {-1, 5}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An upper key of 4 picks the data whose maximum stands at key 4, on the right edge. The
        // other data has it at key 1, well inside -10..10.
        graph->setData({0, 1, 2, 3, 4}, c.keys.upper == 4 ? QVector<double>{1, 2, 0, 3, 5}
                                                          : QVector<double>{1, 5, 2, 0, 1});
        graph->keyAxis()->setRange(c.keys);
        graph->valueAxis()->setRange(c.values);
        chart.replot();
        // New markers are made in each round, so no case starts from offsets that the one before
        // it left behind.
        const peak_markers markers = tools::create_peak_markers(graph, &chart);
        tools::update_peak_markers(graph, markers, &chart);
        chart.replot(); // the tracers take their points as drawn
        const QRectF area = chart.axisRect()->rect();
        for (const QCPItemText *text : {markers.max_text, markers.min_text})
            EXPECT_TRUE(area.contains(drawn_box(text))) << drawn_box(text).top() << " " << drawn_box(text).right();
        if (c.max_at_default) {
            EXPECT_EQ(markers.max_text->position->coords(), QPointF(25, -25));
            EXPECT_EQ(markers.max_line->start->coords(), QPointF(25, 0));
        } else if (c.keys.upper == 4) {
            // At the right edge the whole text must lie left of the point, and the line's start
            // changes from 25 to -25. The case with the top edge alone is checked only for staying
            // inside the plot area.
            const double point_x = markers.max_tracer->position->pixelPosition().x();
            EXPECT_LE(drawn_box(markers.max_text).right(), point_x);
            EXPECT_EQ(markers.max_line->start->coords(), QPointF(-25, 0));
        }

        // Key 4 is the last point. In the cases with keys up to 4 it lies on the right edge, so
        // the point marker's text has to give way there too.
        const point_marker point = tools::create_point_marker(graph, &chart);
        tools::move_point_marker(4, point, graph, &chart);
        chart.replot();
        EXPECT_TRUE(area.contains(drawn_box(point.text))) << drawn_box(point.text).right();
    }
}

// The peaks read as the cursor read-outs do: value and unit of each axis.
TEST(peak_markers, write_key_and_value_with_the_units_of_their_axes)
{
    // The prefix is chosen for each number by itself: 2.5e-3 s reads 2.500 ms, 2e-6 A reads 2.000
    // uA and 1.5e6 Hz reads 1.500 MHz. Decibels and degrees take none, so -120 dBV stays -120.000,
    // and a zero keeps the bare unit.
    const struct {
        int unit_type;
        QVector<double> keys;
        QVector<double> values;
        const char *max_text;
        const char *min_text;
    } cases[] = {
        {0, {0, 2.5e-3}, {-0.25, 0.5}, " x\uff1a2.500 ms\n y\uff1a500.000 mV", " x\uff1a0.000 s\n y\uff1a-250.000 mV"},
        {1, {0, 1}, {2e-6, 1e-3}, " x\uff1a1.000 s\n y\uff1a1.000 mA", " x\uff1a0.000 s\n y\uff1a2.000 uA"},
        {9, {1000, 1.5e6}, {-120, -3.5}, " x\uff1a1.500 MHz\n y\uff1a-3.500 dBV",
         " x\uff1a1.000 kHz\n y\uff1a-120.000 dBV"},
        {12, {-0.5, 0.5}, {-45, 90}, " x\uff1a500.000 mV\n y\uff1a90.000 \u00b0",
         " x\uff1a-500.000 mV\n y\uff1a-45.000 \u00b0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit_type);
        // Each row has a chart of its own, so the units of one row cannot reach the next. The
        // context is declared after the chart and so is destroyed before it.
        lock_in_custom_plot chart;
        std::unique_ptr<chart_context> context{tools::init_chart(&chart)};
        QCPGraph *graph = tools::add_graph(1, tools::pick_graph_colors({}), tools::axis_units(c.unit_type), &chart);
        graph->setData(c.keys, c.values);
        const peak_markers markers = tools::create_peak_markers(graph, &chart);
        tools::update_peak_markers(graph, markers, &chart);
        // The expected texts are plain char strings with a full-width colon and a degree sign, so
        // they must be decoded as UTF-8.
        EXPECT_EQ(markers.max_text->text(), QStringLiteral(" Peak Max Value\n") + QString::fromUtf8(c.max_text));
        EXPECT_EQ(markers.min_text->text(), QStringLiteral(" Peak Min Value\n") + QString::fromUtf8(c.min_text));
    }
}

// An update with a graph of one point is skipped whole, and the markers stay on the old graph.
// With values -1, 9, -3 at keys 4, 5, 6 they move over, the maximum to key 5 and the minimum to
// key 6.
TEST_F(marker_fixture, peak_markers_move_to_another_graph_but_not_onto_a_single_point)
{
    graph->setData({0, 1}, {1, 2});
    const peak_markers markers = tools::create_peak_markers(graph, &chart);
    tools::update_peak_markers(graph, markers, &chart);
    QCPGraph *other = second_graph();
    other->setData({4}, {9});
    tools::update_peak_markers(other, markers, &chart);
    EXPECT_EQ(markers.max_tracer->graph(), graph);
    other->setData({4, 5, 6}, {-1, 9, -3});
    tools::update_peak_markers(other, markers, &chart);
    EXPECT_EQ(markers.max_tracer->graph(), other);
    EXPECT_EQ(markers.max_tracer->graphKey(), 5);
    EXPECT_EQ(markers.min_tracer->graphKey(), 6);

    // Setting the graph directly differs from an update: a graph without points takes the tracers
    // off the old one.
    tools::set_peak_markers_graph(tools::add_graph(1, {}, {}, &chart), markers);
    EXPECT_EQ(markers.min_tracer->graph(), nullptr);
}

// QImage's == needs equal size and format, not only equal pixels. Both helpers therefore convert
// to ARGB32, and the comparison counts on resource pictures that an icon gives back unscaled at 24
// by 24.
QImage icon_image(const QAbstractButton *button)
{
    return button->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resource_image(const QString &name)
{
    return QImage(QStringLiteral(":/scope/icon/scope/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
}

// Mode 0 gives the vertical direction to the value axis, mode 1 the horizontal one to the key
// axis. Modes 2 and 3 light the automatic button and switch off dragging and zooming by mouse. The
// rows must keep their order, as the last two expect the axes that mode 1 set.
TEST_F(marker_fixture, zoom_modes_set_icons_interactions_and_drag_axes)
{
    QToolButton vertical, horizontal, automatic;
    const struct {
        int mode;
        const char *icons[3];
        QCP::Interactions interactions;
        QCPAxis *drag_horizontal;
        QCPAxis *drag_vertical;
    } cases[] = {
        {0, {"vertical_on", "horizontal_off", "auto_range_off"}, QCP::iRangeDrag | QCP::iRangeZoom, nullptr,
         graph->valueAxis()},
        {1, {"vertical_off", "horizontal_on", "auto_range_off"}, QCP::iRangeDrag | QCP::iRangeZoom,
         graph->keyAxis(), nullptr},
        {2, {"vertical_off", "horizontal_off", "auto_range_on"}, QCP::Interactions(), graph->keyAxis(), nullptr},
        {3, {"vertical_off", "horizontal_off", "auto_range_on"}, QCP::Interactions(), graph->keyAxis(), nullptr},
    };
    for (const auto &c : cases) {
        tools::set_zoom_mode(c.mode, graph, &chart, &vertical, &horizontal, &automatic);
        EXPECT_EQ(icon_image(&vertical), resource_image(c.icons[0])) << c.mode;
        EXPECT_EQ(icon_image(&horizontal), resource_image(c.icons[1])) << c.mode;
        EXPECT_EQ(icon_image(&automatic), resource_image(c.icons[2])) << c.mode;
        EXPECT_EQ(chart.interactions(), c.interactions) << c.mode;
        // Modes 2 and 3 leave the drag axes as mode 1 set them.
        EXPECT_EQ(chart.axisRect()->rangeDragAxis(Qt::Horizontal), c.drag_horizontal) << c.mode;
        // One direction is read from the drag axes and the other from the zoom axes, so both
        // settings are covered, each in one direction.
        EXPECT_EQ(chart.axisRect()->rangeZoomAxis(Qt::Vertical), c.drag_vertical) << c.mode;
    }
    // Pictures that failed to load would be null images, which compare equal, and the icon checks
    // above would then pass without showing anything. These two lines rule that out.
    EXPECT_NE(resource_image("vertical_on"), resource_image("vertical_off"));
    EXPECT_NE(resource_image("horizontal_on"), resource_image("vertical_on"));
}

// Without a horizontal button, mode 1 has nothing to switch to. It and the unknown mode 9 leave
// the icons and the axes as mode 0 set them, while mode 2 still works.
TEST_F(marker_fixture, zoom_mode_with_two_buttons_has_no_key_axis_mode)
{
    QToolButton vertical, automatic;
    tools::set_zoom_mode(0, graph, &chart, {&vertical, &automatic});
    EXPECT_EQ(icon_image(&vertical), resource_image("vertical_on"));
    EXPECT_EQ(icon_image(&automatic), resource_image("auto_range_off"));

    tools::set_zoom_mode(1, graph, &chart, {&vertical, &automatic});
    // Both calls come before the checks, so that a change made by either one would show in the
    // icon or the drag axis.
    tools::set_zoom_mode(9, graph, &chart, {&vertical, &automatic});
    EXPECT_EQ(icon_image(&vertical), resource_image("vertical_on"));
    EXPECT_EQ(chart.axisRect()->rangeDragAxis(Qt::Vertical), graph->valueAxis());

    tools::set_zoom_mode(2, graph, &chart, {&vertical, &automatic});
    EXPECT_EQ(icon_image(&vertical), resource_image("vertical_off"));
    EXPECT_EQ(icon_image(&automatic), resource_image("auto_range_on"));
}

} // namespace
