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

void record_spacing::restart(double period_s)
{
    restarting = true;
    if (period_s <= 0)
        return;
    provisional.clear();
    take_period(period_s, period_s);
}

void record_spacing::settle()
{
    for (const held_spacing &held : provisional)
        missing += held.records;
    provisional.clear();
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
        restarting = false;
        return period_or(stored_period_s);
    }
    const double spacing = seconds_between(last_stamp, stamp);
    // After a restart the counter may have run on for any time, past its
    // wrap too: the stamp starts the spacing afresh.
    if (std::exchange(restarting, false)) {
        last_stamp = stamp;
        last_spacing_s = 0;
        return 0;
    }
    // A stamp from before the last one (a record sent again) wraps to more
    // than half the counter's range: it says nothing of the spacing.
    if (clock_hz > 0 && spacing > half_counter_range_ticks / clock_hz)
        return period_or(stored_period_s);
    last_stamp = stamp;
    if (spacing <= 0) {
        last_spacing_s = 0;
        return period_or(stored_period_s);
    }
    const double following = next ? seconds_between(stamp, *next) : 0.0;
    if (stream_period_s > 0)
        judge(spacing, following, stored_period_s);
    else if (agree(spacing, stored_period_s))
        take_period(stored_period_s, stored_period_s);
    else if (agree(spacing, last_spacing_s) || agree(spacing, following))
        take_period(spacing, stored_period_s);
    last_spacing_s = spacing;
    return period_or(stored_period_s);
}

void record_spacing::judge(double spacing, double following, double stored_period_s)
{
    if (agree(spacing, stream_period_s)) {
        settle();
        candidate_run = 0;
    } else if (spacing < stream_period_s) {
        // Shorter and repeated: a faster rate, not a record sent early. The
        // old period did not come back: what was counted since it last held
        // was a slower rate's.
        if (agree(spacing, last_spacing_s) || agree(spacing, following)) {
            provisional.clear();
            take_period(spacing, stored_period_s);
        }
    } else {
        judge_longer(spacing, stored_period_s);
    }
}

void record_spacing::judge_longer(double spacing, double stored_period_s)
{
    count_provisionally(spacing);
    candidate_run = agree(spacing, candidate_s) ? candidate_run + 1 : 1;
    candidate_s = spacing;
    // While the configured period is the stream's, a link that passes one
    // record per read makes equal gaps for as long as it is full: then only
    // a configuration block tells a slower rate.
    const bool run_tells = !agree(stored_period_s, stream_period_s) && candidate_run >= slower_rate_spacings;
    if (run_tells || reported(spacing, stored_period_s))
        take_slower_period(spacing, stored_period_s);
}

void record_spacing::count_provisionally(double spacing)
{
    const qint64 records = spacing > gap_periods * stream_period_s ? std::llround(spacing / stream_period_s) - 1 : 0;
    if (!provisional.empty() && agree(spacing, provisional.back().spacing_s)) {
        ++provisional.back().spacings;
        provisional.back().records += records;
        return;
    }
    provisional.push_back({spacing, 1, records});
    if (provisional.size() > size_t(provisional_spacings_kept))
        provisional.erase(provisional.begin());
}

// A gap under both periods holds records either way. When the rate changed
// among the spacings counted meanwhile the spacing does not show, so each
// counts at the new period: the fewest records it can hold.
void record_spacing::take_slower_period(double period, double stored_period_s)
{
    for (const held_spacing &held : provisional) {
        if (held.spacing_s > gap_periods * period)
            missing += held.spacings * (std::llround(held.spacing_s / period) - 1);
    }
    provisional.clear();
    take_period(period, stored_period_s);
}

// A configured period the stream's was not taken under, which the spacing shows.
bool record_spacing::reported(double spacing, double stored_period_s) const
{
    return stored_period_s > 0 && stored_period_s != stored_at_take_s && agree(spacing, stored_period_s);
}

void record_spacing::take_period(double period, double stored_period_s)
{
    stream_period_s = period;
    stored_at_take_s = stored_period_s;
    candidate_s = 0;
    candidate_run = 0;
}

qint64 record_spacing::take_missing()
{
    return std::exchange(missing, 0);
}
