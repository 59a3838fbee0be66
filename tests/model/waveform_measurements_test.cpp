/*
 * Builds traces whose period or extremes are known from their construction and compares them with
 * what the waveform measurements return. The edge-mode suite passes one table of traces through
 * the frequency, the period and the half period in turn, so the three have to agree, with an
 * infinite period standing for a frequency of zero. The level tests fix how many values are read:
 * a count beyond the trace shrinks to what is there, whereas the frequency estimate answers such a
 * count with zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/waveform_measurements.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The frequency appears only together with a rate: 100 samples per period at 100e3 samples per
// second is 1 kHz.
QVector<double> sine_trace(int count, double samples_per_period, double amplitude, double phase)
{
    QVector<double> x(count);
    for (int k = 0; k < count; ++k)
        x[k] = amplitude * std::sin(2.0 * M_PI * k / samples_per_period + phase);
    return x;
}

// A repeating pattern of lows and highs.
QVector<double> square_trace(int periods, int low_samples, int high_samples)
{
    // The trace starts low and ends high, so 6 periods hold 6 rising edges but only 5 falling
    // ones; both modes still have to find the same 100-sample period.
    QVector<double> x;
    for (int p = 0; p < periods; ++p) {
        x += QVector<double>(low_samples, -1.0);
        x += QVector<double>(high_samples, 1.0);
    }
    return x;
}

QVector<double> spiked_sine()
{
    QVector<double> x = sine_trace(1000, 100.0, 1.0, 0.1);
    // Halfway between the extremes is now (5 - 1) / 2 = 2, which a sine of amplitude 1 never
    // reaches. The expected 1 kHz therefore needs a level and an edge count that one outlier does
    // not move.
    x[475] = 5.0; // one sample in the low half of the 5th period
    return x;
}

// Steps from -1 to +1 through a dwell at the mid level where the trace
// dithers by +-0.03 (1.5 % of the 2.0 peak-to-peak, inside the hysteresis).
QVector<double> dithering_square()
{
    const double dither[] = {0.03, 0.03, -0.03, -0.03};
    QVector<double> x;
    for (int p = 0; p < 5; ++p) {
        // One period is 4 * 50 = 200 samples, which is 10 Hz at a rate of 2e3. Counting the sign
        // changes of the dither as edges would give a much higher frequency.
        x += QVector<double>(50, -1.0);
        for (int k = 0; k < 50; ++k)
            x.append(dither[k % 4]);
        x += QVector<double>(50, 1.0);
        for (int k = 0; k < 50; ++k)
            x.append(dither[k % 4]);
    }
    return x;
}

// Pseudo-random noise of +-1.5 % of the peak-to-peak on a sine.
QVector<double> noisy_sine()
{
    QVector<double> x = sine_trace(1000, 100.0, 1.0, 0.4);
    quint32 state = 12345;
    for (double &v : x) {
        // Unsigned overflow wraps modulo 2^32, and the fixed start value makes the noise the same
        // on every run. The next line drops the low 8 bits, which repeat soonest in such a
        // generator.
        state = state * 1664525u + 1013904223u;
        v += 0.03 * (double(state >> 8) / double(1u << 24) - 0.5) * 2.0;
    }
    return x;
}

struct trace_case {
    const char *name;
    QVector<double> trace;
    double rate;
    double expected_hz[3]; // rising, falling, both
    double tolerance_hz;
};

} // namespace

class frequency_estimate_test : public ::testing::TestWithParam<int> {};

TEST_P(frequency_estimate_test, estimates_each_trace_in_each_edge_mode)
{
    const unsigned mode = unsigned(GetParam());
    QVector<double> one_edge(100, -1.0);
    one_edge += QVector<double>(100, 1.0);
    QVector<double> one_pulse(50, -1.0);
    one_pulse += QVector<double>(50, 1.0);
    one_pulse += QVector<double>(50, -1.0);
    const trace_case cases[] = {
        {"1 kHz sine at 100 kHz, 10 periods", sine_trace(1000, 100.0, 1.0, 0.1), 100e3, {1000, 1000, 1000}, 1e-6},
        {"square wave, 40 low + 60 high", square_trace(6, 40, 60), 1e3, {10, 10, 10}, 1e-9},
        {"sine with one spike", spiked_sine(), 100e3, {1000, 1000, 1000}, 1e-6},
        {"noisy sine", noisy_sine(), 100e3, {1000, 1000, 1000}, 20},
        {"steps through a dithering mid level", dithering_square(), 2e3, {10, 10, 10}, 1e-9},
        {"constant", QVector<double>(500, 0.7), 1e3, {0, 0, 0}, 0},
        {"single rising edge", one_edge, 1e3, {0, 0, 0}, 0},
        // rising only: one edge; falling only: one edge; both: exactly two
        {"one pulse", one_pulse, 1e3, {0, 0, 0}, 0},
    };
    for (const trace_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Modes above 2 share the third expectation, so mode 7 has to act like mode 2.
        const double expected = c.expected_hz[std::min(mode, 2u)];
        const int N = c.trace.size();
        const double f = waveform_measurements::frequency_estimate(c.trace, unsigned(N), c.rate, mode);
        EXPECT_NEAR(f, expected, c.tolerance_hz);
        const double period = waveform_measurements::period(c.trace, N, c.rate, int(mode));
        const double half = waveform_measurements::half_period(c.trace, N, c.rate, int(mode));
        if (expected == 0) {
            EXPECT_EQ(period, inf);
            EXPECT_EQ(half, inf);
        } else {
            // An error of df in the frequency shifts 1 / f by about df / f^2: 20 Hz at 1000 Hz
            // allows 2e-5 s. The added 1e-15 leaves room for rounding.
            EXPECT_NEAR(period, 1.0 / expected, 1.0 / expected * c.tolerance_hz / expected + 1e-15);
            EXPECT_DOUBLE_EQ(half, 0.5 * period);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(edge_modes, frequency_estimate_test, ::testing::Values(0, 1, 2, 7));

// The mid-level crossing is interpolated between the two samples around it:
// halfway across a jump, a third of the way up a step that starts at 1/4.
TEST(frequency_estimate, crossings_are_interpolated_between_samples)
{
    QVector<double> x(10, 0.0);
    x += QVector<double>(40, 1.0);
    x += QVector<double>(10, 0.0);
    // The mid level is 0.5, so the step from 0.25 at index 60 to 1.0 at index 61 crosses it at
    // (0.5 - 0.25) / 0.75 = 1/3.
    x.append(0.25);
    x += QVector<double>(20, 1.0);
    // rising crossings at 9.5 and 60 + 1/3: one interval of 50.8333 samples
    const double f = waveform_measurements::frequency_estimate(x, unsigned(x.size()), 1000.0, 0);
    EXPECT_NEAR(f, 1000.0 / (60.0 + 1.0 / 3.0 - 9.5), 1e-9);
}

TEST(frequency_estimate, degenerate_arguments_give_zero)
{
    const QVector<double> sine = sine_trace(1000, 100.0, 1.0, 0.1);
    EXPECT_EQ(waveform_measurements::frequency_estimate(sine, 1, 100e3, 2), 0.0);
    EXPECT_EQ(waveform_measurements::frequency_estimate(sine, 0, 100e3, 2), 0.0);
    EXPECT_EQ(waveform_measurements::frequency_estimate(sine, 1000, 0.0, 2), 0.0);
    EXPECT_EQ(waveform_measurements::frequency_estimate(sine, 1000, -5.0, 2), 0.0);
    EXPECT_EQ(waveform_measurements::frequency_estimate(sine, 1001, 100e3, 2), 0.0);
    EXPECT_EQ(waveform_measurements::frequency_estimate({}, 0, 100e3, 2), 0.0);
    EXPECT_EQ(waveform_measurements::period({}, 10, 100e3, 0), inf);
    EXPECT_EQ(waveform_measurements::half_period(sine, -3, 100e3, 0), inf);
}

TEST(level_measurements, measure_the_first_n_values)
{
    // The outlier 100.0 comes last, so reading even one value past N = 4 changes the mean and the
    // maximum.
    const QVector<double> v = {1.0, -2.0, 3.0, 0.5, 100.0};
    struct level_case {
        int N;
        double mean, max, min;
    };
    const level_case cases[] = {
        {4, 2.5 / 4, 3.0, -2.0},
        {2, -0.5, 1.0, -2.0},
        {1, 1.0, 1.0, 1.0},
        {5, 102.5 / 5, 100.0, -2.0},
        {9, 102.5 / 5, 100.0, -2.0}, // a trace shorter than N is measured over what it holds
    };
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.N);
        EXPECT_DOUBLE_EQ(waveform_measurements::mean(v, unsigned(c.N)), c.mean);
        EXPECT_EQ(waveform_measurements::maximum(v, c.N), c.max);
        EXPECT_EQ(waveform_measurements::minimum(v, c.N), c.min);
        EXPECT_EQ(waveform_measurements::peak_to_peak(v, c.N), c.max - c.min);
        EXPECT_EQ(waveform_measurements::amplitude(v, c.N), 0.5 * (c.max - c.min));
        // The divisor is 2 * sqrt(2), which turns the peak-to-peak of a sine into its RMS: for N =
        // 4, 5 / 2.828 is about 1.768.
        EXPECT_DOUBLE_EQ(waveform_measurements::sine_rms(v, c.N), (c.max - c.min) / 2.8284271247461903);
    }
}

TEST(level_measurements, no_values_give_not_a_number_and_zero_n_the_first_value)
{
    const QVector<double> none;
    EXPECT_TRUE(std::isnan(waveform_measurements::mean(none, 0)));
    EXPECT_TRUE(std::isnan(waveform_measurements::mean(none, 10)));
    EXPECT_TRUE(std::isnan(waveform_measurements::maximum(none, 10)));
    EXPECT_TRUE(std::isnan(waveform_measurements::minimum(none, 0)));
    EXPECT_TRUE(std::isnan(waveform_measurements::peak_to_peak(none, 3)));
    EXPECT_TRUE(std::isnan(waveform_measurements::amplitude(none, 3)));
    EXPECT_TRUE(std::isnan(waveform_measurements::sine_rms(none, 3)));

    const QVector<double> v = {4.0, -1.0};
    EXPECT_TRUE(std::isnan(waveform_measurements::mean(v, 0)));
    // With no count the extremes fall back to the first value, so -1.0 is not looked at and the
    // peak-to-peak is 4 - 4 = 0. The mean has no such fallback.
    EXPECT_EQ(waveform_measurements::maximum(v, 0), 4.0);
    EXPECT_EQ(waveform_measurements::minimum(v, -2), 4.0);
    EXPECT_EQ(waveform_measurements::peak_to_peak(v, 0), 0.0);
}
