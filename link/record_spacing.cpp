#include "link/record_spacing.h"

#include "model/lock_in_math.h"

#include <cmath>
#include <utility>

namespace {

// Two spacings of one period differ by the clock's rounding, well within this.
constexpr double agreement = 0.01;
// Past this many periods a spacing holds a left-out record.
constexpr double gap_periods = 1.5;
// The time stamps count in 40 bits.
constexpr double half_counter_range_ticks = double(uint64_t(1) << 39);

} // namespace

void record_spacing::reset(double clock)
{
    *this = record_spacing();
    clock_hz = clock;
}

double record_spacing::seconds_between(uint64_t earlier, uint64_t later) const
{
    return lock_in_math::clock_delta_seconds(earlier, later, clock_hz);
}

bool record_spacing::agree(double a, double b)
{
    return a > 0 && b > 0 && std::fabs(a - b) <= b * agreement;
}

double record_spacing::period_or(double stored_period_s) const
{
    return stream_period_s > 0 ? stream_period_s : stored_period_s;
}

double record_spacing::arrive(uint64_t stamp, const uint64_t *next, double stored_period_s)
{
    if (!std::exchange(arrived, true)) {
        last_stamp = stamp;
        return period_or(stored_period_s);
    }
    const double spacing = seconds_between(last_stamp, stamp);
    // A stamp from before the last one (a record sent again) wraps to more
    // than half the counter's range: it says nothing of the spacing.
    if (spacing > half_counter_range_ticks / clock_hz)
        return period_or(stored_period_s);
    settle_gap(spacing);
    double period = period_or(stored_period_s);
    const double following = next ? seconds_between(stamp, *next) : 0.0;
    if (!agree(spacing, period) && (agree(spacing, last_spacing_s) || agree(spacing, following)))
        period = stream_period_s = spacing;
    if (period > 0 && spacing > gap_periods * period)
        gap_records = std::llround(spacing / period) - 1;
    last_stamp = stamp;
    last_spacing_s = spacing;
    return period;
}

// The gap before the last record is a loss unless this spacing repeats it.
void record_spacing::settle_gap(double spacing_s)
{
    if (gap_records > 0 && !agree(spacing_s, last_spacing_s))
        missing += gap_records;
    gap_records = 0;
}

qint64 record_spacing::take_missing()
{
    return std::exchange(missing, 0);
}
