/*
 * Holds the simulated instrument's settings and changes them from text commands. apply_command
 * splits a command into mnemonic, optional channel and values, looks the mnemonic up in a shared
 * rule table and hands the parsed numbers to that rule's setter; *PID commands take their own
 * path. Channels are 1-based in commands and 0-based in the arrays. The constructor ends in reset,
 * so a new object starts at the power-on settings, and frequency_in_use works out a demodulator's
 * frequency from whatever is set at that moment.
 */
#include "tests/sim/sim_instrument_state.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

enum class entity { none, input, oscillator, ref_input, demod, combination, sine, ch_output, aux_output };

using setter_t = std::function<bool(sim_instrument_state&, int, const std::vector<double>&)>;

// value_count leaves out the channel, and target tells which count limits that channel. set is
// called with a 0-based index and exactly value_count finite numbers, so setters read v[0] and up
// without checking the size.
struct command_rule {
    int value_count;
    entity target;
    setter_t set;
};

bool to_u8(double v, uint8_t& out)
{
    if (v != std::floor(v) || v < 0 || v > 255)
        return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// A min of 1 keeps a divider from becoming 0. The upper bound is checked before the cast because
// converting a double outside the target's range is undefined.
bool to_u32(double v, uint32_t min, uint32_t& out)
{
    if (v != std::floor(v) || v < min || v > 4294967295.0)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Rules for one u8 or one double field of a channel record.
template <typename T, typename F>
setter_t u8_field(T sim_instrument_state::*array, F field)
{
    return [array, field](sim_instrument_state& s, int ch, const std::vector<double>& v) {
        return to_u8(v[0], (s.*array)[ch].*field);
    };
}

template <typename T, typename F>
setter_t real_field(T sim_instrument_state::*array, F field)
{
    return [array, field](sim_instrument_state& s, int ch, const std::vector<double>& v) {
        (s.*array)[ch].*field = v[0];
        return true;
    };
}

const std::map<QString, command_rule>& command_rules()
{
    using S = sim_instrument_state;
    // Built once, on first use, and shared by all instances; it can be const because setters
    // receive the state they change as an argument.
    static const std::map<QString, command_rule> rules = {
        {"ISRC", {1, entity::input, u8_field(&S::inputs, &sim_input_state::source)}},
        {"INHZ", {1, entity::input, u8_field(&S::inputs, &sim_input_state::impedance)}},
        {"IGND", {1, entity::input, u8_field(&S::inputs, &sim_input_state::ground)}},
        {"ICPL", {1, entity::input, u8_field(&S::inputs, &sim_input_state::coupling)}},
        {"IRNG", {1, entity::input, u8_field(&S::inputs, &sim_input_state::range)}},
        {"ARNG", {0, entity::input, [](S& s, int ch, const std::vector<double>&) {
             s.inputs[ch].range = 0;
             return true;
         }}},
        {"FLBW", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             uint8_t mode = 0;
             if (!to_u8(v[0], mode))
                 return false;
             for (auto& o : s.oscillators)
                 o.loop_bandwidth = mode;
             return true;
         }}},
        {"FMOD", {1, entity::oscillator, u8_field(&S::oscillators, &sim_oscillator_state::ref_mode)}},
        {"RSRC", {1, entity::oscillator, u8_field(&S::oscillators, &sim_oscillator_state::ext_source)}},
        {"FREQ", {1, entity::oscillator, [](S& s, int ch, const std::vector<double>& v) {
             if (v[0] < 0)
                 return false;
             s.oscillators[ch].frequency_hz = v[0];
             return true;
         }}},
        {"RSLP", {1, entity::ref_input, u8_field(&S::ref_inputs, &sim_ref_input_state::slope)}},
        {"REFZ", {1, entity::ref_input, u8_field(&S::ref_inputs, &sim_ref_input_state::impedance)}},
        {"DSRC", {1, entity::demod, u8_field(&S::demods, &sim_demod_state::signal_source)}},
        {"OFLT", {1, entity::demod, [](S& s, int ch, const std::vector<double>& v) {
             if (v[0] <= 0)
                 return false;
             s.demods[ch].time_constant_s = v[0];
             return true;
         }}},
        {"OFSL", {1, entity::demod, u8_field(&S::demods, &sim_demod_state::filter_slope)}},
        {"AFLT", {0, entity::demod, [](S& s, int ch, const std::vector<double>&) {
             const double f = s.frequency_in_use(ch);
             // The time constant becomes ten periods: 1000 Hz gives 0.01 s. A frequency of 0, or a
             // negative one from a combination, falls back to 0.1 s.
             s.demods[ch].time_constant_s = f > 0 ? 10.0 / f : 0.1;
             return true;
         }}},
        {"SYNC", {1, entity::demod, u8_field(&S::demods, &sim_demod_state::sync)}},
        {"HARM", {1, entity::demod, [](S& s, int ch, const std::vector<double>& v) {
             // The field is 16 bits wide and its range passes 255, so to_u8 cannot do this check.
             if (v[0] != std::floor(v[0]) || v[0] < 1 || v[0] > 1023)
                 return false;
             s.demods[ch].harmonic = static_cast<uint16_t>(v[0]);
             return true;
         }}},
        {"PHAS", {1, entity::demod, real_field(&S::demods, &sim_demod_state::phase_deg)}},
        {"APHS", {0, entity::demod, [](S& s, int ch, const std::vector<double>&) {
             // The callback gets the 0-based demodulator index. Without one, harmonic 2 and a
             // signal phase of 30 degrees give 60; the result is not wrapped to a single turn.
             s.demods[ch].phase_deg =
                 s.input_phase_deg ? s.input_phase_deg(ch) : s.demods[ch].harmonic * s.signal_phase_deg;
             return true;
         }}},
        {"DMOD", {1, entity::demod, u8_field(&S::demods, &sim_demod_state::ref_source)}},
        {"DMFR", {1, entity::demod, real_field(&S::demods, &sim_demod_state::manual_frequency_hz)}},
        // FCMB<k>: combination k gets F1 order, F1 source index, F2 order, F2 source index.
        {"FCMB", {4, entity::combination, [](S& s, int ch, const std::vector<double>& v) {
             auto& c = s.combinations[ch];
             // The limit keeps the later casts within int32_t. An order may have a fraction, which
             // the cast cuts towards zero: 2.7 becomes 2.
             if (std::fabs(v[0]) > 1e6 || std::fabs(v[2]) > 1e6)
                 return false;
             // Both sources are checked in locals before anything is stored, so a refused command
             // leaves the combination as it was. FCMB1,2,0,-1,1 makes combination 1 twice
             // oscillator 1 minus oscillator 2.
             uint8_t f1_source = 0, f2_source = 0;
             if (!to_u8(v[1], f1_source) || !to_u8(v[3], f2_source))
                 return false;
             c.f1_order = static_cast<int32_t>(v[0]);
             c.f2_order = static_cast<int32_t>(v[2]);
             c.f1_source = f1_source;
             c.f2_source = f2_source;
             return true;
         }}},
        {"SADD", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::add_mode)}},
        {"STTL", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::ttl_mode)}},
        {"SIGO", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::on)}},
        {"SSRC", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::source)}},
        {"SLVL", {1, entity::sine, real_field(&S::sines, &sim_sine_state::amplitude_v)}},
        {"SOFF", {1, entity::sine, real_field(&S::sines, &sim_sine_state::offset_v)}},
        {"SPHS", {1, entity::sine, real_field(&S::sines, &sim_sine_state::phase_deg)}},
        {"TPHS", {1, entity::sine, real_field(&S::sines, &sim_sine_state::ttl_phase_deg)}},
        {"SMOD", {1, entity::sine, [](S& s, int ch, const std::vector<double>& v) {
             uint8_t mode = 0;
             if (!to_u8(v[0], mode) || mode > 3)
                 return false;
             s.sines[ch].modulation = mode;
             return true;
         }}},
        {"AMSR", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::am_source)}},
        {"AMDP", {1, entity::sine, real_field(&S::sines, &sim_sine_state::am_depth)}},
        {"FMSR", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::fm_source)}},
        {"FMDV", {1, entity::sine, real_field(&S::sines, &sim_sine_state::fm_deviation_hz)}},
        {"PMSR", {1, entity::sine, u8_field(&S::sines, &sim_sine_state::pm_source)}},
        {"PMDV", {1, entity::sine, real_field(&S::sines, &sim_sine_state::pm_deviation_deg)}},
        {"SMFR", {1, entity::sine, real_field(&S::sines, &sim_sine_state::mod_frequency_hz)}},
        {"FOUT", {1, entity::ch_output, u8_field(&S::ch_outputs, &sim_output_state::source)}},
        {"CHDC", {1, entity::ch_output, real_field(&S::ch_outputs, &sim_output_state::dc_v)}},
        {"SENS", {1, entity::ch_output, u8_field(&S::ch_outputs, &sim_output_state::sensitivity)}},
        {"COFP", {1, entity::ch_output, real_field(&S::ch_outputs, &sim_output_state::offset)}},
        {"CEXP", {1, entity::ch_output, real_field(&S::ch_outputs, &sim_output_state::expand)}},
        {"AXOS", {1, entity::aux_output, u8_field(&S::aux_outputs, &sim_output_state::source)}},
        {"AXDC", {1, entity::aux_output, real_field(&S::aux_outputs, &sim_output_state::dc_v)}},
        {"AXSN", {1, entity::aux_output, u8_field(&S::aux_outputs, &sim_output_state::sensitivity)}},
        {"AXOF", {1, entity::aux_output, real_field(&S::aux_outputs, &sim_output_state::offset)}},
        {"AXEX", {1, entity::aux_output, real_field(&S::aux_outputs, &sim_output_state::expand)}},
        {"HTSI", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u32(v[0], 1, s.xy_divider);
         }}},
        {"HTDL", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u32(v[0], 0, s.trigger_count);
         }}},
        {"TRIG", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u8(v[0], s.trigger_source);
         }}},
        {"TRIM", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u8(v[0], s.trigger_mode);
         }}},
        {"OSSI", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u32(v[0], 1, s.adc_divider);
         }}},
        {"OSDL", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u32(v[0], 0, s.adc_length);
         }}},
        {"OSRC", {1, entity::none, [](S& s, int, const std::vector<double>& v) {
             return to_u8(v[0], s.adc_source);
         }}},
    };
    return rules;
}

// The count is the highest channel a command may name. For most groups it comes from the profile,
// not the array sizes, so counts must stay within the max_ constants or a setter would index past
// its array.
int entity_count(const sim_instrument_state::counts_t& c, entity e)
{
    switch (e) {
    // Commands without a channel keep the default channel 1, which this count lets through.
    case entity::none: return 1;
    case entity::input: return c.inputs;
    case entity::oscillator: return c.oscillators;
    case entity::ref_input: return c.ref_inputs;
    case entity::demod: return c.demods;
    case entity::combination: return sim_instrument_state::combinations_count;
    case entity::sine: return c.sines;
    case entity::ch_output: return c.ch_outputs;
    case entity::aux_output: return c.aux_outputs;
    }
    return 0;
}

bool parse_values(const QStringList& texts, std::vector<double>& out)
{
    for (const QString& t : texts) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

} // namespace

sim_instrument_state::sim_instrument_state(counts_t c, double xy_clock_hz, double adc_clock_hz)
    : counts(c), xy_clock_hz_(xy_clock_hz), adc_clock_hz_(adc_clock_hz)
{
    // The clocks are initialised before this call because reset derives both dividers from them.
    reset();
}

// Assigning {} brings back the defaults in the struct definitions. The clocks, signal_phase_deg
// and input_phase_deg keep their values.
void sim_instrument_state::reset()
{
    inputs = {};
    oscillators = {};
    ref_inputs = {};
    demods = {};
    combinations = {};
    sines = {};
    ch_outputs = {};
    aux_outputs = {};
    pids = {};
    trigger_count = 1;
    trigger_source = trigger_mode = 0;
    adc_length = 8192;
    adc_source = 0;
    // Power-on rates: 1 kHz demodulator records; raw samples at the highest
    // rate not above 10 kHz that a description lists, whose rates halve from
    // the clock down.
    xy_divider = static_cast<uint32_t>(std::max(1.0, xy_clock_hz_ / 1000.0));
    adc_divider = 1;
    // A 1 MHz clock ends at divider 128, 7812.5 Hz, since 64 would still give 15625 Hz. The bound
    // on the divider stops the doubling before it overflows to 0.
    while (adc_clock_hz_ / adc_divider > 10000.0 && adc_divider < (1u << 31))
        adc_divider *= 2;
}

double sim_instrument_state::frequency_in_use(int demod) const
{
    const sim_demod_state& d = demods[demod];
    // Sources 3 to 6 become 0 to 3; the lower ones go negative and fail the test below.
    const int combination = d.ref_source - first_combination_source;
    if (combination >= 0 && combination < combinations_count) {
        const sim_combination_state& c = combinations[combination];
        // The harmonic is not applied to a combination, and negative orders can make the sum
        // negative.
        return c.f1_order * combination_source_hz(c.f1_source) + c.f2_order * combination_source_hz(c.f2_source);
    }
    double base = 0.0;
    // Source 2, an oscillator the profile lacks and sources past the combinations all use the
    // manual frequency.
    if (d.ref_source < counts.oscillators && d.ref_source < max_oscillators)
        base = oscillators[d.ref_source].frequency_hz;
    else
        base = d.manual_frequency_hz;
    return base * d.harmonic;
}

double sim_instrument_state::combination_source_hz(int source) const
{
    if (source < max_oscillators)
        return source < counts.oscillators ? oscillators[source].frequency_hz : 0.0;
    // Index 2 is the first demodulator. With 6 demodulators, indices 2 to 7 are valid and 8 gives
    // 0.
    const int demod = source - max_oscillators;
    return demod < counts.demods ? demods[demod].manual_frequency_hz : 0.0;
}

bool sim_instrument_state::apply_command(const QString& command)
{
    if (command.startsWith("*PID"))
        return apply_pid(command.mid(4).split(','));
    const QString mnemonic = command.left(4);
    const QString rest = command.mid(4);
    // Splitting an empty text gives one empty entry, which would make a bare AFLT look as if it
    // had an argument.
    QStringList args = rest.isEmpty() ? QStringList() : rest.split(',');
    // ARNG takes no value, so a trailing comma is tolerated: "ARNG1," leaves just the channel.
    if (mnemonic == "ARNG")
        args.removeAll(QString());
    const auto it = command_rules().find(mnemonic);
    if (it == command_rules().end())
        return false;
    const command_rule& rule = it->second;
    // The channel part is present when there is one argument more than values.
    int channel = 1;
    // PHAS3,45 has two arguments for one value, so 3 is the channel; PHAS45 has one and goes to
    // channel 1. Commands without a target skip this, and an extra argument then fails the size
    // check.
    if (args.size() == rule.value_count + 1 && rule.target != entity::none) {
        bool ok = false;
        channel = args.takeFirst().toInt(&ok);
        if (!ok)
            return false;
    }
    if (args.size() != rule.value_count)
        return false;
    std::vector<double> values;
    if (!parse_values(args, values))
        return false;
    const int count = entity_count(counts, rule.target);
    // Channel 0 means "all" for the automatic demodulator functions.
    if (channel == 0 && rule.value_count == 0 && rule.target == entity::demod) {
        // count comes from the profile, so AFLT0 and APHS0 touch only the demodulators it has.
        for (int ch = 0; ch < count; ++ch)
            rule.set(*this, ch, values);
        return true;
    }
    if (channel < 1 || channel > count)
        return false;
    return rule.set(*this, channel - 1, values);
}

// Expects index, parameter number and value, so *PID1,6,0.5 sets values[0] of the first entry in
// pids.
bool sim_instrument_state::apply_pid(const QStringList& args)
{
    if (args.size() != 3)
        return false;
    bool ok_index = false, ok_param = false;
    const int index = args[0].toInt(&ok_index);
    const int param = args[1].toInt(&ok_param);
    std::vector<double> v;
    if (!ok_index || !ok_param || index < 1 || index > counts.pids || !parse_values({args[2]}, v))
        return false;
    sim_pid_state& p = pids[index - 1];
    switch (param) {
    case 1: return to_u8(v[0], p.enable);
    case 2: return to_u8(v[0], p.input_source);
    // output_source is 16 bits wide and cannot bind to the reference to_u8 takes, hence the local.
    case 3: {
        uint8_t source = 0;
        if (!to_u8(v[0], source))
            return false;
        p.output_source = source;
        return true;
    }
    case 4: return to_u8(v[0], p.interval);
    default:
        // Parameter 5 is refused here. 6 to 15 map to values[0] to values[9], so 10 sets the upper
        // limit in values[4].
        if (param < 6 || param > 15)
            return false;
        p.values[param - 6] = v[0];
        return true;
    }
}
