#pragma once

// Runs the configuration intake's step on a timer in its own event loop. The
// app lives in this thread, so its queued slot runs between steps.

#include "link/timer_step_thread.h"

class config_update_app;

class config_update_thread : public timer_step_thread {
    Q_OBJECT
public:
    // The app is watched: once it is destroyed the steps stop.
    config_update_thread(QObject *parent, int timer_interval_ms, config_update_app *app);
    // Detaches the app, quits the event loop and joins the thread.
    ~config_update_thread() override;

protected:
    void run() override;
};
