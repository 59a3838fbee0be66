#pragma once

#include <fftw3.h>

#include <cstddef>
#include <utility>

// The per-sample and per-bin loops of the spectrum math, written so that the
// compiler vectorises them (and, on x86-64 with GCC, also builds AVX2
// versions chosen at run time). A 65536-point spectrum runs them several
// times a second; as plain loops over libm calls they cost more than the FFT.
class spectrum_kernels {
public:
    // out[k] = x[k] * w[k], k < n; returns the (minimum, maximum) of x[0 .. n-1],
    // as value_range does. n must be at least 1.
    static std::pair<double, double> window_samples(const double *x, const double *w, double *out, std::size_t n);

    // (minimum, maximum) of x[0 .. n-1]; n must be at least 1.
    static std::pair<double, double> value_range(const double *x, std::size_t n);
    // The same, carried on from the (minimum, maximum) of the values before
    // x, for a long run in pieces; a NaN seed stays NaN, as a NaN x[0] would.
    static std::pair<double, double> value_range(const double *x, std::size_t n, std::pair<double, double> seed);

    // level[k] = 20 log10(max(1e-15, |X[k]|)), k < n; infinities and NaN pass
    // through. Good to a few units in the last place.
    static void decibel_levels(const fftw_complex *X, double *level, std::size_t n);
};
