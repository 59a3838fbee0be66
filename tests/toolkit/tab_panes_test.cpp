/*
 * Checks panes that exchange tool windows by dragging tabs, the helpers that add, find and remove
 * tabs, and the arithmetic that divides height between two stacked panes. A press and a move sent
 * to a tab bar make the pane create a QDrag whose mime data holds the page's address; the test
 * then passes that data and the source pane to take_dropped_tab() on the target. The height tests
 * use bare widgets and read the results from their minimum heights.
 */
#include "toolkit/lock_in_framework_tools.h"
#include "toolkit/lock_in_tab_bar_override.h"
#include "toolkit/lock_in_tab_widget_override.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// Builds the bytes a drag of this page carries. Going through quintptr to qint64 makes QDataStream
// write eight bytes whatever the pointer width; a null page gives eight zero bytes.
QByteArray widget_payload(const QWidget *page)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << static_cast<qint64>(reinterpret_cast<quintptr>(page));
    return payload;
}

// button is the one that caused the event and buttons the set held down, so a move passes
// Qt::NoButton and the held buttons. sendEvent() delivers synchronously: the handlers have
// finished when this returns, which is why the event can live on the stack.
void send_mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Two panes one above the other in a shown window; the upper one holds two tool windows.
class tab_panes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area = std::make_unique<QWidget>();
        area->setGeometry(50, 50, 600, 600);
        upper = new lock_in_tab_widget_override(area.get());
        upper->setGeometry(0, 0, 600, 300);
        lower = new lock_in_tab_widget_override(area.get());
        lower->setGeometry(0, 300, 600, 300);
        lock_in = new QLabel("lock-in");
        numeric = new QLabel("numeric");
        plotter = new QLabel("plotter");
        tools.add_tab("Lock-in", lock_in, upper);
        tools.add_tab("Numeric", numeric, upper);
        tools.add_tab("Plotter", plotter, lower);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    }

    // Presses on the tab at index and drags it along the bar. The drag object
    // is returned before the event loop deletes it; offscreen it ends at once
    // without a drop, so a drop is handed to the target pane by the test.
    QDrag *drag_tab(lock_in_tab_widget_override *pane, int index)
    {
        QTabBar *bar = pane->tabBar();
        // tabRect() is in the bar's own coordinates, so the events go to the bar and not to the
        // pane.
        const QPoint start = bar->tabRect(index).center();
        send_mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The press must come first, since the move is measured from it. Five pixels beyond the
        // start distance puts the move clearly past the threshold.
        send_mouse(bar, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 5, 0), Qt::NoButton,
                   Qt::LeftButton);
        // Null when the move started no drag, so callers assert on it before use.
        return pane->findChild<QDrag *>();
    }

    lock_in_framework_tools tools;
    // Owns both panes and, through them, the pages still held in a tab. A page taken out with
    // remove_tab() has no parent and must be deleted by the test.
    std::unique_ptr<QWidget> area;
    lock_in_tab_widget_override *upper = nullptr;
    lock_in_tab_widget_override *lower = nullptr;
    QLabel *lock_in = nullptr;
    QLabel *numeric = nullptr;
    QLabel *plotter = nullptr;
};

TEST_F(tab_panes, dragging_a_tab_carries_its_page_address_and_a_framed_picture_of_it)
{
    QDrag *drag = drag_tab(upper, 1);

    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->source(), upper);
    ASSERT_NE(drag->mimeData(), nullptr);
    EXPECT_EQ(drag->mimeData()->data("application/widget-pointer"), widget_payload(numeric));
    const QImage picture = drag->pixmap().toImage();
    EXPECT_EQ(picture.size(), numeric->size());
    // The first sample lies near the top and left edges, the second near the bottom and right
    // ones, so two pixels touch the frame on its four sides.
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(81, 132, 99));
    EXPECT_EQ(picture.pixelColor(picture.width() - 2, picture.height() - 2), QColor(81, 132, 99));
}

TEST_F(tab_panes, dropping_a_tab_on_the_other_pane_moves_the_tool_window_there_as_current_last_tab)
{
    QDrag *drag = drag_tab(upper, 1);
    ASSERT_NE(drag, nullptr);

    EXPECT_TRUE(lower->take_dropped_tab(drag->source(), drag->mimeData()));

    // The counts are asserted before widgets are looked up by index, here and for the lower pane.
    ASSERT_EQ(upper->count(), 1);
    EXPECT_EQ(upper->widget(0), lock_in);
    ASSERT_EQ(lower->count(), 2);
    EXPECT_EQ(lower->widget(1), numeric);
    EXPECT_EQ(lower->tabText(1), "Numeric");
    EXPECT_EQ(lower->currentWidget(), numeric);
}

TEST_F(tab_panes, dropping_a_tab_on_its_own_pane_moves_it_to_the_end)
{
    // Index 0 is dragged because moving the last tab to the end would leave the order unchanged
    // and prove nothing.
    QDrag *drag = drag_tab(upper, 0);
    ASSERT_NE(drag, nullptr);

    EXPECT_TRUE(upper->take_dropped_tab(drag->source(), drag->mimeData()));

    ASSERT_EQ(upper->count(), 2);
    EXPECT_EQ(upper->widget(0), numeric);
    EXPECT_EQ(upper->widget(1), lock_in);
    EXPECT_EQ(upper->tabText(1), "Lock-in");
    EXPECT_EQ(lower->count(), 1);
}

TEST_F(tab_panes, drop_whose_source_no_longer_holds_the_widget_changes_nothing)
{
    QDrag *drag = drag_tab(upper, 1);
    ASSERT_NE(drag, nullptr);
    // Removed between the start of the drag and the drop: the payload still holds the address of
    // numeric, which is alive, but upper no longer has it as a page.
    tools.remove_tab(1, upper);

    EXPECT_FALSE(lower->take_dropped_tab(drag->source(), drag->mimeData()));

    EXPECT_EQ(upper->count(), 1);
    ASSERT_EQ(lower->count(), 1);
    EXPECT_EQ(lower->widget(0), plotter);
    // The removal left numeric without a parent, so destroying area would not free it.
    delete numeric;
}

TEST_F(tab_panes, drop_from_a_source_that_is_not_one_of_our_panes_is_refused)
{
    // A plain tab widget holding a page is still not a pane; nor is a missing source.
    QTabWidget foreign(area.get());
    QLabel foreign_page("foreign");
    foreign.addTab(&foreign_page, "Foreign");
    struct source_case
    {
        const char *name;
        QObject *source;
        QByteArray payload;
    };
    // The first three rows have a source that is no pane, even where it really holds the page. The
    // last three name a real pane, but the page is not in it, the address is null, or the payload
    // has two of the eight bytes needed.
    const source_case cases[] = {
        {"plain tab widget holding the page", &foreign, widget_payload(&foreign_page)},
        {"plain tab widget, page of a pane", &foreign, widget_payload(numeric)},
        {"no source", nullptr, widget_payload(numeric)},
        {"pane without that page", lower, widget_payload(numeric)},
        {"null address", upper, widget_payload(nullptr)},
        {"truncated payload", upper, QByteArray("\x01\x02", 2)},
    };
    for (const source_case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData("application/widget-pointer", c.payload);
        EXPECT_FALSE(lower->take_dropped_tab(c.source, &data));
        // Counted in each pass, so a wrongly moved page is reported under the case that moved it.
        EXPECT_EQ(upper->count(), 2);
        EXPECT_EQ(lower->count(), 1);
        EXPECT_EQ(foreign.count(), 1);
    }
    // Source and payload would make a valid drop; only the mime type differs.
    QMimeData other_type;
    other_type.setData("text/plain", widget_payload(numeric));
    EXPECT_FALSE(lower->take_dropped_tab(upper, &other_type));
    // A stack widget must not be deleted by a parent, and addTab() made it a descendant of
    // foreign.
    foreign_page.setParent(nullptr);
}

TEST_F(tab_panes, synthesized_drag_enters_a_tab_bar_but_not_a_page_and_its_drop_is_refused)
{
    QMimeData data;
    data.setData("application/widget-pointer", widget_payload(numeric));
    // Sent to the pane itself rather than to its tab bar, which stands for a pointer over the page
    // area.
    QDragEnterEvent over_page(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lower, &over_page);
    EXPECT_FALSE(over_page.isAccepted());

    const QPoint on_bar = lower->tabBar()->rect().center();
    QDragEnterEvent over_bar(on_bar, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lower->tabBar(), &over_bar);
    EXPECT_TRUE(over_bar.isAccepted());

    // No drag runs, so the drop has no source pane: consumed, refused, nothing moves.
    QDropEvent drop(on_bar, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() returning true means the event was handled; whether the drop was accepted is a
    // separate flag, checked next.
    EXPECT_TRUE(QApplication::sendEvent(lower->tabBar(), &drop));
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(upper->count(), 2);
    EXPECT_EQ(lower->count(), 1);
}

TEST_F(tab_panes, mouse_moves_on_the_tab_bar_are_consumed_and_start_a_drag_only_when_allowed)
{
    struct move_case
    {
        const char *name;
        bool single_tab;
        Qt::MouseButton press_button;
        Qt::MouseButtons move_buttons;
        int distance;
        bool starts_drag;
    };
    const int far = QApplication::startDragDistance() + 5;
    // The threshold is inclusive: with a start distance of 10, a move of 10 starts a drag and a
    // move of 9 does not. The left button has to be the only one held, and the pane needs a second
    // tab, so its last tab cannot be dragged away.
    const move_case cases[] = {
        {"left button far enough", false, Qt::LeftButton, Qt::LeftButton, far, true},
        {"exactly the drag distance", false, Qt::LeftButton, Qt::LeftButton, QApplication::startDragDistance(), true},
        {"one pixel short", false, Qt::LeftButton, Qt::LeftButton, QApplication::startDragDistance() - 1, false},
        {"right button", false, Qt::RightButton, Qt::RightButton, far, false},
        {"both buttons", false, Qt::LeftButton, Qt::LeftButton | Qt::RightButton, far, false},
        {"no button", false, Qt::LeftButton, Qt::NoButton, far, false},
        {"pane with one tab", true, Qt::LeftButton, Qt::LeftButton, far, false},
    };
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pane for each case, so neither a press position nor a QDrag child is left over
        // from the case before.
        lock_in_tab_widget_override pane(area.get());
        pane.setGeometry(0, 0, 600, 300);
        QLabel first("first"), second("second");
        pane.addTab(&first, "First");
        if (!c.single_tab)
            pane.addTab(&second, "Second");
        pane.show();
        QTabBar *bar = pane.tabBar();
        const QPoint start = bar->tabRect(0).center();

        send_mouse(bar, QEvent::MouseButtonPress, start, c.press_button, c.press_button);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(c.distance, 0), Qt::NoButton, c.move_buttons,
                         Qt::NoModifier);
        // The filter is called directly to read its own answer: true means the bar never sees the
        // move, whether or not a drag started.
        EXPECT_TRUE(pane.eventFilter(bar, &move));
        EXPECT_EQ(pane.findChild<QDrag *>() != nullptr, c.starts_drag);
        // Starting a drag moves no tab; that is left to the drop.
        EXPECT_EQ(pane.count(), c.single_tab ? 1 : 2);
        // Detaches the stack pages, so that the pane cannot delete them as its children.
        first.setParent(nullptr);
        second.setParent(nullptr);
    }
}

TEST_F(tab_panes, tab_bar_spans_the_pane_after_a_resize)
{
    // The window is already shown, so resize() delivers its event at once and the bar's width can
    // be read on the next line.
    upper->resize(420, 300);
    EXPECT_EQ(upper->tabBar()->width(), 420);
}

TEST(lock_in_framework_tools_tabs, find_tab_returns_the_last_of_equal_titles_or_minus_one)
{
    lock_in_framework_tools tools;
    QTabWidget tabs;
    QWidget a, b, c;
    tools.add_tab("Scope", &a, &tabs);
    tools.add_tab("FFT", &b, &tabs);
    tools.add_tab("Scope", &c, &tabs);

    // "Scope" sits at 0 and 2, and the later index is the answer.
    EXPECT_EQ(tools.find_tab("Scope", &tabs), 2);
    EXPECT_EQ(tools.find_tab("FFT", &tabs), 1);
    EXPECT_EQ(tools.find_tab("PID", &tabs), -1);
    tools.set_current_widget(&b, &tabs);
    EXPECT_EQ(tabs.currentIndex(), 1);
    tools.set_current_index(2, &tabs);
    EXPECT_EQ(tabs.currentWidget(), &c);
    // The pages live on the stack and must not stay children of tabs.
    for (QWidget *w : {&a, &b, &c})
        w->setParent(nullptr);
}

TEST(lock_in_framework_tools_tabs, removed_tool_windows_stay_alive_closed_and_without_parent)
{
    lock_in_framework_tools tools;
    QTabWidget tabs;
    tabs.show();
    auto *scope = new QWidget;
    auto *fft = new QWidget;
    auto *pid = new QWidget;
    tools.add_tab("Scope", scope, &tabs);
    tools.add_tab("FFT", fft, &tabs);
    tools.add_tab("PID", pid, &tabs);
    // Becomes null if the widget is deleted, which lets the test tell removed from destroyed
    // without touching freed memory.
    QPointer<QWidget> watched = fft;

    EXPECT_TRUE(tools.remove_tab(1, &tabs));
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(fft->parent(), nullptr);
    EXPECT_FALSE(fft->isVisible());
    EXPECT_EQ(tabs.count(), 2);
    // Two tabs remain, so index 7 is out of range and is reported as false.
    EXPECT_FALSE(tools.remove_tab(7, &tabs));

    tools.remove_all_tabs(&tabs);
    EXPECT_TRUE(tools.is_empty(&tabs));
    EXPECT_EQ(scope->parent(), nullptr);
    EXPECT_EQ(pid->parent(), nullptr);
    // Without a parent the three widgets belong to the test again.
    delete scope;
    delete fft;
    delete pid;
}

// Upper pane at y 0; the bottom widget's y sets the room left for the lower pane.
class pane_heights : public ::testing::Test
{
protected:
    void SetUp() override
    {
        upper = new QWidget(&area);
        lower = new QWidget(&area);
        bottom = new QWidget(&area);
        upper->setGeometry(0, 0, 100, 10);
        upper->setMinimumHeight(500);
        lower->setMinimumHeight(300);
    }

    lock_in_framework_tools tools;
    QWidget area;
    QWidget *upper = nullptr;
    QWidget *lower = nullptr;
    QWidget *bottom = nullptr;
};

TEST_F(pane_heights, divider_moves_only_while_both_panes_keep_their_floors)
{
    struct divider_case
    {
        int point_y;
        int bottom_y;
        int upper_height;
        int lower_height;
    };
    // A move gives upper the pointer's y less 10 and lower the distance from the pointer to
    // bottom: {475, 1000} yields 465 and 525. If either would fall below its floor of 465 or 235,
    // the whole move is dropped and both keep the 500 and 300 set in the loop.
    const divider_case cases[] = {
        {474, 1000, 500, 300}, // upper would be 464
        {475, 1000, 465, 525}, // upper exactly at its floor
        {600, 834, 500, 300},  // lower would be 234
        {600, 835, 590, 235},  // lower exactly at its floor
        {700, 1200, 690, 500},
    };
    for (const divider_case &c : cases) {
        SCOPED_TRACE(c.point_y);
        // Set again in each pass, because a refused move is recognised by these values being
        // unchanged.
        upper->setMinimumHeight(500);
        lower->setMinimumHeight(300);
        bottom->move(0, c.bottom_y);
        tools.drag_pane_divider(QPoint(40, c.point_y), upper, lower, bottom);
        EXPECT_EQ(upper->minimumHeight(), c.upper_height);
        EXPECT_EQ(lower->minimumHeight(), c.lower_height);
    }
}

TEST_F(pane_heights, fit_never_goes_below_the_floors_and_leaves_the_upper_pane_repainting)
{
    struct fit_case
    {
        int point_y;
        int lower_y;
        int bottom_y;
        int upper_height;
        int lower_height;
    };
    // Upper gets lower's y less the point's y, and lower gets the distance from its own y to
    // bottom: {30, 530, 800} yields 500 and 270. Unlike the divider, a short result is raised to
    // its floor, each pane by itself: 494 - 30 = 464 becomes 465 while lower keeps its 306.
    const fit_case cases[] = {
        {30, 400, 600, 465, 235},
        {30, 494, 800, 464 + 1, 306},
        {30, 530, 800, 500, 270},
        {0, 700, 935, 700, 235},
        {0, 700, 936, 700, 236},
    };
    for (const fit_case &c : cases) {
        SCOPED_TRACE(c.lower_y);
        lower->move(0, c.lower_y);
        bottom->move(0, c.bottom_y);
        tools.fit_pane_heights(QPoint(0, c.point_y), upper, lower, bottom);
        EXPECT_EQ(upper->minimumHeight(), c.upper_height);
        EXPECT_EQ(lower->minimumHeight(), c.lower_height);
        // A widget left with updates disabled would stop repainting, so they have to be on again
        // after the call.
        EXPECT_TRUE(upper->updatesEnabled());
    }
}

TEST_F(pane_heights, scale_follows_the_window_and_resets_both_when_one_falls_below_its_floor)
{
    struct scale_case
    {
        const char *name;
        QSize new_size;
        // A default QSize() has height -1, which is what Qt reports as the old size in a widget's
        // first resize event.
        QSize old_size;
        int upper_before;
        int lower_before;
        int upper_height;
        int lower_height;
    };
    // Both heights are multiplied by new height over old height, or over 780 when the old height
    // is not positive: 1560 / 780 doubles 500 and 300. Fractions are cut, so 999 * 1.001 = 999.999
    // stays 999. One pane below its floor resets both: 260 * 0.9 = 234 misses 235, although upper
    // would still have 720. Oversized results are capped at QWIDGETSIZE_MAX - 1.
    const scale_case cases[] = {
        {"first resize divides by 780", {900, 1560}, QSize(), 500, 300, 1000, 600},
        {"grows in proportion", {900, 1200}, {900, 1000}, 500, 300, 600, 360},
        {"truncates", {900, 1001}, {900, 1000}, 999, 999, 999, 999},
        {"upper below its floor resets both", {900, 780}, {900, 1000}, 500, 400, 465, 235},
        {"lower below its floor resets both", {900, 900}, {900, 1000}, 800, 260, 465, 235},
        {"both exactly at their floors", {900, 1000}, {900, 1000}, 465, 235, 465, 235},
        {"empty old height counts as the first resize", {900, 1560}, {900, 0}, 500, 300, 1000, 600},
        {"huge ratio stays a widget height", {900, 100000}, {900, 1}, 500, 300, QWIDGETSIZE_MAX - 1, QWIDGETSIZE_MAX - 1},
    };
    for (const scale_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The current minimum heights are the input being scaled, so they are set before the call.
        upper->setMinimumHeight(c.upper_before);
        lower->setMinimumHeight(c.lower_before);
        tools.scale_pane_heights(c.new_size, c.old_size, upper, lower);
        EXPECT_EQ(upper->minimumHeight(), c.upper_height);
        EXPECT_EQ(lower->minimumHeight(), c.lower_height);
    }
}

TEST(lock_in_tab_bar_override, asks_for_100_px_more_than_a_plain_tab_bar_and_accepts_drops)
{
    lock_in_tab_bar_override bar;
    QTabBar plain;
    // The cast gives the braced list a single element type, which the loop needs to deduce it.
    // Equal tabs in both bars leave the extra width as the only expected difference.
    for (QTabBar *b : {static_cast<QTabBar *>(&bar), &plain}) {
        b->addTab("Lock-in");
        b->addTab("Numeric");
    }
    EXPECT_EQ(bar.sizeHint().width(), plain.sizeHint().width() + 100);
    EXPECT_EQ(bar.sizeHint().height(), plain.sizeHint().height());
    EXPECT_TRUE(bar.acceptDrops());
}

} // namespace
