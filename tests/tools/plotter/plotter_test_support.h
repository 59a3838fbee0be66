#pragma once

// Demodulator records as the plotter's tests build them: R of demodulator 1
// carries the value, every other field its own constant, and the time
// stamps step through the 40-bit counter of a 200 MHz DDS clock.

#include "model/measurement_records.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QPair>
#include <QVector>
#include <QtGlobal>

#include <cmath>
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

// Lowest and highest value per pixel column of the key axis, of (key, value) points.
inline QMap<int, QPair<double, double>> column_extremes(const QCPAxis *axis,
                                                        const QVector<QPair<double, double>> &points)
{
    QMap<int, QPair<double, double>> columns;
    for (const auto &point : points) {
        const int column = int(std::floor(axis->coordToPixel(point.first)));
        auto found = columns.find(column);
        if (found == columns.end())
            columns.insert(column, {point.second, point.second});
        else
            *found = {std::min(found->first, point.second), std::max(found->second, point.second)};
    }
    return columns;
}

// The extremes of columns c - 1 to c + 1.
inline QPair<double, double> around(const QMap<int, QPair<double, double>> &columns, int column)
{
    QPair<double, double> extremes{INFINITY, -INFINITY};
    for (int c = column - 1; c <= column + 1; ++c) {
        if (!columns.contains(c))
            continue;
        extremes.first = std::min(extremes.first, columns.value(c).first);
        extremes.second = std::max(extremes.second, columns.value(c).second);
    }
    return extremes;
}

// The graph shows the extremes of the held points in each pixel column of its
// key axis, give or take the neighbouring column, over the same columns, and
// each of its points is a held point. Returns the number of columns.
inline int expect_same_column_extremes(const QCPGraph *graph, const QVector<QPair<double, double>> &held)
{
    QMap<double, double> by_key;
    for (const auto &point : held)
        by_key.insert(point.first, point.second);
    QVector<QPair<double, double>> shown;
    for (const QCPGraphData &point : *graph->data()) {
        EXPECT_TRUE(by_key.contains(point.key) && by_key.value(point.key) == point.value) << point.key;
        shown.append({point.key, point.value});
    }
    const QMap<int, QPair<double, double>> all = column_extremes(graph->keyAxis(), held);
    const QMap<int, QPair<double, double>> kept = column_extremes(graph->keyAxis(), shown);
    EXPECT_EQ(kept.firstKey(), all.firstKey());
    EXPECT_EQ(kept.lastKey(), all.lastKey());
    for (auto column = all.cbegin(); column != all.cend(); ++column) {
        const QPair<double, double> near_kept = around(kept, column.key());
        EXPECT_GE(column->first, near_kept.first) << column.key();
        EXPECT_LE(column->second, near_kept.second) << column.key();
    }
    for (auto column = kept.cbegin(); column != kept.cend(); ++column) {
        const QPair<double, double> near_all = around(all, column.key());
        EXPECT_GE(column->first, near_all.first) << column.key();
        EXPECT_LE(column->second, near_all.second) << column.key();
    }
    return all.size();
}
