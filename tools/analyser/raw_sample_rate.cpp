/*
 * Converts between a divider and a rate in both directions, and tests whether a listed text stands
 * for a given rate. The functions keep no state between calls, and input they refuse comes back as
 * an empty optional or false, which callers must check first. The interval is built on the checked
 * rate, so both refuse the same dividers and clocks.
 */
#include "tools/analyser/raw_sample_rate.h"

#include "model/lock_in_math.h"
#include "toolkit/lock_in_component_tools.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double divider_limit = double(std::numeric_limits<quint32>::max());

// Half a unit of the last digit a rate's text gives, in hertz: 0.05 for
// "976.6 Hz", 0.005 for "1.95312 kHz". The descriptions drop trailing zeros
// ("4 MHz" for 4.000 MHz): a text gives four significant digits at least.
std::optional<double> half_last_digit_hz(const QString &text, double text_hz)
{
    // The pattern has no end anchor, so the unit after the number is left out; group 2 holds the
    // decimals and has length 0 for "4 MHz".
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d*)(?:\\.(\\d*))?"));
    const QRegularExpressionMatch match = number.match(text);
    const double written = match.captured(0).toDouble();
    // Must precede the logarithm and the division below, which need a number above zero.
    if (!(written > 0))
        return std::nullopt;
    const int last_written_digit = -match.capturedLength(2);
    const int fourth_significant_digit = int(std::floor(std::log10(written))) - 3;
    // text_hz / written is the unit's factor. "4 MHz" has exponents 0 and -3, so the smaller gives
    // 0.5 * 0.001 * 1e6 = 500 Hz.
    return 0.5 * std::pow(10.0, std::min(last_written_digit, fourth_significant_digit)) * (text_hz / written);
}

} // namespace

std::optional<double> raw_sample_rate::rate_hz(double clock_hz, qint64 divider)
{
    // The range is checked in 64 bits, before the cast: 4294967297 would otherwise wrap to 1.
    if (divider <= 0 || divider > qint64(std::numeric_limits<quint32>::max()) || !std::isfinite(clock_hz))
        return std::nullopt;
    const double rate = lock_in_math::divider_to_rate(quint32(divider), clock_hz);
    if (!(rate > 0))
        return std::nullopt;
    return rate;
}

std::optional<double> raw_sample_rate::interval_s(double clock_hz, qint64 divider)
{
    const std::optional<double> rate = rate_hz(clock_hz, divider);
    if (!rate)
        return std::nullopt;
    return 1.0 / *rate;
}

std::optional<quint32> raw_sample_rate::divider_of_rate_text(const QString &text, double clock_hz)
{
    const std::optional<double> rate = lock_in_component_tools::parse_value_with_unit(text);
    if (!rate || !(*rate > 0) || !std::isfinite(clock_hz) || !(clock_hz > 0))
        return std::nullopt;
    // With a 1 MHz clock, "976.6 Hz" gives 1023.96, rounded to 1024. A rate above twice the clock
    // rounds to 0 and is refused below.
    const double divider = std::round(clock_hz / *rate);
    if (!(divider >= 1) || divider > divider_limit)
        return std::nullopt;
    return quint32(divider);
}

bool raw_sample_rate::text_gives_rate(const QString &text, double rate_hz)
{
    const std::optional<double> listed = lock_in_component_tools::parse_value_with_unit(text);
    if (!listed)
        return false;
    const std::optional<double> half_digit = half_last_digit_hz(text, *listed);
    // The slack covers the decimal texts' binary rounding, not a digit.
    return half_digit && std::abs(rate_hz - *listed) <= *half_digit * (1 + 1e-9);
}
