// The application as it is used: the main window connected over Ethernet
// (loopback) to the simulated instrument, with the Lock_in, Numeric, Scope,
// FFT and Plotter windows open, the instrument streaming demodulator records
// at the given rate (and raw samples for the Scope and FFT, as scripts/sim.sh
// starts it). Once on a quiet machine; once with every core kept busy by
// other processes (one busy loop per core, started for load_s seconds and
// killed), watching how the application recovers after they end: the quick
// form loads for 8 s and watches 8 s, the long one loads for a minute, as a
// user's machine may be, and watches 30 s, long enough for memory that a
// backlog took to be given back.
//
// Two more measure the console at rest, in CPU of the whole process
// (process_cpu) and of the GUI thread, as fractions of one core:
// app_connected with only the Lock_in and Numeric windows open at the
// simulator's own rate, and start_page before any connection, where only
// the logo animation and discovery run.
//
// Records are counted where they reach the GUI thread, as every window
// receives them. The simulator's time stamps advance one record period for
// every record it generates, sent or dropped, so every record lost on the
// way (simulator, link, parser) shows as a gap. Records a window drops
// behind that point are counted from the windows themselves where the build
// has that count. Reported:
//   offered_per_s, delivered_per_s  records generated and delivered per
//                                   second over the measured span
//   lost_pct                        share lost on the way to the GUI thread
//   window_dropped                  demodulator records the Lock_in and
//                                   Plotter windows dropped past their
//                                   bound, out of the records delivered to
//                                   them over the span (twice delivered at
//                                   most; the Numeric window picks its
//                                   record on arrival and holds none to
//                                   drop); <window>_dropped each window's
//                                   own count, the Scope's and the FFT's in
//                                   raw samples
//   loss_reports                    log lines that report a loss, and data-
//                                   loss events raised (loss_events)
//   gui_cpu                         GUI thread CPU, fraction of one core
//   peak_rss_mb                     peak resident memory of the process
//   end_rss_mb                      resident memory at the end of the run
//                                   (loaded runs: the end of the watch)
//   recover_s                       loaded runs: seconds from the end of the
//                                   load to the start of the first second
//                                   with under 1 % lost, at least 95 % of the
//                                   rate delivered and the GUI thread under
//                                   half a core (-1: not within the watch)
//   simulator_raised                1 when the simulator ran above the load
//                                   (it stands in for separate hardware)
// Run one configuration per process (--benchmark_filter=.../100000/1), so
// that the peak memory is that run's.

#include "link/analysis_packet_app.h"
#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/communication_app.h"
#include "link/ethernet_driver.h"
#include "lockin/lock_in_interface_app.h"
#include "model/device_state_store.h"
#include "shell/display_application_manager.h"
#include "shell/instrument_type_widget.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/shell/loopback_link.h"
#include "bench/simulator_priority.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/lock_in_font_tools.h"
#include "tools/fft/frequency_spectrum_app.h"
#include "tools/oscilloscope/oscilloscope_display_app.h"
#include "tools/plotter/plotter_display_app.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPushButton>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int warm_up_ms = 4000;
constexpr int quiet_span_ms = 10000;
constexpr int loaded_lead_ms = 2000;
constexpr int quick_recovery_watch_ms = 8000;
constexpr int long_recovery_watch_ms = 30000;
constexpr int long_load_span_ms = 60000;
constexpr int rest_span_ms = 20000;
constexpr int sample_ms = 250;
// The DA2011's record clock: the divider sets the rate.
constexpr double record_clock_hz = 1e6;
constexpr uint64_t stamp_mask = (uint64_t(1) << 40) - 1;
// open_function_window's indexes of the windows that are opened.
constexpr uint opened_windows[] = {1 /*Lock_in*/, 2 /*Numeric*/, 6 /*Scope*/, 7 /*FFT*/, 3 /*Plotter*/};

double thread_cpu_s(pthread_t thread)
{
    clockid_t clock;
    timespec now{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A field of /proc/self/status in kB.
double status_kb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Counts the demodulator records that reach the GUI thread and how far
// their time stamps advanced (unwrapped); the smallest step between two
// records is one record period, so the advance over a span, divided by it,
// is what the instrument generated in that span.
struct record_counter {
    std::atomic<qint64> delivered{0};
    std::atomic<uint64_t> advanced{0};
    std::atomic<uint64_t> step{0};
    std::atomic<qint64> window_dropped{0};
    uint64_t last_stamp = 0;
    bool started = false;

    void take(const app_measure_batch_ptr &batch)
    {
        if (!batch || batch->type != app_measure_signal_info_t::type_demodulator)
            return;
        const auto *records = reinterpret_cast<const rxy_measure_info_t *>(batch->data());
        uint64_t advance = 0;
        uint64_t smallest = step;
        for (uint32_t i = 0; i < batch->count; ++i) {
            const uint64_t stamp = records[i].timestamp & stamp_mask;
            if (started) {
                const uint64_t delta = (stamp - last_stamp) & stamp_mask;
                if (delta > 0 && delta < stamp_mask / 2) {
                    advance += delta;
                    smallest = smallest == 0 ? delta : std::min(smallest, delta);
                }
            }
            started = true;
            last_stamp = stamp;
        }
        step = smallest;
        advanced += advance;
        delivered += batch->count;
    }
};

struct sample {
    double t_s;
    qint64 delivered;
    uint64_t advanced;
    double gui_cpu_s;
    double rss_mb;
    qint64 window_dropped;
};

// One busy loop per core, as separate processes; killed by their ids. A
// loop also ends when the thread that started it does, so a benchmark
// killed or crashed mid-load leaves none spinning: stop() runs before that
// thread ends.
class core_load {
public:
    void start()
    {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        const pid_t parent = getpid();
        for (long i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Between fork and the loop: async-signal-safe calls only. A
                // parent gone before the request leaves the loop unbound.
                if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                    _exit(127);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                pids.push_back(pid);
        }
    }
    void stop()
    {
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        for (pid_t pid : pids)
            waitpid(pid, nullptr, 0);
        pids.clear();
    }
    ~core_load() { stop(); }

private:
    std::vector<pid_t> pids;
};

instrument_type_widget *ethernet_card(const main_window &window)
{
    for (instrument_type_widget *card : window.page_manager()->cards()) {
        if (!card->ethernet_address().isEmpty())
            return card;
    }
    return nullptr;
}

int log_lines_with(const QList<QByteArray> &needles)
{
    QFile log(QStringLiteral("log/ktx.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        for (const QByteArray &needle : needles) {
            if (line.contains(needle)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

const QList<QByteArray> loss_lines{"buffer full", "fell behind", "dropped"};

struct window_drop_counts {
    qint64 lock_in = 0, plotter = 0, scope = 0, fft = 0;
    qint64 demodulator() const { return lock_in + plotter; }
};

template <typename app_type>
qint64 dropped_by(system_initializations &init, int slot)
{
    auto *app = qobject_cast<app_type *>(init.window_table()[slot].data());
    return app ? app->intake().dropped() : 0;
}

window_drop_counts window_drops(system_initializations &init)
{
    using manager = display_application_manager;
    return {dropped_by<lock_in_interface_app>(init, manager::lock_in_slot),
            dropped_by<plotter_display_app>(init, manager::plotter_slot),
            dropped_by<oscilloscope_display_app>(init, manager::oscilloscope_slot),
            dropped_by<frequency_spectrum_app>(init, manager::fft_slot)};
}

// Runs the event loop as the application does, blocked until an event comes
// (QTest::qWait instead wakes every 10 ms, which alone costs about 1 % of a
// core).
void run_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double process_cpu_s()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The main window, shown and connected to the started simulator; null, with
// the state's error set, when that fails.
std::unique_ptr<main_window> connected_window(benchmark::State &state, sim_test_peer &sim)
{
    point_ethernet_at(sim.udp_port, sim.tcp_port);
    auto window = std::make_unique<main_window>();
    window->show();
    system_initializations *init = window->initializations();
    if (!QTest::qWaitFor([&] { return ethernet_card(*window) != nullptr; }, 20000)) {
        state.SkipWithError("instrument not discovered");
        return nullptr;
    }
    QTest::mouseClick(ethernet_card(*window)->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
                      Qt::LeftButton);
    if (!QTest::qWaitFor(
            [&] { return init->link_controller()->current_link_state() == communication_app::link_connected_idle; },
            30000)) {
        state.SkipWithError("no connection");
        return nullptr;
    }
    return window;
}

// CPU of the process and of the GUI thread over `ms` of running events.
void measure_rest(benchmark::State &state, int ms)
{
    const pthread_t gui_thread = pthread_self();
    const double process_before = process_cpu_s();
    const double gui_before = thread_cpu_s(gui_thread);
    const auto begin = std::chrono::steady_clock::now();
    run_events_for(ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (auto _ : state) {
        state.SetIterationTime(seconds);
        state.counters["process_cpu"] = (process_cpu_s() - process_before) / seconds;
        state.counters["gui_cpu"] = (thread_cpu_s(gui_thread) - gui_before) / seconds;
        state.counters["end_rss_mb"] = status_kb("VmRSS:") / 1024.0;
    }
}

void app_connected(benchmark::State &state)
{
    sim_test_peer sim;
    if (!sim.start(QStringLiteral("DA2011"), {"--no-pty"})) {
        state.SkipWithError("simulated instrument did not start");
        return;
    }
    std::unique_ptr<main_window> window = connected_window(state, sim);
    if (!window)
        return;
    for (uint index : {1u /*Lock_in*/, 2u /*Numeric*/})
        window->initializations()->display_manager()->open_function_window(index);
    run_events_for(warm_up_ms);
    measure_rest(state, rest_span_ms);
    window.reset();
}

void start_page(benchmark::State &state)
{
    QUdpSocket nobody;
    nobody.bind(QHostAddress(QHostAddress::LocalHost), 0);
    point_ethernet_at(nobody.localPort(), 1);
    auto window = std::make_unique<main_window>();
    window->show();
    run_events_for(warm_up_ms);
    measure_rest(state, rest_span_ms);
    window.reset();
}

void app_as_used(benchmark::State &state)
{
    const double rate = double(state.range(0));
    const bool loaded = state.range(1) != 0;
    const int load_span_ms = int(state.range(2)) * 1000;
    const int recovery_watch_ms = load_span_ms >= long_load_span_ms ? long_recovery_watch_ms : quick_recovery_watch_ms;
    const int divider = int(record_clock_hz / rate);

    sim_test_peer sim;
    if (!sim.start(QStringLiteral("DA2011"), {"--no-pty", "--max-adc-rate", "400000", "--max-rate",
                                              QString::number(rate, 'f', 0), "--reuse-frame-values"})) {
        state.SkipWithError("simulated instrument did not start");
        return;
    }
    const bool simulator_raised = raise_simulator_priority(sim.process_id());
    std::unique_ptr<main_window> window = connected_window(state, sim);
    if (!window)
        return;
    system_initializations *init = window->initializations();
    // Counted from the first batch on, after the windows' own connections: a
    // batch reaches the counter right after the windows took it, so the
    // windows' drops read there belong to the records counted so far.
    record_counter counter;
    QObject receiver;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                     [&counter, init](QSharedPointer<app_measure_signal_info_t> batch) {
                         counter.take(batch);
                         counter.window_dropped = window_drops(*init).demodulator();
                     });
    int loss_events = 0;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::data_lose_signal, &receiver,
                     [&loss_events](app_config_signal_info_t info) {
                         for (const auto &event : qAsConst(info.events))
                             loss_events += event.second == QLatin1String("1") ? 1 : 0;
                     });
    run_events_for(1000);
    for (uint index : opened_windows)
        init->display_manager()->open_function_window(index);
    run_events_for(1000);

    int32_t stored_divider = divider;
    device_state_store().set_lock_in_parameter(&stored_divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    app_config_signal_info_t divider_command;
    divider_command.type = app_config_signal_info_t::sender_display;
    divider_command.events.append({app_event_command, QStringLiteral("HTSI%1").arg(divider)});
    init->link_controller()->communication_app_tranfser_write_slot(divider_command);
    // The record period is learnt anew at the rate set now: a smaller step
    // seen at the instrument's earlier rate would count records never offered.
    counter.step = 0;

    run_events_for(warm_up_ms);
    if (counter.delivered == 0) {
        state.SkipWithError("no records reached the windows");
        return;
    }

    // The sampler thread keeps time and drives the load, so that neither
    // depends on the GUI thread it watches.
    const pthread_t gui_thread = pthread_self();
    const int loss_lines_before = log_lines_with(loss_lines);
    const int loss_events_before = loss_events;
    const double sim_dropped_before = double(sim.dropped_records());
    const window_drop_counts drops_before = window_drops(*init);
    std::vector<sample> samples;
    std::atomic<bool> done{false};
    const int total_ms = loaded ? loaded_lead_ms + load_span_ms + recovery_watch_ms : quiet_span_ms;
    std::thread sampler([&] {
        core_load load;
        const auto begin = std::chrono::steady_clock::now();
        bool load_started = false;
        bool load_stopped = false;
        for (int step = 0; step * sample_ms <= total_ms; ++step) {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(step * sample_ms));
            const int at_ms = step * sample_ms;
            if (loaded && !load_started && at_ms >= loaded_lead_ms) {
                load.start();
                load_started = true;
            }
            if (loaded && !load_stopped && at_ms >= loaded_lead_ms + load_span_ms) {
                load.stop();
                load_stopped = true;
            }
            samples.push_back({at_ms / 1000.0, counter.delivered.load(), counter.advanced.load(),
                               thread_cpu_s(gui_thread), status_kb("VmRSS:") / 1024.0,
                               counter.window_dropped.load()});
        }
        load.stop();
        done = true;
    });
    while (!done)
        run_events_for(50);
    sampler.join();
    run_events_for(500);

    const auto span = [&](size_t from, size_t to) {
        const sample &a = samples[from];
        const sample &b = samples[to];
        const double seconds = b.t_s - a.t_s;
        struct result {
            double delivered_per_s, lost, gui_cpu;
        };
        const double delivered = double(b.delivered - a.delivered);
        const double offered = double(b.advanced - a.advanced) / double(std::max<uint64_t>(1, counter.step));
        return result{delivered / seconds, std::max(0.0, offered - delivered), (b.gui_cpu_s - a.gui_cpu_s) / seconds};
    };
    const size_t per_second = size_t(1000 / sample_ms);
    const size_t last = samples.size() - 1;
    for (auto _ : state) {
        const auto all = span(0, last);
        const double lost_total = all.lost;
        const double delivered_total = all.delivered_per_s * (samples[last].t_s - samples[0].t_s);
        state.SetIterationTime(samples[last].t_s);
        state.counters["offered_per_s"] = (delivered_total + lost_total) / samples[last].t_s;
        state.counters["delivered_per_s"] = all.delivered_per_s;
        state.counters["lost_pct"] = 100.0 * lost_total / std::max(1.0, delivered_total + lost_total);
        state.counters["gui_cpu"] = all.gui_cpu;
        double peak_rss = 0;
        for (const sample &s : samples)
            peak_rss = std::max(peak_rss, s.rss_mb);
        state.counters["rss_max_mb"] = peak_rss;
        state.counters["peak_rss_mb"] = status_kb("VmHWM:") / 1024.0;
        state.counters["end_rss_mb"] = samples[last].rss_mb;
        state.counters["window_dropped"] = double(samples[last].window_dropped - samples[0].window_dropped);
        const window_drop_counts drops_after = window_drops(*init);
        state.counters["lock_in_dropped"] = double(drops_after.lock_in - drops_before.lock_in);
        state.counters["plotter_dropped"] = double(drops_after.plotter - drops_before.plotter);
        state.counters["scope_dropped"] = double(drops_after.scope - drops_before.scope);
        state.counters["fft_dropped"] = double(drops_after.fft - drops_before.fft);
        state.counters["loss_reports"] = log_lines_with(loss_lines) - loss_lines_before;
        state.counters["loss_events"] = loss_events - loss_events_before;
        state.counters["sim_dropped"] = double(sim.dropped_records()) - sim_dropped_before;
        state.counters["simulator_raised"] = simulator_raised ? 1 : 0;
        if (!loaded)
            continue;
        const size_t load_from = size_t(loaded_lead_ms / sample_ms);
        const size_t load_to = size_t((loaded_lead_ms + load_span_ms) / sample_ms);
        const auto under_load = span(load_from, load_to);
        state.counters["load_delivered_per_s"] = under_load.delivered_per_s;
        state.counters["load_lost"] = under_load.lost;
        state.counters["load_gui_cpu"] = under_load.gui_cpu;
        double recover = -1;
        for (size_t from = load_to; from + per_second <= last; ++from) {
            const auto second = span(from, from + per_second);
            if (second.lost <= 0.01 * rate && second.delivered_per_s >= 0.95 * rate && second.gui_cpu < 0.5) {
                recover = samples[from].t_s - samples[load_to].t_s;
                break;
            }
        }
        state.counters["recover_s"] = recover;
        const auto after = span(load_to + 4 * per_second, last);
        state.counters["after_delivered_per_s"] = after.delivered_per_s;
        state.counters["after_gui_cpu"] = after.gui_cpu;
    }
    window.reset();
}

} // namespace

BENCHMARK(app_as_used)
    ->ArgNames({"rate", "loaded", "load_s"})
    ->Args({100000, 0, 0})
    ->Args({200000, 0, 0})
    ->Args({100000, 1, 8})
    ->Args({200000, 1, 8})
    ->Args({100000, 1, 60})
    ->Args({200000, 1, 60})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(app_connected)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(start_page)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    // The settings pages a run saves on closing ("last") would be loaded by
    // the next run: each process starts from the factory pages.
    QTemporaryDir working_directory;
    if (!working_directory.isValid() || !QDir::setCurrent(working_directory.path()))
        return 1;
    lock_in_font_tools::install_font_substitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
