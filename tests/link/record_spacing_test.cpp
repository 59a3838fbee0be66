// What the record spacing counts as left out by the instrument, for the
// shapes a record stream takes: losses of one record and of many, equal
// gaps that look like a slower rate, rate changes with a ragged first
// spacing, a stream switched off and on while the counter ran on, and a
// configured period that is stale after a connect or confirms a new one.

#include "link/record_spacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr double clock_hz = 1e6; // one tick per microsecond
constexpr uint64_t restart = ~uint64_t(0);
// Half the 40-bit counter's range, in ticks.
constexpr uint64_t half_counter = uint64_t(1) << 39;

struct spacing_case {
    const char *name;
    std::vector<uint64_t> stamps; // `restart` marks a restart before the next stamp
    qint64 left_out;
    double stored_period_s = 1e-3;
    // The period the last record is judged by, in ticks.
    double last_period_ticks = 0;
};

// Steady stretches at a period of `period` ticks from `from`, `count` records.
std::vector<uint64_t> steady(uint64_t from, uint64_t period, int count)
{
    std::vector<uint64_t> stamps;
    for (int i = 0; i < count; ++i)
        stamps.push_back(from + uint64_t(i) * period);
    return stamps;
}

// From `from` at `period` ticks, one record kept between gaps that leave
// out `gaps` records in turn, `count` gaps in all, then `after` records at
// the period.
std::vector<uint64_t> gaps_in_turn(uint64_t from, uint64_t period, std::vector<int> gaps, int count, int after)
{
    std::vector<uint64_t> stamps{from};
    for (int i = 0; i < count; ++i)
        stamps.push_back(stamps.back() + uint64_t(gaps[size_t(i) % gaps.size()] + 1) * period);
    for (int i = 0; i < after; ++i)
        stamps.push_back(stamps.back() + period);
    return stamps;
}

std::vector<uint64_t> joined(std::initializer_list<std::vector<uint64_t>> parts)
{
    std::vector<uint64_t> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(record_spacing, counts_what_the_instrument_left_out_and_nothing_else)
{
    const spacing_case cases[] = {
        {"steady", steady(0, 1000, 10), 0, 1e-3, 1000},
        {"one record left out", joined({steady(0, 1000, 5), steady(6000, 1000, 5)}), 1, 1e-3, 1000},
        {"49 left out", joined({steady(0, 1000, 5), steady(54000, 1000, 5)}), 49, 1e-3, 1000},
        {"equal gaps around one record", joined({steady(0, 1000, 5), {54000}, steady(104000, 1000, 5)}), 98,
         1e-3, 1000},
        {"three equal gaps in a row",
         joined({steady(0, 1000, 5), {54000, 104000}, steady(154000, 1000, 5)}), 147, 1e-3, 1000},
        {"gaps of different length", joined({steady(0, 1000, 3), {5000, 6000, 12000}, steady(13000, 1000, 3)}), 7,
         1e-3, 1000},
        {"a slower rate held, no rate configured", joined({steady(0, 1000, 5), steady(6000, 2000, 8)}), 0, 0, 2000},
        {"a slower rate whose first spacing is ragged (10 us -> 1 ms, 550 us first), no rate configured",
         joined({steady(0, 10, 20), steady(190 + 550, 1000, 10)}), 0, 0, 1000},
        {"equal gaps in a row while the configured period holds",
         joined({steady(0, 1000, 5), {54000, 104000, 154000, 204000, 254000}, steady(255000, 1000, 3)}), 245, 1e-3,
         1000},
        {"a faster rate", joined({steady(0, 1000, 5), steady(4010, 10, 20)}), 0, 1e-3, 10},
        {"a faster rate after an unreported slower one", joined({steady(0, 1000, 5), steady(6000, 2000, 3),
                                                                  steady(10010, 10, 20)}),
         0, 1e-3, 10},
        {"a gap at a faster rate", joined({steady(0, 10, 5), steady(90, 10, 5)}), 4, 1e-3, 10},
        {"switched off for 2 s while the counter ran on", joined({steady(0, 1000, 5), {restart},
                                                                    steady(2004000, 1000, 5)}), 0, 1e-3, 1000},
        {"a gap after the restart's spacing", joined({steady(0, 1000, 5), {restart}, steady(2004000, 1000, 3),
                                                      steady(2010000, 1000, 3)}), 3, 1e-3, 1000},
        {"a gap after a restart that came past half the counter's range",
         joined({steady(0, 1000, 5), {restart}, steady(half_counter + 9000, 1000, 3),
                 steady(half_counter + 14000, 1000, 3)}),
         2, 1e-3, 1000},
        {"a gap just after a connect, the stored period stale (1 ms, stream 100 us)",
         joined({steady(0, 100, 3), steady(5200, 100, 5)}), 49, 1e-3, 100},
        {"gaps told only once the period holds: none yet", joined({steady(0, 1000, 5), {54000, 104000}}), 0, 1e-3,
         1000},
        {"300 gaps of 3 and 5 records in turn", joined({steady(0, 1000, 3), gaps_in_turn(3000, 1000, {3, 5}, 300, 3)}),
         1200, 1e-3, 1000},
        {"1000 gaps of 3, 4 and 5 records in turn",
         joined({steady(0, 1000, 3), gaps_in_turn(3000, 1000, {3, 4, 5}, 1000, 3)}), 3999, 1e-3, 1000},
    };
    for (const spacing_case &c : cases) {
        record_spacing spacing;
        spacing.reset(clock_hz);
        double period_s = 0;
        for (std::size_t i = 0; i < c.stamps.size(); ++i) {
            if (c.stamps[i] == restart) {
                spacing.restart();
                continue;
            }
            const bool next_known = i + 1 < c.stamps.size() && c.stamps[i + 1] != restart;
            period_s = spacing.arrive(c.stamps[i], next_known ? &c.stamps[i + 1] : nullptr, c.stored_period_s);
        }
        EXPECT_EQ(spacing.take_missing(), c.left_out) << c.name;
        EXPECT_EQ(spacing.take_missing(), 0) << c.name;
        EXPECT_NEAR(period_s * clock_hz, c.last_period_ticks, 1e-6) << c.name;
    }
}

// The records of a stream come in passes, each record seen once: a stamp
// whose follower is not yet known is judged by what comes before it only.
TEST(record_spacing, equal_gaps_split_across_passes_count_once_the_period_holds)
{
    record_spacing spacing;
    spacing.reset(clock_hz);
    for (uint64_t stamp : steady(0, 1000, 5))
        spacing.arrive(stamp, nullptr, 1e-3);
    spacing.arrive(54000, nullptr, 1e-3);
    spacing.arrive(104000, nullptr, 1e-3);
    EXPECT_EQ(spacing.take_missing(), 0);
    spacing.arrive(105000, nullptr, 1e-3);
    EXPECT_EQ(spacing.take_missing(), 98);
}

// A configuration block that reports the longer spacing's period makes it
// the rate at once; one that still reports the period in force does not.
TEST(record_spacing, a_reported_slower_period_is_taken_at_once)
{
    for (const bool reported : {false, true}) {
        record_spacing spacing;
        spacing.reset(clock_hz);
        for (uint64_t stamp : steady(0, 1000, 5))
            spacing.arrive(stamp, nullptr, 1e-3);
        const double stored_s = reported ? 2e-3 : 1e-3;
        EXPECT_NEAR(spacing.arrive(6000, nullptr, stored_s) * clock_hz, reported ? 2000.0 : 1000.0, 1e-6) << reported;
        spacing.arrive(7000, nullptr, stored_s);
        EXPECT_EQ(spacing.take_missing(), reported ? 0 : 1) << reported;
    }
}

// The rate slows down (10 us -> 1 ms, a ragged 550 us first) and the
// configuration block that reports it comes some spacings later: until it
// does, nothing is told; then what was counted meanwhile goes.
TEST(record_spacing, a_slower_rate_reported_late_withdraws_what_was_counted_meanwhile)
{
    record_spacing spacing;
    spacing.reset(clock_hz);
    for (uint64_t stamp : steady(0, 10, 20))
        spacing.arrive(stamp, nullptr, 10e-6);
    for (uint64_t stamp : steady(740, 1000, 6))
        spacing.arrive(stamp, nullptr, 10e-6);
    EXPECT_EQ(spacing.take_missing(), 0);
    double period_s = 0;
    for (uint64_t stamp : steady(6740, 1000, 5))
        period_s = spacing.arrive(stamp, nullptr, 1e-3);
    EXPECT_EQ(spacing.take_missing(), 0);
    EXPECT_NEAR(period_s * clock_hz, 1000.0, 1e-6);
}

// The instrument slows its rate by itself, and the configuration block that
// reports the slower period comes some spacings later. Of the longer
// spacings counted meanwhile, the gaps under the new period too stand, at
// the fewest records they can hold: where the rate changed among them no
// spacing shows. 1 ms -> 10 ms.
TEST(record_spacing, a_slower_rate_the_instrument_set_alone_keeps_the_gaps_under_both_periods)
{
    const struct {
        const char *name;
        std::vector<uint64_t> before_report; // after steady 1 ms spacings to 3000
        std::vector<uint64_t> after_report;
        qint64 left_out;
    } cases[] = {
        {"three gaps of 49, then the new rate", {53000, 103000, 153000, 163000, 173000}, {183000, 193000}, 3 * 4},
        {"a gap that may hold the change", {4000, 5000, 6000, 86000, 96000}, {106000, 116000}, 7},
        {"a gap at the new rate after it ran", {13000, 23000, 53000, 63000}, {73000, 83000}, 2},
        {"no gap under the new period", {7000, 17000, 27000}, {37000, 47000}, 0},
    };
    for (const auto &c : cases) {
        record_spacing spacing;
        spacing.reset(clock_hz);
        for (uint64_t stamp : steady(0, 1000, 4))
            spacing.arrive(stamp, nullptr, 1e-3);
        for (uint64_t stamp : c.before_report)
            spacing.arrive(stamp, nullptr, 1e-3);
        for (uint64_t stamp : c.after_report)
            spacing.arrive(stamp, nullptr, 10e-3);
        EXPECT_EQ(spacing.missing_at_least(), c.left_out > 0) << c.name;
        EXPECT_EQ(spacing.take_missing(), c.left_out) << c.name;
    }
}

// The console's rate command, taken by the instrument: the spacing starts
// afresh at the rate it set, and a gap at that rate is told before any
// block reports it. The first record after the restart is judged by no
// period: a first spacing shorter than the new period is kept.
TEST(record_spacing, a_rate_the_console_set_is_the_streams_from_its_restart_on)
{
    record_spacing spacing;
    spacing.reset(clock_hz);
    for (uint64_t stamp : steady(0, 100, 5))
        spacing.arrive(stamp, nullptr, 100e-6);
    spacing.command_restart(1e-3, false);
    EXPECT_EQ(spacing.arrive(950, nullptr, 100e-6), 0.0);
    EXPECT_NEAR(spacing.arrive(1950, nullptr, 100e-6) * clock_hz, 1000.0, 1e-6);
    for (uint64_t stamp : {4950, 5950, 6950})
        spacing.arrive(stamp, nullptr, 100e-6);
    EXPECT_EQ(spacing.take_missing(), 2);
}

// More gap lengths than the spacing keeps apart before the period comes
// back: the nearest merge, and every record they held is still told.
TEST(record_spacing, gaps_of_more_lengths_than_kept_apart_are_all_told)
{
    std::vector<int> lengths;
    qint64 total = 0;
    for (int n = 2; n < 2 + 3 * record_spacing::provisional_spacings_kept; ++n) {
        lengths.push_back(n);
        total += n;
    }
    record_spacing spacing;
    spacing.reset(clock_hz);
    const std::vector<uint64_t> stamps =
        joined({steady(0, 1000, 3), gaps_in_turn(3000, 1000, lengths, int(lengths.size()), 3)});
    for (const uint64_t stamp : stamps)
        spacing.arrive(stamp, nullptr, 1e-3);
    EXPECT_FALSE(spacing.missing_at_least());
    EXPECT_EQ(spacing.take_missing(), total);
}

// The console's rate command taken inside a hole (1 kHz -> 100 Hz): the
// records before its status line are of the old rate, those after of the
// new, and the instrument's first record after the change comes at most
// the longer period after its last one. The hole counts the fewest records
// it can have held, told as a floor; gaps before it stand as counted.
TEST(record_spacing, a_hole_across_the_consoles_rate_command_counts_its_fewest_records)
{
    const struct {
        const char *name;
        std::vector<uint64_t> before; // after steady 1 ms spacings to 3000
        uint64_t hole_ticks;
        qint64 left_out;
        bool at_least;
    } cases[] = {
        {"no hole: the old period runs on up to the change", {}, 1000, 0, false},
        {"no hole: the instrument re-arms within the new period", {}, 5500, 0, false},
        {"a hole of 30 ms", {}, 30000, 2, true},
        {"a hole of 500 ms", {}, 500000, 49, true},
        {"a hole of 2.8 s", {}, 2800000, 279, true},
        {"three gaps of 49 before the command, then a hole of 500 ms", {53000, 103000, 153000}, 500000, 147 + 49,
         true},
        {"three gaps of 49 before the command, no hole", {53000, 103000, 153000}, 1000, 147, false},
    };
    for (const auto &c : cases) {
        record_spacing spacing;
        spacing.reset(clock_hz);
        std::vector<uint64_t> stamps = joined({steady(0, 1000, 4), c.before});
        for (const uint64_t stamp : stamps)
            spacing.arrive(stamp, nullptr, 1e-3);
        spacing.command_restart(10e-3, false);
        const uint64_t after = stamps.back() + c.hole_ticks;
        EXPECT_EQ(spacing.arrive(after, nullptr, 1e-3), 0.0) << c.name;
        for (const uint64_t stamp : steady(after + 10000, 10000, 5))
            spacing.arrive(stamp, nullptr, 1e-3);
        EXPECT_EQ(spacing.missing_at_least(), c.at_least) << c.name;
        EXPECT_EQ(spacing.take_missing(), c.left_out) << c.name;
    }
}

// The instrument slows to 100 Hz by itself, and before a configuration
// block reports it the console's rate command (500 Hz) or its switch-on is
// taken: the equal spacings reaching up to the command are a rate the
// instrument may have set, so nothing is told. Three equal gaps with the
// period before them are a drop's: they stand, and the hole after them
// counts its fewest at the console's rate (4 in 10 ms at 2 ms).
TEST(record_spacing, the_instruments_own_slower_rate_before_a_console_command_is_no_loss)
{
    const struct {
        const char *name;
        int own_spacings;
        bool switched_on;
        qint64 left_out;
    } cases[] = {
        {"ten spacings of its own rate, then the console's rate", 10, false, 0},
        {"four spacings of its own rate, then the console's rate", record_spacing::slower_rate_spacings, false, 0},
        {"ten spacings of its own rate, then a switch-on", 10, true, 0},
        {"three equal gaps, then the console's rate", 3, false, 3 * 9 + 4},
    };
    for (const auto &c : cases) {
        record_spacing spacing;
        spacing.reset(clock_hz);
        const std::vector<uint64_t> stamps = joined({steady(0, 1000, 4), steady(13000, 10000, c.own_spacings)});
        for (const uint64_t stamp : stamps)
            spacing.arrive(stamp, nullptr, 1e-3);
        const double new_period_s = c.switched_on ? 0.0 : 2e-3;
        spacing.command_restart(new_period_s, c.switched_on);
        // The instrument ran on at its own period up to the change.
        const uint64_t after = stamps.back() + 10000;
        const uint64_t period_ticks = c.switched_on ? 10000 : 2000;
        for (const uint64_t stamp : steady(after, period_ticks, 6))
            spacing.arrive(stamp, nullptr, 1e-3);
        // A block reports what the stream runs at.
        for (const uint64_t stamp : steady(after + 6 * period_ticks, period_ticks, 3))
            spacing.arrive(stamp, nullptr, double(period_ticks) / clock_hz);
        EXPECT_EQ(spacing.take_missing(), c.left_out) << c.name;
    }
}
