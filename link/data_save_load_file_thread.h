#pragma once

// Runs the recorder's step on a timer in its own event loop. When the thread
// is stopped it lets the recorder write out what is still queued and close
// its files before the thread ends.

#include "link/timer_step_thread.h"

class data_save_load_file_app;

class data_save_load_file_thread : public timer_step_thread {
    Q_OBJECT
public:
    // The app is watched: once it is destroyed the steps stop.
    data_save_load_file_thread(QObject *parent, int timer_interval_ms, data_save_load_file_app *app);
    // Quits the event loop, joins the thread once the recorder has shut down,
    // then detaches the app.
    ~data_save_load_file_thread() override;

protected:
    void run() override;
};
