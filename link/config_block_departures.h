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
//
// Nor can stamps tell a counter that stood still for a while (an instrument
// that held all its output meanwhile) from a slow link: our clock ran on,
// and every block after it would be placed as much too early, for good. So
// a block that came after the status line of a command line is never placed
// before that line's write: the instrument took the line before it wrote
// the block (taken_command_lines).
class config_block_departures
{
public:
    // The stamps count at this rate; 0 for stamps that tell nothing.
    explicit config_block_departures(double stamp_clock_hz = 0) : stamp_clock_hz(stamp_clock_hz) {}

    // A block with the low 32 bits `stamp` of its time stamp arrived at
    // `now_ns`, and left the instrument no earlier than `left_after_ns`:
    // when it left; nothing when its stamp tells nothing.
    std::optional<qint64> arrive(quint32 stamp, qint64 now_ns, std::optional<qint64> left_after_ns = std::nullopt);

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
