// One running tick of the FFT window with N = 32768 raw samples (Hanning):
// the block copy, the windowed transform in dB, then the queued slots as the
// event loop runs them after the tick (the 16384 points drawn, the auto
// range and the chart's replot into its buffer, markers, overload label,
// panel read-back); the second figure also lets the chart widget paint.
// One spectrum of the demodulator spectrum window over N = 8192 records:
// gathering the block, its confirmation by the instrument's report after it,
// the component's values, the windowed transform of X+iY (8192 points) or of
// R (4096 points), and then the whole tick with the drawing. Beside them the
// transforms alone and bare baselines of the same run: an FFTW transform of
// the same length with a made plan, and a memcpy of the samples. Samples
// and records are handed in before each tick, and the instrument's report
// after them counted, outside the timing, as the display apps and the store
// take them in between ticks.
// Run with QT_QPA_PLATFORM=offscreen.

#include "bench/docked_tool_window.h"
#include "tools/analyser/report_order.h"
#include "tools/fft/frequency_spectrum_hs_manager.h"
#include "tools/spectrum/spectrum_interface_manager.h"
#include "tools/spectrum/spectrum_menu.h"
#include "tools/spectrum/spectrum_ui_manager.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/sys_config_types.h"

#include <QApplication>
#include <QMutexLocker>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace {

constexpr int fft_length = 32768;
constexpr int spectrum_records = 8192;
constexpr double pi = 3.14159265358979323846;

constexpr double sine_volts = 1.0;

// Demodulator 1 turning at 12.5 Hz against a 1 kHz record rate, with noise.
QVector<rxy_measure_info_t> turning_records(int n)
{
    std::mt19937 random(9);
    std::normal_distribution<double> noise(0.0, 0.001);
    QVector<rxy_measure_info_t> records(n);
    for (int k = 0; k < n; ++k) {
        rxy_measure_info_t &r = records[k];
        std::memset(&r, 0, sizeof r);
        const double phase = 2 * pi * 12.5 * k / 1000.0;
        r.x[0] = 0.3 * std::cos(phase) + noise(random);
        r.y[0] = 0.3 * std::sin(phase) + noise(random);
        r.r[0] = std::hypot(r.x[0], r.y[0]);
    }
    return records;
}

void describe_instrument()
{
    QMutexLocker locker(&instrument_description_mutex());
    instrument_description &d = instrument_description_instance();
    d.valid = true;
    d.model = QStringLiteral("DA2011");
    d.instrument_channels = 2;
    d.dma_adc_clock.value = 4e6;
    d.dma_xy_clock.value = 1e6;
    d.scope.sample_rate_h = QStringList({"4 MHz", "2 MHz", "1 MHz", "500 kHz"});
    d.scope.sample_rate_l = QStringList({"312.5 kHz"});
    d.scope.sample_length = QStringList({"16384", "8192", "4096"});
    d.scope.trigger_source = QStringList({"Sigin1", "Sigin2", "Auxin1"});
    d.spectrum.sample_length = QStringList({"16384", "8192", "4096"});
    d.spectrum.wave_source = QStringList({"X+iY Demod1", "R Demod1"});
}

void set_store()
{
    device_state_store store;
    int32_t value = fft_length;
    store.set_fft_parameter(&value, cfg_fft_length);
    value = 8; // 500 kHz
    store.set_fft_parameter(&value, cfg_fft_rate_divider);
    value = 1000; // 1 kHz records
    store.set_lock_in_parameter(&value, cfg_lock_in_trigger_rate_divider, 0, 0);
}

template <typename window_type>
struct docked : docked_tool_window<window_type> {
    docked()
        : docked_tool_window<window_type>(QStringLiteral("Tool"), [](window_type &window) {
              set_store();
              window.interface_rebuild_slot(QString());
          })
    {
    }
};

void fft_tick(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    docked<frequency_spectrum_hs_manager> fft;
    const QVector<scope_measure_info_t> samples = noisy_sine(fft_length, sine_volts);
    for (auto _ : state) {
        state.PauseTiming();
        fft.window->sample_data_append(samples);
        report_arrives();
        state.ResumeTiming();
        fft.tick(paint);
    }
    state.SetLabel(paint ? "and the widget's paint" : "queued slots and replot");
}

void fft_compute(benchmark::State &state)
{
    docked<frequency_spectrum_hs_manager> fft;
    QVector<double> block;
    for (const scope_measure_info_t &s : noisy_sine(fft_length, sine_volts))
        block.append(s.first);
    for (auto _ : state)
        benchmark::DoNotOptimize(fft.window->ui_manager()->fft_compute(block, fft_length, 8, 1));
}

// X+iY (range 0) or R (range 1) of demodulator 1, as the window's tick
// computes it: the records taken in one batch gather into a block, which
// waits for the instrument's report after them; once it has come, the block
// is confirmed and transformed. The report's counting is left out.
void spectrum_computation(benchmark::State &state)
{
    docked<spectrum_interface_manager> spectrum;
    spectrum_menu *menu = spectrum.window->ui_manager()->menu();
    menu->set_sample_length(spectrum_records / 2);
    menu->set_wave_source(int(state.range(0)));
    spectrum_ui_manager *model = spectrum.window->ui_manager();
    const QVector<rxy_measure_info_t> records = turning_records(spectrum_records);
    for (auto _ : state) {
        state.PauseTiming();
        const report_order::taken places({{0, 0, report_order::arrival_tag()}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(model->spectrum_compute(records, places, 0, records.size()));
        state.PauseTiming();
        report_arrives();
        state.ResumeTiming();
        const std::optional<lock_in_math::spectrum_result> result =
            model->spectrum_compute(records, places, records.size(), records.size());
        if (!result) {
            state.SkipWithError("the block was not confirmed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(state.range(0) == 0 ? "X+iY, 8192 points" : "R, 4096 points");
}

void spectrum_tick(benchmark::State &state)
{
    docked<spectrum_interface_manager> spectrum;
    spectrum_menu *menu = spectrum.window->ui_manager()->menu();
    menu->set_sample_length(spectrum_records / 2);
    menu->set_run_state(1);
    const QVector<rxy_measure_info_t> records = turning_records(spectrum_records);
    for (auto _ : state) {
        state.PauseTiming();
        spectrum.window->sample_data_append(records);
        report_arrives();
        state.ResumeTiming();
        spectrum.tick(false);
    }
    state.SetLabel("X+iY, queued slots and replot");
}

// A real (range 0, 32768) or complex (range 1, 8192) FFTW transform with its plan made once.
void bare_fftw(benchmark::State &state)
{
    const bool complex = state.range(0) != 0;
    const int n = complex ? spectrum_records : fft_length;
    double *in = fftw_alloc_real(size_t(2 * n));
    fftw_complex *out = fftw_alloc_complex(size_t(n));
    fftw_plan plan = complex ? fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex *>(in), out, FFTW_FORWARD,
                                                FFTW_ESTIMATE)
                             : fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    for (int k = 0; k < 2 * n; ++k)
        in[k] = std::sin(0.01 * k);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    state.SetLabel(complex ? "complex 8192" : "real 32768");
}

void bare_memcpy(benchmark::State &state)
{
    const QVector<scope_measure_info_t> samples = noisy_sine(fft_length, sine_volts);
    QVector<scope_measure_info_t> copy(samples.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), samples.constData(), size_t(samples.size()) * sizeof(scope_measure_info_t));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(fft_tick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(fft_compute)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(spectrum_computation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(spectrum_tick)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(bare_fftw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(bare_memcpy)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(argc, argv, describe_instrument);
}
