#include "link/time_stamp_set.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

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

// Rising stamps are kept without the table; the first one that does not
// rise (a repeat out of order, the 40-bit counter wrapping) moves them into
// it. Either way the set answers like a plain set, before and after a clear.
TEST(time_stamp_set_test, answers_like_a_plain_set_whether_stamps_rise_or_not)
{
    const struct {
        const char *name;
        std::vector<uint64_t> keys;
    } cases[] = {
        {"rising", {100, 200, 300, 500, 800}},
        {"rising with a repeat", {100, 200, 200, 300}},
        {"an older stamp after rising ones", {300, 400, 500, 350, 600}},
        {"counter wrap", {(uint64_t(1) << 40) - 200, (uint64_t(1) << 40) - 100, 5, 105, 205}},
        {"falling", {3000, 2000, 4000, 1000}},
    };
    time_stamp_set set;
    for (int round = 0; round < 2; ++round) { // the second round after a clear
        for (const auto &c : cases) {
            set.clear();
            std::set<uint64_t> expected;
            for (uint64_t key : c.keys) {
                set.insert(key);
                expected.insert(key);
            }
            EXPECT_EQ(set.size(), expected.size()) << c.name;
            for (uint64_t probe : c.keys)
                for (uint64_t near : {probe - 1, probe, probe + 1})
                    EXPECT_EQ(set.contains(near), expected.count(near) == 1) << c.name << " " << near;
            EXPECT_FALSE(set.contains(0)) << c.name;
        }
    }
}

} // namespace
