#include "link/timer_step_thread.h"

#include <QDebug>

timer_step_thread::timer_step_thread(QObject *parent, int timer_interval_ms, QObject *app)
    : delay_tools(parent)
    , timer_interval_ms(timer_interval_ms)
    , app(app)
{
}

void timer_step_thread::watch_app()
{
    QObject *watched = app.load();
    if (!watched)
        return;
    // Direct, so the pointer is cleared in the thread that destroys the app.
    connect(watched, &QObject::destroyed, this, [this] {
        detach_app();
        qDebug() << "app destroyed";
    }, Qt::DirectConnection);
}

void timer_step_thread::run_timer_loop(QTimer &timer, const std::function<bool()> &step)
{
    connect(&timer, &QTimer::timeout, &timer, [this, &timer, step] {
        if (timer.interval() != timer_interval_ms)
            timer.setInterval(timer_interval_ms);
        if (step())
            timer.stop();
    }, Qt::DirectConnection);
    // The first step finds out whether there is work.
    timer.start(timer_interval_ms);
    exec();
}

// A running timer keeps its phase, so a steady stream is stepped as before;
// work after a quiet spell (a query's answer, say) is taken up at once, and
// the steps after it keep the period.
void timer_step_thread::wake(QTimer &timer) const
{
    if (!timer.isActive())
        timer.start(0);
}
