// The plotter's export buffers: each append trimmed to the span by the
// records' time stamps, then to the point limit, the memory cap.

#include "tools/plotter/plotter_series_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using buffer = plotter_series_buffer;

// Every value is half its key, which a double holds exactly here, so a test can work out a point's
// value from its key, compare with EXPECT_EQ, and notice keys and values falling out of step.
buffer::points counted_points(qint64 first, int count)
{
    buffer::points points;
    for (int i = 0; i < count; ++i) {
        points.first.append(first + i);
        points.second.append(0.5 * double(first + i));
    }
    return points;
}

// The same pairing for keys chosen one by one, which may run backwards, as they do where the
// counter wraps to 0.
buffer::points keyed_points(std::initializer_list<qint64> keys)
{
    buffer::points points;
    for (const qint64 key : keys) {
        points.first.append(key);
        points.second.append(0.5 * double(key));
    }
    return points;
}

// As a span, the largest quint64 is an age no point can exceed, so trimming by age drops nothing.
constexpr quint64 any_age = std::numeric_limits<quint64>::max();

TEST(plotter_series_buffer, the_span_in_counter_ticks_is_rounded_and_any_age_without_a_clock)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A clock that is zero, negative, infinite or NaN gives no usable tick count, nor does a NaN
    // span. In the last row both inputs are finite, but their product overflows to infinity.
    const struct {
        double span_s;
        double clock_hz;
        quint64 ticks;
    } cases[] = {
        {10, 2e8, 2000000000},
        {3600, 2e8, 720000000000},
        // 1.01 * 2e8 is not a whole number in double precision.
        {1.01, 2e8, 202000000},
        {1, 0, any_age},
        {1, -2e8, any_age},
        {1, inf, any_age},
        {1, std::nan(""), any_age},
        {std::nan(""), 2e8, any_age},
        {1e300, 1e300, any_age},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buffer::span_ticks(c.span_s, c.clock_hz), c.ticks) << c.span_s << " s at " << c.clock_hz << " Hz";
}

// Ages count back from the newest point on the 40-bit counter; a point as
// old as the span stays.
TEST(plotter_series_buffer, an_append_drops_the_points_older_than_the_span_by_their_time_stamps)
{
    // One more than the greatest 40-bit key. In the row across the wrap the newest key is 0, so
    // wrap - 2 has age 2 and stays at span 2, while wrap - 3 has age 3 and goes.
    constexpr qint64 wrap = qint64(1) << 40;
    const struct {
        const char *name;
        quint64 span_ticks;
        buffer::points appended;
        std::deque<qint64> kept;
    } cases[] = {
        {"any age", any_age, keyed_points({1, 2, 3}), {1, 2, 3}},
        {"span 3", 3, keyed_points({1, 2, 3, 4, 5, 6}), {3, 4, 5, 6}},
        {"across the wrap", 2, keyed_points({wrap - 3, wrap - 2, wrap - 1, 0}), {wrap - 2, wrap - 1, 0}},
        {"the newest always stays", 0, keyed_points({5, 9}), {9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        buffer::series_list list;
        buffer::add_series(buffer::max_point_limit, list);
        // A series is added with a seed point of key 0; without this clearing, "any age" would
        // keep 0, 1, 2, 3.
        buffer::clear_all(list);
        // Set directly in ticks, so that each row's span, any_age included, reaches the append
        // unchanged.
        list[0]->span_ticks = c.span_ticks;
        buffer::append_points(c.appended, list[0].get());
        EXPECT_EQ(list[0]->keys, c.kept);
        // Stops here on a size mismatch, because front() on an empty deque is undefined.
        ASSERT_EQ(list[0]->values.size(), c.kept.size());
        EXPECT_EQ(list[0]->values.front(), 0.5 * double(c.kept.front()));
        EXPECT_FALSE(list[0]->cut_at_limit);
    }
}

// A record whose limit dropped points its span still held is cut short,
// and holds the time between its oldest and newest point; once its span
// drops points again, it holds its whole span.
TEST(plotter_series_buffer, a_record_is_cut_short_while_its_limit_and_not_its_span_drops_its_oldest_points)
{
    buffer::series_list list;
    buffer::add_series(4, list);
    // At a clock of 1 Hz the 10 s span is 10 ticks, so the keys below read as seconds.
    buffer::set_spans(10, 1, list);
    // The reference is used again after clear_all, which therefore has to empty the record in
    // place, not replace it.
    plotter_series &record = *list[0];
    EXPECT_EQ(record.span_ticks, 10u);
    // The steps build on one another. After 7 to 20 the span alone would keep 10 to 20, so the
    // limit of 4 cuts. At 30 the keys 17 to 19 are older than 10 ticks and 20 is exactly 10 old,
    // so the span does the dropping and the flag clears. At 34 the span drops 20, but the limit
    // drops 30, only 4 old, and the flag returns.
    const struct {
        buffer::points appended;
        std::deque<qint64> kept;
        bool cut;
    } steps[] = {
        // The seed point goes for the limit: it was never measured.
        {keyed_points({1, 2, 3, 4}), {1, 2, 3, 4}, false},
        {keyed_points({5, 6}), {3, 4, 5, 6}, true},
        {keyed_points({7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}), {17, 18, 19, 20}, true},
        {keyed_points({30}), {20, 30}, false},
        {keyed_points({31, 32, 33, 34}), {31, 32, 33, 34}, true},
    };
    for (const auto &step : steps) {
        buffer::append_points(step.appended, &record);
        EXPECT_EQ(record.keys, step.kept);
        EXPECT_EQ(record.cut_at_limit, step.cut) << step.kept.back();
    }
    // The keys left are 31 to 34, 3 ticks apart end to end: 3 s at 1 Hz, 6 s at 0.5 Hz.
    EXPECT_EQ(buffer::held_seconds(record, 1), 3.0);
    EXPECT_EQ(buffer::held_seconds(record, 0.5), 6.0);
    buffer::clear_all(list);
    EXPECT_FALSE(record.cut_at_limit);
    EXPECT_EQ(buffer::held_seconds(record, 1), 0.0);
    // A new record holds nothing measured yet.
    EXPECT_EQ(buffer::held_seconds(*buffer::new_series(4), 1), 0.0);
}

TEST(plotter_series_buffer, an_append_keeps_the_newest_points_up_to_the_limit)
{
    // No span is set here, so the limit alone decides. Limit 3 sees keys 0 to 5 and keeps 3, 4, 5;
    // limit 0 drops even the newest point.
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
        {"the cap", buffer::max_point_limit, 200, 0, 201},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<plotter_series> record = buffer::new_series(c.limit);
        // The kept counts rest on this single seed point: 5 appended points make 6.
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

TEST(plotter_series_buffer, a_shortened_span_trims_at_the_next_append_and_clear_all_keeps_the_limits)
{
    buffer::series_list list;
    buffer::add_series(7, list);
    buffer::add_series(7, list);
    buffer::append_points(counted_points(1, 6), list[0].get());
    // Changing the span trims nothing by itself: the first record still holds its 7 points, keys 0
    // to 6, until the next append.
    buffer::set_spans(4, 1, list);
    EXPECT_EQ(list[1]->span_ticks, 4u);
    EXPECT_EQ(list[0]->keys.size(), 7u);
    // With 7 as the newest key and a span of 4, keys 0 to 2 go and 3, exactly 4 old, stays.
    buffer::append_points(counted_points(7, 1), list[0].get());
    EXPECT_EQ(list[0]->keys, std::deque<qint64>({3, 4, 5, 6, 7}));

    buffer::clear_all(list);
    for (const auto &record : list) {
        EXPECT_TRUE(record->keys.empty());
        EXPECT_TRUE(record->values.empty());
        EXPECT_EQ(record->point_limit, 7);
    }
    // clear_all took the seed too, so only the appended points are found.
    buffer::append_points(counted_points(10, 2), list[1].get());
    EXPECT_EQ(list[1]->keys, std::deque<qint64>({10, 11}));
}

TEST(plotter_series_buffer, removing_an_entry_moves_the_later_ones_up_and_an_index_past_the_end_does_nothing)
{
    buffer::series_list list;
    // The limits 1, 2, 3 serve as labels that show which entries remain after a removal.
    for (int limit = 1; limit <= 3; ++limit)
        list.push_back(buffer::new_series(limit));
    // Index 3 is the first one past the end of three entries.
    buffer::remove_series(3, list);
    ASSERT_EQ(list.size(), 3u);
    buffer::remove_series(1, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->point_limit, 1);
    EXPECT_EQ(list[1]->point_limit, 3);
    // Appending to a null record has to return quietly; the test passes here by not crashing.
    buffer::append_points(counted_points(1, 1), nullptr);
}

} // namespace
