/*
 * Exercises the limit, append and list functions of spare_series_buffer. A limit is computed from
 * a time span and a sample rate, stored in each series, and applied when points are appended,
 * where the oldest points give way first. The list tests follow raw pointers through adding,
 * removing and clearing, so the order of the steps matters: later checks rely on the points and
 * positions left by earlier ones.
 */
#include "model/spare_series_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(spare_series_buffer, point_limit_is_span_over_the_sample_period)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The quotient is cut down, not rounded: 0.5 s at 3 Hz is 1.5 periods and gives 1. Rates that
    // are zero, negative or not finite give 0, and 1e9 s at 1e6 Hz would be 1e15 points, so it is
    // capped at INT_MAX.
    const struct {
        double span_s;
        double rate_hz;
        int expected;
    } cases[] = {
        {10.0, 100.0, 1000},
        {1.0, 93.0, 92},   // 1 / (1 / 93) lands just below 93
        {0.5, 3.0, 1},
        {-1.0, 100.0, 0},
        {10.0, 0.0, 0},
        {10.0, -5.0, 0},
        {10.0, std::nan(""), 0},
        {10.0, inf, 0},
        {inf, 100.0, INT_MAX},
        {1e9, 1e6, INT_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.span_s << " s at " << c.rate_hz << " Hz");
        EXPECT_EQ(spare_series_buffer::point_limit(c.span_s, c.rate_hz), c.expected);
    }
}

TEST(spare_series_buffer, appends_keep_the_newest_points_within_the_limit)
{
    // A new series already holds the point (0, 0), which counts towards the limit. With limit 3,
    // appending three points makes four, so the initial one is dropped.
    const struct {
        const char *what;
        int limit;
        QVector<double> keys;
        QVector<double> values;
        QVector<double> kept_keys;
        QVector<double> kept_values;
    } cases[] = {
        {"room left", 5, {1, 2}, {10, 20}, {0, 1, 2}, {0, 10, 20}},
        {"oldest dropped", 3, {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, {10, 20, 30}},
        {"batch beyond the limit", 2, {1, 2, 3, 4}, {10, 20, 30, 40}, {3, 4}, {30, 40}},
        {"no limit keeps nothing", 0, {1}, {10}, {}, {}},
        {"mismatched batch refused", 5, {1, 2}, {10}, {0}, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        spare_series *record = spare_series_buffer::new_series(c.limit);
        spare_series_buffer::append_points(c.keys, c.values, record);
        EXPECT_EQ(record->keys, c.kept_keys);
        EXPECT_EQ(record->values, c.kept_values);
        spare_series_buffer::free_series(record);
    }
    // A null series must be accepted without a crash.
    spare_series_buffer::append_points({1}, {1}, nullptr);
}

TEST(spare_series_buffer, list_operations_add_limit_clear_and_remove)
{
    spare_series_buffer::series_list list;
    spare_series_buffer::add_series(2.0, 10.0, list);
    spare_series_buffer::add_series(2.0, 10.0, list);
    spare_series_buffer::add_series(2.0, 10.0, list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->point_limit, 20);
    EXPECT_EQ(list[0]->keys, QVector<double>{0.0});

    spare_series_buffer::set_point_limits(1.0, 4.0, list);
    for (const spare_series *record : list)
        EXPECT_EQ(record->point_limit, 4);

    spare_series_buffer::append_points({5, 6}, {50, 60}, list[1]);
    // Removing index 0 moves this record to the front. The indexes -1 and 2 are then outside the
    // two remaining entries and must change nothing.
    spare_series *kept = list[1];
    spare_series_buffer::remove_series(0, list);
    spare_series_buffer::remove_series(-1, list);
    spare_series_buffer::remove_series(2, list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], kept);

    spare_series_buffer::clear_series(list[1]);
    EXPECT_TRUE(list[1]->keys.isEmpty());
    // The initial point plus the two appended ones; clearing the other series must not touch them.
    EXPECT_EQ(list[0]->keys.size(), 3);
    spare_series_buffer::clear_all(list);
    for (const spare_series *record : list) {
        EXPECT_TRUE(record->keys.isEmpty());
        EXPECT_TRUE(record->values.isEmpty());
        // Clearing empties the points but keeps the limit set earlier.
        EXPECT_EQ(record->point_limit, 4);
    }
    while (!list.isEmpty())
        spare_series_buffer::remove_series(0, list);
}
