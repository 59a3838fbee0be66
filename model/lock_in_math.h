#pragma once

// Measurement math of the instrument: raw word decoding, lock-in formulas,
// record packing for the recorder, and the window tables and FFTs of the
// spectrum tools.

#include "model/fftw_plan_cache.h"
#include "model/measurement_records.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <Eigen/Core>
#include <fftw3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class window_coefficient_cache;

class lock_in_math {
public:
    // load: read the four window-coefficient tables from the resources.
    explicit lock_in_math(bool load = false);

    // --- raw measurement words and lock-in formulas ---
    // A raw word carries a 48-bit value in bits 0-47, flags in bits 48-50, a
    // 5-bit field in bits 51-55 and a sign/status bit in bit 63. A status word
    // carries a 40-bit DDS tick counter in bits 0-39.

    static double magnitude(double x, double y);
    // Degrees, folded into -180..180. The factor is the single-precision value
    // of 180/pi, so a point on the negative real axis reads -179.9999979.
    static double phase_degrees(double x, double y);

    static double raw_to_value(uint64_t word, double full_scale);
    static unsigned raw_flag_bit48(uint64_t word);
    static unsigned raw_flag_bit49(uint64_t word);
    static unsigned raw_flag_bit50(uint64_t word);
    // selector 0: bits 0-47, 1: bit 48, 2: bit 49, 3: bit 50, 4: bits 51-55.
    static uint64_t raw_field(uint64_t word, int selector);
    static uint64_t raw_clock_count(uint64_t word);
    static unsigned raw_sign_bit(uint64_t word);
    // selector 0: bits 0-39, 1: bit 63.
    static uint64_t status_field(uint64_t word, int selector);

    // Time between two status words; the 40-bit counters wrap at 2^40.
    static double clock_delta_seconds(uint64_t earlier, uint64_t later, double clock_hz);
    static double clock_delta_ticks(double earlier, double later);
    static double ticks_to_seconds(uint64_t ticks, double clock_hz);
    static double reciprocal(double x);
    static double divider_to_rate(uint32_t divider, double clock_hz);
    // Low 32 bits: the "HTSI" divider trunc(clock / rate); high 32 bits: the
    // "HTDL" count trunc(rate * 0.05 + 0.5), at least 1.
    static uint64_t rate_to_trigger_divider(double rate_hz, double clock_hz);
    // The same pair for a rate the instrument can take, or nothing: a rate at
    // or below 0 or not finite, or a divider below 1 or at or above 2^32, is
    // no valid rate. `nearest` rounds clock / rate instead of truncating it,
    // so a rate saved as clock / divider with 6 digits finds its divider again.
    enum class divider_rounding { truncate, nearest };
    static std::optional<uint64_t> valid_trigger_divider(double rate_hz, double clock_hz,
                                                         divider_rounding rounding = divider_rounding::truncate);
    static bool count_gap_exceeds(int32_t a, int32_t b, double rate);
    // AUX and CH outputs: expand * (value / full_scale + offset_percent / 100) * factor.
    static double scaled_output_value(double value, double full_scale, double offset_percent,
                                      double expand, double factor);
    // kind 1: equivalent noise bandwidth, kind 2: -3 dB bandwidth, both in Hz
    // for a time constant in s and filter order index + 1; other kinds return
    // the time constant; an index past order 8 gives NaN.
    static double filter_bandwidth(double time_constant_s, uint8_t index, int kind);
    static double rms_to_peak(double x);
    static double to_peak(double x);
    static double to_rms(double x);
    static double signed_word_to_value(int64_t n);

    // ADC words. Channel type 2 is the 24-bit encoding; in the quad form type 0
    // is the 14-bit encoding; every other (or missing) type is 16-bit.
    static Eigen::Vector2d decode_adc_pair(uint64_t word, const QVector<int> &types);
    static Eigen::Vector4d decode_adc_quad(uint64_t word, const QVector<int> &types);
    static Eigen::Vector2d decode_adc_pair_24(uint64_t word);
    static Eigen::Vector4d decode_adc_quad_16(uint64_t word);

    // Whole file up to its first NUL byte, as Latin-1; empty when unreadable.
    static QString read_text_file(const QString &path);

    // --- record packing ---
    // The raw kinds are the records back to back as they lie in memory (445,
    // 16 or 440 bytes each); an unpack of a size that is not a whole number of
    // records gives none (a demodulator one is also logged). Series lists are a little-endian QDataStream
    // (version 19): int32 series count, then per series an int32 pair count
    // and the (int64 tick, float64 value) pairs.

    using series_list = QVector<QVector<QPair<qint64, double>>>;

    static void pack_xy_records(const QVector<rxy_measure_info_t> &records, QByteArray &out);
    static void pack_adc_samples(const QVector<scope_measure_info_t> &pairs, QByteArray &out);
    static void pack_sweep_records(const QVector<sweep_measure_info_t> &records, QByteArray &out);
    static void serialize_series_lists(const series_list &series, QByteArray &out);
    static void unpack_xy_records(const QByteArray &in, QVector<rxy_measure_info_t> &out);
    static void unpack_adc_samples(const QByteArray &in, QVector<scope_measure_info_t> &out);
    static void unpack_sweep_records(const QByteArray &in, QVector<sweep_measure_info_t> &out);
    // A stream that is cut short or holds an impossible count gives an empty list.
    static void deserialize_series_lists(const QByteArray &in, series_list &out);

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

    // Takes the four tables from the resources; a table that cannot be read
    // stays empty (its window is then flat). The resources are read once per
    // process, at the first window asked of any loaded math, not here: the
    // tables are megabytes of text that the windows built at start-up would
    // otherwise each read before the main window shows.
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
    // The same bins in dB relative to the largest, which reads 0 dB; a bin
    // below 1e-15 counts as 1e-15.
    spectrum_result complex_spectrum_db(const QVector<double> &i, const QVector<double> &q, int N, double rate,
                                        int window) const;

private:
    static QVector<double> derive_window(const QByteArray &text, unsigned N);
    const fftw_complex *scratch_real_fft(const QVector<double> &samples, unsigned N, int window,
                                         std::pair<double, double> &range) const;
    bool window_and_transform(const QVector<double> &samples, unsigned N, int window, double *in,
                              fftw_complex *out, std::pair<double, double> &range) const;

    static const std::array<QByteArray, window_count> &window_table_texts();

    bool tables_loaded = false;
    // Shared by copies: the texts never change once loaded.
    std::shared_ptr<window_coefficient_cache> window_cache;
};
