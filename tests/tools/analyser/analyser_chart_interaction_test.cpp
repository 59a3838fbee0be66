// The chart handling that the analyser windows share, on a window of two
// pages that forwards its event filter and resize as the windows do.

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/analyser_window_form.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

namespace {

using chart_tools = lock_in_chart_tools;

// Drives an analyser_chart_interaction with real Qt events and checks the chart, the widgets and
// the calls that come back. The window answers the interaction's hooks from plain members and
// records the readouts and pages it is asked for, so a test can steer the cursor settings and
// count the results. Before each test the fixture shows the window and draws a sine of 100 points.
// A drawing has to end with data_drawn, through which the cursors learn of new data.
class chart_window : public QWidget
{
public:
    chart_window()
    {
        form.setup_ui(this, {"chart_window",
                             "zoom_widget",
                             "auto_button",
                             "launch_widget",
                             {{"first_page_button", ":/tab/icon/tab/1.png", "&One", "first_separator"},
                              {"second_page_button", ":/tab/icon/tab/2.png", "&Two", nullptr}},
                             {{"first_separator", 0}}});
        // The lambdas read the members when they are called, so a test can change cursor_line
        // after the interaction has been built and the next drag sees it.
        analyser_chart_interaction::hooks hooks;
        hooks.cursor_type = [this] { return cursor_type; };
        hooks.cursor_line = [this] { return cursor_line; };
        hooks.write_readout = [this] { ++readouts; };
        hooks.show_panel_page = [this](int page) { pages_shown << page; };
        interaction = std::make_unique<analyser_chart_interaction>(form, chart_tools::axis_units(0), hooks);
        resize(900, 400);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The pointer is null until make_unique returns, so events that arrive during the set-up
        // go to QWidget alone. A true result keeps the event from the watched object.
        if (interaction && interaction->filter_event(watched, event))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // QWidget handles the new size first; the interaction then places what hangs on it, such
        // as the side handles.
        QWidget::resizeEvent(event);
        if (interaction)
            interaction->window_resized();
    }

    QCPGraph *graph() const { return interaction->graph(); }
    // Draws the points as a window does: data, then the auto range of its mode.
    void draw(const QVector<double> &keys, const QVector<double> &values)
    {
        chart_tools::set_graph_data(keys, values, graph());
        chart_tools::auto_range(interaction->context());
        form.chart->replot();
        // Comes after the fit and the replot, so that a readout made here uses the ranges now on
        // screen.
        interaction->data_drawn();
    }
    QCPItemTracer *trace_tracer() const
    {
        // QCustomPlot keeps its items in the order they were created, so the first tracer found is
        // the oldest. Null when the chart has none.
        for (int i = 0; i < form.chart->itemCount(); ++i) {
            if (auto *tracer = qobject_cast<QCPItemTracer *>(form.chart->item(i)))
                return tracer; // the trace marker is made before the peak markers
        }
        return nullptr;
    }

    analyser_window_form form;
    // Declared after the form so that it is destroyed before it, while the form's widgets still
    // exist.
    std::unique_ptr<analyser_chart_interaction> interaction;
    int cursor_type = 3;
    int cursor_line = 0;
    // SetUp already draws once, so a test sets this to zero before it counts.
    int readouts = 0;
    QList<int> pages_shown;
};

class analyser_chart_interaction_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        // The tests ask isVisible and read pixel positions, which need a window that is really on
        // screen. A failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keys 0 to 99 with values sin(k / 10), which come close to both -1 and 1; key 40 holds
        // sin(4), about -0.757.
        for (int k = 0; k < 100; ++k) {
            keys << k;
            values << std::sin(k / 10.0);
        }
        window.draw(keys, values);
    }

    chart_window window;
    QVector<double> keys;
    QVector<double> values;
};

TEST_F(analyser_chart_interaction_test, zoom_buttons_pick_the_axis_the_mouse_moves_and_auto_refits_at_once)
{
    QCustomPlot *chart = window.form.chart;
    window.form.chart_vertical_button->click();
    EXPECT_EQ(window.interaction->zoom_mode(), 0);
    EXPECT_TRUE(chart->interactions().testFlag(QCP::iRangeZoom));
    // value(0) gives null for an empty list, so a missing zoom axis fails the comparison instead
    // of reading out of bounds.
    EXPECT_EQ(chart->axisRect()->rangeZoomAxes(Qt::Vertical).value(0), window.graph()->valueAxis());
    EXPECT_TRUE(chart->axisRect()->rangeZoomAxes(Qt::Horizontal).isEmpty());

    window.form.chart_horizontal_zoom_button->click();
    EXPECT_EQ(window.interaction->zoom_mode(), 1);
    EXPECT_EQ(chart->axisRect()->rangeZoomAxes(Qt::Horizontal).value(0), window.graph()->keyAxis());

    // New data far off: only the auto button refits, and without waiting for more data.
    QVector<double> far(values.size(), 500.0);
    // The mode is still 1, so the auto_range inside draw leaves the value axis near the sine's -1
    // to 1, and 500 lies outside it.
    window.draw(keys, far);
    EXPECT_FALSE(window.graph()->valueAxis()->range().contains(500.0));
    window.form.auto_button->click();
    EXPECT_EQ(window.interaction->zoom_mode(), 3);
    // In the auto mode the mouse can neither drag nor zoom the chart; the interaction flags are
    // empty.
    EXPECT_EQ(chart->interactions(), QCP::Interactions());
    EXPECT_TRUE(window.graph()->valueAxis()->range().contains(500.0));
}

TEST_F(analyser_chart_interaction_test, cursors_follow_a_drawing_only_in_the_auto_mode)
{
    window.readouts = 0;
    window.draw(keys, values);
    EXPECT_EQ(window.readouts, 1);
    // Leaving the auto mode stops the readout that a drawing makes, so the count stays at 1 below.
    window.form.chart_vertical_button->click();
    window.draw(keys, values);
    EXPECT_EQ(window.readouts, 1);
}

TEST_F(analyser_chart_interaction_test, a_wheel_zoom_settles_into_one_readout_with_the_value_cursors_kept_in_place)
{
    window.interaction->show_cursor_type(3);
    window.form.chart_vertical_button->click();
    chart_cursors &cursors = window.interaction->cursors();
    // Gives the cursors their places on the current ranges, so that the position and value noted
    // next are the ones the zoom starts from.
    chart_tools::place_cursors(cursors, window.form.chart);
    const QPoint frame_at = cursors.value_frames[0]->pos();
    const double value_before = cursors.points[2].y();
    window.readouts = 0;

    const QPoint centre = window.form.chart->axisRect()->rect().center();
    for (int step = 0; step < 3; ++step) {
        // A delta of 120 is one notch of an ordinary wheel. sendEvent returns only after delivery,
        // so the three notches follow each other at once and should count as one zoom.
        QWheelEvent wheel(centre, window.form.chart->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.form.chart, &wheel);
    }
    QTRY_COMPARE_WITH_TIMEOUT(window.readouts, 1, 10000);
    // The wait above ends at the first readout; this extra time would let a second one arrive and
    // fail the count.
    QTest::qWait(300);
    EXPECT_EQ(window.readouts, 1);
    // The frame keeps its pixel while the axis range changes under it, so the same place now reads
    // another value.
    EXPECT_NE(cursors.points[2].y(), value_before);
    EXPECT_EQ(cursors.value_frames[0]->pos(), frame_at);
}

TEST_F(analyser_chart_interaction_test, side_handles_collapse_and_reopen_the_menu_and_hovering_only_restyles)
{
    QPushButton *menu_handle = window.interaction->menu_handle();
    QPushButton *edge_handle = window.interaction->edge_handle();
    // The press alone collapses the menu; no release is sent. The tool bar shrinks to a 2 pixel
    // strip and the edge handle takes over from the menu handle.
    QTest::mousePress(menu_handle, Qt::LeftButton);
    EXPECT_FALSE(window.interaction->side_menu_is_open());
    EXPECT_EQ(window.form.tool_bar_widget->width(), 2);
    EXPECT_TRUE(edge_handle->isVisible());
    EXPECT_FALSE(menu_handle->isVisible());

    QEvent hover(QEvent::HoverEnter);
    QCoreApplication::sendEvent(edge_handle, &hover);
    EXPECT_TRUE(window.form.tool_bar_widget->styleSheet().contains("rgb(3, 183, 83)"));
    EXPECT_FALSE(window.interaction->side_menu_is_open());

    // The visible handle keeps to the window's right edge.
    window.resize(1000, 500);
    // With the numbers worked out this is x 983, y 220: centred in height, and ending at 998, 2
    // pixels short of the edge, the width of the collapsed bar. It is retried because the resize
    // may take effect later.
    QTRY_COMPARE(edge_handle->geometry(), QRect(1000 - 17, 500 / 2 - 30, 15, 60));

    QTest::mousePress(edge_handle, Qt::LeftButton);
    EXPECT_TRUE(window.interaction->side_menu_is_open());
    EXPECT_EQ(window.form.tool_bar_widget->width(), analyser_window_form::tool_bar_width);
    EXPECT_TRUE(menu_handle->isVisible());
    EXPECT_FALSE(edge_handle->isVisible());
}

TEST_F(analyser_chart_interaction_test, in_line_mode_1_a_dragged_key_cursor_takes_its_partner_along)
{
    chart_cursors &cursors = window.interaction->cursors();
    window.interaction->show_cursor_type(3);
    chart_tools::place_cursors(cursors, window.form.chart);
    // Positions are local to the frame: a press at x 0 and a move to dx shift the frame by dx.
    // Sending to the frame itself lets the window's event filter see the events.
    const auto drag_first_key_cursor = [&](int dx) {
        QFrame *frame = cursors.key_frames[0];
        const auto send = [frame](QEvent::Type type, QPoint at) {
            QMouseEvent event(type, at, frame->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &event);
        };
        send(QEvent::MouseButtonPress, QPoint(0, 10));
        send(QEvent::MouseMove, QPoint(dx, 10));
        send(QEvent::MouseButtonRelease, QPoint(dx, 10));
    };
    const int a = cursors.key_frames[0]->x();
    const int b = cursors.key_frames[1]->x();
    window.readouts = 0;

    drag_first_key_cursor(20);
    EXPECT_EQ(cursors.key_frames[0]->x(), a + 20);
    EXPECT_EQ(cursors.key_frames[1]->x(), b);
    // Line mode 0 moved the first cursor alone. In mode 1 the partner gets the same 20 pixels, so
    // the first ends at a + 40 and the second at b + 20, and their distance is kept.
    window.cursor_line = 1;
    drag_first_key_cursor(20);
    EXPECT_EQ(cursors.key_frames[0]->x(), a + 40);
    EXPECT_EQ(cursors.key_frames[1]->x(), b + 20);
    // One readout for each of the two drags, not one for each mouse event.
    EXPECT_EQ(window.readouts, 2);
}

TEST_F(analyser_chart_interaction_test, a_page_button_selects_its_page_and_hands_it_to_the_panel)
{
    QPushButton *first = window.form.page_buttons[0];
    QPushButton *second = window.form.page_buttons[1];
    EXPECT_EQ(first->text(), "&One");
    EXPECT_TRUE(window.form.page_separators[0]->isVisible());
    second->click();
    // The button that is not selected loses its text and narrows to 30 pixels, while the selected
    // one has its text and 130 pixels.
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(second->text(), "&Two");
    EXPECT_FALSE(window.form.page_separators[0]->isVisible());
    EXPECT_TRUE(second->styleSheet().contains("width:130px"));
    EXPECT_TRUE(first->styleSheet().contains("width:30px"));
    // Only one click was made, so page 0 must have been handed to the panel before it, as the
    // starting page.
    EXPECT_EQ(window.pages_shown, QList<int>({0, 1}));
}

TEST_F(analyser_chart_interaction_test, the_trace_marker_stays_at_its_key_while_new_waveforms_arrive)
{
    QCustomPlot *chart = window.form.chart;
    window.form.chart_trace_cursor_display_button->click();
    QCPItemTracer *tracer = window.trace_tracer();
    ASSERT_NE(tracer, nullptr);
    EXPECT_TRUE(tracer->visible());

    // Key 40.2 lies between two points; the marker is expected on the nearest one, key 40, not at
    // the mouse.
    const QPoint at(int(window.graph()->keyAxis()->coordToPixel(40.2)), 100);
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    emit chart->mouseMove(&move);
    EXPECT_DOUBLE_EQ(tracer->graphKey(), 40);

    QVector<double> shifted;
    for (const double v : values)
        shifted << v + 3;
    window.draw(keys, shifted);
    // Called directly, so that the test does not depend on when the display would be flushed.
    window.interaction->chart_tools_display_flush_slot();
    EXPECT_DOUBLE_EQ(tracer->graphKey(), 40);
    // A tracer's position is brought up to date by a replot or by this call; without it the value
    // read next could be the old one. The new value is sin(4) + 3, about 2.243.
    tracer->updatePosition();
    EXPECT_DOUBLE_EQ(tracer->position->value(), shifted[40]);

    window.form.chart_trace_cursor_display_button->click();
    EXPECT_FALSE(tracer->visible());
}

TEST_F(analyser_chart_interaction_test, the_overload_label_shows_while_the_graph_leaves_its_value_axis)
{
    QLabel *label = window.form.chart_overload_label;
    window.interaction->chart_range_overload_display_slot(label);
    EXPECT_FALSE(label->isVisible());
    // The sine reaches about 1 on either side, so a range of -0.5 to 0.5 cuts it off and the label
    // appears. The auto button refits the range and the label goes again.
    window.graph()->valueAxis()->setRange(-0.5, 0.5);
    window.interaction->chart_range_overload_display_slot(label);
    EXPECT_TRUE(label->isVisible());
    window.form.auto_button->click();
    window.interaction->chart_range_overload_display_slot(label);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(analyser_chart_interaction_test, log_buttons_switch_their_axis)
{
    QCPGraph *graph = window.graph();
    window.form.chart_xaxis_log_display_button->click();
    EXPECT_EQ(graph->keyAxis()->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(graph->valueAxis()->scaleType(), QCPAxis::stLinear);
    window.form.chart_yaxis_log_display_button->click();
    EXPECT_EQ(graph->valueAxis()->scaleType(), QCPAxis::stLogarithmic);
    // Each button toggles its own axis, so a second click brings the key axis back to linear.
    window.form.chart_xaxis_log_display_button->click();
    EXPECT_EQ(graph->keyAxis()->scaleType(), QCPAxis::stLinear);
}

} // namespace
