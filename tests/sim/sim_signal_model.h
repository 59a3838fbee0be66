#pragma once

// What the signal inputs see and what the demodulators make of it. Two
// models: the flat one is a fixed test sine at oscillator 1's frequency with
// a set amplitude (harmonic h carries amplitude / h) whatever the outputs do;
// the device model feeds the sine outputs, as set and free of harmonics,
// through a device under test. Both add Gaussian noise from a seeded generator.

#include "tests/sim/sim_device_under_test.h"
#include "tests/sim/sim_instrument_state.h"

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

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

// One spectral line at the signal input: peak volts and phase as a phasor,
// the voltage being Im(amplitude * exp(j 2 pi f t)).
struct sim_spectral_line {
    double frequency_hz = 0.0;
    std::complex<double> amplitude;
};

struct sim_signal_options {
    double amplitude_v = 0.5; // of the flat model's test signal, volts peak
    double noise_v = 0.001;   // volts rms
    uint32_t seed = 1;
    sim_device_under_test::options device;
    // The device loads the outputs with 50 ohm: their 50 ohm source halves the level.
    bool load_50_ohm = false;
    double dds_clock_hz = 1e8; // of the time stamps, for the demodulators' time
};

class sim_signal_model {
public:
    explicit sim_signal_model(const sim_signal_options& options);

    sim_demod_snapshot demodulate(const sim_instrument_state& state, uint64_t timestamp);
    // The same from the input lines of the present settings, so that many
    // readings of one tick share them.
    sim_demod_snapshot demodulate(const sim_instrument_state& state, uint64_t timestamp,
                                  const std::vector<sim_spectral_line>& lines);
    // Phase of what demodulator `demod` sees, before its own phase setting
    // and without noise; its present phase when it sees nothing.
    double input_phase_deg(const sim_instrument_state& state, int demod) const;
    // The lines at the signal input for the present settings.
    std::vector<sim_spectral_line> input_lines(const sim_instrument_state& state) const;
    // Input voltage at time t from `lines`; scope channel 1 is the signal,
    // channel 2 the signal shifted by 90 degrees.
    double sample(const std::vector<sim_spectral_line>& lines, double t_s, int channel);
    // PID controller `pid`: its input is the reading its source selects (X,
    // Y, R and Theta of every demodulator in turn, then the AUX inputs); while
    // enabled its output is the offset plus P times the error, held within
    // the output limits, and 0 while disabled.
    static sim_pid_reading pid_reading(const sim_instrument_state& state, const sim_demod_snapshot& reading,
                                       int pid);

private:
    double noise();
    // X + jY of demodulator `demod`, volts rms, before noise.
    std::complex<double> flat_reading(const sim_instrument_state& state, int demod) const;
    std::complex<double> device_reading(const sim_instrument_state& state, int demod,
                                        const std::vector<sim_spectral_line>& lines, double t_s) const;
    void add_output_lines(const sim_instrument_state& state, int output, std::vector<sim_spectral_line>& lines) const;
    void add_distortion(std::vector<sim_spectral_line>& lines) const;

    sim_signal_options options_;
    sim_device_under_test device_;
    std::mt19937 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
};
