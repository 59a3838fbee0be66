#pragma once

#include "toolkit/chart_cursors.h"

#include <QString>

#include <functional>

// The cursor read-out texts of the analyser windows. The layout is the same
// in every window; what differs is how values, keys and the key distance's
// reciprocal are written:
//   column 1: "△y: " y1 - y2, "y1: " y1, "y2: " y2 (row 3 untouched)
//   column 2: "△x: " x1 - x2, "1/x: " 1 / (x1 - x2), "x1: " x1, "x2: " x2
// Cursor type 1 writes column 1, type 2 writes the key rows into column 1,
// types 0 and 3 write both columns.
class cursor_readout_writer
{
public:
    struct formats {
        std::function<QString(double)> value;
        std::function<QString(double)> key;
        std::function<QString(double)> reciprocal;
    };

    // Oscilloscope: volts or amperes against time.
    static formats time_axis(bool amperes);
    // FFT of the raw input: dBV or dBA against frequency.
    static formats decibel_axis(bool amperes);
    // Spectrum of a demodulator output: "V", "A" or "°" against frequency.
    static formats frequency_axis(const QString &value_unit);

    static void write(const formats &format, int cursor_type, const chart_cursors &cursors, cursor_readout &readout);

private:
    static void write_values(const formats &format, const chart_cursors &cursors, const QList<QLabel *> &labels);
    static void write_keys(const formats &format, const chart_cursors &cursors, const QList<QLabel *> &labels);
};
