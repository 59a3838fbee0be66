/*
 * Repeats state machine passes on a thread of its own until the destructor clears the running
 * flag, idling while no controller is set.
 */
#include "link/communication_response_thread.h"

#include "link/communication_app.h"

communication_response_thread::communication_response_thread(QObject *parent, int sleep_interval_ms,
                                                             communication_app *app)
    : delay_tools(parent)
    , app(app)
    , sleep_interval_ms(sleep_interval_ms)
{
}

communication_response_thread::~communication_response_thread()
{
    running = false;
    // Every link wait ends once interrupted, so the pass in progress returns
    // within the join's wait.
    if (communication_app *controller = app.exchange(nullptr))
        controller->interrupt_link_operations();
    stop_and_join();
}

void communication_response_thread::set_communication_app(communication_app *controller)
{
    app = controller;
}

void communication_response_thread::run()
{
    while (running) {
        // Loaded once per pass, so the null check and both calls use the same controller even if
        // it is swapped meanwhile; the old one must stay alive until that pass ends.
        communication_app *controller = app.load();
        if (!controller) {
            sleep_ms(sleep_interval_ms);
            continue;
        }
        controller->state_machine_step();
        controller->wait_for_next_pass(sleep_interval_ms);
    }
}
