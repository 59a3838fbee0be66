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

// What a PID controller reports as its live input and output.
struct sim_pid_reading {
    double input = 0.0, output = 0.0;
};

class sim_signal_model {
public:
    sim_signal_model(double amplitude_v, double noise_v, uint32_t seed);

    sim_demod_snapshot demodulate(const sim_instrument_state& state, uint64_t timestamp);
    // Input voltage at time t; scope channel 1 is the signal, channel 2 the
    // signal shifted by 90 degrees.
    double sample(const sim_instrument_state& state, double t_s, int channel);
    // PID controller `pid`: its input is the reading its source selects (X,
    // Y, R and Theta of every demodulator in turn, then the AUX inputs); while
    // enabled its output is the offset plus P times the error, held within
    // the output limits, and 0 while disabled.
    static sim_pid_reading pid_reading(const sim_instrument_state& state, const sim_demod_snapshot& reading,
                                       int pid);

private:
    double noise();

    double amplitude_v_;
    double noise_v_;
    std::mt19937 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
};
