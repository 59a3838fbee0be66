#include "model/spectrum_kernels.h"

#include <cstdint>
#include <cstring>
#include <limits>

// Built with -fno-trapping-math -fno-math-errno (see model/CMakeLists.txt):
// without them the selects below stay branches and nothing vectorises.
// No clones under ThreadSanitizer: their resolver, instrumented like the
// rest, runs while the program is loaded, before the sanitizer's runtime is
// set up, and crashes it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) \
    && !defined(__SANITIZE_THREAD__)
#define SPECTRUM_KERNEL __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define SPECTRUM_KERNEL
#endif

namespace {

// Four doubles; GCC and Clang lower the element-wise selects below to
// vector min/max whatever the target's width.
typedef double four_doubles __attribute__((vector_size(4 * sizeof(double))));

} // namespace

// The range is taken in the same pass, so the samples are read from memory
// once. (No helper taking vectors by value: the default clone would pass
// them in another way than the AVX clones.)
SPECTRUM_KERNEL
std::pair<double, double> spectrum_kernels::window_samples(const double *x, const double *w, double *out,
                                                           std::size_t n)
{
    four_doubles lo = four_doubles{} + x[0];
    four_doubles hi = lo;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        four_doubles a;
        four_doubles b;
        std::memcpy(&a, x + k, sizeof a);
        std::memcpy(&b, w + k, sizeof b);
        const four_doubles product = a * b;
        std::memcpy(out + k, &product, sizeof product);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    double min = x[0];
    double max = x[0];
    for (int j = 0; j < 4; ++j) {
        min = lo[j] < min ? lo[j] : min;
        max = hi[j] > max ? hi[j] : max;
    }
    for (; k < n; ++k) {
        out[k] = x[k] * w[k];
        min = x[k] < min ? x[k] : min;
        max = x[k] > max ? x[k] : max;
    }
    return {min, max};
}

std::pair<double, double> spectrum_kernels::value_range(const double *x, std::size_t n)
{
    return value_range(x, n, {x[0], x[0]});
}

// Two sets of four running minima and maxima, so the comparisons do not
// wait on each other.
SPECTRUM_KERNEL
std::pair<double, double> spectrum_kernels::value_range(const double *x, std::size_t n,
                                                        std::pair<double, double> seed)
{
    four_doubles lo_a = four_doubles{} + seed.first;
    four_doubles lo_b = lo_a;
    four_doubles hi_a = four_doubles{} + seed.second;
    four_doubles hi_b = hi_a;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        four_doubles a;
        four_doubles b;
        std::memcpy(&a, x + k, sizeof a);
        std::memcpy(&b, x + k + 4, sizeof b);
        lo_a = a < lo_a ? a : lo_a;
        hi_a = a > hi_a ? a : hi_a;
        lo_b = b < lo_b ? b : lo_b;
        hi_b = b > hi_b ? b : hi_b;
    }
    double min = seed.first;
    double max = seed.second;
    for (int j = 0; j < 4; ++j) {
        min = lo_a[j] < min ? lo_a[j] : min;
        min = lo_b[j] < min ? lo_b[j] : min;
        max = hi_a[j] > max ? hi_a[j] : max;
        max = hi_b[j] > max ? hi_b[j] : max;
    }
    for (; k < n; ++k) {
        min = x[k] < min ? x[k] : min;
        max = x[k] > max ? x[k] : max;
    }
    return {min, max};
}

// 20 log10(max(1e-15, |X|)) = 10 log10(max(1e-30, |X|^2)); the logarithm is
// e ln 2 + 2 atanh((z - 1) / (z + 1)) for |X|^2 = 2^e z, z in [sqrt(1/2), sqrt(2)).
SPECTRUM_KERNEL
void spectrum_kernels::decibel_levels(const fftw_complex *X, double *level, std::size_t n)
{
    constexpr double db_per_neper_of_power = 4.3429448190325182765; // 10 / ln 10
    constexpr double ln2 = 0.69314718055994530942;
    constexpr double power_floor = 1e-30;
    constexpr std::uint64_t sqrt_half_bits = 0x3fe6a09e667f3bcdULL;
    constexpr std::uint64_t exponent_mask = 0xfffULL << 52;
    constexpr std::uint64_t two_pow_52_bits = 0x4330000000000000ULL;
    constexpr std::uint64_t sign_bit = 1ULL << 63;
    // 2^52 + 2048: e + 2048 sits in the low bits of a double with exponent 52.
    constexpr double biased_e_offset = 4503599627372544.0;
    for (std::size_t k = 0; k < n; ++k) {
        double p = X[k][0] * X[k][0] + X[k][1] * X[k][1];
        p = p < power_floor ? power_floor : p;
        std::uint64_t bits;
        std::memcpy(&bits, &p, sizeof bits);
        // e is the top 12 bits of the shifted pattern as a signed number;
        // flipping the sign bit adds 2048, so a logical shift gives e + 2048
        // (there is no vector arithmetic shift of 64-bit lanes before AVX-512).
        const std::uint64_t shifted = bits - sqrt_half_bits;
        const std::uint64_t e_bits = ((shifted ^ sign_bit) >> 52) | two_pow_52_bits;
        const std::uint64_t z_bits = bits - (shifted & exponent_mask);
        double e;
        double z;
        std::memcpy(&e, &e_bits, sizeof e);
        std::memcpy(&z, &z_bits, sizeof z);
        e -= biased_e_offset;
        // ln z = f - s (f - R), f = z - 1, s = f / (2 + f), R = sum over j of 2 s^2j / (2j + 1)
        const double f = z - 1.0;
        const double s = f / (2.0 + f);
        const double w = s * s;
        const double R = w * (2.0 / 3 + w * (2.0 / 5 + w * (2.0 / 7 + w * (2.0 / 9 + w * (2.0 / 11 +
                         w * (2.0 / 13 + w * (2.0 / 15 + w * (2.0 / 17))))))));
        const double ln = e * ln2 + (f - s * (f - R));
        level[k] = p <= std::numeric_limits<double>::max() ? db_per_neper_of_power * ln : p;
    }
}
