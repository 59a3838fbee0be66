#pragma once

// The test signal: a sine at oscillator 1's frequency with a set amplitude
// (peak volts) and Gaussian noise. Harmonic h carries amplitude / h, so every
// demodulator setting changes what comes out.

#include "tests/sim/sim_instrument_state.h"

#include <cstdint>
#include <random>

// One demodulator reading of all demodulators, as frames, "RALL" lines and
// configuration blocks carry it.
struct sim_demod_snapshot {
    double x[8]{}, y[8]{}, r[8]{}, theta[8]{}, x_noise[8]{}, y_noise[8]{};
    double osc_freq[2]{};
    bool osc_flag[2]{};
    double aux_in[4]{};
    uint64_t timestamp = 0; // DDS clock ticks
};

class sim_signal_model {
public:
    sim_signal_model(double amplitude_v, double noise_v, uint32_t seed);

    sim_demod_snapshot demodulate(const sim_instrument_state& state, uint64_t timestamp);
    // Input voltage at time t; scope channel 1 is the signal, channel 2 the
    // signal shifted by 90 degrees.
    double sample(const sim_instrument_state& state, double t_s, int channel);

private:
    double noise();

    double amplitude_v_;
    double noise_v_;
    std::mt19937 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
};
