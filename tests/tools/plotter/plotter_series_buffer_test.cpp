// The plotter's export buffers: point limits from span and record rate, and
// the trimming of each append to the limit.

#include "tools/plotter/plotter_series_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using buffer = plotter_series_buffer;

buffer::points counted_points(qint64 first, int count)
{
    buffer::points points;
    for (int i = 0; i < count; ++i) {
        points.first.append(first + i);
        points.second.append(0.5 * double(first + i));
    }
    return points;
}

TEST(plotter_series_buffer, point_limit_is_the_span_over_the_record_step_never_cut_to_32_bits)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double span_s;
        double rate_hz;
        qint64 limit;
    } cases[] = {
        {10, 1000, 10000},
        // 1 / (1 / 93) lies just below 93.
        {1, 93, 92},
        {3600, 100, 360000},
        {1, 0, 0},
        {1, inf, 0},
        {1, std::nan(""), 0},
        {1, -1000, 0},
        {std::nan(""), 1000, 0},
        // Past 2^31 and past 2^32 (whose low 32 bits would be 104): the clamp.
        {3600, 600000, buffer::max_point_limit},
        {3600, 1193046.5, buffer::max_point_limit},
        {1e300, 1e300, buffer::max_point_limit},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buffer::point_limit(c.span_s, c.rate_hz), c.limit) << c.span_s << " s at " << c.rate_hz << " Hz";
}

TEST(plotter_series_buffer, an_append_keeps_the_newest_points_up_to_the_limit)
{
    const struct {
        const char *name;
        qint64 limit;
        int appended;
        qint64 oldest_kept; // the seed point has key 0
        int kept;
    } cases[] = {
        {"within the limit", 8, 5, 0, 6},
        {"limit 3: the seed goes first", 3, 5, 3, 3},
        {"limit 0", 0, 5, 0, 0},
        {"a limit past 2^32 keeps everything", buffer::point_limit(3600, 1193046.5), 200, 0, 201},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<plotter_series> record = buffer::new_series(c.limit);
        ASSERT_EQ(record->keys, std::deque<qint64>({0}));
        ASSERT_EQ(record->values, std::deque<double>({0.0}));
        buffer::append_points(counted_points(1, c.appended), record.get());
        ASSERT_EQ(record->keys.size(), std::size_t(c.kept));
        ASSERT_EQ(record->values.size(), std::size_t(c.kept));
        for (std::size_t i = 0; i < std::size_t(c.kept); ++i) {
            EXPECT_EQ(record->keys[i], c.oldest_kept + qint64(i));
            EXPECT_EQ(record->values[i], 0.5 * double(c.oldest_kept + qint64(i)));
        }
    }
}

TEST(plotter_series_buffer, a_lowered_limit_trims_at_the_next_append_and_clear_all_keeps_the_limits)
{
    buffer::series_list list;
    buffer::add_series(buffer::point_limit(1, 7), list);
    buffer::add_series(buffer::point_limit(1, 7), list);
    buffer::append_points(counted_points(1, 6), list[0].get());
    buffer::set_point_limits(1, 4, list);
    EXPECT_EQ(list[0]->point_limit, 4);
    EXPECT_EQ(list[0]->keys.size(), 7u);
    buffer::append_points(counted_points(7, 1), list[0].get());
    EXPECT_EQ(list[0]->keys, std::deque<qint64>({4, 5, 6, 7}));

    buffer::set_point_limits(1, 7, list);
    buffer::clear_all(list);
    for (const auto &record : list) {
        EXPECT_TRUE(record->keys.empty());
        EXPECT_TRUE(record->values.empty());
        EXPECT_EQ(record->point_limit, 7);
    }
    buffer::append_points(counted_points(10, 2), list[1].get());
    EXPECT_EQ(list[1]->keys, std::deque<qint64>({10, 11}));
}

TEST(plotter_series_buffer, removing_an_entry_moves_the_later_ones_up_and_an_index_past_the_end_does_nothing)
{
    buffer::series_list list;
    for (int limit = 1; limit <= 3; ++limit)
        list.push_back(buffer::new_series(limit));
    buffer::remove_series(3, list);
    ASSERT_EQ(list.size(), 3u);
    buffer::remove_series(1, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->point_limit, 1);
    EXPECT_EQ(list[1]->point_limit, 3);
    buffer::append_points(counted_points(1, 1), nullptr);
}

} // namespace
