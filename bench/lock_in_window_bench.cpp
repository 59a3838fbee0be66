// The lock-in window for the DA2011's own description (the test fixture),
// docked and shown offscreen. The rebuild a connection runs: the slot (the
// nineteen builders, the window's wiring of every panel and the immediate
// refresh of the all view), then the whole stall with what the event loop
// does right after it (the deletion of the previous build's panels, layouts,
// polish and the paint of the new panels), and the deletion alone. One
// refresh tick of the all view: the read-back offers of every shown value
// with the store unchanged (an unchanged value changes no widget, so nothing
// is painted), beside the immediate refresh of a view switch and the bare
// store reads of the same values. Between iterations the event loop runs
// out of the timing, as it does between the window's ticks.
// Run with QT_QPA_PLATFORM=offscreen.

#include "lockin/lock_in_display_hs_manager.h"

#include "model/instrument_description.h"
#include "model/instrument_description_reader.h"

#include <QApplication>
#include <QFile>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

bool describe_da2011()
{
    QFile file(QStringLiteral(LOCKIN_BENCH_DATA_DIR "/da2011_capability.json"));
    instrument_description parsed;
    if (!file.open(QIODevice::ReadOnly) || !instrument_description_parse_json(parsed, file.readAll()))
        return false;
    QMutexLocker locker(&instrument_description_mutex());
    instrument_description_instance() = parsed;
    return true;
}

void delete_removed_panels()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Everything posted runs, the old panels' deletion included.
void run_event_loop()
{
    QApplication::processEvents();
    delete_removed_panels();
}

// The window docked in a pane and shown, built once.
struct docked_lock_in {
    QTabWidget pane;
    lock_in_display_hs_manager *window = new lock_in_display_hs_manager(nullptr, QString());

    docked_lock_in()
    {
        pane.addTab(window, QStringLiteral("Lock_in"));
        pane.resize(1400, 600);
        pane.show();
        window->interface_rebuild_slot(QString());
        run_event_loop();
    }
};

void rebuild(benchmark::State &state)
{
    docked_lock_in lock_in;
    for (auto _ : state) {
        lock_in.window->interface_rebuild_slot(QString());
        state.PauseTiming();
        run_event_loop();
        state.ResumeTiming();
    }
    state.SetLabel("19 builders, wiring, all view set");
}

void rebuild_stall(benchmark::State &state)
{
    docked_lock_in lock_in;
    for (auto _ : state) {
        lock_in.window->interface_rebuild_slot(QString());
        run_event_loop();
    }
    state.SetLabel("the slot and the event loop after it");
}

// The first rebuild of a new window: style sheets parsed, resources loaded.
void cold_rebuild(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<QTabWidget>();
        auto *window = new lock_in_display_hs_manager(nullptr, QString());
        pane->addTab(window, QStringLiteral("Lock_in"));
        pane->show();
        state.ResumeTiming();
        window->interface_rebuild_slot(QString());
        state.PauseTiming();
        pane.reset();
        run_event_loop();
        state.ResumeTiming();
    }
}

void delete_previous_build(benchmark::State &state)
{
    docked_lock_in lock_in;
    for (auto _ : state) {
        state.PauseTiming();
        lock_in.window->interface_rebuild_slot(QString());
        QApplication::processEvents();
        state.ResumeTiming();
        delete_removed_panels();
    }
}

void all_view_tick(benchmark::State &state)
{
    docked_lock_in lock_in;
    for (auto _ : state)
        lock_in.window->flush_control_status();
}

void all_view_switch(benchmark::State &state)
{
    docked_lock_in lock_in;
    for (auto _ : state)
        lock_in.window->control_status_parameter_set(0);
}

// The values the all view shows, read from the store and nothing offered.
void all_view_store_reads(benchmark::State &state)
{
    docked_lock_in lock_in;
    lock_in_display_ui_manager &m = lock_in.window->ui_manager();
    for (auto _ : state) {
        for (int n = 0; n < 2; ++n) {
            benchmark::DoNotOptimize(m.signal_in_record(n));
            benchmark::DoNotOptimize(m.ref_in_record(n));
            benchmark::DoNotOptimize(m.osc_record(n));
            benchmark::DoNotOptimize(m.sine_out_record(n));
            benchmark::DoNotOptimize(m.modulation_enable(n));
        }
        for (int n = 0; n < 8; ++n) {
            benchmark::DoNotOptimize(m.multi_freq_record(n));
            benchmark::DoNotOptimize(m.demodulator_record(n));
        }
        benchmark::DoNotOptimize(m.trigger_record());
    }
}

BENCHMARK(rebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(rebuild_stall)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(cold_rebuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(delete_previous_build)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(all_view_tick)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(all_view_switch)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(all_view_store_reads)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The captions and lines of the form are Qt Quick items, drawn in software as by the program.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    if (!describe_da2011())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
