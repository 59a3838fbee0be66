// One running tick of the oscilloscope window with a 32768-sample capture
// (the longest the DA2011 offers) and four measurement tiles: the capture
// copy, the four measurements, then the queued slots as the event loop runs
// them after the tick (the software trigger, the time axis and data of the
// 16384 points shown, the auto range and the chart's replot into its buffer,
// markers, overload label, panel read-back); the second figure also lets the
// chart widget paint. Beside it the parts alone and a bare memcpy of the
// capture's raw samples. Samples are handed in before each tick, outside the
// timing, as the display app hands them in between ticks; the reported tick
// also counts the instrument's report after them.
// Run with QT_QPA_PLATFORM=offscreen.

#include "bench/docked_tool_window.h"
#include "tools/oscilloscope/measure_menu.h"
#include "tools/oscilloscope/osci_menu.h"
#include "tools/oscilloscope/oscilloscope_hs_manager.h"
#include "tools/oscilloscope/oscilloscope_trigger.h"
#include "tools/oscilloscope/scope_measurements.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/sys_config_types.h"

#include <QApplication>
#include <QMutexLocker>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int capture_length = 32768;
constexpr int divider_500_khz = 8;
const QList<int> four_tiles = {measure_menu::frequency_mode, measure_menu::period_mode, measure_menu::mean_mode,
                               measure_menu::peak_peak_mode};

constexpr double sine_volts = 0.5;

QVector<double> values_of(const QVector<scope_measure_info_t> &samples)
{
    QVector<double> values(samples.size());
    for (int k = 0; k < samples.size(); ++k)
        values[k] = samples[k].first;
    return values;
}

void describe_instrument()
{
    QMutexLocker locker(&instrument_description_mutex());
    instrument_description &d = instrument_description_instance();
    d.model = QStringLiteral("DA2011");
    d.instrument_channels = 2;
    d.dma_adc_clock.value = 4e6;
    d.scope.sample_rate_h = QStringList({"4 MHz", "2 MHz", "1 MHz", "500 kHz"});
    d.scope.sample_rate_l = QStringList({"312.5 kHz"});
    d.scope.sample_length = QStringList({"16384", "8192", "4096"});
    d.scope.trigger_source = QStringList({"Sigin1", "Sigin2", "Auxin1"});
}

// The window built, docked and shown, the store set for 500 kHz and a
// capture of 32768 samples, its four tiles made.
struct docked_scope : docked_tool_window<oscilloscope_hs_manager> {
    QVector<scope_measure_info_t> samples = noisy_sine(capture_length, sine_volts);

    docked_scope() : docked_tool_window(QStringLiteral("Scope"), prepare) {}

    static void prepare(oscilloscope_hs_manager &window)
    {
        device_state_store store;
        int32_t value = capture_length;
        store.set_oscilloscope_parameter(&value, cfg_scope_length, 0);
        value = divider_500_khz;
        store.set_oscilloscope_parameter(&value, cfg_scope_rate_divider, 0);
        window.interface_rebuild_slot(QString());
        for (const int kind : four_tiles)
            window.ui_manager()->menu()->add_measure_unit(kind);
    }
};

// The tick with the capture's samples in; with the instrument's report after
// them in the store (range 1), as while the instrument streams, the capture
// is drawn in it, where without a report it only waits.
void tick(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    const bool reported = state.range(1) != 0;
    docked_scope scope;
    for (auto _ : state) {
        state.PauseTiming();
        scope.window->sample_data_append(scope.samples);
        if (reported)
            device_state_store().count_config_block();
        state.ResumeTiming();
        scope.tick(paint);
    }
    state.SetLabel(std::string(reported ? "reported, " : "") + (paint ? "and the widget's paint" : "queued slots and replot"));
}

// The first tick of a newly built window: an empty chart takes its first capture.
void cold_tick(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = std::make_unique<docked_scope>();
        scope->window->sample_data_append(scope->samples);
        state.ResumeTiming();
        scope->tick(true);
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
}

// Found at the first crossing past the centre, or, with the level above the
// waveform, not found after the whole middle half.
void trigger_search(benchmark::State &state)
{
    const QVector<double> capture = values_of(noisy_sine(capture_length, sine_volts));
    const double level = state.range(0) != 0 ? 1.0 : 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(oscilloscope_trigger::software_trigger_search(capture, level, 0));
    state.SetLabel(state.range(0) != 0 ? "no trigger" : "trigger found");
}

void four_measurements(benchmark::State &state)
{
    const QVector<double> capture = values_of(noisy_sine(capture_length, sine_volts));
    for (auto _ : state)
        benchmark::DoNotOptimize(scope_measurements::compute(four_tiles, capture, 500000.0, 0, false));
}

void bare_memcpy(benchmark::State &state)
{
    const QVector<scope_measure_info_t> samples = noisy_sine(capture_length, sine_volts);
    QVector<scope_measure_info_t> copy(samples.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), samples.constData(), size_t(samples.size()) * sizeof(scope_measure_info_t));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(tick)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(cold_tick)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(trigger_search)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(four_measurements)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(bare_memcpy)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(argc, argv, describe_instrument);
}
