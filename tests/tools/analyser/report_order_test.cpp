// Which report came after which record: records of one take placed by their
// batches' blocks before them, against the store's newest block, on one
// connection, across a new one, and where the store's blocks carry no place.

#include "tools/analyser/report_order.h"

#include "model/device_state_store.h"
#include "model/newest_config_block.h"

#include <gtest/gtest.h>

namespace {

using place = newest_config_block::stream_place;

void count_placed(quint64 connection, quint64 sequence)
{
    newest_config_block::count(place{connection, sequence, 0});
}

TEST(report_order_test, a_report_counts_after_a_record_once_its_block_stood_after_it_in_the_stream)
{
    device_state_store::reset_for_tests();
    count_placed(1, 4);
    // Batches after 4, 4 and 5 blocks: records 0..9, 10..19, 20..29.
    const report_order::taken places({{0, 4, 1}, {10, 4, 1}, {20, 5, 1}});
    const report_order::place before_5 = places.at(19);
    const report_order::place after_5 = places.at(20);
    EXPECT_FALSE(report_order::reported_after(before_5));
    count_placed(1, 5);
    EXPECT_TRUE(report_order::reported_after(before_5));
    EXPECT_FALSE(report_order::reported_after(after_5));

    // From the newest report on (block 5): the records after it, not those
    // before; from the report after record 0 (block 5) likewise.
    const report_order::place from = report_order::after_newest();
    EXPECT_EQ(places.first_at_or_after(from, 0, 30), 20);
    EXPECT_EQ(places.first_at_or_after(report_order::after_next_report(places.at(0)), 0, 30), 20);
    EXPECT_EQ(places.first_at_or_after(from, 25, 30), 25);
    EXPECT_EQ(places.first_at_or_after(report_order::after_next_report(after_5), 0, 30), 30);

    // A new connection's first block comes after every record of the one before.
    count_placed(2, 1);
    EXPECT_TRUE(report_order::reported_after(after_5));
}

// Blocks counted into the store by other hands than the link's carry no
// place: a record stood before the blocks counted after it came.
TEST(report_order_test, blocks_without_a_place_order_by_the_count_as_records_came)
{
    device_state_store::reset_for_tests();
    device_state_store().count_config_block();
    const report_order::taken places({{0, 0, report_order::arrival_tag()}});
    const report_order::place record = places.at(0);
    EXPECT_FALSE(report_order::reported_after(record));
    EXPECT_TRUE(report_order::at_or_after(record, report_order::after_newest()));
    device_state_store().count_config_block();
    EXPECT_TRUE(report_order::reported_after(record));
    EXPECT_FALSE(report_order::at_or_after(record, report_order::after_newest()));
}

} // namespace
