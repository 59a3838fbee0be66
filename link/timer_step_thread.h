#pragma once

// Base of the threads that run an app's step on a timer in their own event
// loop. The app lives in the thread, so its queued slots run between steps.
// The timer sleeps while the app has nothing to do (no instrument linked, no
// data coming) and the app's signal that work was queued starts it again.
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
    // Runs the event loop until it quits, calling `step` on the attached app
    // every period while the app is busy; once `idle` holds after a step the
    // timer stops until the app emits `work_queued`. A detached app is idle.
    // After the app's `step_now`, if given, the next step comes at once,
    // whatever the period's phase.
    template <typename App>
    void run_steps(void (App::*step)(), bool (App::*idle)() const, void (App::*work_queued)(),
                   void (App::*step_now)() = nullptr)
    {
        // Created here so that it lives, and fires, in this thread.
        QTimer timer;
        if (App *target = attached_app<App>()) {
            connect(target, work_queued, &timer, [this, &timer] { wake(timer); });
            if (step_now)
                connect(target, step_now, &timer, [&timer] { timer.start(0); });
        }
        run_timer_loop(timer, [this, step, idle] {
            App *target = attached_app<App>();
            if (target == nullptr)
                return true;
            (target->*step)();
            return (target->*idle)();
        });
    }

private:
    // Runs `step` on each timeout; it answers whether the app is idle now.
    void run_timer_loop(QTimer &timer, const std::function<bool()> &step);
    void wake(QTimer &timer) const;

    int timer_interval_ms;
    std::atomic<QObject *> app;
};
