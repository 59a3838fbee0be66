#pragma once

// Helpers for tests that block a link thread while the Ethernet driver's
// slots need the test's event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <future>
#include <utility>

// Runs `work` on its own thread (as a link thread would) and serves this
// thread's event loop until it returns.
template <typename F>
auto run_in_link_thread(F work) -> decltype(work())
{
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return result.get();
}

// Serves the event loop until `done` holds or timeout_ms pass; the result of `done`.
template <typename P>
bool wait_until(P done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Serves the event loop for ms milliseconds.
inline void serve_events(int ms)
{
    wait_until([] { return false; }, ms);
}
