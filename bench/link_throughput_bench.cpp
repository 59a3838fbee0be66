// The whole receive path under a stated load: the simulated instrument
// offers demodulator records over TCP on loopback, paced at a fixed rate or
// flooding as fast as the link takes them; the link controller's sample
// thread reads them, the analysis thread cuts and decodes them, and the
// batches arrive in this (GUI) thread, as in the application.
//
// The simulator's time stamps advance by one record period for every record
// it generates, sent or dropped for want of room on the link, so every record
// lost anywhere on the way shows as a gap; the simulator also counts the
// records it dropped itself. Per benchmark: one connection,
// a warm-up, then several measuring windows. Reported: offered and delivered
// records per second, records lost, the lowest window's delivery (a path that
// collapses under backlog shows there), the CPU of each thread as a fraction
// of one core (the simulator's own process too), the peak resident memory of
// this process, and how often the data-loss state was raised. Run under a
// load of its own, the simulator is raised above it (simulator_raised).
//
// Leaves out: the display windows. The GUI-thread receiver only reads each
// record's time stamp, where the windows would copy the records.
//
// Run with --benchmark_filter=paced or =flood; flood_60s checks the flood
// for a minute.

#include "link/analysis_packet_app.h"
#include "link/analysis_packet_thread.h"
#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/communication_sample_thread.h"
#include "link/ethernet_driver.h"
#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "tests/shell/loopback_link.h"
#include "bench/simulator_priority.h"
#include "tests/sim/sim_test_peer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int warm_up_ms = 2000;
constexpr uint64_t stamp_mask = (uint64_t(1) << 40) - 1;
// DA2011: 200 MHz DDS clock, 1 MHz record clock; with divider 1 the time
// stamps of consecutive records lie 200 ticks apart.
constexpr int divider = 1;
constexpr uint64_t stamp_step = 200;
// The simulated instrument's send FIFO: records that find no room in it are
// dropped. About 100 ms at a million records per second, so that a simulator
// held up by the scheduler does not drop a whole burst.
constexpr int simulator_backlog_bytes = 16 << 20;

double thread_cpu_s(pthread_t thread)
{
    clockid_t clock;
    timespec now{};
    if (thread == pthread_t(0) || pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// User plus system time of a process, from /proc.
double process_cpu_s(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses: utime is the 12th, stime the 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Runs this thread's event loop, as the application's GUI thread does.
// (QTest::qWait would sleep 10 ms between its event passes and leave the
// socket unread meanwhile.)
void run_event_loop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double resident_mb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Records as they reach the GUI thread, and the records the simulator made
// for them: every time stamp is one step after the one before.
struct record_counter {
    qint64 delivered = 0;
    qint64 offered = 0;
    qint64 simulator_dropped = 0; // up to the newest delivered record
    uint64_t last = 0;
    bool started = false;

    void add(const app_measure_signal_info_t &batch)
    {
        for (uint32_t i = 0; i < batch.count; ++i) {
            uint64_t stamp;
            std::memcpy(&stamp,
                        batch.data() + i * sizeof(rxy_measure_info_t) + offsetof(rxy_measure_info_t, timestamp),
                        sizeof stamp);
            offered += started ? qint64(((stamp - last) & stamp_mask) / stamp_step) : 1;
            last = stamp;
            started = true;
            ++delivered;
        }
    }
};

struct cpu_reading {
    double sample, response, analysis, gui, simulator;
};

// The application's objects and threads of the receive path.
struct pipeline {
    communication_app app;
    analysis_packet_app analysis;
    analysis_packet_thread analysis_thread{nullptr, nullptr, 50, &analysis};
    QObject receiver;
    std::atomic<pthread_t> sample_id{0}, response_id{0}, analysis_id{0};
    // Declared last: their destructors join them before the rest goes.
    communication_sample_thread sample{nullptr, nullptr, communication_sample_thread::default_sleep_interval_ms, &app};
    communication_response_thread response{nullptr, communication_response_thread::default_sleep_interval_ms, &app};

    ~pipeline()
    {
        app.communication_app_disconnect_device_set_slot();
        (void)QTest::qWaitFor([&] { return app.current_link_state() == communication_app::link_idle_poll; }, 3000);
        analysis_thread.exit();
        analysis_thread.wait();
    }
};

// The receive path against one simulated instrument.
class receive_path {
public:
    bool start(double offered_per_s, benchmark::State &state)
    {
        // Values reused within a tick keep the simulator well ahead of the
        // path it feeds; 8 MiB per 10 ms tick lets a flood offer up to about
        // 5 million records per second.
        QStringList options{"--no-pty", "--config-interval-ms", "100000", "--backlog-bytes",
                            QString::number(simulator_backlog_bytes), "--reuse-frame-values",
                            "--flood-tick-bytes", QString::number(8 << 20)};
        if (offered_per_s > 0)
            options << "--max-rate" << QString::number(offered_per_s, 'f', 0);
        else
            options << "--flood";
        if (!sim.start(QStringLiteral("DA2011"), options)) {
            state.SkipWithError("simulated instrument did not start");
            return false;
        }
        simulator_raised = raise_simulator_priority(sim.process_id());
        // Read by the Ethernet driver when it is made, with the pipeline.
        point_ethernet_at(9, sim.tcp_port);
        qRegisterMetaType<QSharedPointer<app_measure_signal_info_t>>("QSharedPointer<app_measure_signal_info_t>");
        int32_t stored_divider = divider;
        device_state_store().set_lock_in_parameter(&stored_divider, cfg_lock_in_trigger_rate_divider, 0, 0);

        path = std::make_unique<pipeline>();
        path->analysis.moveToThread(&path->analysis_thread);
        wire();
        path->sample.start(communication_sample_thread::start_priority);
        path->response.start(communication_response_thread::start_priority);
        path->analysis_thread.start(QThread::HighPriority);

        communication_app &app = path->app;
        app.communication_app_connect_device_set_slot(QStringLiteral("127.0.0.1"), 1);
        if (!QTest::qWaitFor([&] { return app.current_link_state() == communication_app::link_connected_idle; },
                             20000)) {
            state.SkipWithError("no connection");
            return false;
        }
        app_config_signal_info_t divider_command;
        divider_command.type = app_config_signal_info_t::sender_display;
        divider_command.events.append({app_event_command, QStringLiteral("HTSI%1").arg(divider)});
        app.communication_app_tranfser_write_slot(divider_command);
        app.communication_app_xy_tranfser_start_slot();
        run_event_loop(warm_up_ms);
        return true;
    }

    cpu_reading cpu() const
    {
        return {thread_cpu_s(path->sample_id), thread_cpu_s(path->response_id), thread_cpu_s(path->analysis_id),
                thread_cpu_s(pthread_self()), process_cpu_s(sim.process_id())};
    }

    qint64 simulator_dropped() { return sim.dropped_records(); }

    record_counter counter;
    int loss_reports = 0;
    bool simulator_raised = false;

private:
    void wire()
    {
        communication_app &app = path->app;
        analysis_packet_app &analysis = path->analysis;
        analysis.attach_link(&app);
        // Direct connections that only learn which thread emits.
        pipeline *p = path.get();
        QObject::connect(&app, &communication_app::communication_app_sample_data_signal, &app,
                         [p](const QByteArray &) { p->sample_id = pthread_self(); }, Qt::DirectConnection);
        QObject::connect(&app, &communication_app::communication_app_connect_result_signal, &app,
                         [p](uchar, const QString &) { p->response_id = pthread_self(); }, Qt::DirectConnection);
        QObject::connect(&analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &analysis,
                         [p](const QSharedPointer<app_measure_signal_info_t> &) { p->analysis_id = pthread_self(); },
                         Qt::DirectConnection);
        QObject::connect(&analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &p->receiver,
                         [this](QSharedPointer<app_measure_signal_info_t> batch) {
                             if (batch)
                                 counter.add(*batch);
                         });
        QObject::connect(&analysis, &analysis_packet_app::data_lose_signal, &p->receiver,
                         [this](const app_config_signal_info_t &info) {
                             if (!info.events.isEmpty() && info.events.first().second == QLatin1String("1"))
                                 ++loss_reports;
                         });
    }

    // Declared first: the pipeline goes before the simulated instrument.
    sim_test_peer sim;
    std::unique_ptr<pipeline> path;
};

void measure(benchmark::State &state, double offered_per_s, int window_ms)
{
    receive_path path;
    if (!path.start(offered_per_s, state))
        return;
    qint64 delivered = 0;
    qint64 offered = 0;
    qint64 simulator_dropped = 0;
    double seconds = 0;
    double lowest_window_per_s = -1;
    double peak_rss_mb = 0;
    cpu_reading used{};
    int window = 0;
    for (auto _ : state) {
        const record_counter before = path.counter;
        const qint64 dropped_before = path.simulator_dropped();
        const cpu_reading cpu_before = path.cpu();
        QElapsedTimer wall;
        wall.start();
        run_event_loop(window_ms);
        const double s = double(wall.nsecsElapsed()) / 1e9;
        const cpu_reading cpu_after = path.cpu();
        const qint64 dropped = path.simulator_dropped() - dropped_before;
        state.SetIterationTime(s);

        const qint64 got = path.counter.delivered - before.delivered;
        const qint64 made = path.counter.offered - before.offered;
        const double rss = resident_mb();
        delivered += got;
        offered += made;
        simulator_dropped += dropped;
        seconds += s;
        lowest_window_per_s = lowest_window_per_s < 0 ? got / s : std::min(lowest_window_per_s, got / s);
        peak_rss_mb = std::max(peak_rss_mb, rss);
        used.sample += cpu_after.sample - cpu_before.sample;
        used.response += cpu_after.response - cpu_before.response;
        used.analysis += cpu_after.analysis - cpu_before.analysis;
        used.gui += cpu_after.gui - cpu_before.gui;
        used.simulator += cpu_after.simulator - cpu_before.simulator;
        std::fprintf(stderr, "  window %2d: offered %8.0f/s delivered %8.0f/s lost %8lld (in the simulator %8lld) "
                     "rss %6.1f MB\n", ++window, made / s, got / s, static_cast<long long>(made - got),
                     static_cast<long long>(dropped), rss);
    }
    if (seconds <= 0)
        return;
    state.counters["offered_per_s"] = double(offered) / seconds;
    state.counters["delivered_per_s"] = double(delivered) / seconds;
    state.counters["lost"] = double(offered - delivered);
    // Dropped by the simulator because its FIFO was full: the reader fell
    // behind by more than the FIFO holds, or the simulator itself stalled.
    state.counters["lost_in_simulator"] = double(simulator_dropped);
    state.counters["simulator_raised"] = path.simulator_raised ? 1 : 0;
    state.counters["lowest_window_per_s"] = lowest_window_per_s;
    state.counters["loss_reports"] = path.loss_reports;
    state.counters["cpu_sample"] = used.sample / seconds;
    state.counters["cpu_response"] = used.response / seconds;
    state.counters["cpu_analysis"] = used.analysis / seconds;
    state.counters["cpu_gui"] = used.gui / seconds;
    state.counters["cpu_simulator"] = used.simulator / seconds;
    state.counters["peak_rss_mb"] = peak_rss_mb;
}

void paced(benchmark::State &state)
{
    measure(state, double(state.range(0)), 2000);
}

void flood(benchmark::State &state)
{
    measure(state, 0, 2000);
}

void flood_60s(benchmark::State &state)
{
    measure(state, 0, 5000);
}

BENCHMARK(paced)->Arg(100000)->Arg(200000)->Arg(400000)->Arg(800000)->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(flood)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(flood_60s)->Iterations(12)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
