#pragma once

// Follows the spacing of the demodulator record stream from its time stamps
// and counts the records the instrument left out of it for want of room on
// the link, as the fewest and the most it can have left out.
//
// A longer spacing is a gap or a slower rate, and the stream's shape alone
// cannot tell them apart. What the instrument says settles it: each
// configuration report, at its place in the stream, and the status line of
// the console's own rate line or switch. Spacings are judged by the period
// the instrument's word shows in force around them: after the console's
// taken rate line, that line's period; before a report, the period the
// report shows.
// - Longer spacings wait until the period comes back or the next report
//   comes. Where the period of the word before them holds again, or the
//   report shows it, they are gaps at it, counted exactly however many are
//   equal.
// - A report of a period neither the word before it nor a line the
//   instrument may have taken set shows the instrument sets rates alone,
//   and any number of them may lie between two reports: spacings of
//   either period are the rate, and so is the change's own spacing (whole
//   periods of neither, within the two together); every other one since
//   the report before holds none at the fewest and at the most the records
//   of the shorter period. Where that period is the shorter and the stream
//   has not shown it as a rate since the report before (a lone spacing at
//   it is two records that passed in a row), the link may have passed a
//   record in a few at it all along: every spacing judged at the word's
//   period since, or shorter than it, holds at the most the records at the
//   new one.
// - A shorter spacing repeated is a faster rate (no spacing is shorter than
//   the period), judged by from then on; but what it shows may itself hide
//   gaps of a faster rate, so from there everything waits for the next
//   report, which counts it all at the period it shows. So do the spacings
//   a connect starts with, the first too, unless the stream shows the
//   configured period.
// - Only what no report can judge stays in doubt: the spacings still
//   waiting when the console's rate line or switch-on is taken (the next
//   report shows the console's setting, not the one in force before it),
//   and the spacing across the change. A waiting spacing holds none at the
//   fewest, for the instrument may have set any rates alone among them,
//   however many, and at the most the records at the period the stream ran
//   at. The spacing across the console's change holds none at the fewest:
//   after its last record the instrument may have set a rate alone, or been
//   switched off by its own controls, which no spacing shows.
// - The first record after a rate change comes up to the old plus the new
//   period after the last: a spacing across a change within that holds
//   nothing where the link had room (no gap since the report before last);
//   a longer one, or one where the link was dropping records, holds none
//   at the fewest and at the most the records that fill it at the shorter
//   period.
// - The console's switch-off leaves the next spacing unjudged: the counter
//   may have run on for any time.
// - Stream bytes lost on the way held records the console lost itself, and
//   the spacing across them may hold the instrument's too: where the link
//   was dropping records before them, or gaps follow them however their
//   report interval closes (a drop run may begin at them), it holds none
//   at the fewest and at the most all it holds at the period the stream
//   ran at (the shorter, where the console's rate change falls in it), and
//   so where the stream stops before anything follows them; where the
//   spacings after them show no gap, none.
// - Where the stream stops (the console's switch-off, the link going, a
//   new connection), what waits is told at once with both bounds, as at
//   the console's line: the loss must be heard while the stream is off,
//   and a report may never come. So is what has waited longer than two
//   report intervals with no report (the instrument's default interval
//   until the stream shows one): the reports have stopped.
// - A line the instrument may or may not have taken (a refused line among
//   others, a status line the ledger cannot pair for sure) is judged as if
//   taken, and what follows waits for the next report.

#include "link/spacing_tally.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

class record_spacing {
public:
    using records = spacing_tally::records;
    // The instrument reports its settings this often unless set otherwise.
    static constexpr double default_report_interval_s = 0.5;

    // Starts again, for a stream whose time stamps count at `clock_hz`.
    void reset(double clock_hz);
    // Stream bytes were lost on the way here.
    void bytes_lost();
    // The instrument took here (or, not `surely`, may have taken) the
    // console's line that set the period to `period_s` (0: none) or
    // switched the stream on or off.
    void command_taken(double period_s, std::optional<bool> records_on, bool surely = true);
    // A configuration report stood here: `period_s` was in force.
    void report(double period_s);
    // The stream stops here: the link went, or another connection begins.
    void stream_stopped();
    // One record's time stamp, in arrival order (repeats left out); `next`
    // is the one that follows it when it is known already;
    // `stored_period_s` is the configured period.
    void arrive(uint64_t stamp, const uint64_t *next, double stored_period_s);
    // The period spacings are judged by (0: none yet).
    double period() const { return period_s; }
    // Records left out since the last call, once judged.
    records take_missing();

private:
    // The next spacing is not judged.
    void restart();
    void judge_across_lost_bytes(double spacing_s);
    // Records were counted, or wait, missing around here.
    bool link_dropping() const;
    double seconds_between(uint64_t earlier, uint64_t later) const;
    void first_period(double spacing_s, double following_s, double stored_period_s);
    void judge(double spacing_s, double following_s);
    void expect_change(double old_s, double new_s);
    void judge_across_change(double spacing_s);
    void take_faster_period(double period_s);
    // The spacings still waiting, at a console's line or a stop, that no
    // report will judge: none at the fewest, their most under the period
    // they were judged by.
    void tell_waiting_in_doubt();
    // The period waiting spacings hold records at, at the most.
    double stream_period() const;
    void confirm(double period_s);
    void tell_unshown_faster_rate(double reported_s);
    // Since the last report the stream showed a rate (two spacings at it)
    // as fast as `period_s`, or faster.
    bool interval_showed(double period_s) const;
    void start_interval();
    void settle_lost_span();
    bool nothing_waits() const { return held.empty() && shaped_spacings.empty(); }
    void time_report();
    // Tells what has waited past two report intervals; `began` is true
    // where the record at `stamp` began the wait.
    void tell_long_wait(bool began, uint64_t stamp);
    void tell(const records &left_out);
    // Tells spacings that waited, as their interval closed judged them.
    void tell_waited(const records &left_out);

    double clock_hz = 0;
    bool arrived = false;
    bool restarting = false;
    // The next spacing spans stream bytes lost on the way.
    bool across_lost_bytes = false;
    uint64_t last_stamp = 0;
    double last_spacing_s = 0;
    // The period spacings are judged by (0: none yet), and the one the
    // instrument's word showed last (0: none since the connect).
    double period_s = 0;
    double word_period_s = 0;
    double configured_period_s = 0;
    // Longer spacings since the word's period last held, at that period.
    spacing_tally held;
    // Every spacing since the stream showed a period of its own (a faster
    // rate, or the first one of a connect); none while the word's holds.
    bool shaped = false;
    spacing_tally shaped_spacings;
    // The next spacing crosses a change from `change_old_s` to
    // `change_new_s` (0: no change pending).
    double change_old_s = 0;
    double change_new_s = 0;
    // Since the last report (or the console's line): the spacings judged
    // at the word's period, the records they were told to hold, the
    // fastest rate the stream showed (0: none), and the period of a line
    // the instrument may have taken (0: none).
    spacing_tally interval_at_word;
    qint64 told_at_word = 0;
    double shown_faster_s = 0;
    double line_in_doubt_s = 0;
    // The most records lost bytes may hide of the instrument's, where the
    // link was not seen dropping before them: told if gaps follow them.
    // Whether a spacing came after them, and gaps were told since (for
    // sure, or among spacings that waited).
    qint64 lost_span_most = 0;
    bool lost_span_followed = false;
    bool lost_span_gapped = false;
    // Records were counted missing since the last report, or in the
    // interval before it: the link was dropping them.
    bool gaps_since_report = false;
    bool gaps_before_report = false;
    // The record before the last report, and the report interval: the one
    // the stream showed between the last two, the instrument's default
    // until it shows one.
    std::optional<uint64_t> report_stamp;
    double report_interval_s = default_report_interval_s;
    // The record at which the spacings waiting now began to wait.
    uint64_t waiting_since = 0;
    // The console switched the stream off: the next switch-on ends an off time.
    bool switched_off = false;
    records missing;
};
