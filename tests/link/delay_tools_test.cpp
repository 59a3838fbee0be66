/*
 * Checks that ticks accumulate only while the timer is switched on, and that a started thread
 * serves queued calls in its own event loop and has finished once its destructor returns.
 */
#include "link/eth_thread.h"

#include "tests/common/hang_watchdog.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(delay_tools_test, tick_counter_runs_only_while_switched_on)
{
    eth_thread thread;
    delay_tools::event_loop_delay(20);
    EXPECT_EQ(thread.tick_count(), 0);
    thread.tick_timer_switch(true);
    delay_tools::event_loop_delay(50);
    thread.tick_timer_switch(false);
    const int ticks = thread.tick_count();
    EXPECT_GT(ticks, 0);
    delay_tools::event_loop_delay(20);
    EXPECT_EQ(thread.tick_count(), ticks);
}

TEST(delay_tools_test, eth_thread_runs_an_event_loop_until_destroyed)
{
    auto thread = std::make_unique<eth_thread>();
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&thread] { return thread->isRunning(); }, watchdog_ms));
    bool ran_in_thread = false;
    QThread *const test_thread = QThread::currentThread();
    QObject context;
    context.moveToThread(thread.get());
    QMetaObject::invokeMethod(&context, [&] {
        ran_in_thread = QThread::currentThread() == thread.get();
        // Qt lets only the thread an object lives in push it to another, so the move back happens
        // here, before the blocking call returns and the thread goes away.
        context.moveToThread(test_thread);
    }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(ran_in_thread);

    bool finished = false;
    // Without a context object the lambda runs directly in the emitting thread, so the flag is set
    // though no events are served here.
    QObject::connect(thread.get(), &QThread::finished, [&finished] { finished = true; });
    {
        hang_watchdog watchdog("eth_thread destruction");
        thread.reset();
    }
    EXPECT_TRUE(finished);
}

} // namespace
