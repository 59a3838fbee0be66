#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "model/lock_in_math.h"

namespace {

constexpr double two_sqrt_two = 2.8284271247461903;

QVector<double> sine(int count, double cycles_per_sample, double amplitude, double dc = 0.0)
{
    QVector<double> x(count);
    for (int k = 0; k < count; ++k)
        x[k] = dc + amplitude * std::sin(2.0 * M_PI * cycles_per_sample * k + 0.3);
    return x;
}

int index_of_largest(const QVector<double> &v)
{
    return int(std::max_element(v.cbegin(), v.cend()) - v.cbegin());
}

} // namespace

class real_spectrum_db_test : public ::testing::TestWithParam<int> {};

// A sine over whole periods: its bin holds the largest level, which reads
// the sine's RMS level, whatever the window.
TEST_P(real_spectrum_db_test, whole_period_sine_peaks_at_its_rms_level_in_its_bin)
{
    const int window = GetParam();
    const lock_in_math math(true);
    const unsigned N = 4096;
    const double rate = 100e3;
    const double amplitude = 0.75;
    const QVector<double> x = sine(int(N), 64.0 / N, amplitude, 0.2);
    const auto result = math.real_spectrum_db(x, N, rate, window);
    ASSERT_EQ(result.first.size(), int(N / 2));
    ASSERT_EQ(result.second.size(), int(N / 2));
    const int top = index_of_largest(result.second);
    EXPECT_EQ(top, 64);
    const auto range = std::minmax_element(x.cbegin(), x.cend());
    const double pp = *range.second - *range.first;
    EXPECT_DOUBLE_EQ(result.second[top], 20.0 * std::log10(pp / two_sqrt_two));
    EXPECT_NEAR(result.second[top], 20.0 * std::log10(amplitude / std::sqrt(2.0)), 0.02);
    EXPECT_DOUBLE_EQ(result.first[top], 64 * rate / N);
    EXPECT_EQ(result.first[0], 0.0);
    EXPECT_DOUBLE_EQ(result.first.last(), (N / 2 - 1) * rate / N);
}

INSTANTIATE_TEST_SUITE_P(windows, real_spectrum_db_test, ::testing::Values(0, 1, 2, 3, 9));

// The reference span counts every sample of the vector, not only the first N.
TEST(real_spectrum_db, reference_span_covers_the_whole_vector)
{
    const lock_in_math math(true);
    QVector<double> x = sine(1024, 16.0 / 1024, 1.0);
    x.append(5.0);
    const auto result = math.real_spectrum_db(x, 1024, 1000.0, lock_in_math::hanning_window);
    const auto range = std::minmax_element(x.cbegin(), x.cend());
    EXPECT_DOUBLE_EQ(result.second[16], 20.0 * std::log10((*range.second - *range.first) / two_sqrt_two));
}

// A bin below 1e-15 reads -300 dB before the shift: with a rectangular window
// the sine's neighbours hold only rounding noise.
TEST(real_spectrum_db, bins_below_the_floor_read_300_db_under_the_unshifted_peak)
{
    const lock_in_math math(false);
    const unsigned N = 64;
    QVector<double> x(static_cast<int>(N));
    for (int k = 0; k < x.size(); ++k)
        x[k] = std::cos(2.0 * M_PI * 8 * k / N);
    const auto result = math.real_spectrum_db(x, N, 64.0, lock_in_math::rectangular_window);
    // |X[8]| = 1/2 after the 1/N window.
    const double peak_before_shift = 20.0 * std::log10(0.5);
    const double shift = result.second[8] - peak_before_shift;
    EXPECT_NEAR(result.second[8 + 5] - shift, -300.0, 1e-9);
    EXPECT_NEAR(result.second[1] - shift, -300.0, 1e-9);
}

// A constant input has no span; its spectrum stays finite instead of
// reading minus infinity everywhere.
TEST(real_spectrum_db, constant_input_gives_a_finite_spectrum)
{
    const lock_in_math math(true);
    for (const double c : {0.0, 2.5}) {
        const QVector<double> x(2048, c);
        const auto result = math.real_spectrum_db(x, 2048, 1000.0, lock_in_math::blackman_window);
        ASSERT_EQ(result.second.size(), 1024);
        for (const double level : result.second)
            ASSERT_TRUE(std::isfinite(level)) << c;
        EXPECT_DOUBLE_EQ(*std::max_element(result.second.cbegin(), result.second.cend()),
                         20.0 * std::log10(1e-15 / two_sqrt_two));
    }
}

// Repeated spectra reuse per-thread work: each result still follows its own
// length and rate, and a result kept or changed by a caller is left alone.
TEST(real_spectrum_db, repeated_calls_follow_length_and_rate_and_leave_kept_results_alone)
{
    const lock_in_math math(true);
    const QVector<double> x = sine(2048, 32.0 / 2048, 1.0);
    const auto kept = math.real_spectrum_db(x, 1024, 1000.0, lock_in_math::hanning_window);
    const auto kept_copy = kept;
    auto changed = math.real_spectrum_db(x, 1024, 1000.0, lock_in_math::hanning_window);
    EXPECT_EQ(changed, kept);
    changed.first[1] = -1.0;
    changed.second[1] = -1.0;
    const auto again = math.real_spectrum_db(x, 1024, 1000.0, lock_in_math::hanning_window);
    EXPECT_EQ(again, kept);
    // A result that its caller let go is written over by the next one, which
    // must come out as if made afresh.
    const QVector<double> y = sine(2048, 100.0 / 2048, 0.25);
    const auto fresh = math.real_spectrum_db(y, 1024, 1000.0, lock_in_math::hanning_window);
    math.real_spectrum_db(x, 1024, 1000.0, lock_in_math::hanning_window);
    EXPECT_EQ(math.real_spectrum_db(y, 1024, 1000.0, lock_in_math::hanning_window), fresh);
    struct call {
        unsigned N;
        double rate;
    };
    for (const call c : {call{1024, 2000.0}, call{2048, 2000.0}, call{1024, -0.0}, call{1024, 0.0}}) {
        const auto result = math.real_spectrum_db(x, c.N, c.rate, lock_in_math::hanning_window);
        ASSERT_EQ(result.first.size(), int(c.N / 2));
        EXPECT_EQ(result.first[1], c.rate / c.N) << c.N << " " << c.rate;
        EXPECT_EQ(std::signbit(result.first[1]), std::signbit(c.rate)) << c.N << " " << c.rate;
        EXPECT_EQ(result.first.last(), (c.N / 2 - 1) * c.rate / c.N) << c.N << " " << c.rate;
    }
    EXPECT_EQ(kept, kept_copy);
}

TEST(spectra, short_inputs_give_empty_results)
{
    const lock_in_math math(true);
    const QVector<double> four(4, 1.0);
    struct short_case {
        const char *what;
        lock_in_math::spectrum_result result;
    };
    const short_case cases[] = {
        {"db, N = 1", math.real_spectrum_db(four, 1, 10.0, 1)},
        {"db, N = 0", math.real_spectrum_db(four, 0, 10.0, 1)},
        {"db, fewer samples than N", math.real_spectrum_db(four, 8, 10.0, 1)},
        {"magnitude, N = 1", math.real_spectrum_magnitude(four, 1, 10.0, 1)},
        {"magnitude, fewer samples than N", math.real_spectrum_magnitude(four, 8, 10.0, 1)},
        {"complex, N = 0", math.complex_spectrum_magnitude(four, four, 0, 10.0, 1)},
        {"complex, N < 0", math.complex_spectrum_magnitude(four, four, -4, 10.0, 1)},
        {"complex, fewer I than N", math.complex_spectrum_magnitude(four.mid(0, 2), four, 4, 10.0, 1)},
        {"complex, fewer Q than N", math.complex_spectrum_magnitude(four, four.mid(0, 3), 4, 10.0, 1)},
    };
    for (const short_case &c : cases) {
        EXPECT_TRUE(c.result.first.isEmpty()) << c.what;
        EXPECT_TRUE(c.result.second.isEmpty()) << c.what;
    }
    EXPECT_FALSE(math.windowed_real_fft(four, 8, 0));
    EXPECT_FALSE(math.windowed_complex_fft(four, four, 5, 0));
}

TEST(real_spectrum_magnitude, constant_reads_its_value_at_zero_hertz_and_sine_its_half_amplitude)
{
    const lock_in_math math(true);
    for (int window = 0; window < lock_in_math::window_count; ++window) {
        SCOPED_TRACE(window);
        const auto dc = math.real_spectrum_magnitude(QVector<double>(1024, -0.4), 1024, 50.0, window);
        ASSERT_EQ(dc.second.size(), 512);
        EXPECT_NEAR(dc.second[0], 0.4, 1e-12);
        EXPECT_DOUBLE_EQ(dc.first[10], 10 * 50.0 / 1024);
    }
    QVector<double> x(1024);
    for (int k = 0; k < x.size(); ++k)
        x[k] = 3.0 * std::sin(2.0 * M_PI * 100 * k / 1024);
    const auto tone = math.real_spectrum_magnitude(x, 1024, 1024.0, lock_in_math::rectangular_window);
    EXPECT_EQ(index_of_largest(tone.second), 100);
    EXPECT_NEAR(tone.second[100], 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(tone.first[100], 100.0);
}

// The spectra transform in the thread's kept array, in place; their bins
// are those of the public out-of-place transform, for even and odd lengths
// and when the length changes between calls.
TEST(real_spectrum_magnitude, bins_equal_those_of_the_out_of_place_transform)
{
    const lock_in_math math(true);
    const QVector<double> x = sine(5000, 0.013, 1.5, 0.25);
    for (const unsigned N : {4096u, 1001u, 7u, 4096u, 2u}) {
        SCOPED_TRACE(N);
        const auto bins = math.windowed_real_fft(x, N, lock_in_math::hanning_window);
        ASSERT_TRUE(bins);
        const auto magnitude = math.real_spectrum_magnitude(x, N, 1.0, lock_in_math::hanning_window);
        ASSERT_EQ(magnitude.second.size(), int(N / 2));
        for (unsigned k = 0; k < N / 2; ++k)
            ASSERT_NEAR(magnitude.second[int(k)], std::hypot(bins[k][0], bins[k][1]), 1e-12) << k;
    }
}

// The complex spectrum runs from -H * rate / N up with 0 Hz at bin H; a
// tone at +f or -f lands on its own side, for odd N too.
TEST(complex_spectrum_magnitude, bins_run_from_negative_to_positive_frequencies)
{
    const lock_in_math math(false);
    struct tone_case {
        int N;
        int cycles; // signed: negative tones rotate clockwise
    };
    const tone_case cases[] = {{8, 2}, {8, -3}, {8, -4}, {5, 1}, {5, -2}, {64, 0}};
    const double rate = 800.0;
    for (const tone_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.N << " cycles " << c.cycles);
        QVector<double> i(c.N);
        QVector<double> q(c.N);
        for (int k = 0; k < c.N; ++k) {
            i[k] = 2.0 * std::cos(2.0 * M_PI * c.cycles * k / c.N);
            q[k] = 2.0 * std::sin(2.0 * M_PI * c.cycles * k / c.N);
        }
        const auto result = math.complex_spectrum_magnitude(i, q, c.N, rate, lock_in_math::rectangular_window);
        ASSERT_EQ(result.first.size(), c.N);
        const int H = c.N / 2;
        for (int k = 0; k < c.N; ++k)
            EXPECT_DOUBLE_EQ(result.first[k], (k - H) * rate / c.N) << k;
        EXPECT_EQ(index_of_largest(result.second), H + c.cycles);
        EXPECT_NEAR(result.second[H + c.cycles], 2.0, 1e-12);
    }
}

// Levels relative to the strongest tone, on the same bins as the magnitudes;
// an empty bin sits at the 1e-15 floor, and a silent input reads 0 dB throughout.
TEST(complex_spectrum_db, levels_are_relative_to_the_peak_on_centred_bins)
{
    const lock_in_math math(false);
    struct tone {
        int cycles;
        double amplitude;
    };
    struct level_case {
        const char *what;
        QVector<tone> tones;
        int bin;             // offset from 0 Hz
        double expected_db;
    };
    const int N = 16;
    // Small tones keep the transform's rounding noise far below the floor.
    const double floor_db = 20.0 * std::log10(1e-15 / 1e-3);
    const level_case cases[] = {
        {"peak", {{3, 1e-3}, {-5, 1e-5}}, 3, 0.0},
        {"weaker tone", {{3, 1e-3}, {-5, 1e-5}}, -5, -40.0},
        {"empty bin", {{3, 1e-3}, {-5, 1e-5}}, 1, floor_db},
        {"silence", {}, 4, 0.0},
    };
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.what);
        QVector<double> i(N, 0.0);
        QVector<double> q(N, 0.0);
        for (const tone &t : c.tones) {
            for (int k = 0; k < N; ++k) {
                i[k] += t.amplitude * std::cos(2.0 * M_PI * t.cycles * k / N);
                q[k] += t.amplitude * std::sin(2.0 * M_PI * t.cycles * k / N);
            }
        }
        const auto db = math.complex_spectrum_db(i, q, N, 1600.0, lock_in_math::rectangular_window);
        const auto magnitude = math.complex_spectrum_magnitude(i, q, N, 1600.0, lock_in_math::rectangular_window);
        ASSERT_EQ(db.second.size(), N);
        EXPECT_EQ(db.first, magnitude.first);
        EXPECT_NEAR(db.second[N / 2 + c.bin], c.expected_db, 1e-6);
        EXPECT_LE(*std::max_element(db.second.cbegin(), db.second.cend()), 0.0);
    }
    EXPECT_TRUE(math.complex_spectrum_db({}, {}, 0, 1600.0, 0).first.isEmpty());
}

// Windows and plans are shared between threads (the FFT and spectrum tools
// may run on any thread): concurrent calls give the single-threaded result.
TEST(spectra, concurrent_calls_agree_with_a_single_thread)
{
    const lock_in_math math(true);
    const unsigned lengths[] = {4096, 8192, 2048, 1000};
    QVector<QVector<double>> inputs;
    QVector<lock_in_math::spectrum_result> expected;
    for (const unsigned N : lengths) {
        inputs.append(sine(int(N), 37.0 / N, 1.0, 0.1));
        expected.append(lock_in_math(true).real_spectrum_db(inputs.last(), N, 1e3, expected.size()));
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                const int pick = (t + round) % 4;
                const unsigned N = lengths[pick];
                const lock_in_math::spectrum_result got =
                    math.real_spectrum_db(inputs[pick], N, 1e3, pick);
                const QVector<double> i(int(N), 0.5);
                const auto complex = math.complex_spectrum_magnitude(i, inputs[pick], int(N), 1e3, pick);
                if (got != expected[pick] || complex.second.size() != int(N))
                    ++mismatches[size_t(t)];
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}
