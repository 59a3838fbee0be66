/*
 * Checks how lock_in_axis turns raw tick numbers into labels with a unit, first through the static
 * formatter and then through labels and pixels of a rendered chart. The drawing tests set a range,
 * replot, and read back either the label list or an image, because both reflect the last drawing
 * and not the range just set. Later tests cover the chart widget's resize signal and default axes,
 * and the marker button that follows the zero tick. Formatting must not depend on earlier calls,
 * so several tests format something else first.
 */
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using tools = lock_in_chart_tools;

struct tick_label_case {
    const char *label;
    const char *unit;
    const char *shown;
    const char *label_before; // formatted just before, on any axis; null for none
};

TEST(lock_in_axis, tick_labels_carry_an_si_prefix_and_the_unit)
{
    // The number is scaled to its prefix and then cut to ten significant digits:
    // 0.3333333333333333 V becomes 333.3333333 mV. Negative zero loses its sign, and text that is
    // no number counts as zero.
    const tick_label_case cases[] = {
        {"0.0015", "V", "1.5 mV", nullptr},
        {"0.25", "V", "250 mV", nullptr},
        {"3", "V", "3 V", nullptr},
        {"999.5", "V", "999.5 V", nullptr},
        {"-250", "V", "-250 V", nullptr},
        {"1000", "V", "1 kV", nullptr},
        {"12500", "Hz", "12.5 kHz", nullptr},
        {"2.5e+06", "V", "2.5 MV", nullptr},
        {"2.5e-07", "A", "250 nA", nullptr},
        {"1e-05", "Hz", "10 uHz", nullptr},
        {"1e-13", "Hz", "100 fHz", nullptr},
        {"0.3333333333333333", "V", "333.3333333 mV", nullptr},
        {"-0.002", "\u00b0", "-2 m\u00b0", nullptr},
        // zero in the base unit, whatever label was formatted before it
        {"0", "V", "0 V", "-0.002"},
        {"0", "Hz", "0 Hz", "5000"},
        {"0", "V", "0 V", nullptr},
        {"-0", "V", "0 V", nullptr},
        {"not a number", "s", "0 s", nullptr},
        {"4.5e+09", "Hz", "4.5 GHz", nullptr},
    };
    for (const tick_label_case &c : cases) {
        // Leaves a prefix in use just before the call under test, so a prefix remembered between
        // calls would show up on the zero label.
        if (c.label_before)
            lock_in_axis::format_si_tick_label(QString::fromLatin1(c.label_before), QStringLiteral("V"), false);
        EXPECT_EQ(lock_in_axis::format_si_tick_label(QString::fromLatin1(c.label), QString::fromUtf8(c.unit), false),
                  QString::fromUtf8(c.shown))
            << c.label << " " << c.unit;
    }
}

TEST(lock_in_axis, logarithmic_labels_are_number_and_unit_without_prefix)
{
    EXPECT_EQ(lock_in_axis::format_si_tick_label(QStringLiteral("1000"), QStringLiteral("Hz"), true),
              QStringLiteral("1000Hz"));
    EXPECT_EQ(lock_in_axis::format_si_tick_label(QStringLiteral("0.01"), QStringLiteral("V"), true),
              QStringLiteral("0.01V"));
}

// A chart with one graph on a bottom axis in seconds and a value axis in volts.
struct unit_chart {
    lock_in_custom_plot chart;
    QCPGraph *graph = nullptr;

    explicit unit_chart(const QStringList &units = {QStringLiteral("s"), QStringLiteral("V")})
    {
        chart.resize(600, 400);
        // init_chart hands its caller a context to own. These tests need just what the call does
        // to the chart, so the context is freed at once.
        delete tools::init_chart(&chart);
        graph = tools::add_graph(1, tools::pick_graph_colors({}), units, &chart);
    }
    QVector<QString> labels(QCPAxis *axis)
    {
        // The axis reports the labels of its last drawing, so a range set by the test counts only
        // after this replot.
        chart.replot();
        // The cast is unchecked and relies on the axes of this chart being lock_in_axis objects.
        return static_cast<lock_in_axis *>(axis)->shown_tick_labels();
    }
};

TEST(lock_in_axis, drawn_value_axis_shows_prefixed_labels_and_zero_in_the_base_unit)
{
    unit_chart plot;
    // A range of 2.5 mV either side of zero puts ticks 1 mV apart, from -2 mV to 2 mV, with none
    // on the range ends.
    plot.graph->valueAxis()->setRange(-0.0025, 0.0025);
    const QVector<QString> labels = plot.labels(plot.graph->valueAxis());
    EXPECT_EQ(labels, QVector<QString>({"-2 mV", "-1 mV", "0 V", "1 mV", "2 mV"}));
}

TEST(lock_in_axis, drawn_labels_are_formatted_again_on_every_redraw)
{
    unit_chart plot;
    plot.graph->valueAxis()->setRange(-0.0025, 0.0025);
    plot.chart.replot();
    plot.chart.toPixmap(); // a second drawing of the same ticks
    // Index 3 of -2, -1, 0, 1, 2 mV. If a drawing formatted the finished text again instead of the
    // raw number, "1 mV" would not parse and would turn into zero.
    EXPECT_EQ(plot.labels(plot.graph->valueAxis()).value(3), QStringLiteral("1 mV"));
}

TEST(lock_in_axis, a_logarithmic_axis_shows_number_and_unit)
{
    unit_chart plot({QStringLiteral("Hz"), QStringLiteral("V")});
    QCPAxis *key = plot.chart.xAxis;
    key->setScaleType(QCPAxis::stLogarithmic);
    // The log ticker is needed besides the log scale: it puts ticks on the decades, so 1000 lies
    // on one within 10 to 10000.
    QSharedPointer<QCPAxisTickerLog> ticker(new QCPAxisTickerLog);
    key->setTicker(ticker);
    key->setRange(10, 1e4);
    EXPECT_TRUE(plot.labels(key).contains(QStringLiteral("1000Hz")));
}

TEST(lock_in_axis, a_zero_tick_takes_no_prefix_from_another_chart)
{
    EXPECT_EQ(lock_in_axis::format_si_tick_label(QStringLiteral("5000"), QStringLiteral("Hz"), false),
              QStringLiteral("5 kHz"));
    unit_chart other;
    other.graph->valueAxis()->setRange(0, 0.5); // lowest tick 0, formatted first
    EXPECT_EQ(other.labels(other.graph->valueAxis()).value(0), QStringLiteral("0 V"));
}

// Pixels of the zero icon's disc colour within `area` of the rendered chart.
int zero_icon_pixels(const QImage &image, const QRect &area)
{
    // Both loops include the last row and column, as QRect::bottom() and right() lie inside the
    // rectangle. The area must lie within the image. The tolerance lets slightly blended pixels
    // count: (85, 110, 205) is 6 off in each channel and is included.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - 79) < 12 && std::abs(c.green() - 104) < 12 && std::abs(c.blue() - 211) < 12;
        }
    }
    return count;
}

TEST(lock_in_axis, bottom_axis_draws_the_zero_icon_for_its_zero_tick_only)
{
    unit_chart plot;
    QCPAxis *key = plot.chart.xAxis;
    key->setRange(-15, 15);
    plot.chart.replot();
    const QImage image = plot.chart.toPixmap(600, 400).toImage();
    const int zero_x = int(key->coordToPixel(0));
    const int ten_x = int(key->coordToPixel(10));
    // 41 rows, so that the band runs from 40 above the bottom edge to the bottom row itself.
    const QRect bottom_band(0, key->axisRect()->bottom() - 40, 600, 41);
    // The window reaches from 5 pixels left of the tick to 24 right of it. The same window at the
    // 10 s tick must hold no icon colour at all.
    EXPECT_GT(zero_icon_pixels(image, bottom_band.intersected(QRect(zero_x - 5, 0, 30, 400))), 40);
    EXPECT_EQ(zero_icon_pixels(image, bottom_band.intersected(QRect(ten_x - 5, 0, 30, 400))), 0);
    EXPECT_TRUE(plot.labels(key).contains(QStringLiteral("10 s")));

    key->setRange(0.3, 1.2); // ticks 0.4 .. 1.2 s: no zero
    plot.chart.replot();
    EXPECT_EQ(zero_icon_pixels(plot.chart.toPixmap(600, 400).toImage(), bottom_band), 0);
}

// Pixels of label ink within `area` of the rendered chart: darker than the
// grid lines and the white ground.
int ink_pixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 190;
    }
    return count;
}

// Ticks at both ends of each axis: their labels would stand half outside the
// chart ("-100 Hz" cut to "0 Hz"), so they are left out; the labels between
// them are drawn.
TEST(lock_in_axis, a_tick_label_that_the_chart_edge_would_cut_is_left_out)
{
    unit_chart plot({QStringLiteral("Hz"), QStringLiteral("V")});
    QCPAxis *key = plot.chart.xAxis;
    QCPAxis *value = plot.graph->valueAxis();
    key->setRange(-100, 100);
    value->setRange(-1, 1);
    const QImage image = plot.chart.toPixmap(600, 400).toImage();
    const QRect chart = key->axisRect()->rect();
    const int fifty_hz = int(key->coordToPixel(50));
    const int half_volt = int(value->coordToPixel(0.5));
    // The key labels stand in a row above the bottom edge and its tick marks;
    // the value labels right of the tick marks along the left edge.
    const QRect key_labels(chart.left(), chart.bottom() - 22, chart.width(), 15);
    const QRect value_labels(chart.left() + 5, chart.top(), 50, chart.height());

    // A label centred on the -100 tick would have its right half here; the strip starts 5 pixels
    // in, clear of the left axis's tick marks.
    EXPECT_EQ(ink_pixels(image, key_labels & QRect(chart.left() + 5, 0, 15, 400)), 0);
    EXPECT_EQ(ink_pixels(image, key_labels & QRect(chart.right() - 19, 0, 20, 400)), 0);
    EXPECT_GT(ink_pixels(image, key_labels & QRect(fifty_hz - 25, 0, 50, 400)), 20);
    EXPECT_EQ(ink_pixels(image, value_labels & QRect(0, chart.top(), 600, 6)), 0);
    EXPECT_GT(ink_pixels(image, value_labels & QRect(0, half_volt - 10, 600, 20)), 20);
    // The list still names the labels that were not drawn, so it cannot serve as proof of what is
    // visible; the ink counts above do that.
    EXPECT_TRUE(plot.labels(key).contains(QStringLiteral("-100 Hz")));
    EXPECT_TRUE(plot.labels(value).contains(QStringLiteral("1 V")));
}

TEST(lock_in_custom_plot, reports_every_resize_with_the_new_size)
{
    lock_in_custom_plot chart;
    chart.resize(300, 200);
    chart.show();
    // The spy is attached after the first resize and the show, so it counts just the two resizes
    // below.
    QSignalSpy spy(&chart, &lock_in_custom_plot::chart_window_size_send);
    chart.resize(500, 320);
    chart.resize(420, 300);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toSize(), QSize(500, 320));
    EXPECT_EQ(spy.at(1).at(0).toSize(), QSize(420, 300));
    EXPECT_EQ(chart.viewport(), QRect(0, 0, 420, 300));
}

TEST(lock_in_custom_plot, default_axes_carry_units)
{
    lock_in_custom_plot chart;
    for (QCPAxis *axis : {chart.xAxis, chart.yAxis, chart.xAxis2, chart.yAxis2})
        ASSERT_NE(qobject_cast<lock_in_axis *>(axis), nullptr);
    EXPECT_TRUE(chart.xAxis->visible());
    EXPECT_FALSE(chart.xAxis2->visible());
    EXPECT_EQ(chart.axisRect()->rangeDragAxis(Qt::Horizontal), chart.xAxis);
}

} // namespace

// A marker on the default left axis sits beside its 0 tick; with no 0 tick
// in view it waits at the edge of the axis rect on zero's side.
TEST(lock_in_axis, zero_marker_follows_the_zero_tick_or_the_edge_towards_zero)
{
    struct marker_case {
        double lower;
        double upper;
        const char *where;
    };
    // With -2 to 2 the zero tick is in view. For 1 to 3 zero lies below the range and the marker
    // waits at the bottom; for -3 to -1 it lies above and the marker waits at the top.
    const marker_case cases[] = {{-2.0, 2.0, "tick"}, {1.0, 3.0, "bottom"}, {-3.0, -1.0, "top"}};
    for (const marker_case &c : cases) {
        SCOPED_TRACE(c.where);
        lock_in_custom_plot chart;
        chart.resize(600, 400);
        QToolButton *marker = tools::create_zero_marker(QStringLiteral("background-color: rgb(230, 30, 30)"), &chart);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->text(), QStringLiteral("OSC"));
        EXPECT_EQ(static_cast<lock_in_axis *>(chart.yAxis)->zero_marker(), marker);
        chart.yAxis->setRange(c.lower, c.upper);
        chart.replot();

        const QRect rect = chart.axisRect()->rect();
        // Stays 0 for the top case. In the bottom case a rect of 400 rows has bottom minus top
        // equal to 399, which gives 362.
        int top = 0;
        if (QLatin1String(c.where) == QLatin1String("tick"))
            top = int(std::trunc(chart.yAxis->coordToPixel(0.0) - 9));
        else if (QLatin1String(c.where) == QLatin1String("bottom"))
            top = rect.bottom() - rect.top() - 37;
        EXPECT_EQ(marker->geometry(), QRect(rect.left() + 6, top, 20, 20));
    }
}

TEST(lock_in_axis, marker_button_of_a_context_is_hidden_and_on_no_axis)
{
    lock_in_custom_plot chart;
    // Declared after the chart, so the context is freed first, while the chart and the button it
    // points to still exist.
    std::unique_ptr<chart_context> context(tools::init_chart(&chart));
    QToolButton *button = tools::create_marker_button(context.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(context->marker_button, button);
    EXPECT_TRUE(button->isHidden());
    // The chart is the button's parent and deletes it, so the test must not.
    EXPECT_EQ(button->parent(), &chart);
    EXPECT_EQ(static_cast<lock_in_axis *>(chart.yAxis)->zero_marker(), nullptr);
}
