/*
 * Drives a lock_in_animation against real widgets in a shown window and checks where they stand
 * once the event loop has run. A slide is queued with one call per page and then started as a
 * pair, position animations take whole lists before a start with a duration, and the spare
 * animation is bound to one widget and run in either direction. Animations advance only while the
 * event loop runs, so checks before a QTest::qWaitFor see the set-up and checks after it see the
 * outcome. The QPropertyAnimation children of the object show what it still holds.
 */
#include "toolkit/lock_in_animation.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <QTest>

#include <cstdlib>

namespace {

class page_stack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        // The pages get their parent before the window is shown, so the one show call makes them
        // visible together with it.
        for (QWidget *page : {&snapshot, &incoming, &third}) {
            page->setParent(&window);
            page->setGeometry(0, 0, 400, 300);
        }
        window.show();
    }

    // The window must stay declared before the pages. Members are destroyed in reverse order, so
    // the pages leave their parent first; a window destroyed earlier would try to delete children
    // that are members of this fixture.
    QWidget window;
    QWidget snapshot;
    QWidget incoming;
    QWidget third;
    lock_in_animation animation{&window};
};

TEST_F(page_stack, slide_runs_both_pages_in_parallel_and_releases_them_afterwards)
{
    // The second round uses the same object again and fails if the first one left animations or
    // stale targets behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QRect out_end(-400, 0, 400, 300), in_start(400, 0, 400, 300), in_end(0, 0, 400, 300);
        animation.set_slide_animation(&snapshot, QRect(0, 0, 400, 300), out_end, false);
        animation.set_slide_animation(&incoming, in_start, in_end, true);
        animation.start_slide();
        EXPECT_EQ(animation.findChildren<QPropertyAnimation *>().size(), 2);

        EXPECT_TRUE(QTest::qWaitFor(
            [&]() { return incoming.geometry() == in_end && snapshot.geometry() == out_end; }, watchdog_ms));
        // Reaching the end geometry and dropping the animation objects are separate events, so the
        // release gets its own wait.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return animation.findChildren<QPropertyAnimation *>().isEmpty(); }, watchdog_ms));
        snapshot.setGeometry(0, 0, 400, 300);
    }
}

TEST_F(page_stack, a_new_slide_replaces_one_still_running)
{
    animation.set_slide_animation(&snapshot, QRect(0, 0, 400, 300), QRect(-400, 0, 400, 300), false);
    animation.set_slide_animation(&incoming, QRect(400, 0, 400, 300), QRect(0, 0, 400, 300), true);
    animation.start_slide();
    // The event loop has not run since the first start, so the first slide is still at its
    // beginning when the second pair is queued.
    animation.set_slide_animation(&incoming, QRect(0, 0, 400, 300), QRect(0, 300, 400, 300), false);
    animation.set_slide_animation(&third, QRect(0, -300, 400, 300), QRect(0, 0, 400, 300), true);
    animation.start_slide();

    // Two children, not four: the first slide's animations must be gone as soon as the second has
    // started, before any event is processed.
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
    // After three refused calls there is nothing to run, so starting must leave the widgets where
    // SetUp put them.
    animation.start_pos_animations(50);
    EXPECT_EQ(third.pos(), QPoint(0, 0));

    ASSERT_TRUE(animation.set_pos_animations(widgets, starts, ends));
    animation.start_pos_animations(50);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return third.pos() == ends[2]; }, watchdog_ms));
    EXPECT_EQ(snapshot.pos(), ends[0]);
    EXPECT_EQ(incoming.pos(), ends[1]);
}

// The widgets travel their straight lines at an even pace, never back, and
// all three end together, once.
TEST_F(page_stack, position_animations_move_along_straight_lines_and_finish_together)
{
    const QList<QWidget *> widgets{&snapshot, &incoming, &third};
    const QList<QPoint> starts{{7, 2}, {50, 27}, {7, 50}};
    const QList<QPoint> ends{{50, 27}, {7, 50}, {7, 2}};
    ASSERT_TRUE(animation.set_pos_animations(widgets, starts, ends));
    int finished = 0;
    QObject::connect(&animation, &lock_in_animation::pos_animation_finished, [&finished] { ++finished; });
    QList<QPoint> last = starts;
    const auto on_its_line = [&] {
        for (int k = 0; k < 3; ++k) {
            const QPoint span = ends[k] - starts[k];
            // For the first widget the span is (43, 25). At (28, 14) the way done is (21, 12), and
            // the cross product 43 * 12 - 25 * 21 = -9 is well within the limit of 43 + 25 = 68.
            const QPoint done = widgets[k]->pos() - starts[k];
            // Cross product of the span and the way done: off the line by
            // less than one pixel of truncation in each coordinate.
            EXPECT_LE(std::abs(span.x() * done.y() - span.y() * done.x()), std::abs(span.x()) + std::abs(span.y()))
                << k << " at " << widgets[k]->x() << "," << widgets[k]->y();
            const QPoint step = widgets[k]->pos() - last[k];
            // A negative dot product would mean that the widget moved against its span since the
            // last poll.
            EXPECT_GE(step.x() * span.x() + step.y() * span.y(), 0) << k;
            last[k] = widgets[k]->pos();
        }
        return finished > 0;
    };
    animation.start_pos_animations(600);
    ASSERT_TRUE(QTest::qWaitFor(on_its_line, watchdog_ms));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(widgets[k]->pos(), ends[k]) << k;
    EXPECT_EQ(finished, 1);
}

} // namespace

TEST_F(page_stack, spare_position_animation_runs_forward_to_its_end_and_back_to_its_start)
{
    auto *dot = new QWidget(&window);
    animation.set_spare_pos_animation(dot, QPoint(10, 20), QPoint(110, 70));
    const struct {
        bool forward;
        QPoint final_pos;
    } runs[] = {{true, QPoint(110, 70)}, {false, QPoint(10, 20)}, {true, QPoint(110, 70)}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.forward ? "forward" : "backward");
        animation.run_spare_pos_animation(run.forward);
        auto *moving = animation.findChild<QPropertyAnimation *>();
        ASSERT_NE(moving, nullptr);
        EXPECT_EQ(moving->easingCurve().type(), run.forward ? QEasingCurve::OutElastic : QEasingCurve::Linear);
        // The pointer is read after the run has ended, so this wait relies on the animation object
        // outliving its own stop.
        ASSERT_TRUE(QTest::qWaitFor([moving] { return moving->state() == QAbstractAnimation::Stopped; }, watchdog_ms));
        EXPECT_EQ(dot->pos(), run.final_pos);
    }
    // The widget goes while the animation is still bound to it; the run that follows must cope
    // with the missing target.
    delete dot;
    animation.run_spare_pos_animation(true);
}
