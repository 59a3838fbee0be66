#pragma once

#include <QtGlobal>

#include <optional>

class device_state_store;

// When the instrument wrote the configuration block the store holds, on our
// steady clock, told from the block's time stamp against its arrival. The
// stamps count on the instrument's clock, so only differences of arrival
// and stamp mean something: the least one seen on this link stands for its
// quickest passage, and a block stamped at s left at s plus that least
// difference, however long it then waited on a slow link. Stamps that stand
// still (an instrument whose counter stops with its record stream) tell
// nothing.
class config_block_departures
{
public:
    // The stamps count at this rate; 0 for stamps that tell nothing.
    explicit config_block_departures(double stamp_clock_hz) : stamp_clock_hz(stamp_clock_hz) {}

    // A look at the store at `now_ns`: the newest block, when not seen
    // before, is noted as arrived then. Gives the count of blocks that came
    // since the last look.
    quint64 look(const device_state_store &store, qint64 now_ns);
    // When the newest block noted left the instrument; nothing when its
    // stamp tells nothing.
    std::optional<qint64> newest_departure_ns() const;

private:
    double stamp_clock_hz;
    quint64 blocks_seen = 0;
    // stamp_ns places the last stamp on a running count.
    bool placed = false;
    quint32 last_stamp = 0;
    qint64 last_arrival_ns = 0;
    // The last stamp in ns of the instrument's clock, unwrapped, from an
    // origin of its own; the newest block's, when its stamp tells.
    qint64 stamp_ns = 0;
    std::optional<qint64> newest_stamp_ns;
    // The least arrival less stamp seen.
    std::optional<qint64> quickest_passage_ns;
};
