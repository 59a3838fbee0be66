#pragma once

// Runs the leak check once the threads the test program ended have left,
// before static destruction; the check at exit then does not run again.
// At exit the sanitizer stops every thread and reads its stack and TLS,
// while Qt's global thread pool ends its idle threads only in its static
// destructor: a thread caught in the middle of leaving has crashed the
// sanitizer's tracer after every test had passed. Here the pooled threads
// still sleep and every joined thread is gone, so nothing is half-ended.

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

inline void check_leaks_once_threads_settle()
{
#if defined(__SANITIZE_ADDRESS__)
    using namespace std::chrono_literals;
    const auto threads = [] {
        std::error_code error;
        const std::filesystem::directory_iterator tasks("/proc/self/task", error);
        return error ? 0 : std::distance(tasks, std::filesystem::directory_iterator());
    };
    // A joined thread leaves the task list once it has wholly ended; the
    // count holding for 20 ms means none is still on its way out.
    auto count = threads();
    for (auto steady = 0ms, waited = 0ms; steady < 20ms && waited < 2s; waited += 5ms) {
        std::this_thread::sleep_for(5ms);
        const auto now = threads();
        steady = now == count ? steady + 5ms : 0ms;
        count = now;
    }
    __lsan_do_leak_check();
#endif
}
