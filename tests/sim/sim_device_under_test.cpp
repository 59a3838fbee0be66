/*
 * Computes the simulated device's complex gain and harmonic levels purely from its options.
 */
#include "tests/sim/sim_device_under_test.h"

#include <cmath>

std::complex<double> sim_device_under_test::response(double frequency_hz) const
{
    // Returning early keeps a zero centre or Q from becoming a divisor below.
    if (options_.type == kind::flat || options_.centre_hz <= 0 || options_.q <= 0)
        return 1.0;
    // H = j(f/f0)/Q / (1 - (f/f0)^2 + j(f/f0)/Q)
    const double x = std::fabs(frequency_hz) / options_.centre_hz;
    // At x = 1 damping is divided by itself, giving 1.
    const std::complex<double> damping(0.0, x / options_.q);
    return damping / (1.0 - x * x + damping);
}

double sim_device_under_test::distortion(int n) const
{
    if (!options_.nonlinear || n < 2 || n > distortion_harmonics)
        return 0.0;
    return std::pow(10.0, -n);
}
