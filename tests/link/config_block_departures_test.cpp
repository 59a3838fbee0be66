// When the instrument wrote a configuration block, from the block's 32-bit
// time stamp against its arrival: a steady link, a link that becomes slow,
// the count turning over, stamps that stand still, and a counter that stood
// still while the instrument held its output, with the command lines it had
// taken before a block.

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
    // `left_after_ms`: it came after the status line of a command line
    // written then.
    std::optional<qint64> block(qint64 written_ms, qint64 arrived_ms, std::optional<qint64> left_after_ms = {})
    {
        const quint64 stamp = first_stamp + quint64(std::llround(written_ms * stamp_clock_hz / 1000));
        std::optional<qint64> left_after_ns;
        if (left_after_ms)
            left_after_ns = at(*left_after_ms);
        return departures.arrive(quint32(stamp & 0xFFFFFFFFu), at(arrived_ms), left_after_ns);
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

// The instrument's counter stands still for 3 s while it holds all its
// output ("stall 3000"): the stamps after it run 3 s short of our clock,
// and the quickest passage, learnt before, places every later block 3 s
// too early. A block that came after the status line of a command line is
// placed no earlier than that line's write; one whose stamps place it later
// keeps that place.
TEST_F(config_block_departures_test, after_stamps_stood_still_a_block_is_placed_no_earlier_than_a_line_taken_before_it)
{
    EXPECT_FALSE(block(0, 10, 5));
    EXPECT_EQ(block(500, 510, 5), at(510));
    EXPECT_EQ(block(1000, 1010), at(1010));
    // Held from 1010 to 4010 of ours, the count stopped: written at 4500
    // of ours, 1500 of its own.
    EXPECT_EQ(block(1500, 4510), at(1510));
    // A line written at 4800 was taken before the next block was written at 5000.
    EXPECT_EQ(block(2000, 5010, 4800), at(4800));
    // Its status line came before the next block too; no later line was taken.
    EXPECT_EQ(block(2500, 5510, 4800), at(4800));
    // A line taken long before a block changes nothing of its place.
    EXPECT_EQ(block(3000, 6010, 2000), at(3010));
}

// A block the stamps cannot place stays unplaced, whatever line came before it.
TEST_F(config_block_departures_test, a_line_taken_before_a_block_its_stamps_cannot_place_leaves_it_unplaced)
{
    EXPECT_FALSE(block(0, 10, 5)); // the first block only places the stamps
    EXPECT_TRUE(block(500, 510, 5));
    EXPECT_FALSE(block(500, 1010, 1000)); // a stamp that stood still
    config_block_departures unclocked{0};
    EXPECT_FALSE(unclocked.arrive(1000, at(3000), at(2000)));
    EXPECT_FALSE(unclocked.arrive(2000, at(3500), at(3000)));
}

} // namespace
