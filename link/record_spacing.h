#pragma once

// Follows the spacing of the demodulator record stream from its time stamps.
// The instrument changes its record rate before the stored divider follows
// (that waits for its next configuration block, and after a model switch
// the store still holds the previous instrument's), so the period the
// stream itself shows takes over from the stored one as soon as two
// spacings in a row agree on it. A spacing of more than one and a half
// periods is a gap: the instrument left records out, for want of room on
// the link. It counts only once the next spacing shows that the period
// still holds: a spacing that repeats is a slower rate, not a loss.

#include <QtGlobal>

#include <cstdint>

class record_spacing {
public:
    // Starts again, for a stream whose time stamps count at `clock_hz`.
    void reset(double clock_hz);
    // One record's time stamp, in arrival order (repeats left out); `next`
    // is the one that follows it when it is known already. Returns the
    // period to judge the record by: the stream's once it has shown one,
    // else `stored_period_s`.
    double arrive(uint64_t stamp, const uint64_t *next, double stored_period_s);
    // Records left out since the last call.
    qint64 take_missing();

private:
    double period_or(double stored_period_s) const;
    double seconds_between(uint64_t earlier, uint64_t later) const;
    static bool agree(double a, double b);
    void settle_gap(double spacing_s);

    double clock_hz = 0;
    bool arrived = false;
    uint64_t last_stamp = 0;
    double last_spacing_s = 0;
    double stream_period_s = 0; // 0 until the stream has shown one
    qint64 gap_records = 0;     // the last spacing's gap, not yet settled
    qint64 missing = 0;
};
