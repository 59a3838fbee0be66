#pragma once

#include <QtGlobal>

#include <optional>

// When the instrument wrote each configuration block, on our steady clock,
// told from the block's time stamp against its arrival. The stamps count on
// the instrument's clock, so only differences of arrival and stamp mean
// something: the least one seen on this connection stands for the link's
// quickest passage, and a block stamped at s left at s plus that least
// difference, however long it then waited on a slow link. The link learns it
// from the first block after the connect on, for every window. Stamps that
// stand still (an instrument whose counter stops with its record stream)
// tell nothing.
class config_block_departures
{
public:
    // The stamps count at this rate; 0 for stamps that tell nothing.
    explicit config_block_departures(double stamp_clock_hz = 0) : stamp_clock_hz(stamp_clock_hz) {}

    // A block with the low 32 bits `stamp` of its time stamp arrived at
    // `now_ns`: when it left the instrument; nothing when its stamp tells
    // nothing.
    std::optional<qint64> arrive(quint32 stamp, qint64 now_ns);

private:
    double stamp_clock_hz;
    // stamp_ns places the last stamp on a running count.
    bool placed = false;
    quint32 last_stamp = 0;
    qint64 last_arrival_ns = 0;
    // The last stamp in ns of the instrument's clock, unwrapped, from an
    // origin of its own.
    qint64 stamp_ns = 0;
    // The least arrival less stamp seen.
    std::optional<qint64> quickest_passage_ns;
};
