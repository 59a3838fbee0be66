#pragma once

// What the plotter benchmarks share: the DA2011 as they describe it, with
// the signals they chart, and its demodulator records.

#include "model/instrument_description.h"
#include "model/measurement_records.h"

#include <QMutexLocker>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <cstring>

constexpr double plotter_bench_dds_clock_hz = 2e8;
constexpr double plotter_bench_xy_clock_hz = 1e6;

inline void describe_plotter_instrument(int inputs, const QStringList &signal_names)
{
    QMutexLocker locker(&instrument_description_mutex());
    instrument_description &d = instrument_description_instance();
    d.model = QStringLiteral("DA2011");
    d.instrument_channels = inputs;
    d.dds_clock = plotter_bench_dds_clock_hz;
    d.dma_xy_clock.value = plotter_bench_xy_clock_hz;
    d.plotter_wave_sources = signal_names;
}

// Records from `first` on, `spacing` ticks apart: slow sines with a little
// of everything, so that every graph moves.
inline QVector<rxy_measure_info_t> plotter_bench_records(quint64 first, int count, quint64 spacing)
{
    QVector<rxy_measure_info_t> made(count);
    for (int i = 0; i < count; ++i) {
        rxy_measure_info_t &record = made[i];
        std::memset(&record, 0, sizeof(record));
        const quint64 tick = first + quint64(i) * spacing;
        const double t = double(tick) / plotter_bench_dds_clock_hz;
        for (int d = 0; d < 8; ++d) {
            record.r[d] = 0.5 + 0.1 * std::sin(0.3 * t + d);
            record.x[d] = 0.4 * std::cos(0.2 * t + d);
            record.y[d] = 0.4 * std::sin(0.2 * t + d);
            record.theta[d] = 90 * std::sin(0.1 * t + d);
        }
        record.osc_freq[0] = 1000 + std::sin(t);
        record.osc_freq[1] = 2000 + std::cos(t);
        record.timestamp = tick & ((quint64(1) << 40) - 1);
    }
    return made;
}
