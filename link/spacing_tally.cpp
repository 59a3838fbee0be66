/*
 * Folds spacings into a bounded list of length ranges, so that the records missing from them can
 * be worked out once the period is known. add widens a matching range or inserts one, merging the
 * nearest pair past the bound; at and most_across_change only read. While counted_at_s agrees with
 * the period asked for, the counts stored by add are used; otherwise they are recomputed from the
 * range ends.
 */
#include "link/spacing_tally.h"

#include <algorithm>
#include <cmath>

namespace {

// Past this many periods a spacing holds a left-out record.
constexpr double gap_periods = 1.5;

} // namespace

bool spacing_tally::agree(double a, double b)
{
    // The tolerance is a share of b, and zero or negative values agree with nothing, so a
    // counted_at_s of 0 or -1 matches no period.
    return a > 0 && b > 0 && std::fabs(a - b) <= b * agreement;
}

qint64 spacing_tally::records_in_gap(double spacing_s, double period_s)
{
    // At 1 s a spacing of 3.02 s rounds to 3 periods and holds 2 records; exactly 1.5 s still
    // holds none.
    return period_s > 0 && spacing_s > gap_periods * period_s ? std::llround(spacing_s / period_s) - 1 : 0;
}

void spacing_tally::clear()
{
    entries.clear();
    counted_at_s = 0;
}

void spacing_tally::add(double spacing_s, double period_s)
{
    // Once -1, it agrees with no later period and stays so until clear().
    if (counted_at_s == 0)
        counted_at_s = period_s;
    else if (!agree(period_s, counted_at_s))
        counted_at_s = -1;
    const qint64 held = records_in_gap(spacing_s, period_s);
    // Having to agree with both ends stops a run of small steps from stretching a range without
    // limit.
    const auto same = std::find_if(entries.begin(), entries.end(), [spacing_s](const entry &e) {
        return agree(spacing_s, e.shortest_s) && agree(spacing_s, e.longest_s);
    });
    if (same != entries.end()) {
        same->shortest_s = std::min(same->shortest_s, spacing_s);
        same->longest_s = std::max(same->longest_s, spacing_s);
        ++same->spacings;
        same->records += held;
        return;
    }
    entries.insert(std::upper_bound(entries.begin(), entries.end(), spacing_s,
                                    [](double s, const entry &e) { return s < e.shortest_s; }),
                   {spacing_s, spacing_s, 1, held});
    if (entries.size() > size_t(entries_kept))
        merge_nearest();
}

// The two entries nearest in length become one that spans both.
void spacing_tally::merge_nearest()
{
    size_t nearest = 0;
    double nearest_ratio = 0;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        // Below 1 the ranges overlap, as 1.0 to 1.2 and 1.1 do, and merge ahead of disjoint ones.
        const double ratio = entries[i + 1].shortest_s / entries[i].longest_s;
        if (i == 0 || ratio < nearest_ratio) {
            nearest = i;
            nearest_ratio = ratio;
        }
    }
    entry &shorter = entries[nearest];
    const entry &longer = entries[nearest + 1];
    shorter.longest_s = std::max(shorter.longest_s, longer.longest_s);
    shorter.spacings += longer.spacings;
    shorter.records += longer.records;
    entries.erase(entries.begin() + std::ptrdiff_t(nearest) + 1);
}

spacing_tally::records spacing_tally::at(double period_s) const
{
    records held;
    const bool counted_so = agree(period_s, counted_at_s);
    for (const entry &e : entries) {
        if (counted_so) {
            held += {e.records, e.records};
        } else {
            // Three spacings between 2.9 s and 4.1 s hold 6 to 9 records at 1 s.
            held += {e.spacings * records_in_gap(e.shortest_s, period_s),
                     e.spacings * records_in_gap(e.longest_s, period_s)};
        }
    }
    return held;
}

// Gaps at a period are whole periods: a spacing that is none at either and
// within the old plus the new period is where the rate changed.
bool spacing_tally::the_change(const entry &e, double old_s, double new_s)
{
    const auto whole_periods = [](double spacing_s, double period_s) {
        return agree(spacing_s, std::round(spacing_s / period_s) * period_s);
    };
    const auto may_be_gaps = [&](double spacing_s) {
        return whole_periods(spacing_s, old_s) || whole_periods(spacing_s, new_s);
    };
    // With periods of 1 s and 0.4 s, 1.25 s is the change, but 1.2 s is three new periods and may
    // be a gap.
    return e.longest_s <= (old_s + new_s) * (1 + agreement) && !may_be_gaps(e.shortest_s) && !may_be_gaps(e.longest_s);
}

qint64 spacing_tally::most_across_change(double old_s, double new_s) const
{
    qint64 most = 0;
    for (const entry &e : entries) {
        const auto of_rate = [&e](double period_s) {
            return agree(e.shortest_s, period_s) && agree(e.longest_s, period_s);
        };
        if (of_rate(old_s) || of_rate(new_s) || the_change(e, old_s, new_s))
            continue;
        const auto most_at = [&](double period_s) {
            return agree(period_s, counted_at_s) ? e.records : e.spacings * records_in_gap(e.longest_s, period_s);
        };
        // The larger count is chosen per entry, so the sum may exceed the total at either period.
        most += std::max(most_at(old_s), most_at(new_s));
    }
    return most;
}
