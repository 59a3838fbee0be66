#include "link/config_update_thread.h"

#include "link/config_update_app.h"

#include <QDebug>

config_update_thread::config_update_thread(QObject *parent, int timer_interval_ms, config_update_app *app)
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

config_update_thread::~config_update_thread()
{
    qDebug() << "config_update_thread";
    app = nullptr;
    stop_and_join();
}

void config_update_thread::run()
{
    // Created here so that it lives, and fires, in this thread.
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [this] {
        if (config_update_app *target = app.load())
            target->step();
    }, Qt::DirectConnection);
    timer.start(timer_interval_ms);
    exec();
}
