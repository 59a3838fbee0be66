#include "model/lock_in_math.h"

#include <QFile>

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "model/spectrum_kernels.h"
#include "model/window_coefficient_cache.h"

lock_in_math::lock_in_math(bool load)
{
    window_cache = std::make_shared<window_coefficient_cache>();
    if (load)
        load_window_tables();
}

// --- raw measurement words and lock-in formulas ---

// --- record packing ---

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
    register_window_tables();
    for (int w = 0; w < window_count; ++w) {
        QFile file(QString::fromLatin1(window_table_paths[w]));
        QByteArray text;
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            text = file.readAll();
            // Only whole lines count.
            text.truncate(text.lastIndexOf('\n') + 1);
        }
        window_texts[size_t(w)] = text;
    }
    // A fresh cache: copies made before the load keep theirs (and their texts).
    window_cache = std::make_shared<window_coefficient_cache>();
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
    const QByteArray text = has_table ? window_texts[size_t(window)] : QByteArray();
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

lock_in_math::fftw_buffer<fftw_complex> lock_in_math::windowed_real_fft(const QVector<double> &samples, unsigned N,
                                                                       int window) const
{
    if (N == 0 || !length_fits(N, samples.size()))
        return nullptr;
    const fftw_plan plan = fftw_plan_cache::instance().plan(int(N), fftw_plan_cache::transform_kind::real_forward);
    fftw_buffer<double> in(fftw_alloc_real(N));
    fftw_buffer<fftw_complex> out(fftw_alloc_complex(N / 2 + 1));
    if (!plan || !in || !out)
        return nullptr;
    const QVector<double> w = window_coefficients(N, window);
    spectrum_kernels::window_samples(samples.constData(), w.constData(), in.get(), N);
    fftw_execute_dft_r2c(plan, in.get(), out.get());
    return out;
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
    const fftw_buffer<fftw_complex> X = windowed_real_fft(samples, N, window);
    if (!X)
        return {};
    // Over the whole vector, not only the N transformed samples.
    const auto range = spectrum_kernels::value_range(samples.constData(), size_t(samples.size()));
    // A constant input has no span; floored like the bins, its spectrum stays finite.
    const double span = std::max(magnitude_floor, range.second - range.first);
    const double offset = 20.0 * std::log10(span / sine_peak_to_peak_per_rms);

    QVector<double> frequency(static_cast<int>(H));
    QVector<double> level(static_cast<int>(H));
    spectrum_kernels::decibel_levels(X.get(), level.data(), H);
    const double peak = spectrum_kernels::value_range(level.constData(), H).second;
    Eigen::Map<Eigen::ArrayXd>(level.data(), H) += offset - peak;
    // k * rate / N; exact for the power-of-two lengths the instruments use.
    Eigen::Map<Eigen::ArrayXd>(frequency.data(), H) =
        Eigen::ArrayXd::LinSpaced(H, 0.0, H - 1.0) * rate * (1.0 / N);
    return {frequency, level};
}

lock_in_math::spectrum_result lock_in_math::real_spectrum_magnitude(const QVector<double> &samples, unsigned N,
                                                                    double rate, int window) const
{
    const unsigned H = N / 2;
    if (H == 0)
        return {};
    const fftw_buffer<fftw_complex> X = windowed_real_fft(samples, N, window);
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
