#pragma once

// Base of every worker thread of the link and the data pipeline: a QThread
// with a millisecond tick counter and sleep helpers.

#include <QThread>
#include <QTimer>

#include <atomic>

class delay_tools : public QThread {
    Q_OBJECT
public:
    explicit delay_tools(QObject *parent = nullptr);
    ~delay_tools() override;

    // Blocks the calling thread.
    static void sleep_ms(int ms);
    // Starts or stops the 1 ms tick counter (the timer lives in the creating thread).
    void tick_timer_switch(bool on);
    // Runs a local event loop for `ms` milliseconds, so queued calls keep arriving.
    static void event_loop_delay(int ms);

    int tick_count() const { return ticks.load(); }

protected:
    // Quits the thread's event loop and joins it. A thread is never killed:
    // every step it runs is bounded, so it ends within the wait; should it
    // not, the join goes on rather than leave a running thread behind.
    void stop_and_join(int wait_ms = 500);

private:
    QTimer tick_timer;
    std::atomic<int> ticks{0};
};
