#include "link/record_spacing.h"

#include "model/lock_in_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double agreement = spacing_tally::agreement;
// The time stamps count in 40 bits.
constexpr double half_counter_range_ticks = double(uint64_t(1) << 39);

bool agree(double a, double b)
{
    return spacing_tally::agree(a, b);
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
    across_lost_bytes = false;
    change_new_s = 0;
}

void record_spacing::bytes_lost()
{
    restart();
    across_lost_bytes = true;
}

void record_spacing::command_taken(double new_period_s, std::optional<bool> records_on, bool surely)
{
    const bool switched_on = records_on == true;
    if (records_on == false) {
        switched_off = true;
        stream_stopped();
    }
    if (new_period_s <= 0 && !switched_on)
        return;
    tell_waiting_in_doubt();
    if (switched_on && std::exchange(switched_off, false)) {
        restart(); // the time the console had the stream off is no loss
    } else if (period_s <= 0) {
        restart();
    } else {
        // The instrument may have set a rate alone, or been switched off by
        // its own controls, after its last record: no spacing shows it.
        expect_change(period_s, new_period_s > 0 ? new_period_s : period_s);
    }
    if (new_period_s <= 0)
        return;
    period_s = new_period_s;
    if (surely)
        word_period_s = new_period_s;
    else
        line_in_doubt_s = new_period_s;
    shaped = !surely;
}

void record_spacing::stream_stopped()
{
    tell_waiting_in_doubt();
    // Nothing after lost bytes shows whether a drop run began at them.
    tell({0, std::exchange(lost_span_most, 0)});
}

void record_spacing::report(double reported_s)
{
    if (reported_s <= 0)
        return;
    time_report();
    // A period neither the instrument's last word nor a line it may have
    // taken set: the instrument set it alone, and any number of rates it
    // set alone may lie among the spacings since the report before.
    const bool set_alone =
        word_period_s > 0 && !agree(reported_s, word_period_s) && !agree(reported_s, line_in_doubt_s);
    if (set_alone && reported_s < word_period_s && !interval_showed(reported_s)) {
        tell_unshown_faster_rate(reported_s);
    } else if (!held.empty()) {
        tell_waited(agree(reported_s, word_period_s)
                        ? held.at(word_period_s)
                        : records{0, held.most_across_change(word_period_s, reported_s)});
    }
    held.clear();
    if (!shaped_spacings.empty()) {
        const records counted = shaped_spacings.at(reported_s);
        tell_waited(set_alone ? records{0, counted.most} : counted);
        shaped_spacings.clear();
    }
    start_interval();
    settle_lost_span();
    gaps_before_report = std::exchange(gaps_since_report, false);
    // A period the stream has not shown: the instrument changed its rate
    // alone before the report, maybe inside the spacing that spans it.
    if (change_new_s > 0)
        change_new_s = reported_s;
    else if (arrived && period_s > 0 && !agree(reported_s, period_s) && !agree(reported_s, last_spacing_s))
        expect_change(period_s, reported_s);
    confirm(reported_s);
}

// The faster period may have held since the report before: every spacing
// judged at the word's period since may be gaps at it, those told already
// as gaps at the word's period, those that held it and those that wait.
void record_spacing::tell_unshown_faster_rate(double reported_s)
{
    tell_waited({0, interval_at_word.at(reported_s).most - told_at_word});
}

bool record_spacing::interval_showed(double period) const
{
    return shown_faster_s > 0 && (shown_faster_s < period || agree(shown_faster_s, period));
}

void record_spacing::start_interval()
{
    interval_at_word.clear();
    told_at_word = 0;
    shown_faster_s = 0;
    line_in_doubt_s = 0;
}

// A drop run may begin at lost bytes: where gaps came after them for sure,
// or what waited after them is told with gaps as the interval closes, their
// most is told; where spacings after them showed none, none; where none
// came yet, it waits on.
void record_spacing::settle_lost_span()
{
    if (std::exchange(lost_span_gapped, false))
        tell({0, std::exchange(lost_span_most, 0)});
    else if (lost_span_followed)
        lost_span_most = 0;
}

// The interval counts in the stream's own time, between the records
// before two reports; not across a stream that stood still between them.
void record_spacing::time_report()
{
    if (!arrived)
        return;
    if (report_stamp && *report_stamp != last_stamp)
        report_interval_s = seconds_between(*report_stamp, last_stamp);
    report_stamp = last_stamp;
}

void record_spacing::tell_long_wait(bool began, uint64_t stamp)
{
    if (nothing_waits())
        return;
    if (began)
        waiting_since = stamp;
    else if (report_interval_s > 0 && seconds_between(waiting_since, stamp) > 2 * report_interval_s)
        stream_stopped();
}

void record_spacing::expect_change(double old_s, double new_s)
{
    change_old_s = old_s;
    change_new_s = new_s;
}

void record_spacing::confirm(double confirmed_s)
{
    period_s = confirmed_s;
    word_period_s = confirmed_s;
    shaped = false;
}

// Rates the instrument may have set alone, one after another, may have run
// up to the line where spacings wait: any of them may hold no record.
void record_spacing::tell_waiting_in_doubt()
{
    if (!held.empty()) {
        tell_waited({0, held.at(word_period_s).most});
        held.clear();
    }
    if (!shaped_spacings.empty()) {
        tell_waited({0, shaped_spacings.at(stream_period()).most});
        shaped_spacings.clear();
    }
    settle_lost_span();
    start_interval();
}

// Before any word of the instrument's the stream may have run at the
// configured period, a record in a few passed.
double record_spacing::stream_period() const
{
    if (word_period_s > 0 || configured_period_s <= 0 || period_s <= 0)
        return period_s > 0 ? period_s : configured_period_s;
    return std::min(period_s, configured_period_s);
}

double record_spacing::seconds_between(uint64_t earlier, uint64_t later) const
{
    return lock_in_math::clock_delta_seconds(earlier, later, clock_hz);
}

void record_spacing::arrive(uint64_t stamp, const uint64_t *next, double stored_period_s)
{
    configured_period_s = stored_period_s;
    if (!std::exchange(arrived, true)) {
        last_stamp = stamp;
        restarting = false;
        across_lost_bytes = false;
        change_new_s = 0;
        return;
    }
    const double spacing = seconds_between(last_stamp, stamp);
    // After a restart the counter may have run on for any time, past its
    // wrap too: the stamp starts the spacing afresh.
    if (std::exchange(restarting, false)) {
        if (std::exchange(across_lost_bytes, false))
            judge_across_lost_bytes(spacing);
        last_stamp = stamp;
        last_spacing_s = 0;
        return;
    }
    // A stamp from before the last one (a record sent again) wraps to more
    // than half the counter's range: it says nothing of the spacing.
    if (clock_hz > 0 && spacing > half_counter_range_ticks / clock_hz)
        return;
    last_stamp = stamp;
    if (spacing <= 0) {
        last_spacing_s = 0;
        return;
    }
    lost_span_followed = true;
    if (change_new_s > 0) {
        judge_across_change(spacing);
        return;
    }
    const double following = next ? seconds_between(stamp, *next) : 0.0;
    const bool none_waited = nothing_waits();
    if (period_s > 0)
        judge(spacing, following);
    else
        first_period(spacing, following, stored_period_s);
    last_spacing_s = spacing;
    tell_long_wait(none_waited, stamp);
}

// The records the lost bytes held may be all the spacing holds, the
// console's own loss; where the link was dropping, all but them may be the
// instrument's. A change of rate taken after the lost bytes falls in the
// spacing too: at the most, its records at the shorter period.
void record_spacing::judge_across_lost_bytes(double spacing)
{
    const double shortest = change_new_s > 0 ? std::min(change_old_s, change_new_s) : period_s;
    change_new_s = 0;
    if (shortest <= 0)
        return;
    const qint64 most = spacing_tally::records_in_gap(spacing, shortest);
    if (link_dropping()) {
        tell({0, most});
    } else {
        lost_span_most += most;
        lost_span_followed = false;
    }
}

bool record_spacing::link_dropping() const
{
    return gaps_since_report || gaps_before_report || !held.empty()
        || (shaped && shaped_spacings.at(period_s).most > 0);
}

// The configured period, where the stream shows it, is a report's; else two
// spacings that agree show a period of the stream's own.
void record_spacing::first_period(double spacing, double following, double stored_period_s)
{
    if (agree(spacing, stored_period_s)) {
        confirm(stored_period_s);
        return;
    }
    if (agree(spacing, last_spacing_s) || agree(spacing, following))
        period_s = spacing;
    shaped = true;
    shaped_spacings.add(spacing, period_s > 0 ? period_s : spacing);
}

void record_spacing::judge(double spacing, double following)
{
    const bool shorter = spacing < period_s && !agree(spacing, period_s);
    if (shorter && (agree(spacing, last_spacing_s) || agree(spacing, following))) {
        take_faster_period(spacing);
    } else if (shaped) {
        shaped_spacings.add(spacing, period_s);
    } else if (agree(spacing, period_s)) {
        // The word's period holds again: what waited were gaps at it.
        const records gaps = held.at(word_period_s);
        tell(gaps);
        told_at_word += gaps.most;
        interval_at_word.add(spacing, word_period_s);
        held.clear();
    } else {
        // A lone shorter spacing shows no rate, but may be a gap at a
        // faster one.
        interval_at_word.add(spacing, word_period_s);
        if (!shorter)
            held.add(spacing, word_period_s);
    }
}

void record_spacing::take_faster_period(double faster_s)
{
    if (shown_faster_s <= 0 || faster_s < shown_faster_s)
        shown_faster_s = faster_s;
    period_s = faster_s;
    shaped = true;
    shaped_spacings.add(faster_s, faster_s);
}

// The first record after the change comes up to the old plus the new
// period after the last one: m records at the old period, that first
// spacing, then j at the new. At the most, m + j fill the rest at the
// shorter period; at the fewest none, for the instrument may have set
// other rates alone, or been off by its own controls, within the spacing.
// Within the allowance the spacing is the change's own while the link had
// room (no gap since the report before last); a link that was dropping may
// have dropped records there too.
void record_spacing::judge_across_change(double spacing)
{
    const bool beyond = spacing > (change_old_s + change_new_s) * (1 + agreement);
    if (beyond || gaps_since_report || gaps_before_report) {
        const double shorter = std::min(change_old_s, change_new_s);
        tell({0, qint64(std::floor(spacing / shorter - 1 + agreement))});
    }
    change_new_s = 0;
    last_spacing_s = 0;
}

void record_spacing::tell(const records &left_out)
{
    missing += left_out;
    gaps_since_report = gaps_since_report || left_out.most > 0;
    lost_span_gapped = lost_span_gapped || (left_out.fewest > 0 && lost_span_most > 0);
}

// Spacings that waited, told as their interval closes: gaps among them may
// have been a drop run that began at lost bytes before them, whatever they
// are judged.
void record_spacing::tell_waited(const records &left_out)
{
    tell(left_out);
    lost_span_gapped = lost_span_gapped || (left_out.most > 0 && lost_span_most > 0);
}

record_spacing::records record_spacing::take_missing()
{
    return std::exchange(missing, records());
}
