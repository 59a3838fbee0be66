#include "link/data_save_load_file_thread.h"

#include "link/data_save_load_file_app.h"

#include <QCoreApplication>
#include <QDebug>

data_save_load_file_thread::data_save_load_file_thread(QObject *parent, int timer_interval_ms,
                                                       data_save_load_file_app *app)
    : delay_tools(parent)
    , timer_interval_ms(timer_interval_ms)
    , app(app)
{
    if (app) {
        // Direct, so the pointer is cleared in the thread that destroys the app.
        connect(app, &QObject::destroyed, this, [this] {
            this->app = nullptr;
            qDebug() << "app destroyed";
        }, Qt::DirectConnection);
    }
}

data_save_load_file_thread::~data_save_load_file_thread()
{
    qDebug() << "data_save_load_file_thread";
    stop_and_join();
    app = nullptr;
}

void data_save_load_file_thread::run()
{
    // Created here so that it lives, and fires, in this thread.
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [this] {
        if (data_save_load_file_app *target = app.load())
            target->process_save_queue();
    }, Qt::DirectConnection);
    timer.start(timer_interval_ms);
    exec();
    timer.stop();

    // Requests still posted to the app when the loop ended are delivered and
    // written, so nothing queued is lost.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (data_save_load_file_app *target = app.load())
        target->shut_down();
}
