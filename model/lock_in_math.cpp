#include "model/lock_in_math.h"

#include "model/spectrum_kernels.h"
#include "model/window_coefficient_cache.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

lock_in_math::lock_in_math(bool load)
{
    window_cache = std::make_shared<window_coefficient_cache>();
    if (load)
        load_window_tables();
}

// --- raw measurement words and lock-in formulas ---

namespace {

constexpr uint64_t mask_48 = (uint64_t(1) << 48) - 1;
constexpr uint64_t mask_40 = (uint64_t(1) << 40) - 1;
constexpr uint64_t wrap_40 = uint64_t(1) << 40;
constexpr double two_pow_minus_48 = 3.552713678800501e-15;
// The single-precision value of 180/pi, widened (not the double 180/pi):
// +-pi comes out as +-180.0000021 and is folded to -+179.9999979.
constexpr double degrees_per_radian = 57.295780181884766;
constexpr double sqrt_2 = 1.4142135623730951;
constexpr double signed_word_scale = 9.199760500100244e-19; // 6 * sqrt(2) / 2^63

// Ones' complement ADC encodings: a negative field f is -(f XOR all-ones) * step.
constexpr double step_24 = 3.0 / 8388607.0;
constexpr float step_16 = 0.0003125f;
constexpr float step_14 = 7.0f / 65536.0f;

// Bandwidth x time constant for filter orders 1..8, exactly these decimals.
constexpr double enbw_factor[8] = {0.25, 0.125, 0.0937, 0.0781, 0.0684, 0.0615, 0.0564, 0.0524};
constexpr double minus_3db_factor[8] = {0.1592, 0.1024, 0.0811, 0.0692,
                                        0.0614, 0.0557, 0.0513, 0.0479};

// Truncation of a double to 64 bits without the undefined cases: NaN and
// negative values give 0, values past the range saturate.
uint64_t truncate_to_u64(double v)
{
    if (!(v >= 0.0))
        return 0;
    if (v >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(v);
}

uint64_t wrapped_ticks(uint64_t earlier, uint64_t later)
{
    const uint64_t a = earlier & mask_40;
    const uint64_t b = later & mask_40;
    return a <= b ? b - a : b + wrap_40 - a;
}

double decode_24(uint32_t field)
{
    if (field & 0x800000u)
        return -(double(field ^ 0xFFFFFFu) * step_24);
    return double(field) * step_24;
}

double decode_16(uint16_t field)
{
    if (field & 0x8000u)
        return double(-(float(uint16_t(field ^ 0xFFFFu)) * step_16));
    return double(float(field) * step_16);
}

double decode_14(uint16_t field)
{
    if (field & 0x2000u)
        return double(-(float(uint16_t(field ^ 0xFFFFu) & 0x3FFFu) * step_14));
    return double(float(field) * step_14);
}

int channel_type(const QVector<int> &types, int index)
{
    return index < types.size() ? types[index] : -1;
}

} // namespace

double lock_in_math::magnitude(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

double lock_in_math::phase_degrees(double x, double y)
{
    const double d = std::atan2(y, x) * degrees_per_radian;
    if (d > 180.0)
        return d - 360.0;
    if (d < -180.0)
        return d + 360.0;
    return d;
}

double lock_in_math::raw_to_value(uint64_t word, double full_scale)
{
    if (word == 0)
        return 0.0;
    return double(word & mask_48) * full_scale * two_pow_minus_48;
}

unsigned lock_in_math::raw_flag_bit48(uint64_t word)
{
    return unsigned(word >> 48) & 1u;
}

unsigned lock_in_math::raw_flag_bit49(uint64_t word)
{
    return unsigned(word >> 49) & 1u;
}

unsigned lock_in_math::raw_flag_bit50(uint64_t word)
{
    return unsigned(word >> 50) & 1u;
}

uint64_t lock_in_math::raw_field(uint64_t word, int selector)
{
    switch (selector) {
    case 0: return word & mask_48;
    case 1: return raw_flag_bit48(word);
    case 2: return raw_flag_bit49(word);
    case 3: return raw_flag_bit50(word);
    case 4: return (word >> 51) & 0x1Fu;
    default: return 0;
    }
}

uint64_t lock_in_math::raw_clock_count(uint64_t word)
{
    return word & mask_40;
}

unsigned lock_in_math::raw_sign_bit(uint64_t word)
{
    return unsigned(word >> 63);
}

uint64_t lock_in_math::status_field(uint64_t word, int selector)
{
    switch (selector) {
    case 0: return word & mask_40;
    case 1: return word >> 63;
    default: return 0;
    }
}

double lock_in_math::clock_delta_seconds(uint64_t earlier, uint64_t later, double clock_hz)
{
    if (!(clock_hz > 0.0))
        return 0.0;
    return double(wrapped_ticks(earlier, later)) / clock_hz;
}

double lock_in_math::clock_delta_ticks(double earlier, double later)
{
    return double(wrapped_ticks(truncate_to_u64(earlier), truncate_to_u64(later)));
}

double lock_in_math::ticks_to_seconds(uint64_t ticks, double clock_hz)
{
    return double(ticks) * (1.0 / clock_hz);
}

double lock_in_math::reciprocal(double x)
{
    return 1.0 / x;
}

double lock_in_math::divider_to_rate(uint32_t divider, double clock_hz)
{
    return clock_hz / double(divider);
}

uint64_t lock_in_math::rate_to_trigger_divider(double rate_hz, double clock_hz)
{
    const uint64_t divider = truncate_to_u64(clock_hz / rate_hz) & 0xFFFFFFFFu;
    uint64_t count = truncate_to_u64(rate_hz * 0.05 + 0.5);
    if (count == 0)
        count = 1;
    return ((count & 0xFFFFFFFFu) << 32) | divider;
}

std::optional<uint64_t> lock_in_math::valid_trigger_divider(double rate_hz, double clock_hz,
                                                            divider_rounding rounding)
{
    if (!(rate_hz > 0) || !std::isfinite(rate_hz) || !std::isfinite(clock_hz))
        return std::nullopt;
    const double quotient = clock_hz / rate_hz;
    const double divider = rounding == divider_rounding::nearest ? std::round(quotient) : std::trunc(quotient);
    if (!(divider >= 1) || divider >= 4294967296.0)
        return std::nullopt;
    const uint64_t count = rate_to_trigger_divider(rate_hz, clock_hz) & 0xFFFFFFFF00000000u;
    return count | uint64_t(divider);
}

bool lock_in_math::count_gap_exceeds(int32_t a, int32_t b, double rate)
{
    const double gap = std::fabs(double(int64_t(b) - int64_t(a)));
    return gap >= std::trunc((1000000.0 / rate) * 250.0);
}

double lock_in_math::scaled_output_value(double value, double full_scale, double offset_percent,
                                         double expand, double factor)
{
    return expand * (value / full_scale + offset_percent / 100.0) * factor;
}

double lock_in_math::filter_bandwidth(double time_constant_s, uint8_t index, int kind)
{
    if (kind != 1 && kind != 2)
        return time_constant_s;
    if (index >= 8)
        return std::numeric_limits<double>::quiet_NaN();
    const double *factors = kind == 1 ? enbw_factor : minus_3db_factor;
    return factors[index] / time_constant_s;
}

double lock_in_math::rms_to_peak(double x)
{
    return x * sqrt_2;
}

double lock_in_math::to_peak(double x)
{
    return x * sqrt_2;
}

double lock_in_math::to_rms(double x)
{
    return x / sqrt_2;
}

double lock_in_math::signed_word_to_value(int64_t n)
{
    if (n >= 0)
        return double(n) * signed_word_scale;
    // Negate in unsigned arithmetic so that the most negative word has a magnitude.
    return -(double(uint64_t(0) - uint64_t(n)) * signed_word_scale);
}

Eigen::Vector2d lock_in_math::decode_adc_pair(uint64_t word, const QVector<int> &types)
{
    Eigen::Vector2d out;
    for (int h = 0; h < 2; ++h) {
        const uint32_t half = uint32_t(word >> (32 * h));
        out[h] = channel_type(types, h) == 2 ? decode_24((half >> 8) & 0xFFFFFFu)
                                              : decode_16(uint16_t(half >> 16));
    }
    return out;
}

Eigen::Vector4d lock_in_math::decode_adc_quad(uint64_t word, const QVector<int> &types)
{
    Eigen::Vector4d out;
    for (int k = 0; k < 4; ++k) {
        const uint16_t field = uint16_t(word >> (16 * k));
        out[k] = channel_type(types, k) == 0 ? decode_14(field) : decode_16(field);
    }
    return out;
}

Eigen::Vector2d lock_in_math::decode_adc_pair_24(uint64_t word)
{
    return decode_adc_pair(word, {2, 2});
}

Eigen::Vector4d lock_in_math::decode_adc_quad_16(uint64_t word)
{
    return decode_adc_quad(word, {1, 1, 1, 1});
}

QString lock_in_math::read_text_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray content = file.readAll();
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    return QString::fromLatin1(content);
}

// --- record packing ---

namespace {

constexpr int series_stream_version = 19; // QDataStream::Qt_5_13 .. Qt_5_15

template <typename T>
void pack_raw(const QVector<T> &records, QByteArray &out)
{
    if (records.isEmpty())
        return;
    out.resize(records.size() * int(sizeof(T)));
    std::memcpy(out.data(), records.constData(), size_t(out.size()));
}

template <typename T>
void unpack_raw(const QByteArray &in, QVector<T> &out)
{
    out.clear();
    if (in.isEmpty() || in.size() % int(sizeof(T)) != 0)
        return;
    out.resize(in.size() / int(sizeof(T)));
    std::memcpy(out.data(), in.constData(), size_t(in.size()));
}

void prepare_series_stream(QDataStream &stream)
{
    stream.setVersion(series_stream_version);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// Reads a count and checks that the bytes left can hold that many items.
bool read_count(QDataStream &stream, qint64 item_size, qint32 &count)
{
    stream >> count;
    return stream.status() == QDataStream::Ok && count >= 0
           && count <= stream.device()->bytesAvailable() / item_size;
}

bool read_series_lists(QDataStream &stream, lock_in_math::series_list &out)
{
    constexpr qint64 count_size = 4;
    constexpr qint64 pair_size = 16;
    qint32 series_count = 0;
    if (!read_count(stream, count_size, series_count))
        return false;
    out.resize(series_count);
    for (auto &series : out) {
        qint32 pair_count = 0;
        if (!read_count(stream, pair_size, pair_count))
            return false;
        series.resize(pair_count);
        for (auto &pair : series)
            stream >> pair.first >> pair.second;
    }
    return stream.status() == QDataStream::Ok;
}

} // namespace

void lock_in_math::pack_xy_records(const QVector<rxy_measure_info_t> &records, QByteArray &out)
{
    pack_raw(records, out);
}

void lock_in_math::pack_adc_samples(const QVector<scope_measure_info_t> &pairs, QByteArray &out)
{
    pack_raw(pairs, out);
}

void lock_in_math::pack_sweep_records(const QVector<sweep_measure_info_t> &records, QByteArray &out)
{
    pack_raw(records, out);
}

void lock_in_math::serialize_series_lists(const series_list &series, QByteArray &out)
{
    out.clear();
    QDataStream stream(&out, QIODevice::WriteOnly);
    prepare_series_stream(stream);
    stream << qint32(series.size());
    for (const auto &one : series) {
        stream << qint32(one.size());
        for (const auto &pair : one)
            stream << pair.first << pair.second;
    }
}

void lock_in_math::unpack_xy_records(const QByteArray &in, QVector<rxy_measure_info_t> &out)
{
    // A cut demodulator record means the sender and the recorder disagree on
    // the layout: worth a line in the log, not a silent empty file.
    if (in.size() % int(sizeof(rxy_measure_info_t)) != 0)
        qWarning() << "QByteArray size is not aligned with rxy_measure_info_t";
    unpack_raw(in, out);
}

void lock_in_math::unpack_adc_samples(const QByteArray &in, QVector<scope_measure_info_t> &out)
{
    unpack_raw(in, out);
}

void lock_in_math::unpack_sweep_records(const QByteArray &in, QVector<sweep_measure_info_t> &out)
{
    unpack_raw(in, out);
}

void lock_in_math::deserialize_series_lists(const QByteArray &in, series_list &out)
{
    out.clear();
    QDataStream stream(in);
    prepare_series_stream(stream);
    if (!read_series_lists(stream, out))
        out.clear();
}

// --- spectrum math and window tables ---

namespace {

const char *const window_table_paths[lock_in_math::window_count] = {
    ":/constant/constant/Rectangular_Coefficient_65536.txt",
    ":/constant/constant/Blackman_Coefficient_65536.txt",
    ":/constant/constant/Hanning_Coefficient_65536.txt",
    ":/constant/constant/Hamming_Coefficient_65536.txt",
};

// The RMS of a sine is its peak-to-peak divided by 2 sqrt 2.
constexpr double sine_peak_to_peak_per_rms = 2.8284271247461903;
// Magnitudes (and the reference span) below this read as -300 dB.
constexpr double magnitude_floor = 1e-15;

QVector<double> flat_window(unsigned N)
{
    return QVector<double>(int(N), 1.0 / N);
}

bool length_fits(unsigned N, int available)
{
    return N <= unsigned(std::numeric_limits<int>::max()) && available >= int(N);
}

} // namespace

// The tables are compiled into model_lib, a static library: registering
// them here keeps the linker from dropping them. (Q_INIT_RESOURCE must not
// be used inside a namespace.)
static void register_window_tables()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(window_tables); });
}

int lock_in_math::window_of_panel_position(int position)
{
    if (position == 1)
        return hanning_window;
    if (position == 2)
        return blackman_window;
    return position;
}

void lock_in_math::load_window_tables()
{
    tables_loaded = true;
    // A fresh cache: copies made before the load keep theirs (and their flat windows).
    window_cache = std::make_shared<window_coefficient_cache>();
}

// Read in binary and stripped of every carriage return in one pass: the
// same text as a read in text mode, which removes them one move at a time.
const std::array<QByteArray, lock_in_math::window_count> &lock_in_math::window_table_texts()
{
    static std::array<QByteArray, window_count> texts;
    static std::once_flag once;
    std::call_once(once, [] {
        register_window_tables();
        for (int w = 0; w < window_count; ++w) {
            QFile file(QString::fromLatin1(window_table_paths[w]));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QByteArray text = file.readAll();
            text.truncate(int(std::remove(text.begin(), text.end(), '\r') - text.begin()));
            // Only whole lines count.
            text.truncate(text.lastIndexOf('\n') + 1);
            texts[size_t(w)] = text;
        }
    });
    return texts;
}

QVector<double> lock_in_math::window_coefficients(unsigned N, int window) const
{
    if (N == 0 || N > unsigned(std::numeric_limits<int>::max()))
        return {};
    if (N > window_table_length)
        return flat_window(N);
    const bool has_table = window >= 0 && window < window_count;
    // Every index without a table shares one cache entry.
    const int key = has_table ? window : -1;
    const QByteArray text = has_table && tables_loaded ? window_table_texts()[size_t(window)] : QByteArray();
    return window_cache->get(N, key, [&] { return derive_window(text, N); });
}

QVector<double> lock_in_math::derive_window(const QByteArray &text, unsigned N)
{
    // Line starts; a last piece without a line end counts as a line.
    QVector<int> starts;
    starts.reserve(int(window_table_length));
    for (int at = 0; at < text.size();) {
        starts.append(at);
        const int end = text.indexOf('\n', at);
        at = end < 0 ? text.size() : end + 1;
    }
    QVector<double> w(static_cast<int>(N));
    double sum = 0.0;
    for (unsigned n = 0; n < N; ++n) {
        const quint64 line = quint64(n) * window_table_length / N;
        if (line >= quint64(starts.size()))
            return flat_window(N);
        const int from = starts[int(line)];
        const int to = int(line) + 1 < starts.size() ? starts[int(line) + 1] : text.size();
        // Non-numeric lines read as 0.
        const double value = text.mid(from, to - from).trimmed().toDouble();
        w[int(n)] = value;
        sum += value;
    }
    if (sum == 0.0 || !std::isfinite(sum))
        return flat_window(N);
    for (double &v : w)
        v /= sum;
    return w;
}

namespace {

// One thread's FFT array, kept between calls and transformed in place: a
// fresh 65536-point array is new pages to fault in on every spectrum, and a
// separate output array would double what the transform keeps in cache.
struct real_fft_scratch {
    unsigned length = 0;
    lock_in_math::fftw_buffer<double> data; // N samples in, N/2 + 1 bins out

    bool fit(unsigned N)
    {
        if (length != N || !data) {
            data.reset(fftw_alloc_real(2 * (size_t(N) / 2 + 1)));
            length = N;
        }
        return bool(data);
    }
};

// Doubles per block of the two-pass loops below: a block is still in the
// first-level cache for its second pass, so the data is fetched once.
constexpr std::size_t cache_block = 1024;

// level[k] in dB as spectrum_kernels::decibel_levels, k < n; returns the largest, n >= 1.
double decibel_levels_with_peak(const fftw_complex *X, double *level, std::size_t n)
{
    double peak = 0.0;
    for (std::size_t at = 0; at < n; at += cache_block) {
        const std::size_t m = std::min(cache_block, n - at);
        spectrum_kernels::decibel_levels(X + at, level + at, m);
        if (at == 0)
            peak = level[0];
        peak = spectrum_kernels::value_range(level + at, m, {peak, peak}).second;
    }
    return peak;
}

// The thread's vector of n levels to overwrite, held by no one else: its
// previous result when the caller has let that go (no allocation, and no
// zeroing of 256 KB that is overwritten at once), else a new one.
QVector<double> &reusable_levels(unsigned n)
{
    thread_local QVector<double> kept;
    if (kept.size() != int(n) || !kept.isDetached())
        kept = QVector<double>(int(n));
    return kept;
}

// k * rate / N, k < N/2, kept per thread for the last (N, rate): spectra come
// in series at one length and rate, and callers share the vector.
QVector<double> bin_frequencies(unsigned N, double rate)
{
    thread_local unsigned last_N = 0;
    thread_local double last_rate = 0.0;
    thread_local QVector<double> last;
    // Bitwise: -0.0 == 0.0 but gives other zeros, and NaN != NaN.
    if (N != last_N || std::memcmp(&rate, &last_rate, sizeof rate) != 0) {
        const unsigned H = N / 2;
        QVector<double> frequency(static_cast<int>(H));
        // Exact for the power-of-two lengths the instruments use.
        Eigen::Map<Eigen::ArrayXd>(frequency.data(), H) =
            Eigen::ArrayXd::LinSpaced(H, 0.0, H - 1.0) * rate * (1.0 / N);
        last = frequency;
        last_N = N;
        last_rate = rate;
    }
    return last;
}

} // namespace

lock_in_math::fftw_buffer<fftw_complex> lock_in_math::windowed_real_fft(const QVector<double> &samples, unsigned N,
                                                                       int window) const
{
    if (N == 0 || !length_fits(N, samples.size()))
        return nullptr;
    fftw_buffer<double> in(fftw_alloc_real(N));
    fftw_buffer<fftw_complex> out(fftw_alloc_complex(N / 2 + 1));
    std::pair<double, double> range;
    if (!in || !out || !window_and_transform(samples, N, window, in.get(), out.get(), range))
        return nullptr;
    return out;
}

// The thread's scratch result, valid until its next call; null as
// windowed_real_fft. range: (min, max) of the N transformed samples.
const fftw_complex *lock_in_math::scratch_real_fft(const QVector<double> &samples, unsigned N, int window,
                                                   std::pair<double, double> &range) const
{
    thread_local real_fft_scratch scratch;
    if (N == 0 || !length_fits(N, samples.size()) || !scratch.fit(N))
        return nullptr;
    auto *bins = reinterpret_cast<fftw_complex *>(scratch.data.get());
    if (!window_and_transform(samples, N, window, scratch.data.get(), bins, range))
        return nullptr;
    return bins;
}

// in and out come from fftw_malloc and hold N and N/2 + 1 values, or out is
// in itself (then 2 (N/2 + 1) doubles), transformed in place; range gets the
// (min, max) of the N samples, found while windowing them.
bool lock_in_math::window_and_transform(const QVector<double> &samples, unsigned N, int window, double *in,
                                        fftw_complex *out, std::pair<double, double> &range) const
{
    const bool in_place = static_cast<void *>(in) == static_cast<void *>(out);
    const fftw_plan plan = fftw_plan_cache::instance().plan(
        int(N), in_place ? fftw_plan_cache::transform_kind::real_forward_in_place
                         : fftw_plan_cache::transform_kind::real_forward);
    if (!plan)
        return false;
    const QVector<double> w = window_coefficients(N, window);
    range = spectrum_kernels::window_samples(samples.constData(), w.constData(), in, N);
    fftw_execute_dft_r2c(plan, in, out);
    return true;
}

lock_in_math::fftw_buffer<fftw_complex> lock_in_math::windowed_complex_fft(const QVector<double> &i,
                                                                          const QVector<double> &q, unsigned N,
                                                                          int window) const
{
    if (N == 0 || !length_fits(N, i.size()) || !length_fits(N, q.size()))
        return nullptr;
    const fftw_plan plan =
        fftw_plan_cache::instance().plan(int(N), fftw_plan_cache::transform_kind::complex_forward);
    fftw_buffer<fftw_complex> in(fftw_alloc_complex(N));
    fftw_buffer<fftw_complex> out(fftw_alloc_complex(N));
    if (!plan || !in || !out)
        return nullptr;
    const QVector<double> w = window_coefficients(N, window);
    for (unsigned k = 0; k < N; ++k) {
        in[k][0] = i[int(k)] * w[int(k)];
        in[k][1] = q[int(k)] * w[int(k)];
    }
    fftw_execute_dft(plan, in.get(), out.get());
    return out;
}

lock_in_math::spectrum_result lock_in_math::real_spectrum_db(const QVector<double> &samples, unsigned N,
                                                             double rate, int window) const
{
    const unsigned H = N / 2;
    if (H == 0)
        return {};
    std::pair<double, double> range;
    const fftw_complex *X = scratch_real_fft(samples, N, window, range);
    if (!X)
        return {};
    // Over the whole vector, not only the N transformed samples.
    range = spectrum_kernels::value_range(samples.constData() + N, size_t(samples.size()) - N, range);
    // A constant input has no span; floored like the bins, its spectrum stays finite.
    const double span = std::max(magnitude_floor, range.second - range.first);
    const double offset = 20.0 * std::log10(span / sine_peak_to_peak_per_rms);

    QVector<double> &level = reusable_levels(H);
    const double peak = decibel_levels_with_peak(X, level.data(), H);
    Eigen::Map<Eigen::ArrayXd>(level.data(), H) += offset - peak;
    return {bin_frequencies(N, rate), level};
}

lock_in_math::spectrum_result lock_in_math::real_spectrum_magnitude(const QVector<double> &samples, unsigned N,
                                                                    double rate, int window) const
{
    const unsigned H = N / 2;
    if (H == 0)
        return {};
    std::pair<double, double> range;
    const fftw_complex *X = scratch_real_fft(samples, N, window, range);
    if (!X)
        return {};
    QVector<double> frequency(static_cast<int>(H));
    QVector<double> magnitude(static_cast<int>(H));
    for (unsigned k = 0; k < H; ++k) {
        frequency[int(k)] = k * rate / N;
        magnitude[int(k)] = std::sqrt(X[k][0] * X[k][0] + X[k][1] * X[k][1]);
    }
    return {frequency, magnitude};
}

lock_in_math::spectrum_result lock_in_math::complex_spectrum_magnitude(const QVector<double> &i,
                                                                       const QVector<double> &q, int N, double rate,
                                                                       int window) const
{
    if (N < 1)
        return {};
    const fftw_buffer<fftw_complex> X = windowed_complex_fft(i, q, unsigned(N), window);
    if (!X)
        return {};
    const int H = N / 2;
    QVector<double> frequency(N);
    QVector<double> magnitude(N);
    for (int k = 0; k < N; ++k) {
        // The bin of frequency (k - H) * rate / N; for odd N, (H + k) mod N
        // would be one bin off.
        const int bin = (k - H + N) % N;
        frequency[k] = double(k - H) * rate / N;
        magnitude[k] = std::sqrt(X[bin][0] * X[bin][0] + X[bin][1] * X[bin][1]);
    }
    return {frequency, magnitude};
}

lock_in_math::spectrum_result lock_in_math::complex_spectrum_db(const QVector<double> &i, const QVector<double> &q,
                                                                int N, double rate, int window) const
{
    spectrum_result result = complex_spectrum_magnitude(i, q, N, rate, window);
    QVector<double> &level = result.second;
    double peak = std::numeric_limits<double>::lowest();
    for (double &l : level) {
        l = 20.0 * std::log10(std::max(1e-15, l) / 2.8284271247461903);
        peak = std::max(peak, l);
    }
    for (double &l : level)
        l -= peak;
    return result;
}
