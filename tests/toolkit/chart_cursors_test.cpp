/*
 * Tests the two upright key cursors and the two level value cursors that are dragged over a chart,
 * and the read-out panel that goes with them. A cursor's place is held twice, as axis coordinates
 * in `points` and as widget positions in `pixels`. place_cursors goes from points to pixels,
 * update_cursor_values goes back, and a drag changes both. The tests hand mouse events straight to
 * cursor_drag_event, and those that drag call place_cursors first, so that the widgets stand on
 * their points.
 */
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using tools = lock_in_chart_tools;

// A chart window: the chart sits at the host's origin, the host filters the
// cursor widgets' events. The graph spans keys -100..100 over the chart width.
class cursor_fixture : public ::testing::Test
{
protected:
    QWidget host;
    lock_in_custom_plot *chart = new lock_in_custom_plot(&host);
    // The host owns the chart, so both are declared before the context. As a later member the
    // context is destroyed first, while the chart still exists.
    std::unique_ptr<chart_context> context{tools::init_chart(chart)};
    QCPGraph *graph = nullptr;
    chart_cursors cursors;
    cursor_readout readout;

    void SetUp() override
    {
        host.resize(600, 400);
        chart->setGeometry(0, 0, 600, 400);
        graph = tools::add_graph(1, tools::pick_graph_colors({}), tools::axis_units(0), chart);
        tools::add_point(0, 0, graph);
        // Makes the graph the current one. Without a current graph the cursor functions have no
        // axes to convert with, as the test that clears the selection shows.
        tools::select_graph(graph, {graph}, chart);
        // A replot lays out the axis rectangle, on which the conversion between coordinates and
        // pixels depends.
        chart->replot();
        tools::create_cursors(cursors, chart, &host);
        tools::create_cursor_readout(readout, 4, 4, &host);
        // isVisible() is true only when the parents are shown too; with the host hidden, the
        // visibility checks would read false in each mode.
        host.show();
    }

    // Sends a mouse event at `local` to a cursor widget, as the host's event
    // filter would pass it on.
    bool mouse(QEvent::Type type, QWidget *widget, QPoint local, bool link = false)
    {
        QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return tools::cursor_drag_event(link, widget, &event, chart, cursors);
    }
    // Presses at the widget's top left corner, moves once and releases. `local` counts from where
    // the widget stands before the move: a frame at x 150 dragged to local x 2 goes to 152. The
    // result is that of the move alone.
    bool drag(QWidget *widget, QPoint local, bool link = false)
    {
        mouse(QEvent::MouseButtonPress, widget, QPoint(0, 0), link);
        const bool handled = mouse(QEvent::MouseMove, widget, local, link);
        mouse(QEvent::MouseButtonRelease, widget, local, link);
        return handled;
    }
    int visible_labels() const
    {
        int count = 0;
        for (const QLabel *label : readout.first_labels + readout.second_labels)
            count += label->isVisible();
        return count;
    }
};

// Entries 0 and 1 of `points` are the key cursors, placed by their x; entries 2 and 3 are the
// value cursors, placed by their y.
TEST_F(cursor_fixture, cursors_start_hidden_at_their_initial_points)
{
    EXPECT_EQ(cursors.points[0], QPointF(-50, 1.0));
    EXPECT_EQ(cursors.points[1], QPointF(50, 1.0));
    EXPECT_EQ(cursors.points[2], QPointF(-100, 0.5));
    EXPECT_EQ(cursors.points[3], QPointF(-100, -0.5));
    EXPECT_EQ(cursors.key_frames[0]->size(), QSize(5, 400));
    EXPECT_EQ(cursors.value_frames[1]->size(), QSize(600, 5));
    EXPECT_EQ(cursors.key_handles[1]->text(), QStringLiteral("b"));
    EXPECT_EQ(cursors.key_lines[0]->parentWidget(), cursors.key_frames[0]);
    EXPECT_FALSE(cursors.key_frames[0]->isVisible());
    EXPECT_FALSE(readout.panel->isVisible());
    EXPECT_EQ(readout.panel->pos(), QPoint(80, 35));
    EXPECT_EQ(readout.first_labels.size(), 4);
    EXPECT_EQ(readout.second_labels.first()->size(), QSize(130, 25));
}

// The rows run in order on the same widgets, so later ones rest on earlier ones: mode 0 hides the
// panel but leaves it the 280 pixels of mode 3, and mode 7 finds things as mode 0 left them.
TEST_F(cursor_fixture, cursor_modes_show_their_widgets_and_lay_out_the_readout)
{
    const struct {
        int mode;
        bool key_shown;
        bool value_shown;
        bool panel_shown;
        int panel_width;
        int labels;
    } cases[] = {
        {1, false, true, true, 150, 3},
        {2, true, false, true, 150, 4},
        {3, true, true, true, 280, 7},
        {0, false, false, false, 280, 0},
        {7, false, false, false, 280, 0}, // unknown mode: nothing changes
    };
    for (const auto &c : cases) {
        tools::set_cursor_mode(c.mode, cursors, readout);
        EXPECT_EQ(cursors.key_frames[1]->isVisible(), c.key_shown) << c.mode;
        EXPECT_EQ(cursors.key_handles[0]->isVisible(), c.key_shown) << c.mode;
        EXPECT_EQ(cursors.value_frames[0]->isVisible(), c.value_shown) << c.mode;
        EXPECT_EQ(cursors.value_handles[1]->isVisible(), c.value_shown) << c.mode;
        EXPECT_EQ(readout.panel->isVisible(), c.panel_shown) << c.mode;
        EXPECT_EQ(readout.panel->width(), c.panel_width) << c.mode;
        if (c.panel_shown) {
            EXPECT_EQ(visible_labels(), c.labels) << c.mode;
        }
    }
    // The loop ended with the panel hidden, so mode 3 is set again. Rows are 30 pixels apart: row
    // 2 at y 65, row 3 at y 95, and the panel ends at 125.
    tools::set_cursor_mode(3, cursors, readout);
    EXPECT_EQ(readout.first_labels[2]->pos(), QPoint(25, 65));
    EXPECT_EQ(readout.second_labels[3]->pos(), QPoint(157, 95));
    EXPECT_EQ(readout.panel->height(), 125);
}

// Widgets stand on whole pixels, and the axis pixel is cut, not rounded: 249.8 would give 249.
TEST_F(cursor_fixture, place_cursors_puts_the_widgets_on_the_points)
{
    tools::place_cursors(cursors, chart);
    QCPAxis *key = graph->keyAxis();
    QCPAxis *value = graph->valueAxis();
    EXPECT_EQ(cursors.key_frames[0]->pos(), QPoint(int(key->coordToPixel(-50)), 0));
    EXPECT_EQ(cursors.key_handles[1]->pos(), QPoint(int(key->coordToPixel(50)), 0));
    EXPECT_EQ(cursors.value_frames[0]->pos(), QPoint(0, int(value->coordToPixel(0.5))));
    EXPECT_EQ(cursors.value_handles[1]->pos(), QPoint(600 - 20, int(value->coordToPixel(-0.5))));
    EXPECT_EQ(cursors.pixels[2], cursors.value_frames[0]->pos());
}

TEST_F(cursor_fixture, after_a_resize_the_value_handles_sit_20_pixels_left_of_the_right_edge)
{
    // resize() alone must move the cursors here. A shown widget gets its resize event within that
    // call, so the checks can follow without waiting.
    QObject::connect(chart, &lock_in_custom_plot::chart_window_size_send,
                     [this](QSize) { tools::place_cursors(cursors, chart); });
    chart->resize(500, 300);
    EXPECT_EQ(cursors.value_handles[0]->x(), 480);
    EXPECT_EQ(cursors.value_frames[1]->width(), 500);
    EXPECT_EQ(cursors.key_lines[0]->height(), 300);
}

// A handle counts as held 8 pixels in from its corner, so local x 12 moves the cursor by 12 - 8 =
// 4. A frame has no such allowance: local x 2 adds 2, which makes start + 6 in all. The local y
// has no effect on a key cursor.
TEST_F(cursor_fixture, dragging_by_the_handle_allows_for_the_grab_offset)
{
    tools::place_cursors(cursors, chart);
    const int start = cursors.key_frames[0]->x();
    EXPECT_TRUE(drag(cursors.key_handles[0], QPoint(12, 5)));
    EXPECT_EQ(cursors.key_frames[0]->x(), start + 4);
    EXPECT_EQ(cursors.key_handles[0]->x(), start + 4);
    EXPECT_TRUE(drag(cursors.key_frames[0], QPoint(2, 100)));
    EXPECT_EQ(cursors.key_frames[0]->x(), start + 6);
    EXPECT_EQ(cursors.pixels[0], QPoint(start + 6, 0));
    EXPECT_DOUBLE_EQ(cursors.points[0].x(), graph->keyAxis()->pixelToCoord(start + 6));
    EXPECT_EQ(cursors.points[1], QPointF(50, 1.0)); // the other cursor stays
}

// A value cursor follows the local y alone: the 300 pixels across are dropped, and the frame stays
// at x 0.
TEST_F(cursor_fixture, value_cursors_drag_along_y_with_the_handle_at_the_right_edge)
{
    tools::place_cursors(cursors, chart);
    const int start = cursors.value_frames[1]->y();
    EXPECT_TRUE(drag(cursors.value_frames[1], QPoint(300, -10)));
    EXPECT_EQ(cursors.value_frames[1]->pos(), QPoint(0, start - 10));
    EXPECT_EQ(cursors.value_handles[1]->pos(), QPoint(580, start - 10));
    EXPECT_DOUBLE_EQ(cursors.points[3].y(), graph->valueAxis()->pixelToCoord(start - 10));
}

// A press sets the cursor's `dragging` flag and a release clears it. Both return false, as does a
// move without a press; only a move that belongs to a drag is used up.
TEST_F(cursor_fixture, moves_need_a_press_first_and_other_events_pass_through)
{
    tools::place_cursors(cursors, chart);
    const QPoint start = cursors.key_frames[1]->pos();
    EXPECT_FALSE(mouse(QEvent::MouseMove, cursors.key_frames[1], QPoint(20, 0)));
    EXPECT_FALSE(mouse(QEvent::MouseButtonPress, cursors.key_frames[1], QPoint(0, 0)));
    EXPECT_TRUE(cursors.dragging[1]);
    EXPECT_FALSE(mouse(QEvent::MouseButtonRelease, cursors.key_frames[1], QPoint(0, 0)));
    EXPECT_FALSE(cursors.dragging[1]);
    EXPECT_EQ(cursors.key_frames[1]->pos(), start);
    QLabel stranger;
    EXPECT_FALSE(drag(&stranger, QPoint(3, 3)));
    QEvent enter(QEvent::Enter);
    EXPECT_FALSE(tools::cursor_drag_event(false, cursors.key_frames[1], &enter, chart, cursors));
}

// The chart's columns are 0 to 599. A drag onto 600 is still used up, hence true, but it is
// dropped whole, not cut to 599, so the second drag is again measured from `start`.
TEST_F(cursor_fixture, a_drag_past_the_chart_edge_moves_nothing)
{
    tools::place_cursors(cursors, chart);
    const int start = cursors.key_frames[1]->x();
    EXPECT_TRUE(drag(cursors.key_frames[1], QPoint(600 - start, 0))); // lands on x 600
    EXPECT_EQ(cursors.key_frames[1]->x(), start);
    EXPECT_TRUE(drag(cursors.key_frames[1], QPoint(599 - start, 0))); // x 599 is the last column
    EXPECT_EQ(cursors.key_frames[1]->x(), 599);
}

TEST_F(cursor_fixture, linked_cursors_move_together_and_only_when_both_stay_inside)
{
    tools::place_cursors(cursors, chart);
    const int a = cursors.key_frames[0]->x();
    const int b = cursors.key_frames[1]->x();
    EXPECT_TRUE(drag(cursors.key_frames[0], QPoint(30, 0), true));
    EXPECT_EQ(cursors.key_frames[0]->x(), a + 30);
    EXPECT_EQ(cursors.key_frames[1]->x(), b + 30);
    EXPECT_DOUBLE_EQ(cursors.points[1].x(), graph->keyAxis()->pixelToCoord(b + 30));

    // Cursor a could move 100 pixels right, but b would leave the chart.
    const int room_for_b = 599 - (b + 30);
    // With b at 480 the room is 599 - 480 = 119. A drag of 120 would put b on 600, so neither
    // cursor moves.
    EXPECT_TRUE(drag(cursors.key_frames[0], QPoint(room_for_b + 1, 0), true));
    EXPECT_EQ(cursors.key_frames[0]->x(), a + 30);
    EXPECT_EQ(cursors.key_frames[1]->x(), b + 30);

    const int va = cursors.value_frames[0]->y();
    const int vb = cursors.value_frames[1]->y();
    // The link works from the second cursor of a pair too. The 8 makes up for the handle's grab
    // offset, which leaves a move of 15.
    EXPECT_TRUE(drag(cursors.value_handles[1], QPoint(0, 8 + 15), true));
    EXPECT_EQ(cursors.value_frames[0]->y(), va + 15);
    EXPECT_EQ(cursors.value_frames[1]->y(), vb + 15);
}

TEST_F(cursor_fixture, without_a_current_graph_a_drag_moves_the_widgets_but_not_the_points)
{
    tools::place_cursors(cursors, chart);
    graph->setSelection(QCPDataSelection());
    const QPointF before = cursors.points[0];
    const int start = cursors.key_frames[0]->x();
    EXPECT_TRUE(drag(cursors.key_frames[0], QPoint(10, 0)));
    EXPECT_EQ(cursors.key_frames[0]->x(), start + 10);
    EXPECT_EQ(cursors.points[0], before);

    tools::update_cursor_values(cursors, chart); // no current graph: nothing
    EXPECT_EQ(cursors.points[0], before);
    // place_cursors needs a current graph as well: the handle keeps its old 600 - 20 = 580, where
    // a chart 300 wide would put it at 280.
    chart->resize(300, 200);
    tools::place_cursors(cursors, chart);
    EXPECT_EQ(cursors.value_handles[0]->x(), 580);
}

// A zoom leaves the widgets where they are and changes what their pixels mean. The pixel of key
// -50, a quarter of the way along -100..100, reads -100 on -200..200.
TEST_F(cursor_fixture, update_cursor_values_reads_the_points_back_from_the_pixels_after_a_zoom)
{
    tools::place_cursors(cursors, chart);
    graph->keyAxis()->setRange(-200, 200);
    graph->valueAxis()->setRange(-2, 2);
    chart->replot();
    tools::update_cursor_values(cursors, chart);
    QCPAxis *key = graph->keyAxis();
    EXPECT_DOUBLE_EQ(cursors.points[0].x(), key->pixelToCoord(cursors.pixels[0].x()));
    // The stored pixel is whole. With 400 keys over about 600 columns, one column is about 0.67
    // keys, so the cut stays within 1.0.
    EXPECT_NEAR(cursors.points[0].x(), -100, 1.0);
    EXPECT_NEAR(cursors.points[2].y(), 1.0, 0.02);
}

} // namespace
