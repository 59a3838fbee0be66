/*
 * Feeds sequences of shown and reported values to a filter and compares each answer with the
 * expected one. A report that differs from the shown value is let through on the sixth in a row,
 * counted apart for each pair of kind and channel. The table cases run on a fresh filter each, so
 * the order of offers matters within a case but not between cases.
 */
#include "toolkit/read_back_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct offer {
    unsigned kind;
    unsigned channel;
    double shown;
    double reported;
    // Expected return value of the offer() call, not an input.
    bool applies;
};

struct filter_case {
    const char *what;
    std::vector<offer> offers;
};

// NaN compares unequal even to itself, so a NaN report counts as differing from a NaN shown value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<offer> repeated(int times, offer o)
{
    return std::vector<offer>(std::size_t(times), o);
}

// Joins runs in the order they are written, so a case reads as the sequence the filter receives; a
// is a copy and may be extended.
std::vector<offer> operator+(std::vector<offer> a, const std::vector<offer> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(read_back_filter, a_differing_value_applies_on_its_sixth_consecutive_report)
{
    const filter_case cases[] = {
        {"six differing reports", repeated(5, {0, 0, 1, 2, false}) + repeated(1, {0, 0, 1, 2, true})},
        {"the count restarts after an apply",
         repeated(5, {0, 0, 1, 2, false}) + repeated(1, {0, 0, 1, 2, true}) + repeated(5, {0, 0, 1, 2, false})},
        {"one equal report starts the count again",
         repeated(5, {0, 0, 1, 2, false}) + repeated(1, {0, 0, 1, 1, false}) + repeated(5, {0, 0, 1, 2, false})
             + repeated(1, {0, 0, 1, 2, true})},
        {"differing values need not agree",
         {{0, 0, 1, 2, false}, {0, 0, 1, 3, false}, {0, 0, 1, 4, false}, {0, 0, 1, 5, false}, {0, 0, 1, 6, false},
          {0, 0, 1, 7, true}}},
        {"a NaN report differs", repeated(5, {0, 0, 1, nan, false}) + repeated(1, {0, 0, 1, nan, true})},
        {"a NaN shown value differs from a NaN report",
         repeated(5, {0, 0, nan, nan, false}) + repeated(1, {0, 0, nan, nan, true})},
        {"kinds and channels count apart",
         repeated(5, {0, 0, 1, 2, false}) + repeated(5, {0, 1, 1, 2, false}) + repeated(5, {1, 0, 1, 2, false})
             + repeated(1, {0, 0, 1, 2, true}) + repeated(1, {0, 1, 1, 2, true})
             + repeated(1, {1, 0, 1, 2, true})},
        {"an equal report of another channel resets nothing",
         repeated(5, {2, 3, 1, 2, false}) + repeated(1, {2, 4, 1, 1, false}) + repeated(1, {2, 3, 1, 2, true})},
    };
    for (const filter_case &c : cases) {
        read_back_filter filter;
        for (std::size_t i = 0; i < c.offers.size(); ++i) {
            const offer &o = c.offers[i];
            // offer() advances the count, so it is called exactly once per entry.
            EXPECT_EQ(filter.offer(o.kind, o.channel, o.shown, o.reported), o.applies) << c.what << ", offer " << i;
        }
    }
}

TEST(read_back_filter, reset_and_a_second_panel_start_from_zero)
{
    read_back_filter filter;
    read_back_filter other_panel;
    // Leaves filter one report short of applying. If the count were shared, the first offer to
    // other_panel would already return true.
    for (int i = 0; i < 5; ++i)
        filter.offer(0, 0, 1, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(other_panel.offer(0, 0, 1, 2));
    EXPECT_TRUE(other_panel.offer(0, 0, 1, 2));

    // The five reports from above are still counted here; without the reset the pass with i = 0
    // would return true.
    filter.reset();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(filter.offer(0, 0, 1, 2)) << i;
    EXPECT_TRUE(filter.offer(0, 0, 1, 2));
}

} // namespace
