#include "tools/analyser/raw_sample_rate.h"

#include "toolkit/lock_in_component_tools.h"

#include <cmath>
#include <limits>

std::optional<double> raw_sample_rate::rate_hz(double clock_hz, qint64 divider)
{
    if (divider <= 0 || divider > qint64(std::numeric_limits<quint32>::max()) || !std::isfinite(clock_hz))
        return std::nullopt;
    const double rate = std::round(clock_hz / double(divider));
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
    if (!rate || !std::isfinite(clock_hz) || !(clock_hz > 0))
        return std::nullopt;
    const double whole_rate = std::round(*rate);
    if (!(whole_rate > 0) || whole_rate > double(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    const double divider = std::round(clock_hz / whole_rate);
    if (!(divider >= 1) || divider > double(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(divider);
}
