#include "link/config_block_departures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double stamp_wrap_ticks = 4294967296.0; // a block carries the low 32 bits of the stamp
constexpr double ns_per_s = 1e9;

} // namespace

std::optional<qint64> config_block_departures::arrive(quint32 stamp, qint64 now_ns,
                                                      std::optional<qint64> left_after_ns)
{
    std::optional<qint64> departure_ns;
    if (stamp_clock_hz <= 0 || stamp == last_stamp) {
        // Stamps that stand still: the count may stop for any time, so the
        // next stamp that moves starts afresh.
        placed = false;
    } else if (!placed) {
        // An origin of the instrument's time on ours; the block that sets it
        // is not placed by it.
        stamp_ns = now_ns;
        quickest_passage_ns = 0;
        placed = true;
    } else {
        // The ticks since the last block, with as many whole turns of the
        // 32-bit count as our own clock says have passed.
        const double raw_ticks = double(quint32(stamp - last_stamp));
        const double expected_ticks = double(now_ns - last_arrival_ns) * stamp_clock_hz / ns_per_s;
        const double turns = std::max(0.0, std::round((expected_ticks - raw_ticks) / stamp_wrap_ticks));
        stamp_ns += qint64((raw_ticks + turns * stamp_wrap_ticks) * ns_per_s / stamp_clock_hz);
        quickest_passage_ns = std::min(*quickest_passage_ns, now_ns - stamp_ns);
        departure_ns = stamp_ns + *quickest_passage_ns;
        // Stamps that stood still while our clock ran on place it too early.
        if (left_after_ns)
            departure_ns = std::max(*departure_ns, *left_after_ns);
    }
    last_stamp = stamp;
    last_arrival_ns = now_ns;
    return departure_ns;
}
