#pragma once

// Ends the test process with a message when a step that must end does not.
// It catches hangs, not slowness: the limit is far above anything a loaded
// machine needs, and a test never asserts how long a step took.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// How long a test waits for what must happen before it gives up; only a
// hang takes this long.
constexpr int watchdog_ms = 60000;

class hang_watchdog {
public:
    static constexpr int default_limit_s = 120;

    explicit hang_watchdog(std::string what, int limit_s = default_limit_s)
        : guard([this, what = std::move(what), limit_s] {
            std::unique_lock<std::mutex> lock(mutex);
            if (wake.wait_for(lock, std::chrono::seconds(limit_s), [this] { return disarmed; }))
                return;
            std::fprintf(stderr, "hang: %s did not end within %d s\n", what.c_str(), limit_s);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        })
    {
    }

    ~hang_watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            disarmed = true;
        }
        wake.notify_all();
        guard.join();
    }

    hang_watchdog(const hang_watchdog &) = delete;
    hang_watchdog &operator=(const hang_watchdog &) = delete;

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool disarmed = false;
    std::thread guard;
};
