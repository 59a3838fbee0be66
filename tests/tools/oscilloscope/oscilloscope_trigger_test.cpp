/*
 * Checks the software trigger search and the display window against tables of hand-worked cases.
 * The search tables build short captures from a single step, patched sample by sample where a case
 * needs a turn back, a touch of the level or a NaN. The window table takes a trigger index such as
 * the search returns, including -1, so the two tests together cover the path from capture to
 * displayed range.
 */
#include "tools/oscilloscope/oscilloscope_trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A capture of `low` samples up to index `first_high`, `high` from there on.
QVector<double> step(int n, int first_high, double low = -1, double high = 1)
{
    // Falling cases pass low = 1 and high = -1. first_high must not be negative, as it is used as
    // an index unchecked.
    QVector<double> s(n, low);
    for (int i = first_high; i < n; ++i)
        s[i] = high;
    return s;
}

// Patches its own copy of s; the indices must lie inside the capture.
QVector<double> with(QVector<double> s, std::initializer_list<std::pair<int, double>> samples)
{
    for (const auto &sample : samples)
        s[sample.first] = sample.second;
    return s;
}

// trigger is the index of the first sample on or past the level, -1 for no crossing. Edge 0 rises;
// 1 and 2 both fall.
struct search_case {
    const char *what;
    QVector<double> capture;
    double level;
    int edge;
    int trigger;
};

// Sixteen samples: the search looks at k = 8..10 first, then at k = 4..7.
TEST(oscilloscope_trigger, the_search_takes_the_first_confirmed_crossing_of_the_middle_half)
{
    // With 16 samples h = 8 and q = 4. step(16, 9) crosses between k = 8 and 9 and gives k + 1 =
    // 9; sample k + 2 must not turn back, while k + 3 no longer counts.
    const search_case cases[] = {
        {"rising crossing at the centre", step(16, 9), 0, 0, 9},
        {"only crossing in the quarter before the centre", step(16, 6), 0, 0, 6},
        {"crossing in the last quarter", step(16, 13), 0, 0, -1},
        {"crossing at k = h + q - 1", step(16, 12), 0, 0, -1},
        {"crossing in the first quarter", step(16, 3), 0, 0, -1},
        {"a turn back after the crossing rejects it, the next is taken",
         with(step(16, 9), {{10, -0.5}, {11, 1}, {12, 2}}), 0, 0, 11},
        {"a turn back in the third step is accepted", with(step(16, 9), {{10, 2}, {11, 1.5}}), 0, 0, 9},
        {"rising onto the level", with(step(16, 10), {{9, 0}}), 0, 0, 9},
        {"falling onto the level", with(step(16, 10, 1, -1), {{9, 0}}), 0, 1, 9},
        {"edge 2 falls", step(16, 9, 1, -1), 0, 2, 9},
        {"edge 2 does not rise", step(16, 9), 0, 2, -1},
        {"NaN never crosses", with(step(16, 9), {{8, nan}}), 0, 0, -1},
        {"a level above the waveform", step(16, 9), 1.5, 0, -1},
        {"empty capture", {}, 0, 0, 0},
        {"one sample", {1}, 0, 0, -1},
        {"three samples", {-1, 1, 2}, 0, 0, -1},
        {"four samples, rising", {-1, -1, 1, 2}, 0, 0, 2},
        {"four samples, falling", {1, 1, -1, -2}, 0, 1, 2},
    };
    for (const search_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(oscilloscope_trigger::software_trigger_search(c.capture, c.level, c.edge), c.trigger);
    }
}

TEST(oscilloscope_trigger, the_window_shows_half_a_capture_with_the_trigger_sample_at_time_0)
{
    const struct {
        const char *what;
        int trigger;
        int capture_size;
        int length;
        int start;
        int count;
        double first_key;
    } cases[] = {
        {"trigger at the centre", 9, 16, 16, 5, 8, -4},
        {"no trigger: free running", -1, 16, 16, 0, 8, -4},
        {"a quarter past the trigger runs past L", 14, 16, 16, 0, 8, -4},
        {"trigger within the first quarter", 2, 16, 16, 0, 8, -4},
        {"capture shorter than L", 9, 10, 16, 5, 5, -2.5},
        {"no length", 3, 16, 0, 0, 0, -4},
    };
    // One second per sample makes the expected keys read as sample counts: 16 samples start at -16
    // / 4 = -4, 10 samples at -2.5, whatever L is.
    const double dt = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const oscilloscope_trigger::displayed_window shown =
            oscilloscope_trigger::window_around(c.trigger, c.capture_size, c.length, dt);
        EXPECT_EQ(shown.start, c.start);
        EXPECT_EQ(shown.count, c.count);
        EXPECT_DOUBLE_EQ(shown.first_key_s, c.first_key);
    }
    // With L divisible by 4 the trigger sample's key is exactly 0.
    const double dt_500_khz = 2e-6;
    // The window starts at 4097 - 2048 = 2049. Scaling the step by 2048, a power of two, does not
    // round, so the sum can be compared exactly.
    const oscilloscope_trigger::displayed_window shown = oscilloscope_trigger::window_around(4097, 8192, 8192, dt_500_khz);
    EXPECT_EQ((4097 - shown.start) * dt_500_khz + shown.first_key_s, 0.0);
}

} // namespace
