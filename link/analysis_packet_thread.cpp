#include "link/analysis_packet_thread.h"

#include "link/analysis_packet_app.h"

analysis_packet_thread::analysis_packet_thread(QObject *parent, QSemaphore *semaphore,
                                               int timer_interval_ms, analysis_packet_app *app)
    : delay_tools(parent)
    , semaphore(semaphore)
    , timer_interval_ms(timer_interval_ms)
    , app(app)
{
}

analysis_packet_thread::~analysis_packet_thread()
{
    app = nullptr;
    stop_and_join();
}

void analysis_packet_thread::run()
{
    // Created here so that it lives, and fires, in this thread.
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [this] {
        if (analysis_packet_app *target = app.load())
            target->step();
    }, Qt::DirectConnection);
    timer.start(timer_interval_ms);
    exec();
}
