/*
 * Binds the generic timer thread to config_update_app by naming the step, the idle test and the
 * wake-up signal it uses.
 */
#include "link/config_update_thread.h"

#include "link/config_update_app.h"

#include <QDebug>

config_update_thread::config_update_thread(QObject *parent, int timer_interval_ms, config_update_app *app)
    : timer_step_thread(parent, timer_interval_ms, app)
{
    watch_app();
}

config_update_thread::~config_update_thread()
{
    qDebug() << "config_update_thread";
    detach_app();
    // Joined here because run() belongs to this class and must return before this part is
    // destroyed.
    stop_and_join();
}

void config_update_thread::run()
{
    run_steps(&config_update_app::step, &config_update_app::idle, &config_update_app::work_queued);
}
