/*
 * Counts timer ticks, offers one delay that blocks and one that keeps serving events, and ends a
 * worker thread by quitting its event loop and joining it.
 */
#include "link/delay_tools.h"

#include "model/app_log.h"

#include <QDebug>
#include <QEventLoop>

delay_tools::delay_tools(QObject *parent)
    : QThread(parent)
{
    tick_timer.setInterval(1);
    connect(&tick_timer, &QTimer::timeout, this, [this] { ++ticks; }, Qt::DirectConnection);
}

delay_tools::~delay_tools() = default;

void delay_tools::sleep_ms(int ms)
{
    // Negative waits become 0: cast to unsigned, -1 would turn into an enormous sleep.
    QThread::msleep(static_cast<unsigned long>(ms > 0 ? ms : 0));
}

void delay_tools::tick_timer_switch(bool on)
{
    if (on)
        tick_timer.start();
    else
        tick_timer.stop();
}

void delay_tools::event_loop_delay(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void delay_tools::stop_and_join(int wait_ms)
{
    if (!isRunning())
        return;
    quit();
    // With the default 500 ms, a slower thread is logged first, then joined without a limit.
    if (!wait(static_cast<unsigned long>(wait_ms))) {
        qWarning() << "thread did not end within" << wait_ms << "ms; waiting for it";
        log_warn(QStringLiteral("thread did not end within %1 ms; waiting for it").arg(wait_ms));
        wait();
    }
}
