/*
 * Encodes a simulated instrument's settings and one demodulator snapshot into a byte array, in
 * either of two layouts. The fixed layout puts each value at an absolute offset, so its helpers
 * are independent of one another and always write every channel. The sectioned layout appends
 * values one after another behind a header of counts, so the order of its statements is the format
 * itself. Both take live PID values from the signal model, using the same snapshot that supplies
 * the demodulator readings. No state is kept between calls.
 */
#include "tests/sim/sim_config_encoder.h"

#include "tests/sim/sim_byte_writer.h"
#include "tests/sim/sim_instrument_state.h"
#include "tests/sim/sim_signal_model.h"

#include <algorithm>

namespace {

// Lock follows directly from the reference mode: any nonzero mode counts as locked at once, with
// no settling or loss of lock.
uint8_t pll_locked(const sim_oscillator_state& o)
{
    return o.ref_mode != 0 ? 1 : 0;
}

// Combination k fills slot k of the per-demodulator combination fields; the
// slots past the four combinations stay zero.
sim_combination_state combination_slot(const sim_instrument_state& s, int slot)
{
    return slot < sim_instrument_state::combinations_count ? s.combinations[slot] : sim_combination_state{0, 0, 0, 0};
}

// The slot is checked before the array is indexed, because callers pass demodulator indexes up to
// 7. Slots past the last combination report 0.0 Hz.
double combination_f2_hz(const sim_instrument_state& s, int slot)
{
    return slot < sim_instrument_state::combinations_count
               ? s.combination_source_hz(s.combinations[slot].f2_source)
               : 0.0;
}

// Covers offsets 8 to 111. Values are packed by field, not by channel: both overload bytes come
// first, then both gain overloads, and so on. The explicit template type fixes each width, so
// changing a member's type in the state does not move anything. Doubles may sit on unaligned
// offsets, such as 78.
void put_fixed_inputs(sim_byte_writer& w, const sim_instrument_state& s)
{
    for (int k = 0; k < 2; ++k) {
        const sim_input_state& in = s.inputs[k];
        w.put<uint8_t>(8 + k, in.overload);
        w.put<uint8_t>(10 + k, in.gain_overload);
        w.put<uint8_t>(12 + k, pll_locked(s.oscillators[k]));
        w.put<uint8_t>(14 + k, in.source);
        w.put<uint8_t>(16 + k, in.impedance);
        w.put<uint8_t>(18 + k, in.ground);
        w.put<uint8_t>(20 + k, in.coupling);
        w.put<uint8_t>(22 + k, in.range);
        w.put<double>(24 + 8 * k, in.scale);
        w.put<double>(40 + 8 * k, in.bar_low);
        w.put<double>(56 + 8 * k, in.bar_high);
        const sim_oscillator_state& o = s.oscillators[k];
        w.put<uint8_t>(72 + k, o.ref_mode);
        w.put<uint8_t>(74 + k, o.ext_source);
        w.put<uint8_t>(76 + k, s.ref_inputs[k].slope);
        w.put<double>(78 + 8 * k, o.frequency_hz);
        // This is the external reference frequency; it uses the same test as pll_locked, so an
        // unlocked channel reads 0.0 here.
        w.put<double>(94 + 8 * k, o.ref_mode != 0 ? o.frequency_hz : 0.0);
        w.put<uint8_t>(110 + k, s.ref_inputs[k].impedance);
    }
}

// Covers offsets 112 to 623. Element j of a field sits at base + width * j, so harmonic 3 is at
// 120 + 2 * 3 = 126. All eight demodulators are written whatever the state's channel counts say.
void put_fixed_demods(sim_byte_writer& w, const sim_instrument_state& s)
{
    for (int j = 0; j < 8; ++j) {
        const sim_demod_state& d = s.demods[j];
        w.put<uint8_t>(112 + j, d.signal_source);
        w.put<uint16_t>(120 + 2 * j, d.harmonic);
        w.put<double>(136 + 8 * j, d.manual_frequency_hz);
        w.put<double>(200 + 8 * j, s.frequency_in_use(j));
        // Slots 0 to 3 of the frequency-combination fields are the combinations.
        const sim_combination_state c = combination_slot(s, j);
        // The two order fields hold 4-byte integers on an 8-byte stride: slot 1 is at 272, and
        // bytes 268 to 271 are not written here. Tightening the stride to 4 would misplace every
        // slot after the first.
        w.put<int32_t>(264 + 8 * j, c.f1_order);
        w.put<int32_t>(328 + 8 * j, c.f2_order);
        w.put<uint8_t>(392 + j, c.f1_source);
        w.put<uint8_t>(400 + j, c.f2_source);
        w.put<double>(408 + 8 * j, combination_f2_hz(s, j));
        w.put<double>(472 + 8 * j, d.phase_deg);
        w.put<uint8_t>(536 + j, d.ref_source);
        w.put<uint8_t>(544 + j, d.filter_slope);
        w.put<uint8_t>(552 + j, d.sync);
        w.put<double>(560 + 8 * j, d.time_constant_s);
    }
}

void put_fixed_outputs(sim_byte_writer& w, const sim_instrument_state& s)
{
    for (int k = 0; k < 2; ++k) {
        const sim_sine_state& o = s.sines[k];
        w.put<uint8_t>(624 + k, o.add_mode);
        w.put<uint8_t>(626 + k, o.ttl_mode);
        w.put<uint8_t>(628 + k, o.on);
        w.put<uint8_t>(630 + k, o.source);
        w.put<double>(632 + 8 * k, o.amplitude_v);
        w.put<double>(648 + 8 * k, o.offset_v);
        w.put<double>(664 + 8 * k, o.phase_deg);
        w.put<double>(680 + 8 * k, o.ttl_phase_deg);
    }
    // Channel and auxiliary outputs share one state type and the same field order. The auxiliary
    // fields start at 800, which is 104 bytes after the channel fields: 4 sources, 96 bytes of
    // doubles and 4 sensitivities.
    for (int k = 0; k < 4; ++k) {
        const sim_output_state& c = s.ch_outputs[k];
        w.put<uint8_t>(696 + k, c.source);
        w.put<double>(700 + 8 * k, c.dc_v);
        w.put<double>(732 + 8 * k, c.offset);
        w.put<double>(764 + 8 * k, c.expand);
        w.put<uint8_t>(796 + k, c.sensitivity);
        const sim_output_state& a = s.aux_outputs[k];
        w.put<uint8_t>(800 + k, a.source);
        w.put<double>(804 + 8 * k, a.dc_v);
        w.put<double>(836 + 8 * k, a.offset);
        w.put<double>(868 + 8 * k, a.expand);
        w.put<uint8_t>(900 + k, a.sensitivity);
    }
}

// Covers offsets 904 to 1307. The bases in value_offsets are 32 bytes apart, room for one double
// from each of four controllers, and their order must match the order of the values array. For
// example, D (v = 2) of controller 1 lands at 988 + 8 = 996.
void put_fixed_pids(sim_byte_writer& w, const sim_instrument_state& s, const sim_demod_snapshot& reading)
{
    // P, I, D, bandwidth, upper, lower, set point, offset, integral limits.
    static const int value_offsets[10] = {924, 956, 988, 1020, 1052, 1084, 1116, 1148, 1180, 1212};
    for (int k = 0; k < 4; ++k) {
        const sim_pid_state& p = s.pids[k];
        w.put<uint8_t>(904 + k, p.enable);
        w.put<uint8_t>(908 + k, p.input_source);
        w.put<uint16_t>(912 + 2 * k, p.output_source);
        w.put<uint8_t>(920 + k, p.interval);
        for (int v = 0; v < 10; ++v)
            w.put<double>(value_offsets[v] + 8 * k, p.values[v]);
        // Input and output are computed from the snapshot passed in, so they agree with the
        // demodulator readings encoded in the same block.
        const sim_pid_reading live = sim_signal_model::pid_reading(s, reading, k);
        w.put<double>(1244 + 8 * k, live.input);
        w.put<double>(1276 + 8 * k, live.output);
    }
}

// The timestamp is narrowed to 4 bytes at 1612, directly before the first X value at 1616. Each of
// the six reading fields then takes 64 bytes, which places the oscillator frequencies at 2000.
void put_fixed_reading(sim_byte_writer& w, const sim_demod_snapshot& r)
{
    w.put<uint32_t>(1612, uint32_t(r.timestamp));
    for (int j = 0; j < 8; ++j) {
        w.put<double>(1616 + 8 * j, r.x[j]);
        w.put<double>(1680 + 8 * j, r.y[j]);
        w.put<double>(1744 + 8 * j, r.r[j]);
        w.put<double>(1808 + 8 * j, r.theta[j]);
        w.put<double>(1872 + 8 * j, r.x_noise[j]);
        w.put<double>(1936 + 8 * j, r.y_noise[j]);
    }
    w.put<double>(2000, r.osc_freq[0]);
    w.put<double>(2008, r.osc_freq[1]);
    // Auxiliary inputs are single precision in this layout, while the sectioned one sends them as
    // doubles.
    for (int k = 0; k < 4; ++k)
        w.put<float>(2016 + 4 * k, float(r.aux_in[k]));
}

// Covers offsets 2032 to 2103. Source bytes and doubles alternate without padding, so a double
// follows its two source bytes directly, as 2052 follows 2050.
void put_fixed_modulation(sim_byte_writer& w, const sim_instrument_state& s)
{
    for (int k = 0; k < 2; ++k) {
        const sim_sine_state& m = s.sines[k];
        // Generation as "SMOD" set it: 0 off, 1 AM, 2 FM, 3 PM.
        w.put<uint8_t>(2032 + k, m.modulation);
        w.put<double>(2034 + 8 * k, m.mod_frequency_hz);
        w.put<uint8_t>(2050 + k, m.am_source);
        w.put<double>(2052 + 8 * k, m.am_depth);
        w.put<uint8_t>(2068 + k, m.fm_source);
        w.put<double>(2070 + 8 * k, m.fm_deviation_hz);
        w.put<uint8_t>(2086 + k, m.pm_source);
        w.put<double>(2088 + 8 * k, m.pm_deviation_deg);
    }
}

// Writes one 26-byte record: a byte, three doubles and a byte. Channel and auxiliary sections both
// use it, so a change here alters both.
void append_output(sim_byte_writer& w, const sim_output_state& o)
{
    w.append<uint8_t>(o.source);
    w.append<double>(o.dc_v);
    w.append<double>(o.offset);
    w.append<double>(o.expand);
    w.append<uint8_t>(o.sensitivity);
}

// Limits a count to the range 0 to max, and never above 15. Callers pass the size of the array
// they index as max, so a demodulator count of 12 becomes 8 and a negative one becomes 0.
int clamp_count(int n, int max)
{
    return std::clamp(n, 0, std::min(max, 15));
}

} // namespace

QByteArray sim_config_encoder::fixed_block(const sim_instrument_state& s, const sim_demod_snapshot& reading)
{
    sim_byte_writer w(fixed_block_bytes);
    put_fixed_inputs(w, s);
    put_fixed_demods(w, s);
    put_fixed_outputs(w, s);
    put_fixed_pids(w, s, reading);
    // These settings are placed individually; the offsets between them are not written.
    w.put<int32_t>(1308, int32_t(s.adc_divider));
    w.put<int32_t>(1340, int32_t(s.adc_length));
    w.put<uint8_t>(1372, s.adc_source);
    w.put<uint8_t>(1388, s.trigger_source);
    w.put<uint8_t>(1396, s.trigger_mode);
    w.put<int32_t>(1412, int32_t(s.xy_divider));
    w.put<int32_t>(1444, int32_t(s.trigger_count));
    put_fixed_reading(w, reading);
    put_fixed_modulation(w, s);
    return w.bytes();
}

QByteArray sim_config_encoder::sectioned_block(const sim_instrument_state& s, const sim_demod_snapshot& r)
{
    const auto& c = s.counts;
    // The clamped counts feed both the header and the loops below, which keeps the announced and
    // written record numbers equal.
    const int inputs = clamp_count(c.inputs, 2), oscillators = clamp_count(c.oscillators, 2);
    const int demods = clamp_count(c.demods, 8), sines = clamp_count(c.sines, 2);
    const int ch_outputs = clamp_count(c.ch_outputs, 4), aux_outputs = clamp_count(c.aux_outputs, 4);
    const int pids = clamp_count(c.pids, 4);
    // Section counts of kinds 1 to 14.
    const int counts[14] = {1, inputs, oscillators, demods, demods, sines, ch_outputs, aux_outputs,
                            pids, 1, 1, 0, demods, 4};
    sim_byte_writer w;
    // The header is the number of kinds followed by one 16-bit count per kind, 30 bytes in total.
    // No record lengths are sent, so a reader must know the size of each kind, and a zero count
    // means no bytes for it.
    w.append<uint16_t>(14);
    for (int n : counts)
        w.append<uint16_t>(uint16_t(n));

    for (int i = 0; i < 10; ++i) // kind 1: ten unread bytes before the mode
        w.append<uint8_t>(0);
    w.append<uint8_t>(s.oscillators[0].loop_bandwidth);
    w.append<uint8_t>(0);
    for (int k = 0; k < inputs; ++k) {
        const sim_input_state& in = s.inputs[k];
        // The braced list needs all its members to have one type; a field of another type would
        // not compile here.
        for (uint8_t b : {in.source, in.impedance, in.ground, in.coupling, in.range})
            w.append<uint8_t>(b);
        w.append<double>(in.scale);
        w.append<double>(in.bar_low);
        w.append<double>(in.bar_high);
        w.append<uint8_t>(in.overload);
        w.append<uint8_t>(in.gain_overload);
    }
    for (int k = 0; k < oscillators; ++k) {
        const sim_oscillator_state& o = s.oscillators[k];
        for (uint8_t b : {o.ref_mode, o.ext_source, s.ref_inputs[k].slope, s.ref_inputs[k].impedance})
            w.append<uint8_t>(b);
        w.append<double>(o.frequency_hz);
        w.append<double>(o.ref_mode != 0 ? o.frequency_hz : 0.0);
        w.append<uint8_t>(pll_locked(o));
    }
    for (int j = 0; j < demods; ++j) {
        const sim_demod_state& d = s.demods[j];
        w.append<uint8_t>(d.signal_source);
        w.append<uint8_t>(d.ref_source);
        w.append<uint16_t>(d.harmonic);
        for (double v : {d.manual_frequency_hz, s.frequency_in_use(j), d.phase_deg, d.time_constant_s})
            w.append<double>(v);
        w.append<uint8_t>(d.filter_slope);
        w.append<uint8_t>(d.sync);
    }
    for (int j = 0; j < demods; ++j) {
        const sim_combination_state c = combination_slot(s, j);
        // Orders are 16-bit here but 32-bit in the fixed layout. Clamping saturates instead of
        // wrapping: 40000 is sent as 32767, where a bare cast would give -25536.
        w.append<int16_t>(int16_t(std::clamp(c.f1_order, -32768, 32767)));
        w.append<int16_t>(int16_t(std::clamp(c.f2_order, -32768, 32767)));
        w.append<uint8_t>(c.f1_source);
        w.append<uint8_t>(c.f2_source);
        w.append<double>(combination_f2_hz(s, j));
    }
    for (int k = 0; k < sines; ++k) {
        const sim_sine_state& o = s.sines[k];
        for (uint8_t b : {o.add_mode, o.ttl_mode, o.on, o.source})
            w.append<uint8_t>(b);
        for (double v : {o.amplitude_v, o.offset_v, o.phase_deg, o.ttl_phase_deg})
            w.append<double>(v);
        w.append<uint8_t>(o.modulation); // as "SMOD" set it
        w.append<double>(o.mod_frequency_hz);
        w.append<uint8_t>(o.am_source);
        w.append<double>(o.am_depth);
        w.append<uint8_t>(o.fm_source);
        w.append<double>(o.fm_deviation_hz);
        w.append<uint8_t>(o.pm_source);
        w.append<double>(o.pm_deviation_deg);
    }
    for (int k = 0; k < ch_outputs; ++k)
        append_output(w, s.ch_outputs[k]);
    for (int k = 0; k < aux_outputs; ++k)
        append_output(w, s.aux_outputs[k]);
    for (int k = 0; k < pids; ++k) {
        const sim_pid_state& p = s.pids[k];
        w.append<uint8_t>(p.enable);
        w.append<uint8_t>(p.input_source);
        w.append<uint16_t>(p.output_source);
        w.append<uint8_t>(p.interval);
        for (double v : p.values)
            w.append<double>(v);
        const sim_pid_reading live = sim_signal_model::pid_reading(s, r, k);
        w.append<double>(live.input);
        w.append<double>(live.output);
    }
    w.append<int32_t>(int32_t(s.adc_divider));
    w.append<int32_t>(int32_t(s.adc_length));
    w.append<uint16_t>(s.adc_source);
    w.append<int32_t>(int32_t(s.xy_divider));
    w.append<int32_t>(int32_t(s.trigger_count));
    // This zero byte and the eight after the trigger mode hold positions; dropping any would shift
    // everything that follows.
    w.append<uint8_t>(0);
    w.append<uint8_t>(s.trigger_source);
    w.append<uint8_t>(s.trigger_mode);
    for (int i = 0; i < 8; ++i)
        w.append<uint8_t>(0);
    for (int j = 0; j < demods; ++j) {
        w.append<uint32_t>(uint32_t(r.timestamp));
        // Only two oscillator frequencies exist, so records from the third demodulator on carry
        // 0.0. This keeps every record at 60 bytes: the 4-byte timestamp and seven doubles.
        for (double v : {r.x[j], r.y[j], r.r[j], r.theta[j], r.x_noise[j], r.y_noise[j],
                         j < 2 ? r.osc_freq[j] : 0.0})
            w.append<double>(v);
    }
    // The whole array is written, so its length must match the constant 4 that ends the header
    // counts.
    for (double a : r.aux_in)
        w.append<double>(a);
    return w.bytes();
}
