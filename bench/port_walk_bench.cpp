// How long the walk for a port's holders keeps its caller after a request
// (a connect) comes, on a process table the size of a busy server's.
//
// port_walk/N/request: port_holders walks a table of N processes laid out
// as /proc in a temporary folder, each with four descriptors on /dev/null;
// none holds the port, so an uncut walk visits all of them.
// request = 0: the whole walk, the baseline. request = 1: another thread
// raises the request half the baseline's time after the walk began;
// "after_request_ms" is the time from the request to the walk's return,
// "visited" how many processes the walk looked into at all. Wall clock,
// manual time = the whole call; the table is walked once before timing
// (warm dentry cache).
// Leaves out: the system's /proc, whose entries the kernel builds on each
// read and which costs more per process than a tmpfs folder; lock files
// (an empty folder); a cold cache.

#include "link/port_holders.h"
#include "tests/common/fake_process_table.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

const QString port = QStringLiteral("/dev/zero");

double ms_between(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double whole_walk_ms()
{
    const auto began = clock_type::now();
    port_holders::held_by_another_program(port);
    return ms_between(began, clock_type::now());
}

void port_walk(benchmark::State &state)
{
    const QTemporaryDir no_lock_files;
    const QStringList folders_before = port_holders::set_lock_folders_for_tests({no_lock_files.path()});
    fake_process_table table(int(state.range(0)));
    process_walk_watch walk(table);
    if (!no_lock_files.isValid() || !table.valid() || !walk.valid()) {
        state.SkipWithError("no process table");
        port_holders::set_lock_folders_for_tests(folders_before);
        return;
    }
    const bool request = state.range(1) != 0;
    const double baseline_ms = whole_walk_ms();
    double after_request_ms = 0;
    double visited = 0;
    for (auto _ : state) {
        walk.visited();
        const size_t visited_before = walk.visited().size();
        std::atomic<bool> requested{false};
        clock_type::time_point requested_at;
        const auto began = clock_type::now();
        std::thread requester;
        if (request) {
            requester = std::thread([&] {
                std::this_thread::sleep_until(began + std::chrono::microseconds(qint64(baseline_ms * 500)));
                requested_at = clock_type::now();
                requested = true;
            });
        }
        port_holders::held_by_another_program(port, [&] { return requested.load(); });
        const auto ended = clock_type::now();
        if (requester.joinable())
            requester.join();
        state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
        if (request)
            after_request_ms += requested ? ms_between(requested_at, ended) : 0;
        visited += double(walk.visited().size() - visited_before);
    }
    state.counters["baseline_ms"] = baseline_ms;
    state.counters["after_request_ms"] = benchmark::Counter(after_request_ms, benchmark::Counter::kAvgIterations);
    state.counters["visited"] = benchmark::Counter(visited, benchmark::Counter::kAvgIterations);
    port_holders::set_lock_folders_for_tests(folders_before);
}

BENCHMARK(port_walk)
    ->ArgsProduct({{1000, 6000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
