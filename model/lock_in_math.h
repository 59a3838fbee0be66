#pragma once

#include <QByteArray>
#include <QPair>
#include <QVector>

#include <fftw3.h>

#include <array>
#include <memory>

#include "model/fftw_plan_cache.h"

class window_coefficient_cache;

// Measurement math of the instrument: raw word decoding, lock-in formulas,
// record packing for the recorder, and the window tables and FFTs of the
// spectrum tools.

class lock_in_math {
public:
    // load: read the four window-coefficient tables from the resources.
    explicit lock_in_math(bool load = false);

    // --- raw measurement words and lock-in formulas ---

    // --- record packing ---

    // --- spectrum math and window tables ---

    // Window indexes of the math (the tables' order). Panels list the windows
    // as Rectangular, Hanning, Blackman, Hamming: translate with
    // window_of_panel_position. Any other index gives the flat window.
    enum window_index { rectangular_window = 0, blackman_window = 1, hanning_window = 2, hamming_window = 3 };
    static constexpr int window_count = 4;
    // Lines in each table; lengths that divide it take every (65536/N)-th line.
    static constexpr unsigned window_table_length = 65536;

    // The math's window index for a window's position in a panel's list.
    static int window_of_panel_position(int position);

    template <typename T>
    using fftw_buffer = std::unique_ptr<T[], fftw_free_deleter>;
    // (frequencies in Hz, levels in dB or linear magnitudes)
    using spectrum_result = QPair<QVector<double>, QVector<double>>;

    // Reads the four tables from the resources; a table that cannot be read
    // stays empty (its window is then flat).
    void load_window_tables();

    // N coefficients summing to 1, taken from the window's table at lines
    // floor(n * 65536 / N) (every 16th line for N = 4096); the flat window
    // 1/N when the table is empty or shorter than N or sums to 0.
    QVector<double> window_coefficients(unsigned N, int window) const;

    // The first N samples, windowed, transformed by FFTW: N/2 + 1 bins for
    // real input, N bins for complex input. Null when N is 0 or a sample
    // vector holds fewer than N values.
    fftw_buffer<fftw_complex> windowed_real_fft(const QVector<double> &samples, unsigned N, int window) const;
    fftw_buffer<fftw_complex> windowed_complex_fft(const QVector<double> &i, const QVector<double> &q, unsigned N,
                                                   int window) const;

    // N/2 bins from 0 Hz in dB, shifted so that the largest bin reads the RMS
    // level of a sine spanning the samples' peak-to-peak (2.8284 = 2 sqrt 2).
    spectrum_result real_spectrum_db(const QVector<double> &samples, unsigned N, double rate, int window) const;
    // N/2 bins from 0 Hz, linear: a constant c reads c at 0 Hz.
    spectrum_result real_spectrum_magnitude(const QVector<double> &samples, unsigned N, double rate,
                                            int window) const;
    // N bins of I + jQ from -(N/2) * rate / N upwards, 0 Hz at bin N/2.
    spectrum_result complex_spectrum_magnitude(const QVector<double> &i, const QVector<double> &q, int N,
                                               double rate, int window) const;

private:
    static QVector<double> derive_window(const QByteArray &text, unsigned N);

    std::array<QByteArray, window_count> window_texts;
    // Shared by copies: the texts never change once loaded.
    std::shared_ptr<window_coefficient_cache> window_cache;
};
