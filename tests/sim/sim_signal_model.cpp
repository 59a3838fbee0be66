#include "tests/sim/sim_signal_model.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;
// Side bands of FM and PM beyond the modulation index plus this many are
// far below the noise.
constexpr int extra_side_bands = 4;
constexpr int max_side_bands = 64;

double oscillator_hz(const sim_instrument_state& state, int oscillator)
{
    const int n = std::clamp(oscillator, 0, std::max(0, state.counts.oscillators - 1));
    return state.oscillators[n].frequency_hz;
}

// A modulating source names an oscillator; past them it is the manual frequency.
double modulating_hz(const sim_instrument_state& state, const sim_sine_state& sine, int source)
{
    return source < state.counts.oscillators ? state.oscillators[source].frequency_hz : sine.mod_frequency_hz;
}

// Lines of a carrier whose phase is modulated by beta * sin (FM) or beta *
// cos (PM) at `modulating_hz`: side band k has J_k(beta), PM's turned by k * 90 degrees.
void add_angle_modulated(std::vector<sim_spectral_line>& lines, double carrier_hz, std::complex<double> carrier,
                         double modulating, double beta, bool cosine)
{
    const int side_bands = std::min(max_side_bands, int(std::ceil(std::fabs(beta))) + extra_side_bands);
    for (int k = -side_bands; k <= side_bands; ++k) {
        const double j = std::cyl_bessel_j(double(std::abs(k)), std::fabs(beta));
        // J_-k = (-1)^k J_k, and J_k(-beta) = (-1)^k J_k(beta).
        const double sign = ((k < 0) != (beta < 0)) && (std::abs(k) % 2 == 1) ? -1.0 : 1.0;
        const std::complex<double> turn = cosine ? std::polar(1.0, k * pi / 2) : 1.0;
        lines.push_back({carrier_hz + k * modulating, carrier * (sign * j) * turn});
    }
}

// The demodulator's low-pass filter at `offset_hz` from its reference:
// `order` first-order sections of time constant `tc_s`.
std::complex<double> filter_response(double offset_hz, double tc_s, int order)
{
    const std::complex<double> section = 1.0 / std::complex<double>(1.0, 2 * pi * offset_hz * tc_s);
    std::complex<double> g = 1.0;
    for (int i = 0; i < order; ++i)
        g *= section;
    return g;
}

} // namespace

sim_signal_model::sim_signal_model(const sim_signal_options& options)
    : options_(options), device_(options.device), random_(options.seed)
{
}

double sim_signal_model::noise()
{
    return options_.noise_v > 0 ? options_.noise_v * normal_(random_) : 0.0;
}

sim_demod_snapshot sim_signal_model::demodulate(const sim_instrument_state& state, uint64_t timestamp)
{
    return demodulate(state, timestamp, input_lines(state));
}

sim_demod_snapshot sim_signal_model::demodulate(const sim_instrument_state& state, uint64_t timestamp,
                                                const std::vector<sim_spectral_line>& lines)
{
    sim_demod_snapshot s;
    s.timestamp = timestamp;
    const bool flat = device_.type() == sim_device_under_test::kind::flat;
    const double t_s = options_.dds_clock_hz > 0 ? double(timestamp) / options_.dds_clock_hz : 0.0;
    for (int j = 0; j < state.counts.demods; ++j) {
        const std::complex<double> z = flat ? flat_reading(state, j) : device_reading(state, j, lines, t_s);
        s.x[j] = z.real() + noise();
        s.y[j] = z.imag() + noise();
        s.r[j] = std::hypot(s.x[j], s.y[j]);
        s.theta[j] = std::atan2(s.y[j], s.x[j]) / deg;
    }
    s.x_noise[0] = s.y_noise[0] = s.x_noise[4] = s.y_noise[4] = options_.noise_v;
    for (int n = 0; n < 2; ++n) {
        s.osc_freq[n] = state.oscillators[n].frequency_hz;
        s.osc_flag[n] = state.oscillators[n].ref_mode != 0;
    }
    // AUX inputs read back the AUX outputs' DC values.
    for (int k = 0; k < 4; ++k)
        s.aux_in[k] = state.aux_outputs[k].dc_v;
    return s;
}

std::complex<double> sim_signal_model::flat_reading(const sim_instrument_state& state, int demod) const
{
    const sim_demod_state& d = state.demods[demod];
    const double signal_hz = state.oscillators[0].frequency_hz;
    // Only a reference at a harmonic of the signal sees it; anything else
    // averages to zero behind the filter.
    const bool locked = std::fabs(state.frequency_in_use(demod) - d.harmonic * signal_hz)
                        <= 1e-9 * std::max(1.0, signal_hz);
    const double r_rms = locked ? options_.amplitude_v / (d.harmonic * std::sqrt(2.0)) : 0.0;
    return std::polar(r_rms, (d.harmonic * state.signal_phase_deg - d.phase_deg) * deg);
}

double sim_signal_model::input_phase_deg(const sim_instrument_state& state, int demod) const
{
    const sim_demod_state& d = state.demods[demod];
    const std::complex<double> z = device_.type() == sim_device_under_test::kind::flat
                                       ? flat_reading(state, demod)
                                       : device_reading(state, demod, input_lines(state), 0.0);
    return std::abs(z) > 0 ? std::arg(z) / deg + d.phase_deg : d.phase_deg;
}

// Every line, shifted down by the reference frequency, passes the
// demodulator's filter; what is left of a line off the
// reference turns at the difference frequency.
std::complex<double> sim_signal_model::device_reading(const sim_instrument_state& state, int demod,
                                                      const std::vector<sim_spectral_line>& lines, double t_s) const
{
    const sim_demod_state& d = state.demods[demod];
    const double reference_hz = state.frequency_in_use(demod);
    const int order = std::clamp(int(d.filter_slope) + 1, 1, 8);
    std::complex<double> sum;
    for (const sim_spectral_line& line : lines) {
        const double offset_hz = line.frequency_hz - reference_hz;
        const std::complex<double> filtered = filter_response(offset_hz, d.time_constant_s, order);
        if (std::abs(filtered) < 1e-12)
            continue;
        sum += line.amplitude * filtered * std::polar(1.0, 2 * pi * std::fmod(offset_hz * t_s, 1.0));
    }
    return sum / std::sqrt(2.0) * std::polar(1.0, -d.phase_deg * deg);
}

std::vector<sim_spectral_line> sim_signal_model::input_lines(const sim_instrument_state& state) const
{
    std::vector<sim_spectral_line> lines;
    if (device_.type() == sim_device_under_test::kind::flat) {
        lines.push_back({state.oscillators[0].frequency_hz, std::polar(options_.amplitude_v,
                                                                      state.signal_phase_deg * deg)});
        return lines;
    }
    for (int k = 0; k < std::min(state.counts.sines, int(sim_instrument_state::max_sines)); ++k)
        add_output_lines(state, k, lines);
    add_distortion(lines);
    for (sim_spectral_line& line : lines)
        line.amplitude *= device_.response(line.frequency_hz);
    return lines;
}

// The device's input stage: harmonics of each line on its own. Products of
// two lines are left out: a reading at a harmonic needs only one output.
void sim_signal_model::add_distortion(std::vector<sim_spectral_line>& lines) const
{
    if (device_.distortion(2) == 0.0)
        return;
    const std::size_t clean = lines.size();
    for (std::size_t i = 0; i < clean; ++i) {
        const sim_spectral_line line = lines[i];
        for (int n = 2; n <= sim_device_under_test::distortion_harmonics; ++n)
            lines.push_back({n * line.frequency_hz,
                             std::polar(std::abs(line.amplitude) * device_.distortion(n), n * std::arg(line.amplitude))});
    }
}

void sim_signal_model::add_output_lines(const sim_instrument_state& state, int output,
                                        std::vector<sim_spectral_line>& lines) const
{
    const sim_sine_state& sine = state.sines[output];
    if (sine.on == 0)
        return;
    const double level = sine.amplitude_v * (options_.load_50_ohm ? 0.5 : 1.0);
    const double carrier_hz = oscillator_hz(state, sine.source);
    const double phase = (sine.phase_deg + state.signal_phase_deg) * deg;
    const std::complex<double> carrier = std::polar(level, phase);
    switch (sine.modulation) {
    case 1: { // AM: each side band carries half the depth
        const double f_m = modulating_hz(state, sine, sine.am_source);
        lines.push_back({carrier_hz, carrier});
        lines.push_back({carrier_hz - f_m, carrier * (sine.am_depth / 2)});
        lines.push_back({carrier_hz + f_m, carrier * (sine.am_depth / 2)});
        break;
    }
    case 2: { // FM: modulation index = deviation / modulating frequency
        const double f_m = modulating_hz(state, sine, sine.fm_source);
        const double beta = f_m > 0 ? sine.fm_deviation_hz / f_m : 0.0;
        add_angle_modulated(lines, carrier_hz, carrier, f_m, beta, false);
        break;
    }
    case 3: { // PM: modulation index = deviation in radians
        const double f_m = modulating_hz(state, sine, sine.pm_source);
        add_angle_modulated(lines, carrier_hz, carrier, f_m, sine.pm_deviation_deg * deg, true);
        break;
    }
    default:
        lines.push_back({carrier_hz, carrier});
    }
}

double sim_signal_model::sample(const std::vector<sim_spectral_line>& lines, double t_s, int channel)
{
    double v = 0.0;
    for (const sim_spectral_line& line : lines) {
        const std::complex<double> z =
            line.amplitude * std::polar(1.0, 2 * pi * std::fmod(line.frequency_hz * t_s, 1.0));
        v += channel == 0 ? z.imag() : z.real();
    }
    return v + noise();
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
