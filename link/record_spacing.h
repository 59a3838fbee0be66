#pragma once

// Follows the spacing of the demodulator record stream from its time stamps
// and counts the records the instrument left out of it for want of room on
// the link.
//
// The period is the one the stream shows: a spacing that agrees with the
// configured period, or two in a row that agree, set it; until then nothing
// is judged (the configured period may be the previous instrument's). A
// shorter spacing that the one before or after it
// repeats is a faster rate, taken at once (it cannot hide a loss). A longer
// one is a gap or a slower rate, and the two look alike until the stream
// goes on: so the records it would hold are counted provisionally. They
// stand once the period comes back, however many equal gaps came before.
// Once a configuration block reports the longer period, or, while the
// configured period is not the stream's (a connect, no valid rate), the
// stream has held one longer spacing slower_rate_spacings times in a row,
// the rate changed then (the instrument's own doing): of the spacings
// counted meanwhile, those that are gaps under the new period too stand,
// and the others were its transition. Where among them the rate changed
// the spacings do not show, so a gap counts the fewest records it can hold,
// at the new period.
//
// The first spacing after a restart (a command taken by the instrument
// that switched the stream on or set its rate; bytes of the stream lost on
// the way) is not judged: the instrument's counter may have run on
// meanwhile, for any time. A rate the command set is the stream's from
// there on.

#include <QtGlobal>

#include <cstdint>
#include <utility>
#include <vector>

class record_spacing {
public:
    // Equal longer spacings in a row that make a slower rate.
    static constexpr int slower_rate_spacings = 4;

    // Starts again, for a stream whose time stamps count at `clock_hz`.
    void reset(double clock_hz);
    // Spacings kept to be judged again when a slower rate is taken; past
    // it the oldest go uncounted.
    static constexpr int provisional_spacings_kept = 256;

    // The next spacing is not judged; from it on, the stream's period is
    // `period_s` where that is above 0 (a rate the console set).
    void restart(double period_s = 0);
    // The gaps counted provisionally stand: the stream before here kept
    // its period (the console's own rate command came after them).
    void settle();
    // One record's time stamp, in arrival order (repeats left out); `next`
    // is the one that follows it when it is known already. Returns the
    // period to judge the record by: the stream's once it has shown one,
    // else `stored_period_s` (the configured one); 0 for the first record
    // after a restart, whose spacing tells nothing.
    double arrive(uint64_t stamp, const uint64_t *next, double stored_period_s);
    // Records left out since the last call, once they stand.
    qint64 take_missing();

private:
    double period_or(double stored_period_s) const;
    double seconds_between(uint64_t earlier, uint64_t later) const;
    static bool agree(double a, double b);
    void judge(double spacing_s, double following_s, double stored_period_s);
    void judge_longer(double spacing_s, double stored_period_s);
    void take_period(double period_s, double stored_period_s);
    // A slower rate is taken: the spacings counted provisionally are judged
    // again under `period_s` too.
    void take_slower_period(double period_s, double stored_period_s);
    void count_provisionally(double spacing_s);
    bool reported(double spacing_s, double stored_period_s) const;

    double clock_hz = 0;
    bool arrived = false;
    bool restarting = false;
    uint64_t last_stamp = 0;
    double last_spacing_s = 0;
    double stream_period_s = 0; // 0 until the stream has shown one
    // The configured period when the stream's was taken: one that differs
    // came with a configuration block since.
    double stored_at_take_s = 0;
    // Longer spacings since the period last held, in order (a run of equal
    // ones as one), and the records their gaps hold at the stream's period.
    struct held_spacing {
        double spacing_s = 0;
        qint64 spacings = 0;
        qint64 records = 0;
    };
    std::vector<held_spacing> provisional;
    double candidate_s = 0;     // the longer spacing repeated so far
    int candidate_run = 0;
    qint64 missing = 0;
};
