#pragma once

#include <QVector>

// Automatic measurements of an oscilloscope trace: levels over the first N
// values, and the frequency from interpolated mid-level crossings.
//
// A trace shorter than N is measured over the values it holds. Level
// measurements of no values are not a number; the frequency of a trace
// without two usable edges is 0, its period and half period infinite.
class waveform_measurements {
public:
    // Which crossings count: 0 rising only, 1 falling only, 2 (or more) both.
    enum edge_mode { rising_edges = 0, falling_edges = 1, both_edges = 2 };

    static double mean(const QVector<double> &values, unsigned N);
    // N <= 0 with values present gives values[0].
    static double maximum(const QVector<double> &values, int N);
    static double minimum(const QVector<double> &values, int N);
    static double peak_to_peak(const QVector<double> &values, int N);
    static double amplitude(const QVector<double> &values, int N);
    // The RMS of a sine with the trace's peak-to-peak.
    static double sine_rms(const QVector<double> &values, int N);

    // Frequency in Hz (rate in Hz); 0 when rate <= 0, N < 2 or the vector
    // holds fewer than N values.
    static double frequency_estimate(const QVector<double> &values, unsigned N, double rate, unsigned edge_mode);
    static double period(const QVector<double> &values, int N, double rate, int edge_mode);
    static double half_period(const QVector<double> &values, int N, double rate, int edge_mode);

private:
    static int count_of(const QVector<double> &values, long long N);
};
