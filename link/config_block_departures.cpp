#include "tools/analyser/config_block_departures.h"

#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "model/sys_config_types.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double stamp_wrap_ticks = 4294967296.0; // a block carries the low 32 bits of the stamp
constexpr double ns_per_s = 1e9;

} // namespace

quint64 config_block_departures::look(const device_state_store &store, qint64 now_ns)
{
    // The record first: a block applied between the two reads makes the
    // stamp older than the count, never newer.
    rxy_measure_info_t newest{};
    store.get_lock_in_parameter(&newest, cfg_lock_in_measure_record, 0, 0);
    const quint64 blocks = store.config_block_count();
    if (blocks == blocks_seen)
        return 0;
    const quint64 came = blocks - blocks_seen;
    blocks_seen = blocks;
    const quint32 stamp = quint32(newest.timestamp);
    newest_stamp_ns.reset();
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
        newest_stamp_ns = stamp_ns;
        quickest_passage_ns = std::min(*quickest_passage_ns, now_ns - stamp_ns);
    }
    last_stamp = stamp;
    last_arrival_ns = now_ns;
    return came;
}

std::optional<qint64> config_block_departures::newest_departure_ns() const
{
    if (!newest_stamp_ns || !quickest_passage_ns)
        return std::nullopt;
    return *newest_stamp_ns + *quickest_passage_ns;
}
