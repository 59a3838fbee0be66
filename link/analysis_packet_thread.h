#pragma once

// Runs the packet analysis step on a 50 ms timer in its own event loop while
// stream bytes wait or batches are due.

#include "link/timer_step_thread.h"

class QSemaphore;
class analysis_packet_app;

class analysis_packet_thread : public timer_step_thread {
    Q_OBJECT
public:
    // `semaphore` is kept for the start-up wiring and not used.
    analysis_packet_thread(QObject *parent, QSemaphore *semaphore, int timer_interval_ms,
                           analysis_packet_app *app);
    // Detaches the app, quits the event loop and joins the thread.
    ~analysis_packet_thread() override;

protected:
    void run() override;

private:
    [[maybe_unused]] QSemaphore *semaphore;
};
