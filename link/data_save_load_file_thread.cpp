#include "link/data_save_load_file_thread.h"

#include "link/data_save_load_file_app.h"

#include <QCoreApplication>
#include <QDebug>

data_save_load_file_thread::data_save_load_file_thread(QObject *parent, int timer_interval_ms,
                                                       data_save_load_file_app *app)
    : timer_step_thread(parent, timer_interval_ms, app)
{
    watch_app();
}

data_save_load_file_thread::~data_save_load_file_thread()
{
    qDebug() << "data_save_load_file_thread";
    stop_and_join();
    detach_app();
}

void data_save_load_file_thread::run()
{
    run_steps(&data_save_load_file_app::process_save_queue, &data_save_load_file_app::idle,
              &data_save_load_file_app::work_queued);

    // Requests still posted to the app when the loop ended are delivered and
    // written, so nothing queued is lost.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (data_save_load_file_app *target = attached_app<data_save_load_file_app>())
        target->shut_down();
}
