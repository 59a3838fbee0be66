/*
 * Packs simulated readings into 64-bit words, binary frames and comma-separated text. Voltages
 * pass through magnitude_steps and ones_complement into fields, which pair_word and quad_word
 * join; demod_frame combines plain values with oscillator and status words. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "tests/sim/sim_frame_encoder.h"

#include "tests/sim/sim_byte_writer.h"
#include "tests/sim/sim_signal_model.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

constexpr double two_pow_48 = 281474976710656.0;
constexpr uint64_t mask_48 = (uint64_t(1) << 48) - 1;
constexpr uint64_t mask_40 = (uint64_t(1) << 40) - 1;
constexpr double scale_24 = 3.0 / 8388607.0;
constexpr float scale_16 = 0.0003125f;
constexpr float scale_14 = 0.0001068115234375f;

// Steps of the magnitude, clamped to the largest positive field.
uint32_t magnitude_steps(double volts, double scale, uint32_t max_steps)
{
    const double steps = std::round(std::fabs(volts) / scale);
    return static_cast<uint32_t>(std::min(steps, double(max_steps)));
}

// The mask must cover the steps and the sign bit above them. At 16 bits, 1 V is 3200 steps,
// 0x0C80, and -1 V is 0xF37F; a tiny negative voltage that rounds to 0 steps gives 0xFFFF, a
// negative zero.
uint32_t ones_complement(double volts, double scale, uint32_t max_steps, uint32_t mask)
{
    const uint32_t n = magnitude_steps(volts, scale, max_steps);
    return volts < 0 ? (~n & mask) : n;
}

QString number(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

uint64_t sim_frame_encoder::oscillator_word(double frequency_hz, double dds_clock_hz, bool flag)
{
    uint64_t word = 0;
    // Zero or negative input gives a frequency part of 0 and avoids dividing by zero. A quarter of
    // the clock gives 2^46; the clamp keeps a frequency equal to the clock from spilling past bit
    // 47.
    if (dds_clock_hz > 0 && frequency_hz > 0)
        word = std::min<uint64_t>(std::llround(frequency_hz / dds_clock_hz * two_pow_48), mask_48);
    return word | (uint64_t(flag) << 50);
}

uint64_t sim_frame_encoder::status_word(uint64_t timestamp, bool status)
{
    return (timestamp & mask_40) | (uint64_t(status) << 63);
}

QByteArray sim_frame_encoder::demod_frame(const sim_demod_snapshot& s, int demods, double dds_clock_hz)
{
    const int frame_bytes = demods * 16 + 32;
    sim_byte_writer w(frame_bytes);
    for (int j = 0; j < demods; ++j) {
        w.put(16 * j, s.x[j]);
        w.put(16 * j + 8, s.y[j]);
    }
    // With 6 demodulators the tail starts at byte 96; its last word, at 120, is not written here.
    const int tail = demods * 16;
    w.put(tail, oscillator_word(s.osc_freq[0], dds_clock_hz, s.osc_flag[0]));
    w.put(tail + 8, oscillator_word(s.osc_freq[1], dds_clock_hz, s.osc_flag[1]));
    w.put(tail + 16, status_word(s.timestamp, false));
    return w.bytes();
}

uint32_t sim_frame_encoder::adc_24_half(double volts)
{
    // The shift puts the field's sign in bit 31: 3 V gives 0x7FFFFF00 and -3 V gives 0x80000000.
    return ones_complement(volts, scale_24, 8388607, 0xFFFFFF) << 8;
}

uint32_t sim_frame_encoder::adc_16_half(double volts)
{
    return uint32_t(adc_16_field(volts)) << 16;
}

uint16_t sim_frame_encoder::adc_16_field(double volts)
{
    return uint16_t(ones_complement(volts, scale_16, 32767, 0xFFFF));
}

uint16_t sim_frame_encoder::adc_14_field(double volts)
{
    // Bit 13 is the sign; a negative value keeps only the low 14 bits.
    return uint16_t(ones_complement(volts, scale_14, 8191, 0x3FFF));
}

uint64_t sim_frame_encoder::pair_word(uint32_t low_half, uint32_t high_half)
{
    return uint64_t(low_half) | (uint64_t(high_half) << 32);
}

uint64_t sim_frame_encoder::quad_word(const uint16_t fields[4])
{
    uint64_t word = 0;
    for (int k = 0; k < 4; ++k)
        word |= uint64_t(fields[k]) << (16 * k);
    return word;
}

QByteArray sim_frame_encoder::rall_line(const sim_demod_snapshot& s, int demods, int noise_pairs)
{
    QStringList fields;
    for (int j = 0; j < demods; ++j)
        fields << number(s.x[j]) << number(s.y[j]) << number(s.r[j]) << number(s.theta[j]);
    // Noise is taken from every fourth demodulator: pair 0 from index 0, pair 1 from index 4.
    for (int m = 0; m < noise_pairs; ++m)
        fields << number(s.x_noise[4 * m]) << number(s.y_noise[4 * m]);
    fields << number(s.osc_freq[0]) << number(s.osc_freq[1]);
    for (double a : s.aux_in)
        fields << number(a);
    fields << QString::number(s.timestamp & 0xFFFFFFFFu);
    return fields.join(',').toLatin1();
}
