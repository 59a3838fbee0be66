/*
 * Compares the spectrum kernels with plain reference calculations. Decibel levels are checked
 * against std::log10, including the 1e-15 floor, infinity and NaN. The range and windowing kernels
 * run over many short lengths with the extremes at every position, so that elements at either end
 * or left over from grouped processing cannot be missed. The range of a run may also be built up
 * piece by piece, by passing one result on as the seed of the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/spectrum_kernels.h"

// The dB conversion uses its own logarithm: it must agree with libm over
// the whole double range and keep the floor and the special values.
TEST(spectrum_kernels, decibel_levels_agree_with_libm)
{
    std::vector<double> magnitudes = {1.0, 0.5, 2.0, 1e-15, 9.99e-16, 1e-16, 0.0, 1e-300, 4.9e-324,
                                      std::sqrt(0.5), std::sqrt(2.0), 0.7071067811865476, 1.4142135623730951,
                                      1e-7, 3.3e7, 1e150};
    // Constant ratio steps give about 22,000 magnitudes across the scale. Stopping at 1e150 keeps
    // the squares near 1e300 at most, still finite in a double.
    for (double m = 1.2e-15; m < 1e150; m *= 1.0173)
        magnitudes.push_back(m);
    std::vector<fftw_complex> bins(magnitudes.size());
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        // split each magnitude over re and im
        bins[k][0] = magnitudes[k] * 0.6;
        // 0.6 squared plus 0.8 squared is 1, so the bin keeps the magnitude while both parts
        // contribute.
        bins[k][1] = -magnitudes[k] * 0.8;
    }
    std::vector<double> level(magnitudes.size());
    spectrum_kernels::decibel_levels(bins.data(), level.data(), level.size());
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        // Recomputed from the stored parts, so rounding in the split does not count as an error.
        // The square of 1e-300 underflows to zero, and the floor then gives -300 dB.
        const double magnitude = std::sqrt(bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1]);
        const double expected = 20.0 * std::log10(std::max(1e-15, magnitude));
        // The tolerance is relative for large levels but never under 1e-12, because a level near 0
        // dB would otherwise allow almost no error.
        ASSERT_NEAR(level[k], expected, 1e-12 * std::max(1.0, std::fabs(expected))) << magnitudes[k];
    }
}

TEST(spectrum_kernels, decibel_levels_pass_infinity_and_nan_through)
{
    const double inf = std::numeric_limits<double>::infinity();
    fftw_complex bins[3] = {{inf, 0.0}, {std::nan(""), 1.0}, {1e200, 1e200}};
    double level[3];
    spectrum_kernels::decibel_levels(bins, level, 3);
    EXPECT_EQ(level[0], inf);
    // The plain formula would hide this: std::max(1e-15, NaN) returns 1e-15, which reads as -300
    // dB.
    EXPECT_TRUE(std::isnan(level[1]));
    EXPECT_EQ(level[2], inf); // the squared magnitude overflows
}

TEST(spectrum_kernels, value_range_finds_extremes_at_every_position)
{
    for (size_t n = 1; n <= 21; ++n) {
        for (size_t at = 0; at < n; ++at) {
            std::vector<double> x(n, 0.25);
            x[at] = 9.0;
            // The low value mirrors the high one. When both fall on the middle element, as with n
            // = 5 and at = 2, the 9.0 stays and the minimum is the 0.25 fill, or 9.0 itself when n
            // is 1.
            x[n - 1 - at] = at == n - 1 - at ? x[at] : -7.0;
            const auto range = spectrum_kernels::value_range(x.data(), n);
            EXPECT_EQ(range.second, 9.0) << n << " " << at;
            EXPECT_EQ(range.first, n == 1 ? 9.0 : (at == n - 1 - at ? 0.25 : -7.0)) << n << " " << at;
        }
    }
}

TEST(spectrum_kernels, window_samples_multiplies_element_wise)
{
    std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Zero and negative weights are included, and a single multiplication rounds the same way in
    // both places, so exact equality holds.
    std::vector<double> w = {0.5, 0, -1, 2, 0.25, 1, 1, 3, -2};
    std::vector<double> out(x.size());
    spectrum_kernels::window_samples(x.data(), w.data(), out.data(), x.size());
    for (size_t k = 0; k < x.size(); ++k)
        EXPECT_EQ(out[k], x[k] * w[k]) << k;
}

// Windowing also yields the samples' range, the same as value_range gives.
TEST(spectrum_kernels, window_samples_returns_the_range_of_the_samples)
{
    for (size_t n = 1; n <= 21; ++n) {
        for (size_t at = 0; at < n; ++at) {
            std::vector<double> x(n);
            for (size_t k = 0; k < n; ++k)
                x[k] = 0.5 + 0.01 * double(k);
            x[at] = -3.0;
            x[n - 1 - at] = at == n - 1 - at ? x[at] : 8.0;
            // A weight of 2 tells input from output: the range must be that of the samples, such
            // as -3 to 8, not the windowed -6 to 16.
            const std::vector<double> w(n, 2.0);
            std::vector<double> out(n);
            const auto range = spectrum_kernels::window_samples(x.data(), w.data(), out.data(), n);
            const auto expected = spectrum_kernels::value_range(x.data(), n);
            EXPECT_EQ(range.first, expected.first) << n << " " << at;
            EXPECT_EQ(range.second, expected.second) << n << " " << at;
            for (size_t k = 0; k < n; ++k)
                ASSERT_EQ(out[k], 2.0 * x[k]) << n << " " << k;
        }
    }
}

// A run taken in pieces, each seeded with the range so far, gives the range
// of the whole run; a NaN seed (a NaN first value) stays NaN.
TEST(spectrum_kernels, value_range_carries_a_seed_across_pieces)
{
    std::vector<double> x(37);
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = std::sin(1.7 * double(k)) * double(k);
    const auto whole = spectrum_kernels::value_range(x.data(), x.size());
    // The last split takes all 37 samples as the head and leaves an empty second piece, which must
    // return the seed unchanged.
    for (size_t split = 1; split <= x.size(); ++split) {
        const auto head = spectrum_kernels::value_range(x.data(), split);
        const auto both = spectrum_kernels::value_range(x.data() + split, x.size() - split, head);
        EXPECT_EQ(both.first, whole.first) << split;
        EXPECT_EQ(both.second, whole.second) << split;
    }
    const double nan = std::nan("");
    const auto seeded = spectrum_kernels::value_range(x.data(), x.size(), {nan, nan});
    EXPECT_TRUE(std::isnan(seeded.first));
    EXPECT_TRUE(std::isnan(seeded.second));
}
