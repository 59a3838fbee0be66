#pragma once

// Follows the spacing of the demodulator record stream from its time stamps
// and counts the records the instrument left out of it for want of room on
// the link.
//
// The period is the one the stream shows: a spacing that agrees with the
// configured period, or two in a row that agree, set it; until then nothing
// is judged (the configured period may be the previous instrument's). A
// shorter spacing that the one before or after it repeats is a faster rate,
// taken at once (it cannot hide a loss). A longer one is a gap or a slower
// rate, and the two look alike until the stream goes on: so the records it
// would hold are counted provisionally. They stand once the period comes
// back, however many equal gaps came before. Once a configuration block
// reports the longer period, or, while the configured period is not the
// stream's (a connect, no valid rate), the stream has held one longer
// spacing slower_rate_spacings times in a row, the rate changed then (the
// instrument's own doing).
//
// Where the console cannot know, one rule holds: each spacing counts the
// fewest records it can have held under every period the stream allows
// there, and that count is told as a floor ("at least"). The periods
// allowed are the stream's, a rate the console set, and a rate the
// instrument may have set alone, which the stream shows as
// slower_rate_spacings equal longer spacings in a row; fewer equal gaps are
// a drop's (the instrument keeps one record between them). So when a slower
// rate is taken, the spacings counted meanwhile count at the new period;
// and where the console's rate line or stream switch is taken while such a
// run of the instrument's own rate reaches up to it, they count under that
// rate too, never as losses at the old period alone.
//
// A line the instrument took (or, in a refused line among others, may have
// taken) that set the rate: the records before its status line are of the
// old rate, those after of the new, and the hole across it counts the
// fewest records it can have held, the first spacing after the change
// being at most the longer of the periods (the instrument runs on at the
// old period up to it, or re-arms within the new one). A switch-on, and
// stream bytes lost on the way, leave the next spacing unjudged: the
// counter may have run on meanwhile, for any time.
//
// Nothing counted provisionally is forgotten: spacings that agree share one
// entry, and past provisional_spacings_kept entries the two nearest merge
// at the shorter spacing, which holds the fewer records under any period.

#include <QtGlobal>

#include <cstdint>
#include <vector>

class record_spacing {
public:
    // Equal longer spacings in a row that make a slower rate.
    static constexpr int slower_rate_spacings = 4;
    // Spacing lengths kept to be judged again when a slower rate is taken.
    static constexpr int provisional_spacings_kept = 256;

    // Starts again, for a stream whose time stamps count at `clock_hz`.
    void reset(double clock_hz);
    // The next spacing is not judged: stream bytes were lost on the way.
    void restart();
    // The instrument took, or may have taken, a line that set the period to
    // `period_s` (0: none) or switched the stream on here: what was counted
    // before stands at its fewest, and the next spacing is judged as the
    // hole across the change, or, after a switch-on, not at all.
    void command_restart(double period_s, bool switched_on);
    // One record's time stamp, in arrival order (repeats left out); `next`
    // is the one that follows it when it is known already. Returns the
    // period to judge the record by: the stream's once it has shown one,
    // else `stored_period_s` (the configured one); 0 for the first record
    // after a restart, whose spacing may be shorter than either period.
    double arrive(uint64_t stamp, const uint64_t *next, double stored_period_s);
    // Whether what take_missing() returns next is a floor.
    bool missing_at_least() const { return missing_floor; }
    // Records left out since the last call, once they stand.
    qint64 take_missing();

private:
    double period_or(double stored_period_s) const;
    double seconds_between(uint64_t earlier, uint64_t later) const;
    static bool agree(double a, double b);
    void judge(double spacing_s, double following_s, double stored_period_s);
    void judge_longer(double spacing_s, double stored_period_s);
    void judge_hole(double spacing_s);
    void take_period(double period_s, double stored_period_s);
    // The gaps counted provisionally stand at the stream's period.
    void settle();
    // The spacings counted provisionally are judged again under the longer
    // `period_s`: each counts the fewest records it can hold.
    void count_at_fewest(double period_s);
    void take_slower_period(double period_s, double stored_period_s);
    // A rate the instrument may have set alone, reaching up to here; 0 when
    // the stream shows none.
    double own_rate_candidate() const;
    void count_provisionally(double spacing_s);
    void merge_nearest();
    bool reported(double spacing_s, double stored_period_s) const;
    void add_missing(qint64 records, bool at_least);

    double clock_hz = 0;
    bool arrived = false;
    bool restarting = false;
    // Above 0 while the next spacing is the hole across a rate change: the
    // longest period the stream may have run at there.
    double hole_period_s = 0;
    uint64_t last_stamp = 0;
    double last_spacing_s = 0;
    double stream_period_s = 0; // 0 until the stream has shown one
    // The configured period when the stream's was taken: one that differs
    // came with a configuration block since.
    double stored_at_take_s = 0;
    // Longer spacings since the period last held, agreeing ones together,
    // and the records their gaps hold at the stream's period.
    struct held_spacing {
        double spacing_s = 0;
        qint64 spacings = 0;
        qint64 records = 0;
    };
    std::vector<held_spacing> provisional;
    double candidate_s = 0; // the longer spacing repeated so far
    int candidate_run = 0;
    qint64 missing = 0;
    bool missing_floor = false;
};
