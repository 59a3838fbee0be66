/*
 * Checks how the tool window area docks windows into an upper and a lower tab pane, closes them
 * again and shares the height between the panes. The fixture fills a table with plain widgets,
 * gives it to the area and finds the panes by object name. Tests then open windows by index, close
 * them through the panes' close signal and read back tabs, parents and visibility. The windows
 * stay owned by the fixture and are only lent to the area while docked, so they must be taken back
 * before the area is destroyed. The last tests cover minimum heights, divider drags and the
 * initial split.
 */
#include "shell/display_application_manager.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

using dm = display_application_manager;

// The area over a table of plain windows, shown as page 1 would be.
class tool_window_area_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int slot = 0; slot < dm::window_slot_count; ++slot) {
            owned[slot] = std::make_unique<QWidget>();
            owned[slot]->setObjectName(QStringLiteral("window_%1").arg(slot));
            table[slot] = owned[slot].get();
        }
        area = std::make_unique<display_application_manager>(nullptr, &table);
        // A widget counts as visible only when its ancestors are shown too, so without this the
        // isVisible() checks on docked windows would fail.
        area->show();
        upper = area->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
        lower = area->findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));
        upper_area = area->findChild<QScrollArea *>(QStringLiteral("top_work_space_scrollarea"));
        lower_area = area->findChild<QScrollArea *>(QStringLiteral("bottom_work_space_scrollarea"));
        ASSERT_TRUE(upper && lower && upper_area && lower_area);
    }

    void TearDown() override
    {
        // Docked windows and the status bar are children of the area; take them back first.
        area->close_all_function_windows();
        // Closing the function windows does not cover the status bar, so it is released by hand.
        // Left in place, it would be deleted once by its Qt parent and again by its unique_ptr.
        owned[dm::status_bar_slot]->setParent(nullptr);
        area.reset();
    }

    static QStringList titles(QTabWidget *pane)
    {
        QStringList list;
        for (int i = 0; i < pane->count(); ++i)
            list << pane->tabText(i);
        return list;
    }

    // Members are destroyed in reverse order, so the area goes before these widgets even without
    // the explicit reset. The table holds plain pointers and owns nothing.
    std::unique_ptr<QWidget> owned[dm::window_slot_count];
    dm::window_table table;
    std::unique_ptr<display_application_manager> area;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
    QScrollArea *upper_area = nullptr;
    QScrollArea *lower_area = nullptr;
};

TEST_F(tool_window_area_test, each_index_docks_its_table_window_under_its_title)
{
    // The opening index and the table slot agree only for 0 to 3. After that they part: index 4
    // opens slot 7 and index 6 opens slot 4, so a new window needs both numbers.
    const struct {
        uint index;
        const char *title;
        int slot;
    } cases[] = {
        {0, "Device", 0}, {1, "Lock_in", 1}, {2, "Numeric", 2}, {3, "Plotter", 3},
        {4, "Pid", 7},    {5, "Sweeper", 8}, {6, "Scope", 4},   {7, "FFT", 5},
        {8, "Spectrum", 6}, {9, "Aux", 9},   {10, "Mod", 11},
    };
    for (const auto &c : cases) {
        area->open_function_window(c.index);
        // indexOf() gives -1 for a window that is not in the pane. A window docked in neither pane
        // falls through to the lower one and is caught by the assertion on the tab.
        QTabWidget *pane = upper->indexOf(owned[c.slot].get()) >= 0 ? upper : lower;
        const int tab = pane->indexOf(owned[c.slot].get());
        ASSERT_GE(tab, 0) << c.title;
        EXPECT_EQ(pane->tabText(tab), QString::fromLatin1(c.title));
        EXPECT_EQ(pane->currentIndex(), tab) << c.title;
        EXPECT_TRUE(owned[c.slot]->isVisible()) << c.title;
    }
    // Nothing is closed inside the loop, so eleven tabs in total also shows that opening one
    // window neither drops nor duplicates another.
    EXPECT_EQ(upper->count() + lower->count(), 11);
}

TEST_F(tool_window_area_test, first_window_goes_up_second_down_the_rest_up)
{
    area->open_function_window(1);
    area->open_function_window(2);
    area->open_function_window(6);
    area->open_function_window(7);
    // Lock_in finds the upper pane empty, Numeric then finds the lower one empty, and with both
    // occupied Scope and FFT go up.
    EXPECT_EQ(titles(upper), QStringList({"Lock_in", "Scope", "FFT"}));
    EXPECT_EQ(titles(lower), QStringList({"Numeric"}));
}

TEST_F(tool_window_area_test, opening_a_docked_window_only_makes_it_current)
{
    area->open_function_window(1);
    area->open_function_window(2);
    area->open_function_window(6);
    area->open_function_window(1);
    EXPECT_EQ(titles(upper), QStringList({"Lock_in", "Scope"}));
    EXPECT_EQ(upper->currentWidget(), owned[dm::lock_in_slot].get());

    // Re-opening the window of the lower pane focuses it there; nothing is added above.
    lower->addTab(new QWidget, QStringLiteral("Other")); // a second tab to switch away to
    lower->setCurrentIndex(1);
    area->open_function_window(2);
    EXPECT_EQ(lower->currentWidget(), owned[dm::numeric_slot].get());
    EXPECT_EQ(upper->count(), 2);
    // This extra page is not in the fixture's table, so it is deleted here. Deleting a page also
    // removes its tab.
    delete lower->widget(1);
}

TEST_F(tool_window_area_test, empty_upper_pane_takes_the_next_window)
{
    area->open_function_window(1);
    area->open_function_window(2);
    // Emitting the pane's signal stands in for a click on the tab's close button and runs the same
    // handler.
    emit upper->tabCloseRequested(0);
    EXPECT_TRUE(upper_area->isHidden());
    area->open_function_window(3);
    // Numeric is still docked below, so the empty upper pane is preferred over adding a second tab
    // to the lower one.
    EXPECT_EQ(titles(upper), QStringList({"Plotter"}));
    EXPECT_FALSE(upper_area->isHidden());
}

TEST_F(tool_window_area_test, closing_the_last_lower_tab_hides_the_pane_until_a_window_returns)
{
    area->open_function_window(1);
    area->open_function_window(2);
    EXPECT_FALSE(lower_area->isHidden());
    emit lower->tabCloseRequested(0);
    EXPECT_TRUE(lower_area->isHidden());
    EXPECT_FALSE(upper_area->isHidden());

    area->open_function_window(3);
    // Here the upper pane still holds Lock_in, so the window fills the empty lower pane, which has
    // to be shown again.
    EXPECT_EQ(titles(lower), QStringList({"Plotter"}));
    EXPECT_FALSE(lower_area->isHidden());
}

TEST_F(tool_window_area_test, a_closed_window_survives_and_is_docked_again)
{
    QWidget *window = owned[dm::plotter_slot].get();
    // The property marks this very object, so finding 42 later proves that the same window came
    // back with its state.
    window->setProperty("state", 42);
    area->open_function_window(3);
    emit upper->tabCloseRequested(0);
    // Both checks matter: a widget without a parent becomes a top-level window, and would float on
    // the desktop if it were left shown.
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_FALSE(window->isVisible());

    area->open_function_window(3);
    EXPECT_EQ(upper->widget(0), window);
    EXPECT_EQ(window->property("state").toInt(), 42);
}

TEST_F(tool_window_area_test, close_all_detaches_every_window)
{
    area->close_all_function_windows(); // both panes empty: nothing happens
    // Index 1 docks above, 2 below, and 6 and 9 above, so closing has to empty a pane with several
    // tabs as well as one with a single tab.
    for (uint index : {1u, 2u, 6u, 9u})
        area->open_function_window(index);
    area->close_all_function_windows();
    EXPECT_EQ(upper->count(), 0);
    EXPECT_EQ(lower->count(), 0);
    for (int slot : {dm::lock_in_slot, dm::numeric_slot, dm::oscilloscope_slot, dm::aux_slot}) {
        EXPECT_EQ(owned[slot]->parent(), nullptr) << slot;
        EXPECT_FALSE(owned[slot]->isVisible()) << slot;
    }
}

TEST_F(tool_window_area_test, indices_outside_the_table_and_the_status_bar_are_ignored)
{
    // The last valid index is 10. Slot 11 does exist in the table, so 11 also catches an index
    // used directly as a slot, and 0xffffffff catches a bounds check done on a signed value.
    for (uint index : {11u, 12u, 0xffffffffu})
        area->open_function_window(index);
    EXPECT_EQ(upper->count() + lower->count(), 0);
}

TEST_F(tool_window_area_test, status_bar_sits_in_the_bottom_strip)
{
    QWidget *strip = area->findChild<QWidget *>(QStringLiteral("status_bar_widget"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(owned[dm::status_bar_slot]->parentWidget(), strip);
    EXPECT_TRUE(owned[dm::status_bar_slot]->isVisible());
    EXPECT_EQ(strip->maximumHeight(), 26);

    // Placing it again keeps one status bar in the strip, shown.
    area->status_bar_place_again();
    EXPECT_EQ(strip->layout()->count(), 1);
    EXPECT_EQ(owned[dm::status_bar_slot]->parentWidget(), strip);
    EXPECT_TRUE(owned[dm::status_bar_slot]->isVisible());
}

// A resize gives each pane a share of the splitter as its minimum: a quarter
// for the upper pane, three twentieths for the lower one.
TEST_F(tool_window_area_test, resize_handler_keeps_pane_minimums_a_share_of_the_splitter)
{
    auto *splitter = area->findChild<QSplitter *>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    // The smaller height comes last so that the minimums must also shrink, not only grow.
    for (const int height : {780, 1200, 600}) {
        area->resize(1350, height);
        // The splitter takes its new height when the layout runs, and the handler computes from
        // that height, so pending events go first. The result is truncated: a splitter of 749
        // pixels gives 187 and 112.
        QCoreApplication::processEvents();
        area->work_space_resize_handler();
        EXPECT_EQ(upper_area->minimumHeight(), int(splitter->height() * 0.25)) << height;
        EXPECT_EQ(lower_area->minimumHeight(), int(splitter->height() * 0.15)) << height;
    }
}

// Dragging the divider makes its position the upper pane's minimum, at least
// 396 pixels, and only while 201 pixels stay below; other events change
// nothing, and none is consumed.
TEST_F(tool_window_area_test, divider_drag_filter_follows_the_drag_rule)
{
    area->resize(1350, 780);
    area->open_function_window(1);
    area->open_function_window(2);
    QCoreApplication::processEvents();
    auto *splitter = area->findChild<QSplitter *>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    // Handle 1 is the divider between the two panes; QSplitter keeps handle 0 hidden.
    QSplitterHandle *handle = splitter->handle(1);
    const int room = splitter->height();
    ASSERT_EQ(room, 749);

    // The rows run in order on one area, and each ignored event must leave the minimum of the row
    // before. With 749 pixels of room, 300 is raised to 396, 500 is taken as it is, and 548 leaves
    // exactly 201 below. 549 leaves only 200 and is refused, so 548 stands until the final drag to
    // 420.
    const struct {
        const char *what;
        QObject *watched;
        QEvent::Type type;
        Qt::MouseButtons buttons;
        int drag_y;
        int expected_min;
    } cases[] = {
        {"drag above the floor", handle, QEvent::MouseMove, Qt::LeftButton, 300, 396},
        {"drag within the room", handle, QEvent::MouseMove, Qt::LeftButton, 500, 500},
        {"drag at the last allowed row", handle, QEvent::MouseMove, Qt::LeftButton, room - 201, room - 201},
        {"drag too close to the bottom", handle, QEvent::MouseMove, Qt::LeftButton, room - 200, room - 201},
        {"move without a button", handle, QEvent::MouseMove, Qt::NoButton, 450, room - 201},
        {"press on the handle", handle, QEvent::MouseButtonPress, Qt::LeftButton, 450, room - 201},
        {"drag on another widget", splitter, QEvent::MouseMove, Qt::LeftButton, 450, room - 201},
        {"drag back up", handle, QEvent::MouseMove, Qt::LeftButton, 420, 420},
    };
    for (const auto &c : cases) {
        auto *watched_widget = static_cast<QWidget *>(c.watched);
        // Mouse events carry positions local to their widget, so the row is converted from
        // splitter coordinates. This is done for each case because the handle may have moved since
        // the last one.
        const QPoint at = watched_widget->mapFrom(splitter, QPoint(10, c.drag_y));
        // For a move, button() is NoButton and the held buttons are in buttons(), as Qt itself
        // reports a drag.
        QMouseEvent event(c.type, at, c.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, c.buttons,
                          Qt::NoModifier);
        // The filter is called directly, so the splitter never handles the event. False means that
        // in real use the event still reaches the splitter, which moves the divider.
        EXPECT_FALSE(area->eventFilter(c.watched, &event)) << c.what;
        EXPECT_EQ(upper_area->minimumHeight(), c.expected_min) << c.what;
    }
}

} // namespace

namespace {

// The upper pane gets nine parts of the height, the lower pane one part but
// never less than its minimum of 155 px, a whole row of numeric tiles: at
// the form's height the upper pane takes all the rest.
TEST_F(tool_window_area_test, splitter_gives_the_upper_pane_nine_parts)
{
    area->resize(1350, 780);
    area->open_function_window(1);
    area->open_function_window(2);
    QCoreApplication::processEvents();
    const auto *splitter = area->findChild<QSplitter *>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    // One tenth of a splitter about 749 pixels high would be roughly 75, less than the lower
    // pane's minimum, so the minimum decides.
    EXPECT_EQ(lower_area->height(), 155);
    EXPECT_EQ(upper_area->height(), splitter->height() - splitter->handleWidth() - lower_area->height());
}

} // namespace
