#include "link/time_stamp_set.h"

#include <gtest/gtest.h>

namespace {

TEST(time_stamp_set_test, holds_every_key_through_growth_and_clear)
{
    time_stamp_set set;
    const uint64_t edge_keys[] = {0, ~uint64_t(0), uint64_t(1) << 63};
    for (uint64_t key : edge_keys)
        set.insert(key);
    for (uint64_t key = 1; key <= 5000; ++key)
        set.insert(key * 100); // grows past its first table several times
    set.insert(100);           // a repeat adds nothing
    EXPECT_EQ(set.size(), 5003u);
    for (uint64_t key : edge_keys)
        EXPECT_TRUE(set.contains(key)) << key;
    for (uint64_t key = 1; key <= 5000; ++key)
        ASSERT_TRUE(set.contains(key * 100)) << key;
    EXPECT_FALSE(set.contains(150));

    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(~uint64_t(0)));
    EXPECT_FALSE(set.contains(500));
}

// The set skips its table for keys outside the range it holds: that range
// must follow every insert, in either direction, and start over on clear.
TEST(time_stamp_set_test, finds_keys_added_below_and_above_the_range_it_held)
{
    time_stamp_set set;
    set.insert(5000);
    set.clear();
    for (uint64_t key : {3000, 2000, 4000, 1000})
        set.insert(key);
    for (uint64_t key : {1000, 2000, 3000, 4000})
        EXPECT_TRUE(set.contains(key)) << key;
    EXPECT_FALSE(set.contains(5000));
    EXPECT_FALSE(set.contains(2500));
    EXPECT_FALSE(set.contains(999));
}

} // namespace
