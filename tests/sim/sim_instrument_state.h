#pragma once

// Parameter state of the simulated instrument: every setting command changes
// it, and the configuration blocks report it back.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

struct sim_input_state {
    uint8_t source = 0, impedance = 0, ground = 0, coupling = 0, range = 0;
    double scale = 1.0, bar_low = -1.0, bar_high = 1.0;
    uint8_t overload = 0, gain_overload = 0;
};

struct sim_oscillator_state {
    uint8_t ref_mode = 0, ext_source = 0, loop_bandwidth = 0;
    double frequency_hz = 1000.0, ext_frequency_hz = 0.0;
};

struct sim_ref_input_state {
    uint8_t slope = 0, impedance = 0;
};

struct sim_demod_state {
    uint8_t signal_source = 0, ref_source = 0, filter_slope = 3, sync = 0;
    uint16_t harmonic = 1;
    double manual_frequency_hz = 0.0, phase_deg = 0.0, time_constant_s = 0.01;
};

// One frequency combination: f1 order x f1 source + f2 order x f2 source. A
// source index names Osc1, Osc2, then the demodulators' manual frequencies.
struct sim_combination_state {
    int32_t f1_order = 1, f2_order = 0;
    uint8_t f1_source = 0, f2_source = 0;
};

struct sim_sine_state {
    uint8_t add_mode = 0, ttl_mode = 0, on = 0, source = 0;
    double amplitude_v = 0.1, offset_v = 0.0, phase_deg = 0.0, ttl_phase_deg = 0.0;
    uint8_t modulation = 0; // 0 off, 1 AM, 2 FM, 3 PM
    double mod_frequency_hz = 100.0;
    uint8_t am_source = 0, fm_source = 0, pm_source = 0;
    double am_depth = 0.5, fm_deviation_hz = 10.0, pm_deviation_deg = 10.0;
};

struct sim_output_state {
    uint8_t source = 0, sensitivity = 0;
    double dc_v = 0.0, offset = 0.0, expand = 1.0;
};

struct sim_pid_state {
    uint8_t enable = 0, input_source = 0, interval = 0;
    uint16_t output_source = 0;
    // P, I, D, bandwidth, upper, lower, set point, offset, integral upper, integral lower
    std::array<double, 10> values{{0.1, 0.01, 0.0, 0.0, 2.0, -2.0, 1.0, 0.0, 2.0, -2.0}};
};

class sim_instrument_state {
public:
    static constexpr int max_inputs = 2, max_oscillators = 2, max_demods = 8, max_sines = 2,
                         max_outputs = 4, max_pids = 4, combinations_count = 4;
    // Reference sources of a demodulator: the oscillators, then its manual
    // frequency (2), then combinations 1 to 4 (3 to 6).
    static constexpr int first_combination_source = 3;

    // Channel counts of the profile; commands beyond them fail.
    struct counts_t {
        int inputs = 2, oscillators = 2, ref_inputs = 2, demods = 8, sines = 2, ch_outputs = 4,
            aux_outputs = 4, pids = 4;
    };

    sim_instrument_state(counts_t counts, double xy_clock_hz,
                         double adc_clock_hz);

    // Applies one command without its ";" (e.g. "PHAS3,45"); false for an unknown
    // mnemonic, a wrong value count, a bad number or a channel out of range.
    bool apply_command(const QString& command);
    // Power-on settings; the channel counts stay.
    void reset();
    // Frequency a demodulator mixes with: its reference oscillator times its
    // harmonic, or its manual frequency times its harmonic, or the sum its
    // frequency combination forms.
    double frequency_in_use(int demod) const;
    // The frequency of a combination's source index; 0 for none.
    double combination_source_hz(int source) const;

    counts_t counts;
    std::array<sim_input_state, max_inputs> inputs;
    std::array<sim_oscillator_state, max_oscillators> oscillators;
    std::array<sim_ref_input_state, max_oscillators> ref_inputs;
    std::array<sim_demod_state, max_demods> demods;
    std::array<sim_combination_state, combinations_count> combinations;
    std::array<sim_sine_state, max_sines> sines;
    std::array<sim_output_state, max_outputs> ch_outputs, aux_outputs;
    std::array<sim_pid_state, max_pids> pids;
    uint32_t xy_divider = 0, trigger_count = 0;
    uint8_t trigger_source = 0, trigger_mode = 0;
    uint32_t adc_divider = 0, adc_length = 0;
    uint8_t adc_source = 0;
    double signal_phase_deg = 0.0; // phase of the input signal against oscillator 1
    // Phase of what demodulator `demod` sees, before its own phase setting:
    // what auto phase turns onto X. Without it, the signal phase times the harmonic.
    std::function<double(int demod)> input_phase_deg;

private:
    bool apply_pid(const QStringList& args);

    double xy_clock_hz_;
    double adc_clock_hz_;
};
