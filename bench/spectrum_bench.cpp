// One 65536-point Hanning-windowed dB spectrum against the bare FFTW r2c
// transform (same length, plan made once): out of place on arrays that stay
// in cache, and in place as the spectrum runs it, with the samples copied in
// before each transform. The ratio of the times is the cost of windowing,
// magnitudes, dB and the result vectors.

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cmath>
#include <cstring>

#include "model/lock_in_math.h"

namespace {

constexpr unsigned length = 65536;
constexpr double rate_hz = 1.0e6;

QVector<double> test_signal()
{
    QVector<double> x(static_cast<int>(length));
    for (int k = 0; k < x.size(); ++k)
        x[k] = std::sin(2.0 * M_PI * 1234.5 * k / rate_hz) + 0.01 * std::sin(0.37 * k * k);
    return x;
}

void windowed_real_spectrum_db(benchmark::State &state)
{
    const lock_in_math math(true);
    const QVector<double> x = test_signal();
    // The first call derives the window and makes the plan; both are cached.
    benchmark::DoNotOptimize(math.real_spectrum_db(x, length, rate_hz, lock_in_math::hanning_window));
    for (auto _ : state)
        benchmark::DoNotOptimize(math.real_spectrum_db(x, length, rate_hz, lock_in_math::hanning_window));
}

void bare_fftw_r2c(benchmark::State &state)
{
    const QVector<double> x = test_signal();
    double *in = fftw_alloc_real(length);
    fftw_complex *out = fftw_alloc_complex(length / 2 + 1);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(int(length), in, out, FFTW_ESTIMATE);
    for (unsigned k = 0; k < length; ++k)
        in[k] = x[int(k)];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

void bare_fftw_r2c_in_place(benchmark::State &state)
{
    const QVector<double> x = test_signal();
    double *data = fftw_alloc_real(2 * (length / 2 + 1));
    const fftw_plan plan =
        fftw_plan_dft_r2c_1d(int(length), data, reinterpret_cast<fftw_complex *>(data), FFTW_ESTIMATE);
    for (auto _ : state) {
        std::memcpy(data, x.constData(), length * sizeof(double));
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
}

} // namespace

BENCHMARK(bare_fftw_r2c)->Unit(benchmark::kMicrosecond);
BENCHMARK(bare_fftw_r2c_in_place)->Unit(benchmark::kMicrosecond);
BENCHMARK(windowed_real_spectrum_db)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
