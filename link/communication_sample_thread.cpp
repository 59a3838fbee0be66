/*
 * Pulls samples through the controller on a thread of its own, back to back while steps succeed,
 * and waits for the link after a step that returns false.
 */
#include "link/communication_sample_thread.h"

#include "link/communication_app.h"

communication_sample_thread::communication_sample_thread(QObject *parent, QObject *kept,
                                                         int sleep_interval_ms, communication_app *app)
    : delay_tools(parent)
    , app(app)
    , kept(kept)
    , sleep_interval_ms(sleep_interval_ms)
{
}

communication_sample_thread::~communication_sample_thread()
{
    // Cleared before the interrupt, so that the loop, once woken, finds the flag down and ends
    // instead of starting another read.
    running = false;
    // Wakes a sample read that would otherwise wait for data up to 10 s.
    if (communication_app *controller = app.exchange(nullptr))
        controller->interrupt_link_operations();
    stop_and_join();
}

void communication_sample_thread::set_communication_app(communication_app *controller)
{
    app = controller;
}

void communication_sample_thread::run()
{
    while (running) {
        communication_app *controller = app.load();
        if (!controller) {
            sleep_ms(sleep_interval_ms);
            continue;
        }
        if (!controller->sample_step())
            controller->wait_for_link(sleep_interval_ms);
    }
}
