#include "link/timer_step_thread.h"

#include "tests/common/hang_watchdog.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Work items are queued through a slot, as the link hands data to the apps,
// and each step takes one.
class counting_app : public QObject {
    Q_OBJECT
public:
    void step()
    {
        ++steps;
        if (pending > 0)
            --pending;
    }
    bool idle() const { return pending == 0; }

    std::atomic<int> steps{0};
    std::atomic<int> pending{0};

signals:
    void work_queued();
    void step_now();

public slots:
    void queue_work(int items)
    {
        pending += items;
        emit work_queued();
    }
    void queue_urgent_work()
    {
        ++pending;
        emit step_now();
    }
};

class counting_thread : public timer_step_thread {
    Q_OBJECT
public:
    counting_thread(int interval_ms, counting_app *app)
        : timer_step_thread(nullptr, interval_ms, app)
    {
    }
    ~counting_thread() override
    {
        detach_app();
        stop_and_join();
    }

protected:
    void run() override
    {
        run_steps(&counting_app::step, &counting_app::idle, &counting_app::work_queued, &counting_app::step_now);
    }
};

TEST(timer_step_thread_test, steps_sleep_without_work_and_wake_when_work_is_queued)
{
    constexpr int interval_ms = 5;
    counting_app app;
    counting_thread thread(interval_ms, &app);
    app.moveToThread(&thread);
    thread.start();

    // One step finds nothing to do; then the timer sleeps through many periods.
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.steps == 1; }, watchdog_ms));
    QTest::qWait(20 * interval_ms);
    EXPECT_EQ(app.steps, 1);

    // Queued work is stepped until it is done, then the steps sleep again.
    // Waiting for no work pending would pass before the work was even queued.
    QMetaObject::invokeMethod(&app, "queue_work", Qt::QueuedConnection, Q_ARG(int, 3));
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.steps == 4; }, watchdog_ms));
    EXPECT_EQ(app.pending, 0);
    QTest::qWait(20 * interval_ms);
    EXPECT_EQ(app.steps, 4);

    QMetaObject::invokeMethod(&app, "queue_work", Qt::QueuedConnection, Q_ARG(int, 1));
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.steps == 5; }, watchdog_ms));
    EXPECT_EQ(app.pending, 0);
}

// With a period far longer than the watchdog, only a step taken at once
// can come at all: work after a quiet spell wakes the steps at once, and
// urgent work is stepped at once even while the timer runs its period.
TEST(timer_step_thread_test, woken_and_urgent_work_is_stepped_without_waiting_the_period)
{
    constexpr int interval_ms = 10 * watchdog_ms;
    counting_app app;
    counting_thread thread(interval_ms, &app);
    app.moveToThread(&thread);
    thread.start();

    // The first step waits its period; urgent work does not.
    QMetaObject::invokeMethod(&app, "queue_urgent_work", Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.steps == 1; }, watchdog_ms));
    EXPECT_EQ(app.pending, 0);

    // Idle, the timer sleeps; work wakes it at once, and the step after
    // keeps the period.
    QMetaObject::invokeMethod(&app, "queue_work", Qt::QueuedConnection, Q_ARG(int, 2));
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.steps == 2; }, watchdog_ms));
    EXPECT_EQ(app.pending, 1);

    // Urgent work comes in the middle of that period.
    QMetaObject::invokeMethod(&app, "queue_urgent_work", Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.steps == 3; }, watchdog_ms));
    EXPECT_EQ(app.pending, 1);
    QTest::qWait(100);
    EXPECT_EQ(app.steps, 3);
}

} // namespace

#include "timer_step_thread_test.moc"
