#include "model/waveform_measurements.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
// The RMS of a sine is its peak-to-peak divided by 2 sqrt 2.
constexpr double sine_peak_to_peak_per_rms = 2.8284271247461903;

double median_of_three(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

int waveform_measurements::count_of(const QVector<double> &values, long long N)
{
    return int(std::clamp<long long>(N, 0, values.size()));
}

double waveform_measurements::mean(const QVector<double> &values, unsigned N)
{
    const int n = count_of(values, N);
    if (n == 0)
        return not_a_number;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    return sum / n;
}

double waveform_measurements::maximum(const QVector<double> &values, int N)
{
    if (values.isEmpty())
        return not_a_number;
    const int n = std::max(1, count_of(values, N));
    return *std::max_element(values.cbegin(), values.cbegin() + n);
}

double waveform_measurements::minimum(const QVector<double> &values, int N)
{
    if (values.isEmpty())
        return not_a_number;
    const int n = std::max(1, count_of(values, N));
    return *std::min_element(values.cbegin(), values.cbegin() + n);
}

double waveform_measurements::peak_to_peak(const QVector<double> &values, int N)
{
    return maximum(values, N) - minimum(values, N);
}

double waveform_measurements::amplitude(const QVector<double> &values, int N)
{
    return 0.5 * peak_to_peak(values, N);
}

double waveform_measurements::sine_rms(const QVector<double> &values, int N)
{
    return peak_to_peak(values, N) / sine_peak_to_peak_per_rms;
}

double waveform_measurements::frequency_estimate(const QVector<double> &values, unsigned N, double rate,
                                                 unsigned edge_mode)
{
    if (!(rate > 0.0) || N < 2 || unsigned(values.size()) < N)
        return 0.0;
    const int n = int(N);

    // A median of three removes single-sample spikes; the ends stay as they are.
    QVector<double> y = values.mid(0, n);
    for (int i = 1; i + 1 < n; ++i)
        y[i] = median_of_three(values[i - 1], values[i], values[i + 1]);

    const auto range = std::minmax_element(y.cbegin(), y.cend());
    const double lo = *range.first;
    const double hi = *range.second;
    if (!(hi - lo > 0.0))
        return 0.0;
    const double mid = (lo + hi) * 0.5;
    // Noise within 2 % of the span around mid makes no edge.
    const double h = std::max(1e-12, 0.02 * (hi - lo));
    const double upper = mid + h;
    const double lower = mid - h;

    const bool want_rising = edge_mode != falling_edges;
    const bool want_falling = edge_mode != rising_edges;
    QVector<double> edges; // positions in samples
    edges.reserve(n / 2);
    bool high = y[0] >= mid;
    for (int j = 0; j + 1 < n; ++j) {
        const double a = y[j];
        const double b = y[j + 1];
        bool wanted = false;
        if (high && b <= lower) {
            high = false;
            wanted = want_falling;
        } else if (!high && b >= upper) {
            high = true;
            wanted = want_rising;
        }
        if (wanted && a != b)
            edges.append(j + std::clamp((mid - a) / (b - a), 0.0, 1.0));
    }

    // With both edges, intervals are taken between edges of the same direction.
    const int lag = want_rising && want_falling ? 2 : 1;
    const int L = edges.size();
    if (L < 2 || (lag == 2 && L == 2))
        return 0.0;
    double sum = 0.0;
    int intervals = 0;
    for (int k = 0; k + lag < L; ++k) {
        const double d = edges[k + lag] - edges[k];
        if (d > 0.0) {
            sum += d;
            ++intervals;
        }
    }
    if (intervals == 0)
        return 0.0;
    return rate / (sum / intervals);
}

double waveform_measurements::period(const QVector<double> &values, int N, double rate, int edge_mode)
{
    const double f = frequency_estimate(values, unsigned(std::max(N, 0)), rate, unsigned(edge_mode));
    return f == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / f;
}

double waveform_measurements::half_period(const QVector<double> &values, int N, double rate, int edge_mode)
{
    return 0.5 * period(values, N, rate, edge_mode);
}
