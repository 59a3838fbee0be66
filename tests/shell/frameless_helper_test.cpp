/*
 * Checks how a helper sorts points of a frameless window into resize borders, caption and client
 * area, and how its maximise, minimise and close actions change that window. A fixture shows one
 * window with a button excluded from the caption and a plain label left in it, and its tests probe
 * fixed points through hitTest in window coordinates. Two tests need no fixture: one maps areas to
 * Qt edges, the other gives the helper a parent that is not a widget.
 */
#include "shell/frameless_helper.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

using area = frameless_helper::hit_area;

// A 400 x 300 frameless window with a 50 px caption, 3 px borders, an
// excluded button and a plain label inside the caption.
class frameless_helper_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.resize(400, 300);
        button = new QPushButton(&window);
        button->setGeometry(300, 0, 50, 50);
        label = new QLabel(QStringLiteral("logo"), &window);
        label->setGeometry(0, 0, 80, 50);
        helper = new frameless_helper(&window);
        helper->setDraggableMargins(3, 3, 3, 3);
        helper->setMaximizedMargins(3, 3, 3, 3);
        helper->setTitleBarHeight(50);
        helper->addExcludeItem(button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The button, label and helper are children of this window, so its destruction deletes them
    // and no test has to.
    QWidget window;
    QPushButton *button = nullptr;
    QLabel *label = nullptr;
    frameless_helper *helper = nullptr;
};

struct hit_case {
    const char *name;
    QPoint pos;
    area expected;
};

TEST_F(frameless_helper_test, hit_test_finds_borders_caption_and_excluded_items)
{
    // With 3 px borders on 400 x 300, x 397 to 399 is the right border and 396 is already inside;
    // the caption keeps rows 3 to 49. Borders win over the excluded button at (320, 1), and the
    // button wins over the caption at (320, 25).
    const hit_case cases[] = {
        {"top_left_corner", {0, 0}, area::top_left},
        {"top_right_corner", {399, 2}, area::top_right},
        {"bottom_left_corner", {2, 299}, area::bottom_left},
        {"bottom_right_corner", {397, 297}, area::bottom_right},
        {"left_border", {2, 150}, area::left},
        {"right_border", {397, 150}, area::right},
        {"top_border_inside_caption", {200, 2}, area::top},
        {"top_border_over_excluded_button", {320, 1}, area::top},
        {"bottom_border", {200, 297}, area::bottom},
        {"first_caption_row", {200, 3}, area::caption},
        {"caption_below_title_strip", {200, 40}, area::caption},
        {"last_caption_row", {200, 49}, area::caption},
        {"caption_over_plain_label", {40, 25}, area::caption},
        {"below_caption", {200, 50}, area::client},
        {"inside_border_left", {3, 150}, area::client},
        {"inside_border_right", {396, 150}, area::client},
        {"excluded_button", {320, 25}, area::client},
        {"outside_window", {500, 25}, area::client},
    };
    for (const hit_case &c : cases)
        EXPECT_EQ(helper->hitTest(c.pos), c.expected) << c.name;
}

TEST_F(frameless_helper_test, children_of_an_excluded_item_keep_their_clicks)
{
    // The child covers x 310 to 329 and y 10 to 29 of the window, so the probe at (320, 25) lands
    // on it and not on the button itself.
    auto *child = new QWidget(button);
    child->setGeometry(10, 10, 20, 20);
    child->show();
    EXPECT_EQ(helper->hitTest({320, 25}), area::client);
    delete button; // a deleted exclude item must not be dereferenced
    EXPECT_EQ(helper->hitTest({320, 25}), area::caption);
}

TEST_F(frameless_helper_test, maximised_window_has_no_resize_borders)
{
    // The window system may report the new state later, so the test waits for the signal; the
    // spy's count adds up, hence 2 for the way back.
    QSignalSpy spy(helper, &frameless_helper::maximizedChanged);
    helper->triggerMaximizeButtonAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, watchdog_ms));
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(helper->hitTest({1, 1}), area::caption);
    EXPECT_EQ(helper->hitTest({2, 150}), area::client);

    helper->triggerMaximizeButtonAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, watchdog_ms));
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_EQ(helper->hitTest({1, 1}), area::top_left);
}

TEST_F(frameless_helper_test, minimise_and_close_actions_drive_the_window)
{
    helper->triggerMinimizeButtonAction();
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    helper->triggerCloseButtonAction();
    EXPECT_FALSE(window.isVisible());
}

TEST(frameless_helper, edges_of_each_border_area)
{
    const struct {
        area hit;
        Qt::Edges edges;
    } cases[] = {
        {area::client, {}},
        {area::caption, {}},
        {area::left, Qt::LeftEdge},
        {area::right, Qt::RightEdge},
        {area::top, Qt::TopEdge},
        {area::bottom, Qt::BottomEdge},
        {area::top_left, Qt::TopEdge | Qt::LeftEdge},
        {area::top_right, Qt::TopEdge | Qt::RightEdge},
        {area::bottom_left, Qt::BottomEdge | Qt::LeftEdge},
        {area::bottom_right, Qt::BottomEdge | Qt::RightEdge},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frameless_helper::edges_of(c.hit), c.edges) << int(c.hit);
}

TEST(frameless_helper, without_a_widget_parent_it_is_inert)
{
    // Declared before the helper, so the helper is destroyed first and leaves its parent's child
    // list; the other way round the owner would delete a stack object.
    QObject owner;
    frameless_helper helper(&owner);
    helper.setTitleBarHeight(50);
    EXPECT_EQ(helper.hitTest({10, 10}), frameless_helper::client);
    helper.triggerMaximizeButtonAction();
    helper.triggerCloseButtonAction();
}

} // namespace
