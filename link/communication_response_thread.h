#pragma once

// Loop thread that runs the link controller's state machine: one pass, then
// a pause of sleep_interval_ms (5 ms in the application) while work is under
// way; in the quiet states the controller lets it sleep until a request comes.

#include "link/delay_tools.h"

#include <atomic>

class communication_app;

class communication_response_thread : public delay_tools {
    Q_OBJECT
public:
    static constexpr int default_sleep_interval_ms = 5;
    static constexpr Priority start_priority = HighPriority;

    communication_response_thread(QObject *parent, int sleep_interval_ms, communication_app *app);
    // Interrupts the controller's link waits, then joins the thread.
    ~communication_response_thread() override;

    void set_communication_app(communication_app *app);

protected:
    void run() override;

private:
    std::atomic<communication_app *> app;
    std::atomic<bool> running{true};
    int sleep_interval_ms;
};
