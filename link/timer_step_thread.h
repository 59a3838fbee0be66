#pragma once

// Base of the threads that run an app's step on a timer in their own event
// loop. The app lives in the thread, so its queued slots run between steps.
// A derived class runs run_steps() from run() and joins in its own
// destructor, while its run() can still finish.

#include "link/delay_tools.h"

#include <atomic>
#include <functional>

class timer_step_thread : public delay_tools {
    Q_OBJECT
protected:
    timer_step_thread(QObject *parent, int timer_interval_ms, QObject *app);

    // Detaches the app once it is destroyed, so the steps stop.
    void watch_app();
    void detach_app() { app = nullptr; }
    // The app given at construction, or null once detached; App is its type.
    template <typename App>
    App *attached_app() const
    {
        return static_cast<App *>(app.load());
    }
    // Runs the event loop, calling `step` on the attached app every period,
    // until the loop quits.
    template <typename App>
    void run_steps(void (App::*step)())
    {
        run_timer_loop([this, step] {
            if (App *target = attached_app<App>())
                (target->*step)();
        });
    }

private:
    void run_timer_loop(const std::function<void()> &tick);

    int timer_interval_ms;
    std::atomic<QObject *> app;
};
