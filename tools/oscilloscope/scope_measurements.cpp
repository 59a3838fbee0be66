/*
 * Turns a list of tile kinds into value and unit pairs by handing the same capture to one
 * waveform_measurements function per kind. The timed kinds also need the sample rate and the edge,
 * while the level kinds take their unit from the amperes flag. Nothing is kept between calls, so a
 * kind listed twice is computed twice.
 */
#include "tools/oscilloscope/scope_measurements.h"

#include "model/waveform_measurements.h"
#include "tools/oscilloscope/measure_menu.h"

namespace {

using math = waveform_measurements;

QString level_unit(bool amperes)
{
    return amperes ? QStringLiteral("A") : QStringLiteral("V");
}

} // namespace

scope_measurements::measurement_list scope_measurements::compute(const QList<int> &kinds,
                                                                 const QVector<double> &capture,
                                                                 std::optional<double> rate_hz, int edge,
                                                                 bool amperes)
{
    measurement_list measured;
    const int n = capture.size();
    // frequency_estimate takes the edge as unsigned; the lambda below turns it back to int for the
    // other timed functions.
    const unsigned crossing = unsigned(edge);
    // Without a rate the function is not called at all, and the invalid QVariant lets the caller
    // tell "no value" from a measured 0.
    const auto timed = [&](double (*measure)(const QVector<double> &, int, double, int)) {
        return rate_hz ? QVariant(measure(capture, n, *rate_hz, int(crossing))) : QVariant();
    };
    for (const int kind : kinds) {
        switch (kind) {
        case measure_menu::frequency_mode:
            measured.append({rate_hz ? QVariant(math::frequency_estimate(capture, unsigned(n), *rate_hz, crossing))
                                     : QVariant(),
                             QStringLiteral("Hz")});
            break;
        case measure_menu::period_mode:
            measured.append({timed(&math::period), QStringLiteral("s")});
            break;
        case measure_menu::pulse_width_mode:
            measured.append({timed(&math::half_period), QStringLiteral("s")});
            break;
        case measure_menu::mean_mode:
            measured.append({math::mean(capture, unsigned(n)), level_unit(amperes)});
            break;
        case measure_menu::rms_mode:
            measured.append({math::sine_rms(capture, n), amperes ? QStringLiteral("Arms") : QStringLiteral("Vrms")});
            break;
        case measure_menu::peak_mode:
            measured.append({math::amplitude(capture, n), level_unit(amperes)});
            break;
        case measure_menu::peak_peak_mode:
            measured.append({math::peak_to_peak(capture, n), level_unit(amperes)});
            break;
        case measure_menu::max_mode:
            measured.append({math::maximum(capture, n), level_unit(amperes)});
            break;
        case measure_menu::min_mode:
            measured.append({math::minimum(capture, n), level_unit(amperes)});
            break;
        // An unknown kind appends nothing, so the result can be shorter than the list of kinds: of
        // three kinds with an unknown second, the third lands at index 1.
        default:
            break;
        }
    }
    return measured;
}
