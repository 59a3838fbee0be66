#pragma once

// Encoders for the stream's binary contents: demodulator frames (128 or 160
// bytes), oscillator and status words, raw ADC words and "RALL" lines.

#include <QByteArray>
#include <cstdint>

struct sim_demod_snapshot;

class sim_frame_encoder {
public:
    // 48-bit frequency word in units of dds_clock_hz / 2^48, flag in bit 50.
    static uint64_t oscillator_word(double frequency_hz, double dds_clock_hz, bool flag);
    // Bits 0-39 time stamp in DDS ticks, bit 63 status.
    static uint64_t status_word(uint64_t timestamp, bool status);

    // X and Y of `demods` demodulators, then oscillator 1 and 2 words, the status
    // word and an unused word: 128 bytes for 6 demodulators, 160 for 8.
    static QByteArray demod_frame(const sim_demod_snapshot& s, int demods, double dds_clock_hz);

    // ADC sample fields in ones' complement: a negative value is the complement
    // of its magnitude in steps.
    static uint32_t adc_24_half(double volts); // field in bits 8-31 of the half word
    static uint32_t adc_16_half(double volts); // field in bits 16-31 of the half word
    static uint16_t adc_16_field(double volts);
    static uint16_t adc_14_field(double volts);
    static uint64_t pair_word(uint32_t low_half, uint32_t high_half);
    static uint64_t quad_word(const uint16_t fields[4]); // field 0 in bits 0-15

    // Comma-separated: X, Y, R, Theta per demodulator; X/Y noise per pair;
    // two oscillator frequencies; four AUX inputs; the 32-bit time stamp.
    static QByteArray rall_line(const sim_demod_snapshot& s, int demods, int noise_pairs);
};
