// What the record spacing counts as left out by the instrument, the fewest
// and the most, for the shapes a record stream takes and for what the
// instrument says of its rate: configuration reports at their place in the
// stream, and the console's own rate lines and switches it took.

#include "link/record_spacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

constexpr double clock_hz = 1e6; // one tick per microsecond
// Half the 40-bit counter's range, in ticks.
constexpr uint64_t half_counter = uint64_t(1) << 39;

using records = record_spacing::records;

records exactly(qint64 count)
{
    return {count, count};
}

// A record stream as the spacing sees it, built step by step. Records of
// one call arrive together, each knowing the one after it.
class stream {
public:
    explicit stream(double stored_period_s = 1e-3)
        : stored_s(stored_period_s)
    {
        spacing.reset(clock_hz);
    }

    // `count` records `period` ticks apart from `from`.
    stream &steady(uint64_t from, uint64_t period, int count)
    {
        std::vector<uint64_t> stamps;
        for (int i = 0; i < count; ++i)
            stamps.push_back(from + uint64_t(i) * period);
        return arrive(stamps);
    }
    // `count` records, each `spacing` ticks after the one before.
    stream &then(uint64_t spacing, int count = 1) { return steady(last + spacing, spacing, count); }
    // Records one kept between gaps of `gaps` in turn (`count` gaps, at `period`).
    stream &gaps_in_turn(uint64_t period, const std::vector<int> &gaps, int count)
    {
        std::vector<uint64_t> stamps;
        uint64_t at = last;
        for (int i = 0; i < count; ++i)
            stamps.push_back(at += uint64_t(gaps[size_t(i) % gaps.size()] + 1) * period);
        return arrive(stamps);
    }
    stream &arrive(const std::vector<uint64_t> &stamps)
    {
        for (size_t i = 0; i < stamps.size(); ++i)
            spacing.arrive(stamps[i], i + 1 < stamps.size() ? &stamps[i + 1] : nullptr, stored_s);
        if (!stamps.empty())
            last = stamps.back();
        return *this;
    }
    stream &report(uint64_t period) { return act([&] { spacing.report(seconds(period)); }); }
    // Two reports of 1 ms, `interval` ticks of steady records apart: the
    // stream shows its report interval.
    stream &reports_apart(uint64_t interval) { return report(1000).then(1000, int(interval / 1000)).report(1000); }
    stream &rate(uint64_t period, bool surely = true)
    {
        return act([&] { spacing.command_taken(seconds(period), std::nullopt, surely); });
    }
    stream &switch_on() { return act([&] { spacing.command_taken(0, true); }); }
    stream &switch_off() { return act([&] { spacing.command_taken(0, false); }); }
    stream &bytes_lost() { return act([&] { spacing.bytes_lost(); }); }
    stream &stopped() { return act([&] { spacing.stream_stopped(); }); }

    records missing() { return spacing.take_missing(); }
    // The period spacings are judged by, in ticks.
    double period_ticks() const { return spacing.period() * clock_hz; }
    uint64_t last = 0;

private:
    template <typename F>
    stream &act(F &&what)
    {
        what();
        return *this;
    }
    static double seconds(uint64_t ticks) { return double(ticks) / clock_hz; }

    record_spacing spacing;
    double stored_s;
};

} // namespace

// Found by the test's printer beside the type.
static void PrintTo(const spacing_tally::records &r, std::ostream *os)
{
    *os << "{fewest " << r.fewest << ", most " << r.most << "}";
}

// While the period the instrument reported holds, every longer spacing is
// a gap at it, told once the period comes back, however many are equal.
TEST(record_spacing, gaps_at_the_reported_period_are_told_exactly_once_it_holds_again)
{
    const struct {
        const char *name;
        std::vector<uint64_t> spacings; // after steady 1 ms records to 3000
        qint64 left_out;
    } cases[] = {
        {"steady", {1000, 1000}, 0},
        {"one record left out", {2000, 1000}, 1},
        {"49 left out", {50000, 1000}, 49},
        {"equal gaps around one record", {50000, 50000, 1000}, 98},
        {"three equal gaps in a row", {50000, 50000, 50000, 1000}, 147},
        {"five equal gaps in a row", {50000, 50000, 50000, 50000, 50000, 1000}, 245},
        {"gaps of different length", {2000, 1000, 6000, 1000}, 6},
        {"a record sent early is no gap", {1000, 400, 600, 1000}, 0},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4);
        for (const uint64_t spacing : c.spacings)
            s.then(spacing);
        EXPECT_EQ(s.missing(), exactly(c.left_out)) << c.name;
        EXPECT_EQ(s.missing(), exactly(0)) << c.name;
        EXPECT_NEAR(s.period_ticks(), 1000.0, 1e-6) << c.name;
    }
}

// Equal gaps that never give way to the period (a link that passes one
// record in five) wait for the next report; one that shows the same period
// makes them all gaps, told exactly, one report interval late at most.
// Alternating gaps and more gap lengths than the spacing keeps apart are
// told in full the same way, the reports as far apart as their gaps last.
TEST(record_spacing, a_report_of_the_same_period_makes_every_gap_before_it_exact)
{
    {
        stream s;
        s.steady(0, 1000, 4).then(5000, 100);
        EXPECT_EQ(s.missing(), exactly(0)) << "told before the report";
        s.report(1000);
        EXPECT_EQ(s.missing(), exactly(400));
        s.then(5000, 100).report(1000).then(5000, 100).report(1000);
        EXPECT_EQ(s.missing(), exactly(800));
    }
    {
        stream s;
        s.steady(0, 1000, 4).reports_apart(2000000).gaps_in_turn(1000, {3, 5}, 300).report(1000);
        EXPECT_EQ(s.missing(), exactly(1200));
    }
    {
        stream s;
        s.steady(0, 1000, 4).reports_apart(6000000).gaps_in_turn(1000, {3, 4, 5}, 1000).then(1000, 3);
        EXPECT_EQ(s.missing(), exactly(3999));
    }
    {
        std::vector<int> lengths;
        qint64 total = 0;
        for (int n = 2; n < 2 + 3 * spacing_tally::entries_kept; ++n) {
            lengths.push_back(n);
            total += n;
        }
        stream s;
        s.steady(0, 1000, 4).reports_apart(uint64_t(total + 1000) * 1000);
        s.gaps_in_turn(1000, lengths, int(lengths.size())).report(1000);
        EXPECT_EQ(s.missing(), exactly(total));
    }
}

// A report of a longer period shows the instrument slowed its rate by
// itself (1 ms -> 10 ms) among the spacings since its period last held:
// spacings of the new period are its rate, and each other one holds none
// at the fewest, for the instrument may have set other rates alone among
// them, and at the most the records at the shorter of the two periods.
TEST(record_spacing, a_report_of_a_longer_period_tells_the_gaps_before_the_new_rate_with_both_bounds)
{
    const struct {
        const char *name;
        std::vector<uint64_t> spacings; // after steady 1 ms records to 3000
        records left_out;
    } cases[] = {
        {"its own rate alone", {10000, 10000, 10000, 10000, 10000, 10000}, exactly(0)},
        {"one spacing of its own rate", {10000}, exactly(0)},
        {"three gaps of 49, then the new rate", {50000, 50000, 50000, 10000, 10000}, {0, 3 * 49}},
        {"a gap that may hold the change", {1000, 1000, 1000, 80000, 10000}, {0, 79}},
        {"a gap at the new rate after it ran", {10000, 10000, 30000, 10000}, {0, 29}},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4);
        for (const uint64_t spacing : c.spacings)
            s.then(spacing);
        EXPECT_EQ(s.missing(), exactly(0)) << c.name;
        s.report(10000);
        EXPECT_EQ(s.missing(), c.left_out) << c.name;
        s.then(10000, 3);
        EXPECT_EQ(s.missing(), exactly(0)) << c.name;
        EXPECT_NEAR(s.period_ticks(), 10000.0, 1e-6) << c.name;
    }
}

// A connect whose configured period is stale (another instrument's, or
// none): the stream's own period judges what follows, but the link may
// already pass one record in a few, so what it shows waits for the first
// report, which counts it all at the period it shows. A report of the
// period the stream showed tells its gaps exactly.
TEST(record_spacing, a_report_recounts_everything_since_a_period_only_the_stream_showed)
{
    const struct {
        const char *name;
        double stored_period_s;
        uint64_t stream_period;
        uint64_t reported;
        qint64 left_out;
    } cases[] = {
        {"none configured, a choke shows 5 ms, 1 ms reported", 0, 5000, 1000, 39 * 4 + 249},
        {"1 ms configured, 100 us streamed and reported", 1e-3, 100, 100, 49},
        {"none configured, 2 ms streamed and reported", 0, 2000, 2000, 49},
    };
    for (const auto &c : cases) {
        stream s(c.stored_period_s);
        s.steady(0, c.stream_period, 20).then(c.stream_period * 50).then(c.stream_period, 20);
        EXPECT_EQ(s.missing(), exactly(0)) << c.name << ": told before the report";
        s.report(c.reported);
        EXPECT_EQ(s.missing(), exactly(c.left_out)) << c.name;
    }
}

// A shorter spacing repeated is a faster rate (10 us after 1 ms), judged
// by at once: the records that follow are not held back as early. Its gaps
// are told at the report, which may show a faster rate yet. The instrument
// set the rate alone, and maybe others among the spacings: none is
// certain.
TEST(record_spacing, a_faster_rate_is_followed_at_once_and_its_gaps_told_at_the_report)
{
    stream s;
    s.steady(0, 1000, 5).steady(4010, 10, 20);
    EXPECT_NEAR(s.period_ticks(), 10.0, 1e-6);
    s.then(50).then(10, 5);
    EXPECT_EQ(s.missing(), exactly(0));
    s.report(10);
    EXPECT_EQ(s.missing(), records({0, 4}));

    stream hidden;
    hidden.steady(0, 1000, 5).steady(4050, 50, 20).report(10);
    EXPECT_EQ(hidden.missing(), records({0, 20 * 4 + 3 * 99}))
        << "a choke of a faster rate yet, shown by the report; the spacings at the old period may be its gaps too";

    stream word;
    word.steady(0, 1000, 5).report(1000).rate(10).then(10, 20).then(50).then(10, 5).report(10);
    EXPECT_EQ(word.missing(), exactly(4)) << "the console's rate, reported";
}

// The console's own rate line, taken: the records after its status line
// are of its rate, judged at once; a gap at it is told as soon as its
// period holds, before any report. The first record after the change may
// come up to the old plus the new period after the last one (the
// instrument runs on at the old one, or re-arms at the command): within
// that, nothing is missing. A longer hole holds at the most the records
// that fill it at the shorter period, and none at the fewest: the
// instrument may have set a rate alone after its last record.
TEST(record_spacing, the_hole_across_the_consoles_rate_change_holds_none_at_the_fewest_and_its_most)
{
    const struct {
        const char *name;
        uint64_t hole;
        records left_out;
    } cases[] = {
        {"the old period runs on up to the change", 1000, exactly(0)},
        {"the instrument re-arms at the command: old plus new", 11000, exactly(0)},
        {"a hole of 30 ms", 30000, {0, 29}},
        {"a hole of 500 ms", 500000, {0, 499}},
        {"a hole of 2.8 s", 2800000, {0, 2799}},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).rate(10000).then(c.hole).then(10000, 5);
        EXPECT_EQ(s.missing(), c.left_out) << c.name;
        EXPECT_NEAR(s.period_ticks(), 10000.0, 1e-6) << c.name;
        s.then(30000).then(10000);
        EXPECT_EQ(s.missing(), exactly(2)) << c.name << ": a gap at the new rate, before any report";
    }
}

// Within the old plus the new period, the spacing across the console's
// change is the change's own where the link had room; where it was
// dropping records (gaps since the report before last), records may have
// gone there too: it holds at the most those that fill it at the shorter
// period. At 100 kHz draining a choke, then the console's 1 kHz; and a
// speed-up from 1 kHz to 100 kHz, the old period run on up to it.
TEST(record_spacing, a_spacing_across_the_change_holds_records_only_where_the_link_was_dropping)
{
    {
        stream s(10e-6);
        s.steady(0, 10, 50).then(50, 20).then(10, 5).rate(1000).then(620).then(1000, 5);
        EXPECT_EQ(s.missing(), records({80, 80 + 61})) << "draining a choke";
    }
    {
        stream s(10e-6);
        s.steady(0, 10, 50).report(10).then(50, 20).report(10).then(10, 500).report(10).rate(1000).then(620);
        s.then(1000, 5);
        EXPECT_EQ(s.missing(), exactly(80)) << "dropping no more since the report before last";
    }
    {
        stream s;
        s.steady(0, 1000, 10).rate(10).then(1000).then(10, 20);
        EXPECT_EQ(s.missing(), exactly(0)) << "a speed-up, the link with room";
    }
    {
        stream s;
        s.steady(0, 1000, 10).then(5000).then(1000, 3).rate(10).then(1000).then(10, 20);
        EXPECT_EQ(s.missing(), records({4, 4 + 99})) << "a speed-up, the link dropping";
    }
}

// The instrument slows its rate by itself (1 ms -> 10 ms) inside a gap, and
// a report of the new period stands in the gap: the spacing that spans it
// holds none at the fewest (the instrument may have set other rates alone
// in it, each first record up to the old plus the new period after the
// last), and at the most the records at the shorter period. The change's
// own spacing, within that allowance, holds none.
TEST(record_spacing, a_spacing_that_spans_a_report_of_another_period_holds_the_change)
{
    const struct {
        const char *name;
        uint64_t spanning;
        records left_out;
    } cases[] = {
        {"49 records left out, some at either rate", 230000, {0, 229}},
        {"none left out, a ragged first spacing", 5500, exactly(0)},
        {"none left out, the old period run on", 1000, exactly(0)},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(10000).then(c.spanning).then(10000, 5);
        EXPECT_EQ(s.missing(), c.left_out) << c.name;
    }
}

// Spacings still waiting when the console's rate line or switch-on is taken
// cannot be judged by any report: the next one shows the console's setting.
// They may be the instrument's own slower rates, one or several (none
// missing), or gaps at the period reported before them (all missing): both
// are told. What a report judged before stands exactly.
// At 1 kHz; the line sets 500 Hz, and its first spacing of 2 ms may hold
// one more record at 1 ms, the link having dropped records before it.
TEST(record_spacing, spacings_waiting_at_the_consoles_line_are_told_with_both_bounds)
{
    const struct {
        const char *name;
        std::vector<uint64_t> before_report; // after steady 1 ms records to 3000
        std::vector<uint64_t> after_report;
        bool switch_on; // else the rate line
        records left_out;
    } cases[] = {
        {"4 gaps of 49, then the rate", {}, {50000, 50000, 50000, 50000}, false, {0, 196 + 1}},
        {"100 gaps of 49, then the rate", {}, std::vector<uint64_t>(100, 50000), false, {0, 4900 + 1}},
        {"8 gaps of 49, then the switch-on", {}, std::vector<uint64_t>(8, 50000), true, {0, 392}},
        {"its own 10 Hz for one spacing", {}, {100000}, false, {0, 99 + 1}},
        {"its own 10 Hz for two spacings", {}, {100000, 100000}, false, {0, 198 + 1}},
        {"its own 10 Hz for three spacings, then the switch-on", {}, {100000, 100000, 100000}, true, {0, 297}},
        {"gaps of 9 before the last report, gaps of 9 after it", std::vector<uint64_t>(90, 10000),
         std::vector<uint64_t>(10, 10000), false, {810, 900 + 1}},
        {"a gap of 49, then its own 20 Hz", {}, {50000, 20000, 20000}, false, {0, 87 + 1}},
        {"its own 10 Hz for three spacings, then 20 Hz for three", {}, {100000, 100000, 100000, 50000, 50000, 50000},
         false, {0, 297 + 147 + 1}},
        {"its own 10 Hz for two spacings, then 20 Hz for one, then the switch-on", {}, {100000, 100000, 50000}, true,
         {0, 198 + 49}},
        {"its own 5 Hz for two spacings, then 20 Hz for two", {}, {200000, 200000, 50000, 50000}, false,
         {0, 398 + 98 + 1}},
        {"its own 20 Hz for two spacings, then 5 Hz for two", {}, {50000, 50000, 200000, 200000}, false,
         {0, 98 + 398 + 1}},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4);
        for (const uint64_t spacing : c.before_report)
            s.then(spacing);
        s.report(1000);
        for (const uint64_t spacing : c.after_report)
            s.then(spacing);
        if (c.switch_on)
            s.switch_on();
        else
            s.rate(2000);
        const uint64_t period = c.switch_on ? 1000 : 2000;
        s.then(period, 10);
        EXPECT_EQ(s.missing(), c.left_out) << c.name;
        EXPECT_LT(s.missing().most, 1) << c.name;
    }
}

// The console's switch-on: after its own switch-off the time off is no
// loss, however long; while the stream was on (a window opening) the
// spacing across it holds none at the fewest, since the instrument may
// have been off by its own controls, and at most the gaps at its period.
TEST(record_spacing, the_spacing_across_a_switch_on_is_no_loss_after_a_switch_off)
{
    {
        stream s;
        s.steady(0, 1000, 5).switch_off().switch_on().then(2000000).then(1000, 4);
        EXPECT_EQ(s.missing(), exactly(0));
        s.then(3000).then(1000);
        EXPECT_EQ(s.missing(), exactly(2)) << "a gap after the restart's spacing";
    }
    {
        stream s;
        s.steady(0, 1000, 5).switch_on().then(1000, 4);
        EXPECT_EQ(s.missing(), exactly(0)) << "on all along, nothing missing";
        s.switch_on().then(50000).then(1000, 4);
        EXPECT_EQ(s.missing(), records({0, 49}));
    }
    {
        // 20 gaps of 49, the switch-on 400 ms in, reports before and after.
        stream s;
        s.steady(0, 1000, 4).report(1000).then(50000, 8).switch_on().then(50000, 12).report(1000);
        const records told = s.missing();
        EXPECT_EQ(told, records({11 * 49, 20 * 49}));
        EXPECT_LT(told.fewest, told.most) << "never told as exact";
    }
}

// Stream bytes lost on the way leave the next spacing unjudged, past the
// counter's wrap too; what follows is judged as before.
TEST(record_spacing, lost_bytes_leave_the_next_spacing_unjudged)
{
    stream s;
    s.steady(0, 1000, 5).bytes_lost().steady(2004000, 1000, 3).then(4000).then(1000);
    EXPECT_EQ(s.missing(), exactly(3));
    stream wrapped;
    wrapped.steady(0, 1000, 5).bytes_lost().steady(half_counter + 9000, 1000, 3).then(3000).then(1000);
    EXPECT_EQ(wrapped.missing(), exactly(2));
}

// Stream bytes lost inside a run of gaps (one record kept in ten at 1 kHz),
// here two of the kept records: the spacing across them holds those and the
// instrument's gaps around them, none of them for sure. The count becomes a
// bound with the truth inside it; the gaps on either side stay exact.
TEST(record_spacing, lost_bytes_inside_a_run_of_gaps_make_its_count_a_bound_that_holds_the_truth)
{
    const struct {
        const char *name;
        bool report_before; // else the gaps began since the last report
        records left_out;
    } cases[] = {
        {"a report of the gaps' period before", true, {10 * 9 + 20 * 9, 10 * 9 + 20 * 9 + 29}},
        {"no report since the gaps began", false, {10 * 9 + 20 * 9, 10 * 9 + 20 * 9 + 29}},
    };
    constexpr qint64 truth = (10 + 20 + 3) * 9;
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(1000).gaps_in_turn(1000, {9}, 10);
        if (c.report_before)
            s.report(1000);
        s.bytes_lost().then(30000).gaps_in_turn(1000, {9}, 20).report(1000).then(1000, 3);
        const records told = s.missing();
        EXPECT_EQ(told, c.left_out) << c.name;
        EXPECT_LE(told.fewest, truth) << c.name;
        EXPECT_GE(told.most, truth) << c.name;
    }
    // The console's slower rate taken after the lost bytes: the spacing
    // across both may hold records at the faster period, and the change
    // falls in it, not in the next.
    stream s;
    s.steady(0, 1000, 4).report(1000).gaps_in_turn(1000, {9}, 10).bytes_lost().rate(10000).then(50000);
    s.then(10000, 5);
    EXPECT_EQ(s.missing(), records({0, 90 + 49}));
}

// The console raises the rate to 10 kHz and the link soon passes one record
// in five: the spacings are gaps at the rate the console set, which the
// reports that follow confirm, so every one is told; 1.5 s of it across
// three reports.
TEST(record_spacing, a_choke_after_the_console_raises_the_rate_is_told_in_full)
{
    stream s;
    s.steady(0, 1000, 4).report(1000).rate(100).then(100, 300);
    for (int report = 0; report < 3; ++report)
        s.then(500, 1000).report(100);
    EXPECT_EQ(s.missing(), exactly(12000));
}

// A line the instrument may or may not have taken (here 100 Hz in a refused
// line of several commands) is judged as if taken; what follows waits for
// the report, which tells which period held.
TEST(record_spacing, after_a_line_that_may_not_have_been_taken_the_report_judges)
{
    const struct {
        const char *name;
        uint64_t stream_period;
        records left_out;
    } cases[] = {
        {"the rate taken", 10000, exactly(2)},
        {"the rate not taken", 1000, exactly(2)},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).rate(10000, false).then(c.stream_period, 10).then(3 * c.stream_period);
        s.then(c.stream_period, 5);
        s.report(c.stream_period);
        EXPECT_EQ(s.missing(), c.left_out) << c.name;
        EXPECT_NEAR(s.period_ticks(), double(c.stream_period), 1e-6) << c.name;
    }
}

// At 1 kHz, reports every 0.5 s, the link passes one record in ten (gaps of
// 9): 5 gaps before a report, 35 after it, then the stream stops. What a
// report judged stands exactly; what waits is told at once with both
// bounds (it may have been the instrument's own 100 Hz), never held for a
// report that may not come or count after the stream is on again. Nothing
// more is told afterwards, whatever follows.
TEST(record_spacing, what_waits_when_the_stream_stops_is_told_at_once_with_both_bounds)
{
    const struct {
        const char *name;
        void (*stop)(stream &);
        void (*then)(stream &); // after the stop
    } cases[] = {
        {"switched off, never on again", [](stream &s) { s.switch_off(); }, [](stream &) {}},
        {"switched off, on again 4 s later", [](stream &s) { s.switch_off(); },
         [](stream &s) { s.switch_on().then(4000000).then(1000, 20); }},
        {"switched off, reports while off, then on", [](stream &s) { s.switch_off(); },
         [](stream &s) { s.report(1000).report(1000).switch_on().then(4000000).then(1000, 20).report(1000); }},
        {"the link went", [](stream &s) { s.stopped(); }, [](stream &) {}},
        {"the link went, reports kept coming", [](stream &s) { s.stopped(); },
         [](stream &s) { s.report(1000).report(1000); }},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(1000).then(1000, 450).then(10000, 5).report(1000).then(10000, 35);
        EXPECT_EQ(s.missing(), exactly(45)) << c.name << ": judged by the report";
        c.stop(s);
        EXPECT_EQ(s.missing(), records({0, 315})) << c.name;
        c.then(s);
        EXPECT_EQ(s.missing(), exactly(0)) << c.name << ": told again later";
    }
}

// The console's 10 kHz, then the link passes one record in five for 3 s
// (24,000 left out) while the reports, 0.5 s apart before, stop: what has
// waited past two report intervals is told with both bounds, not held
// until the choke ends. Reports that keep coming judge it exactly.
TEST(record_spacing, a_choke_while_reports_stop_is_told_with_both_bounds_before_it_ends)
{
    stream s;
    s.steady(0, 1000, 4).report(1000).then(1000, 500).report(1000).rate(100).then(100, 300);
    s.then(500, 6000);
    records told = s.missing();
    EXPECT_GT(told.most, 0) << "nothing told before the choke ended";
    EXPECT_LT(told.fewest, told.most);
    s.then(100, 10);
    told += s.missing();
    EXPECT_LE(told.fewest, 24000);
    EXPECT_EQ(told.most, 24000);

    stream reported;
    reported.steady(0, 1000, 4).report(1000).then(1000, 500).report(1000).rate(100).then(100, 300);
    for (int half = 0; half < 6; ++half)
        reported.then(500, 1000).report(100);
    EXPECT_EQ(reported.missing(), exactly(24000));
}

// The instrument steps its rate alone within one report interval, nothing
// dropped, and the report shows the last: the spacings at neither the
// period reported before nor the one reported now may be rates it set
// alone, however many: none is certain, and the most stays what they hold
// at the shorter period. At 1 kHz, reported, first.
TEST(record_spacing, rates_the_instrument_set_alone_between_two_reports_are_never_a_certain_loss)
{
    const struct {
        const char *name;
        std::vector<std::pair<uint64_t, int>> runs; // spacing, count
        uint64_t reported;
        qint64 most;
    } cases[] = {
        {"10 Hz, then 20 Hz set at 700 ms", {{100000, 7}, {50000, 6}}, 50000, 7 * 99},
        {"10 Hz, then 50 Hz", {{100000, 5}, {20000, 10}}, 20000, 5 * 99},
        {"100 Hz, then 500 Hz", {{10000, 20}, {2000, 50}}, 2000, 20 * 9},
        {"stepped up 10, 20, 50, 100 Hz 150 ms apart", {{100000, 2}, {50000, 3}, {20000, 8}, {10000, 15}}, 10000,
         2 * 99 + 3 * 49 + 8 * 19},
        {"5 Hz twice, then 20 Hz twice", {{200000, 2}, {50000, 2}}, 50000, 2 * 199},
        {"100 Hz 20 times, then 200 Hz 20 times", {{10000, 20}, {5000, 20}}, 5000, 20 * 9},
        {"2 kHz, then 5 kHz", {{500, 100}, {200, 250}}, 200, 100 * 2},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(1000);
        for (const auto &[spacing, count] : c.runs)
            s.then(spacing, count);
        s.report(c.reported).then(c.reported, 10);
        EXPECT_EQ(s.missing(), records({0, c.most})) << c.name;
    }
}

// The instrument sets a faster rate alone (10 kHz at 1 kHz) and the link
// passes about one record in ten: the spacings keep near the old period,
// and the report of the new one is the first sign. A lone spacing at the
// new rate (two records in a row passed) shows no rate, nor does one a
// little shorter than the old period. Every spacing since the report
// before may hold records at the new rate, those told as gaps at the old
// period more; the count is a bound that holds the truth.
TEST(record_spacing, a_faster_rate_set_alone_that_the_stream_never_showed_makes_its_spacings_a_bound)
{
    const struct {
        const char *name;
        int gaps_of_49; // at 1 ms, before the faster rate
        void (*faster)(stream &); // at 100 us
        qint64 dropped;
    } cases[] = {
        {"one record in ten for 0.4 s", 0, [](stream &s) { s.then(1000, 400); }, 3600},
        {"gaps of 49 at 1 kHz, then one record in ten", 3, [](stream &s) { s.then(1000, 400); }, 3 * 49 + 3600},
        {"one record in ten, one pair passed", 0, [](stream &s) { s.then(1000, 200).then(100).then(1000, 200); },
         3600},
        {"one record in ten, a pair passed twice", 0,
         [](stream &s) { s.then(1000, 100).then(100).then(1000, 200).then(100).then(1000, 100); }, 3600},
        {"one record in 8 to 12 in a cycle", 0, [](stream &s) { s.gaps_in_turn(100, {8, 9, 10, 11, 12}, 355); },
         71 * 50},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(1000).then(50000, c.gaps_of_49);
        c.faster(s);
        s.report(100);
        const records told = s.missing();
        EXPECT_EQ(told.fewest, 49 * c.gaps_of_49) << c.name;
        EXPECT_LE(told.fewest, c.dropped) << c.name;
        EXPECT_GE(told.most, c.dropped) << c.name;
        s.then(1000);
        EXPECT_EQ(s.missing(), records({0, 9})) << c.name << ": the spacing across the report";
    }
    stream shown;
    shown.steady(0, 1000, 4).report(1000).then(1000, 100).then(100, 20).then(1000, 300).report(100);
    EXPECT_EQ(shown.missing(), records({0, 300 * 9})) << "the stream showed the faster rate";
}

namespace {

// The drop run after the lost bytes: gaps of 9, 20 of them, one record kept
// between; then the period and a report of it.
void run_of_gaps(stream &s, uint64_t period = 1000)
{
    s.gaps_in_turn(period, {9}, 20);
}

void settled(stream &s)
{
    s.then(1000, 3).report(1000).then(1000, 3);
}

} // namespace

// Stream bytes lost where the link had room until then, and a drop run
// begins at them: at 1 kHz the lost bytes held 2 records, the instrument
// left out 7 more there, then gaps of 9, 20 of them (187 in all). Whether
// the link was dropping is known once the gaps after them are judged,
// whatever closes their report interval first (a report right after them,
// the console's line, a stop): the spacing across them is a bound, never
// "180" exact. Where nothing was dropped after them, they hide none of the
// instrument's; where the stream stops right after them, nothing shows
// whether, and they may hide 7.
TEST(record_spacing, lost_bytes_at_the_start_of_a_drop_run_are_told_as_a_bound_holding_the_truth)
{
    const struct {
        const char *name;
        void (*after)(stream &); // the lost bytes
        qint64 truth;
        std::optional<records> left_out;
    } cases[] = {
        {"gaps of 9 follow in the interval",
         [](stream &s) {
             run_of_gaps(s);
             settled(s);
         },
         187, records{180, 189}},
        {"no gap follows", [](stream &s) { settled(s); }, 0, exactly(0)},
        {"a report, clean spacings, then gaps",
         [](stream &s) {
             s.report(1000).then(1000, 5);
             run_of_gaps(s);
             settled(s);
         },
         187, records{180, 189}},
        {"a report 5 ms after, then gaps",
         [](stream &s) {
             s.report(1000);
             run_of_gaps(s);
             settled(s);
         },
         187, records{180, 189}},
        {"gaps, then the console's line",
         [](stream &s) {
             run_of_gaps(s);
             s.rate(2000).then(2000, 5);
         },
         187, {}},
        {"gaps, then a stop",
         [](stream &s) {
             run_of_gaps(s);
             s.stopped();
         },
         187, records{0, 189}},
        {"gaps, then a report of 500 Hz set alone",
         [](stream &s) {
             run_of_gaps(s);
             s.report(2000).then(2000, 5);
         },
         187, {}},
        {"the console's line, then gaps at its rate",
         [](stream &s) {
             s.rate(2000);
             run_of_gaps(s, 2000);
             s.then(2000, 3).report(2000);
         },
         187, {}},
        {"a report of 500 Hz set alone, then gaps at it",
         [](stream &s) {
             s.report(2000);
             run_of_gaps(s, 2000);
             s.then(2000, 3).report(2000);
         },
         187, {}},
        {"a stop right after", [](stream &s) { s.stopped(); }, 7, records{0, 9}},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(1000).then(1000, 100).bytes_lost().then(10000);
        c.after(s);
        const records told = s.missing();
        if (c.left_out) {
            EXPECT_EQ(told, *c.left_out) << c.name;
        }
        EXPECT_LE(told.fewest, c.truth) << c.name;
        EXPECT_GE(told.most, c.truth) << c.name;
        EXPECT_EQ(s.missing(), exactly(0)) << c.name << ": told again later";
    }
}

// Spacings that follow a period only the stream showed (a faster rate, or
// a line the instrument may not have taken) and wait at the console's line
// or a stop: the instrument may have set rates alone among them, so none
// is certain. At 1 kHz; nothing dropped.
TEST(record_spacing, spacings_after_a_period_only_the_stream_showed_hold_none_for_sure_when_they_wait)
{
    const struct {
        const char *name;
        void (*before)(stream &);
        void (*end)(stream &);
        qint64 most;
    } cases[] = {
        {"its own 10 kHz, back to 1 kHz, then the console's line",
         [](stream &s) { s.then(100, 50).then(1000, 20); }, [](stream &s) { s.rate(2000); }, 20 * 9},
        {"its own 10 kHz, back to 1 kHz, then a stop", [](stream &s) { s.then(100, 50).then(1000, 20); },
         [](stream &s) { s.stopped(); }, 20 * 9},
        {"its own 10 kHz, 2 kHz, 10 kHz again, then the console's line",
         [](stream &s) { s.then(100, 50).then(500, 10).then(100, 20); }, [](stream &s) { s.rate(2000); }, 10 * 4},
        {"its own 10 kHz, 2 kHz, 10 kHz again, then a stop",
         [](stream &s) { s.then(100, 50).then(500, 10).then(100, 20); }, [](stream &s) { s.stopped(); }, 10 * 4},
        {"a 100 Hz line maybe taken, then its own 500 Hz, then the console's line",
         [](stream &s) { s.rate(10000, false).then(1000, 5).then(2000, 10); }, [](stream &s) { s.rate(2000); },
         10},
    };
    for (const auto &c : cases) {
        stream s;
        s.steady(0, 1000, 4).report(1000);
        c.before(s);
        c.end(s);
        EXPECT_EQ(s.missing(), records({0, c.most})) << c.name;
    }
}

// The first spacings of a connection into a link that passes one record
// in ten at the configured 1 kHz, each record read on its own: none is
// taken as the period; the report judges them all, the first one too.
// Where the report is late, what waited past two report intervals holds
// at the most the records at the configured period.
TEST(record_spacing, the_first_spacing_of_a_connection_is_judged_by_the_report)
{
    for (const int spacings : {40, 200}) {
        stream s;
        s.steady(0, 1000, 1);
        for (int i = 0; i < spacings; ++i)
            s.then(10000);
        s.report(1000);
        const records told = s.missing();
        if (spacings == 40) {
            EXPECT_EQ(told, exactly(40 * 9));
        } else {
            EXPECT_LE(told.fewest, spacings * 9);
            EXPECT_GE(told.most, spacings * 9);
        }
    }
}

// After a connect no report has come yet, and the reports may not come at
// all: the wait of the spacings is bounded by the instrument's default
// report interval until the stream shows its own, so what waits is told
// before the drops end.
TEST(record_spacing, spacings_waiting_after_a_connect_with_no_report_are_told_before_the_drops_end)
{
    stream s;
    s.steady(0, 1000, 4).then(10000, 200);
    records told = s.missing();
    EXPECT_GT(told.most, 0) << "nothing told while the drops went on";
    s.then(1000, 3);
    told += s.missing();
    EXPECT_LE(told.fewest, 1800);
    EXPECT_GE(told.most, 1800);
}
