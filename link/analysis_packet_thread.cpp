/*
 * Joins the packet analysis app to the timer thread: run() only names the app's methods, and the
 * base class calls them.
 */
#include "link/analysis_packet_thread.h"

#include "link/analysis_packet_app.h"

analysis_packet_thread::analysis_packet_thread(QObject *parent, QSemaphore *semaphore,
                                               int timer_interval_ms, analysis_packet_app *app)
    : timer_step_thread(parent, timer_interval_ms, app)
    , semaphore(semaphore)
{
    watch_app();
}

analysis_packet_thread::~analysis_packet_thread()
{
    // Done here, while this class's part of the object still exists, because the running thread is
    // inside its run().
    detach_app();
    stop_and_join();
}

void analysis_packet_thread::run()
{
    run_steps(&analysis_packet_app::step, &analysis_packet_app::idle, &analysis_packet_app::work_queued,
              &analysis_packet_app::answer_may_have_come);
}
