#pragma once

// Demodulator records as the plotter's tests build them: R of demodulator 1
// carries the value, every other field its own constant, and the time
// stamps step through the 40-bit counter of a 200 MHz DDS clock.

#include "model/measurement_records.h"

#include <QVector>
#include <QtGlobal>

#include <functional>

constexpr double dds_clock_hz = 2e8; // the DA2011's "DDS Clk"
constexpr quint64 counter_mask = (quint64(1) << 40) - 1;

constexpr quint64 ticks_of_ms(double ms)
{
    return quint64(ms * dds_clock_hz / 1000);
}

// R of demodulator d is value for d = 1 and 100 + d otherwise, X 200 + d,
// Y 300 + d, Theta 400 + d, oscillator k's frequency 1000 * k.
inline rxy_measure_info_t demod_record(quint64 timestamp, double value)
{
    rxy_measure_info_t record{};
    for (int d = 0; d < 8; ++d) {
        record.r[d] = d == 0 ? value : 101 + d;
        record.x[d] = 201 + d;
        record.y[d] = 301 + d;
        record.theta[d] = 401 + d;
    }
    record.osc_freq[0] = 1000;
    record.osc_freq[1] = 2000;
    record.timestamp = timestamp & counter_mask;
    return record;
}

// count records from first_tick on, spacing_ms apart; record i carries value(i).
inline QVector<rxy_measure_info_t> demod_records(quint64 first_tick, int count, double spacing_ms,
                                                 const std::function<double(int)> &value)
{
    QVector<rxy_measure_info_t> records;
    for (int i = 0; i < count; ++i)
        records.append(demod_record(first_tick + quint64(i) * ticks_of_ms(spacing_ms), value(i)));
    return records;
}
