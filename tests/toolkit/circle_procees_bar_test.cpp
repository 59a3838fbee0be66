/*
 * Renders the widget and checks it from outside: colours are read from grabbed images, and the
 * percentage text is caught by a paint device that keeps nothing else. The fixture shows one
 * configured 200 px ring, and ring_pixel turns a direction into a pixel on it, so its numbers hold
 * only for that size and for 10 px pens. Tests that need other flags or widths build their own
 * widget. The remaining tests read the computed span, the minimum size and the animated value
 * directly.
 */
#include "toolkit/circle_procees_bar.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QImage>
#include <QPaintEngine>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Pixels are compared for exact equality, so these three must stay distinct from each other and
// from white, which the dot test looks for.
const QColor arc_color(200, 0, 0);
const QColor circle_color(0, 0, 200);
const QColor text_color(0, 160, 0);

// Paint device that keeps the texts drawn on it and discards everything else.
class text_recorder : public QPaintDevice
{
public:
    QStringList texts() const { return engine.texts; }
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    // The size matches the 200 px ring. Resolution and pixel ratio must not be zero, because Qt
    // scales fonts and coordinates by them.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as a fixed-point ratio, so it returns the scale factor itself,
            // which means 1.0 and agrees with the case above.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct engine_type : QPaintEngine
    {
        // Claiming every feature keeps QPainter from emulating some operations through others, so
        // text reaches drawTextItem as text and not as outlines or pixmaps.
        engine_type() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
        QStringList texts;
    };
    // Mutable because the const paintEngine() must hand out a non-const pointer. Texts pile up in
    // drawing order over the recorder's whole life, so use a new recorder for each render.
    mutable engine_type engine;
};

// The connection dialog's ring: starts at six o'clock and runs clockwise over 0..100.
class ring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.set_start_angle(270, true);
        bar.set_range(0, 100);
        bar.set_arc_width(10);
        bar.set_circle_width(10);
        bar.set_arc_colors(arc_color, QColor(0, 88, 38));
        bar.set_circle_color(circle_color);
        bar.set_text_color(text_color);
        bar.resize(200, 200);
        bar.show();
        // A fatal failure here makes googletest skip the test body, so no test measures a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    // Colour on the ring's centre line at a direction in degrees (0 at three o'clock, counter-clockwise).
    QColor ring_pixel(const QImage &image, double degrees) const
    {
        // A 200 px ring with 10 px pens: square origin 6, side 188.
        const double centre = 6 + 94, radius = 94, angle = degrees * M_PI / 180;
        // Image rows grow downwards, hence the minus before the sine: 180 degrees reads pixel (6,
        // 100) and 270 degrees reads (100, 194).
        return image.pixelColor(int(std::lround(centre + radius * std::cos(angle))),
                                int(std::lround(centre - radius * std::sin(angle))));
    }

    circle_procees_bar bar;
};

TEST_F(ring, arc_covers_the_value_clockwise_from_six_o_clock)
{
    bar.add_draw_flags(circle_procees_bar::draw_circle);
    // None of these is a multiple of 90, where the arcs under test begin and end, so antialiased
    // edge pixels are not sampled.
    const double directions[] = {20, 70, 110, 160, 200, 250, 290, 340};
    for (float value : {25.0f, 50.0f, 75.0f, 100.0f}) {
        SCOPED_TRACE(value);
        bar.set_curve_start_value(value);
        const QImage image = bar.grab().toImage();
        for (double direction : directions) {
            SCOPED_TRACE(direction);
            // Clockwise distance from six o'clock. At value 25 the arc spans 90 degrees: direction
            // 200 gives 70 and is covered, direction 160 gives 110 and is not.
            const double turned = std::fmod(270 - direction + 360, 360);
            const QColor expected = turned < value * 3.6 ? arc_color : circle_color;
            EXPECT_EQ(ring_pixel(image, direction), expected);
        }
    }
}

TEST_F(ring, half_value_draws_the_left_half_and_the_text_50_00_percent)
{
    bar.add_draw_flags(-1);
    // All flags are on, the gradient included. Equal end colours make it flat, so the exact
    // comparison below still works.
    bar.set_arc_colors(arc_color, arc_color);
    bar.set_curve_start_value(50);
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(ring_pixel(image, 180), arc_color);
    EXPECT_EQ(ring_pixel(image, 0), circle_color);

    text_recorder recorder;
    bar.render(&recorder);
    EXPECT_EQ(recorder.texts(), QStringList{"50.00%"});
    EXPECT_EQ(bar.percent_text(), "50.00%");
}

TEST_F(ring, percentage_divides_by_the_maximum_not_by_the_range)
{
    bar.set_range(50, 200);
    bar.set_curve_start_value(125);
    // The text and the arc use different formulas: 125 / 200 is 62.5 percent, while the arc takes
    // (125 - 50) / (200 - 50), half a turn. Spans are in Qt's sixteenths of a degree, negative for
    // clockwise.
    EXPECT_EQ(bar.percent_text(), "62.50%");
    EXPECT_EQ(bar.span_sixteenths(), -(360 * 16) / 2);
}

TEST_F(ring, any_of_the_circle_gradient_or_dot_flags_draws_the_background_circle)
{
    bar.set_curve_start_value(0);
    struct flag_case
    {
        int flags;
        bool circle;
    };
    // The case with no flags also proves that a new widget does not draw the circle by default.
    const flag_case cases[] = {{0, false}, {circle_procees_bar::draw_text, false},
                               {circle_procees_bar::draw_circle, true}, {circle_procees_bar::draw_gradient, true},
                               {circle_procees_bar::draw_dot, true}};
    for (const flag_case &c : cases) {
        SCOPED_TRACE(c.flags);
        circle_procees_bar plain;
        plain.set_range(0, 100);
        plain.set_start_angle(270, true);
        plain.set_arc_width(10);
        plain.set_circle_width(10);
        plain.set_circle_color(circle_color);
        plain.add_draw_flags(c.flags);
        plain.resize(200, 200);
        const QImage image = plain.grab().toImage();
        EXPECT_EQ(ring_pixel(image, 90) == circle_color, c.circle);
    }
}

TEST_F(ring, dot_marks_the_arc_start_only_for_arcs_at_least_3_px_wide)
{
    for (float width : {2.0f, 12.0f}) {
        SCOPED_TRACE(width);
        circle_procees_bar dotted;
        dotted.set_range(0, 100);
        dotted.set_start_angle(270, true);
        dotted.set_arc_width(width);
        dotted.set_arc_colors(arc_color, arc_color);
        dotted.add_draw_flags(circle_procees_bar::draw_dot);
        dotted.set_curve_start_value(50);
        dotted.resize(200, 200);
        const QImage image = dotted.grab().toImage();
        // The dot is centred on (99, 199 - width / 2 - 1) for a 200 px ring.
        const int dot_x = int((200 - width - 2) / 2 + 1 + width / 2);
        const int dot_y = int(200 - width / 2);
        // The probe is (99, 198) for width 2 and (99, 193) for width 12. Only the second may be
        // white.
        EXPECT_EQ(image.pixelColor(dot_x - 1, dot_y - 1) == QColor(Qt::white), width >= 3);
    }
}

TEST_F(ring, empty_or_wild_ranges_draw_no_arc_instead_of_overflowing)
{
    struct range_case
    {
        float minimum;
        float maximum;
        float value;
        int span;
    };
    // A zero or inverted range and a value that is not a number give no arc. Huge values stop at
    // one full turn, 5760 sixteenths, in the direction of their sign; converting them to int
    // without a limit would be undefined.
    const range_case cases[] = {
        {0, 0, 50, 0},
        {100, 0, 50, 0},
        {0, 100, 1e30f, -360 * 16},
        {0, 100, -1e30f, 360 * 16},
        {0, 100, std::nanf(""), 0},
    };
    for (const range_case &c : cases) {
        SCOPED_TRACE(c.value);
        bar.set_range(c.minimum, c.maximum);
        bar.set_curve_start_value(c.value);
        EXPECT_EQ(bar.span_sixteenths(), c.span);
        // Paints once with these inputs, so the drawing code meets them as well as the span
        // calculation.
        bar.grab();
    }
}

TEST_F(ring, widths_of_15_keep_the_ring_at_least_120_px_after_a_resize)
{
    circle_procees_bar sized;
    sized.set_arc_width(15);
    sized.set_circle_width(15);
    sized.resize(300, 300);
    sized.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sized));
    EXPECT_EQ(sized.minimumSize(), QSize(120, 120));
    sized.resize(50, 50);
    EXPECT_EQ(sized.size(), QSize(120, 120));
}

TEST_F(ring, value_slot_animates_to_the_new_value_and_the_later_of_two_calls_wins)
{
    bar.set_outside_circle_dynamicvalue(50);
    EXPECT_LT(bar.curve_start_value(), 50.0f);
    EXPECT_TRUE(QTest::qWaitFor([this]() { return bar.curve_start_value() == 50.0f; }, watchdog_ms));

    // No event loop runs between the two calls, so the first animation is still pending when the
    // second arrives. If it survived, it could still drive the value towards 90.
    bar.set_outside_circle_dynamicvalue(90);
    bar.set_outside_circle_dynamicvalue(20);
    QTest::qWait(circle_procees_bar::value_animation_ms + 200);
    EXPECT_EQ(bar.curve_start_value(), 20.0f);
    // Finished animations must not stay behind as children, or they would pile up with every new
    // value.
    EXPECT_TRUE(bar.findChildren<QAbstractAnimation *>().isEmpty());
}

} // namespace
