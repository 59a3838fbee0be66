// When the instrument wrote a configuration block, from the block's 32-bit
// time stamp against its arrival: a steady link, a link that becomes slow,
// the count turning over, and stamps that stand still.

#include "link/config_block_departures.h"

#include <gtest/gtest.h>

#include <cmath>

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
        const quint64 stamp = first_stamp + quint64(std::llround(written_ms * stamp_clock_hz / 1000));
        return departures.arrive(quint32(stamp & 0xFFFFFFFFu), at(arrived_ms));
    }
    qint64 at(qint64 ms_here) const { return origin_ns + ms_here * ms; }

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
}

TEST_F(config_block_departures_test, the_count_turning_over_keeps_the_blocks_in_place)
{
    first_stamp = 0xFFFFFFFFu - 50000000u; // a quarter second before the 32-bit count turns
    EXPECT_FALSE(block(0, 10));
    EXPECT_EQ(block(500, 510), at(500 + 10));
    // 30 s without a block (more than a turn of 21.5 s): our clock tells the turns.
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
    EXPECT_FALSE(unclocked.arrive(1000, at(3000)));
    EXPECT_FALSE(unclocked.arrive(2000, at(3500)));
}

} // namespace
