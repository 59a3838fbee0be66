#pragma once

// Loop thread that reads the measurement stream through the link controller:
// while a link is up the next read starts at once (the blocking read paces
// the loop); with no link it sleeps until one comes up, and during a
// firmware transfer or on a broken link it backs off sleep_interval_ms (50 ms
// in the application). Runs at the highest priority of all threads.

#include "link/delay_tools.h"

#include <atomic>

class communication_app;

class communication_sample_thread : public delay_tools {
    Q_OBJECT
public:
    static constexpr int default_sleep_interval_ms = 50;
    static constexpr Priority start_priority = HighestPriority;

    // `kept` is held for the start-up wiring and not used.
    communication_sample_thread(QObject *parent, QObject *kept, int sleep_interval_ms,
                                communication_app *app);
    // Interrupts the controller's link waits, then joins the thread.
    ~communication_sample_thread() override;

    void set_communication_app(communication_app *app);

protected:
    void run() override;

private:
    std::atomic<communication_app *> app;
    std::atomic<bool> running{true};
    [[maybe_unused]] QObject *kept;
    int sleep_interval_ms;
};
