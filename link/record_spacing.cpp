#include "link/record_spacing.h"

#include "model/lock_in_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Two spacings of one period differ by the clock's rounding, well within this.
constexpr double agreement = 0.01;
// Past this many periods a spacing holds a left-out record.
constexpr double gap_periods = 1.5;
// The time stamps count in 40 bits.
constexpr double half_counter_range_ticks = double(uint64_t(1) << 39);

// Records a gap of `spacing_s` holds at `period_s`; none under gap_periods.
qint64 records_in_gap(double spacing_s, double period_s)
{
    return spacing_s > gap_periods * period_s ? std::llround(spacing_s / period_s) - 1 : 0;
}

} // namespace

void record_spacing::reset(double clock)
{
    *this = record_spacing();
    clock_hz = clock;
}

void record_spacing::restart()
{
    restarting = true;
    hole_period_s = 0;
}

void record_spacing::command_restart(double period_s, bool switched_on)
{
    // The records before the line are of the stream as it was: its gaps
    // stand, under the instrument's own rate too where one reaches up to
    // here.
    const double own_rate_s = own_rate_candidate();
    if (own_rate_s > 0)
        count_at_fewest(own_rate_s);
    else
        settle();
    const double old_period_s = std::max(stream_period_s, own_rate_s);
    if (switched_on || period_s <= 0 || old_period_s <= 0)
        restart();
    else
        hole_period_s = std::max(old_period_s, period_s);
    if (period_s > 0)
        take_period(period_s, period_s);
    else
        candidate_run = 0;
}

void record_spacing::settle()
{
    for (const held_spacing &held : provisional)
        add_missing(held.records, false);
    provisional.clear();
}

double record_spacing::own_rate_candidate() const
{
    return candidate_run >= slower_rate_spacings ? candidate_s : 0.0;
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
        hole_period_s = 0;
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
    if (hole_period_s > 0) {
        judge_hole(spacing);
        return 0;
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

// The hole across a rate change: m records at the old period, the first
// spacing after the change, then j at the new, with that first spacing at
// most the longest period. The fewest m + j fill it with that period alone.
void record_spacing::judge_hole(double spacing)
{
    const double fewest = std::ceil(spacing / hole_period_s - 1 - agreement);
    if (fewest > 0)
        add_missing(qint64(fewest), true);
    hole_period_s = 0;
    last_spacing_s = 0;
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
    const qint64 records = records_in_gap(spacing, stream_period_s);
    const auto same = std::find_if(provisional.begin(), provisional.end(),
                                   [spacing](const held_spacing &held) { return agree(spacing, held.spacing_s); });
    if (same != provisional.end()) {
        ++same->spacings;
        same->records += records;
        return;
    }
    provisional.insert(std::upper_bound(provisional.begin(), provisional.end(), spacing,
                                        [](double s, const held_spacing &held) { return s < held.spacing_s; }),
                       {spacing, 1, records});
    if (provisional.size() > size_t(provisional_spacings_kept))
        merge_nearest();
}

// The two entries nearest in length become one at the shorter: under any
// slower period it holds no more records than either did, and the records
// at the stream's period add up as they were.
void record_spacing::merge_nearest()
{
    size_t nearest = 0;
    double nearest_ratio = 0;
    for (size_t i = 0; i + 1 < provisional.size(); ++i) {
        const double ratio = provisional[i + 1].spacing_s / provisional[i].spacing_s;
        if (i == 0 || ratio < nearest_ratio) {
            nearest = i;
            nearest_ratio = ratio;
        }
    }
    held_spacing &shorter = provisional[nearest];
    shorter.spacings += provisional[nearest + 1].spacings;
    shorter.records += provisional[nearest + 1].records;
    provisional.erase(provisional.begin() + std::ptrdiff_t(nearest) + 1);
}

void record_spacing::count_at_fewest(double period)
{
    for (const held_spacing &held : provisional)
        add_missing(held.spacings * records_in_gap(held.spacing_s, period), true);
    provisional.clear();
}

// A gap under both periods holds records either way. When the rate changed
// among the spacings counted meanwhile the spacing does not show, so each
// counts at the new period: the fewest records it can hold.
void record_spacing::take_slower_period(double period, double stored_period_s)
{
    count_at_fewest(period);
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

void record_spacing::add_missing(qint64 records, bool at_least)
{
    if (records <= 0)
        return;
    missing += records;
    missing_floor = missing_floor || at_least;
}

qint64 record_spacing::take_missing()
{
    missing_floor = false;
    return std::exchange(missing, 0);
}
