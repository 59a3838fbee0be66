#include "tests/sim/sim_signal_model.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;
} // namespace

sim_signal_model::sim_signal_model(double amplitude_v, double noise_v, uint32_t seed)
    : amplitude_v_(amplitude_v), noise_v_(noise_v), random_(seed)
{
}

double sim_signal_model::noise()
{
    return noise_v_ > 0 ? noise_v_ * normal_(random_) : 0.0;
}

sim_demod_snapshot sim_signal_model::demodulate(const sim_instrument_state& state, uint64_t timestamp)
{
    sim_demod_snapshot s;
    s.timestamp = timestamp;
    const double signal_hz = state.oscillators[0].frequency_hz;
    for (int j = 0; j < state.counts.demods; ++j) {
        const sim_demod_state& d = state.demods[j];
        // Only a reference at a harmonic of the signal sees it; anything else
        // averages to zero behind the filter.
        const bool locked = std::fabs(state.frequency_in_use(j) - d.harmonic * signal_hz)
                            <= 1e-9 * std::max(1.0, signal_hz);
        const double r_rms = locked ? amplitude_v_ / (d.harmonic * std::sqrt(2.0)) : 0.0;
        const double theta = (d.harmonic * state.signal_phase_deg - d.phase_deg) * deg;
        s.x[j] = r_rms * std::cos(theta) + noise();
        s.y[j] = r_rms * std::sin(theta) + noise();
        s.r[j] = std::hypot(s.x[j], s.y[j]);
        s.theta[j] = std::atan2(s.y[j], s.x[j]) / deg;
    }
    s.x_noise[0] = s.y_noise[0] = s.x_noise[4] = s.y_noise[4] = noise_v_;
    for (int n = 0; n < 2; ++n) {
        s.osc_freq[n] = state.oscillators[n].frequency_hz;
        s.osc_flag[n] = state.oscillators[n].ref_mode != 0;
    }
    // AUX inputs read back the AUX outputs' DC values.
    for (int k = 0; k < 4; ++k)
        s.aux_in[k] = state.aux_outputs[k].dc_v;
    return s;
}

double sim_signal_model::sample(const sim_instrument_state& state, double t_s, int channel)
{
    const double phase = 2 * pi * state.oscillators[0].frequency_hz * t_s + state.signal_phase_deg * deg;
    const double v = channel == 0 ? std::sin(phase) : std::cos(phase);
    return amplitude_v_ * v + noise();
}

sim_pid_reading sim_signal_model::pid_reading(const sim_instrument_state& state, const sim_demod_snapshot& reading,
                                              int pid)
{
    const sim_pid_state& p = state.pids[pid];
    const int demods = state.counts.demods;
    const int source = p.input_source;
    const double* const quantities[4] = {reading.x, reading.y, reading.r, reading.theta};
    sim_pid_reading out;
    if (source < 4 * demods)
        out.input = quantities[source / demods][source % demods];
    else if (source < 4 * demods + 4)
        out.input = reading.aux_in[source - 4 * demods];
    if (p.enable == 0)
        return out;
    // values: P, I, D, bandwidth, upper, lower, set point, offset, ...
    const double wanted = p.values[7] + p.values[0] * (p.values[6] - out.input);
    out.output = std::min(std::max(wanted, p.values[5]), p.values[4]);
    return out;
}
