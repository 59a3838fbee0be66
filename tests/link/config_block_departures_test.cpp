// When the instrument wrote the configuration block the store holds, from
// the block's 32-bit time stamp against its arrival: a steady link, a link
// that becomes slow, the count turning over, and stamps that stand still.

#include "tools/analyser/config_block_departures.h"

#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "model/sys_config_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double stamp_clock_hz = 200e6;
constexpr qint64 ms = 1000000; // ns

class config_block_departures_test : public ::testing::Test
{
protected:
    // A block the instrument wrote at `written_ms` of its clock (from
    // `first_stamp`), arriving here at `arrived_ms`; gives its departure.
    std::optional<qint64> block(qint64 written_ms, qint64 arrived_ms)
    {
        rxy_measure_info_t record;
        std::memset(&record, 0, sizeof record);
        record.timestamp = (first_stamp + quint64(std::llround(written_ms * stamp_clock_hz / 1000))) & 0xFFFFFFFFu;
        store.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
        store.count_config_block();
        EXPECT_EQ(departures.look(store, origin_ns + arrived_ms * ms), 1u);
        return departures.newest_departure_ns();
    }
    qint64 at(qint64 ms_here) const { return origin_ns + ms_here * ms; }

    device_state_store store;
    config_block_departures departures{stamp_clock_hz};
    quint64 first_stamp = 1000;
    const qint64 origin_ns = 5000 * ms;
};

TEST_F(config_block_departures_test, a_block_late_on_a_slow_link_is_placed_at_its_writing)
{
    // A link of 10 ms and then 20 ms; the quickest passage stands for the link.
    EXPECT_FALSE(block(0, 20)); // the first block only places the stamps
    EXPECT_EQ(block(500, 510), at(500 + 10));
    EXPECT_EQ(block(1000, 1020), at(1000 + 10));
    // The link now takes 1.5 s: the block arriving at 3010 left at 1510.
    EXPECT_EQ(block(1500, 3010), at(1510));
    EXPECT_EQ(block(2000, 3510), at(2010));
    // No look at a store without a new block moves anything.
    EXPECT_EQ(departures.look(store, at(3600)), 0u);
    EXPECT_EQ(departures.newest_departure_ns(), at(2010));
}

TEST_F(config_block_departures_test, the_count_turning_over_keeps_the_blocks_in_place)
{
    first_stamp = 0xFFFFFFFFu - 50000000u; // a quarter second before the 32-bit count turns
    EXPECT_FALSE(block(0, 10));
    EXPECT_EQ(block(500, 510), at(500 + 10));
    // 30 s without a look (more than a turn of 21.5 s): our clock tells the turns.
    EXPECT_EQ(block(30500, 30510), at(30500 + 10));
}

TEST_F(config_block_departures_test, stamps_that_stand_still_tell_nothing_and_a_moving_one_starts_afresh)
{
    EXPECT_FALSE(block(0, 10));
    EXPECT_TRUE(block(500, 510));
    EXPECT_FALSE(block(500, 1010));
    EXPECT_FALSE(block(500, 1510));
    // The count went on after standing still: its place on our clock is new.
    EXPECT_FALSE(block(60000, 2010));
    EXPECT_EQ(block(60500, 2510), at(2510));
    // No clock for the stamps: nothing ever.
    config_block_departures unclocked{0};
    EXPECT_GT(unclocked.look(store, at(3000)), 0u);
    store.count_config_block();
    EXPECT_EQ(unclocked.look(store, at(3500)), 1u);
    EXPECT_FALSE(unclocked.newest_departure_ns());
}

} // namespace
