#pragma once

// Runs the packet analysis step on a 50 ms timer in its own event loop.

#include "link/delay_tools.h"

#include <atomic>

class QSemaphore;
class analysis_packet_app;

class analysis_packet_thread : public delay_tools {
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
    int timer_interval_ms;
    std::atomic<analysis_packet_app *> app;
};
