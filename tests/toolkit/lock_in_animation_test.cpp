#include "toolkit/lock_in_animation.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <QTest>

namespace {

class page_stack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        for (QWidget *page : {&snapshot, &incoming, &third}) {
            page->setParent(&window);
            page->setGeometry(0, 0, 400, 300);
        }
        window.show();
    }

    QWidget window;
    QWidget snapshot;
    QWidget incoming;
    QWidget third;
    lock_in_animation animation{&window};
};

TEST_F(page_stack, slide_runs_both_pages_in_parallel_and_releases_them_afterwards)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QRect out_end(-400, 0, 400, 300), in_start(400, 0, 400, 300), in_end(0, 0, 400, 300);
        animation.set_slide_animation(&snapshot, QRect(0, 0, 400, 300), out_end, false);
        animation.set_slide_animation(&incoming, in_start, in_end, true);
        animation.start_slide();
        EXPECT_EQ(animation.findChildren<QPropertyAnimation *>().size(), 2);

        EXPECT_TRUE(QTest::qWaitFor(
            [&]() { return incoming.geometry() == in_end && snapshot.geometry() == out_end; }, watchdog_ms));
        EXPECT_TRUE(QTest::qWaitFor([&]() { return animation.findChildren<QPropertyAnimation *>().isEmpty(); }, watchdog_ms));
        snapshot.setGeometry(0, 0, 400, 300);
    }
}

TEST_F(page_stack, a_new_slide_replaces_one_still_running)
{
    animation.set_slide_animation(&snapshot, QRect(0, 0, 400, 300), QRect(-400, 0, 400, 300), false);
    animation.set_slide_animation(&incoming, QRect(400, 0, 400, 300), QRect(0, 0, 400, 300), true);
    animation.start_slide();
    animation.set_slide_animation(&incoming, QRect(0, 0, 400, 300), QRect(0, 300, 400, 300), false);
    animation.set_slide_animation(&third, QRect(0, -300, 400, 300), QRect(0, 0, 400, 300), true);
    animation.start_slide();

    EXPECT_EQ(animation.findChildren<QPropertyAnimation *>().size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return third.geometry() == QRect(0, 0, 400, 300); }, 10000));
    EXPECT_EQ(incoming.geometry(), QRect(0, 300, 400, 300));
}

TEST_F(page_stack, position_animations_need_three_of_each_and_move_every_widget)
{
    const QList<QWidget *> widgets{&snapshot, &incoming, &third};
    const QList<QPoint> starts{{0, 0}, {10, 0}, {20, 0}};
    const QList<QPoint> ends{{0, 50}, {10, 60}, {20, 70}};
    EXPECT_FALSE(animation.set_pos_animations(widgets.mid(0, 2), starts, ends));
    EXPECT_FALSE(animation.set_pos_animations(widgets, starts.mid(0, 2), ends));
    EXPECT_FALSE(animation.set_pos_animations(widgets, starts, ends.mid(0, 2)));
    animation.start_pos_animations(50);
    EXPECT_EQ(third.pos(), QPoint(0, 0));

    ASSERT_TRUE(animation.set_pos_animations(widgets, starts, ends));
    animation.start_pos_animations(50);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return third.pos() == ends[2]; }, watchdog_ms));
    EXPECT_EQ(snapshot.pos(), ends[0]);
    EXPECT_EQ(incoming.pos(), ends[1]);
}

} // namespace
