#include "lockin/measure_batch_intake.h"

#include "tests/common/loss_quiet_span.h"

#include <gtest/gtest.h>

#include <QFile>

#include <numeric>
#include <vector>

namespace {

// Raw samples numbered from `first`: each sample says where it stood.
app_measure_batch_ptr numbered_batch(int first, int count)
{
    std::vector<scope_measure_info_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = {double(first + i), 0.0};
    return make_measure_batch(app_measure_signal_info_t::type_raw_sample, samples.data(), samples.size(),
                              sizeof(scope_measure_info_t));
}

std::vector<double> numbers_of(const QVector<scope_measure_info_t> &samples)
{
    std::vector<double> numbers;
    for (const scope_measure_info_t &s : samples)
        numbers.push_back(s.first);
    return numbers;
}

std::vector<double> range(int first, int count)
{
    std::vector<double> numbers(static_cast<size_t>(count));
    std::iota(numbers.begin(), numbers.end(), double(first));
    return numbers;
}

int log_lines_with(const char *text)
{
    QFile log(QStringLiteral("log/ktx.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll().count(text) : 0;
}

constexpr const char *fell_behind = "scope window fell behind the data stream";

// However many batches wait, a tick takes at most the bound's worth: the
// newest records in their order, the oldest beyond the bound gone (whole
// batches and a cut into the oldest one kept).
TEST(measure_batch_intake_test, a_backlog_past_the_bound_keeps_the_newest_records_in_order)
{
    struct backlog_case {
        const char *name;
        int batches;
        int per_batch;
        std::vector<double> taken;
    };
    const std::vector<backlog_case> cases = {
        {"within the bound", 3, 10, range(0, 30)},
        {"exactly the bound", 10, 10, range(0, 100)},
        {"one record over", 101, 1, range(1, 100)},
        {"cut into a batch", 13, 10, range(30, 100)},
        {"a long backlog", 5000, 7, range(5000 * 7 - 100, 100)},
        {"one batch longer than the bound", 1, 250, range(150, 100)},
    };
    for (const backlog_case &c : cases) {
        measure_batch_intake<scope_measure_info_t> intake(QStringLiteral("scope"), 100);
        for (int b = 0; b < c.batches; ++b)
            intake.add(numbered_batch(b * c.per_batch, c.per_batch));
        EXPECT_LE(intake.held(), 100) << c.name;
        QVector<scope_measure_info_t> taken;
        intake.take_into(taken);
        EXPECT_EQ(numbers_of(taken), c.taken) << c.name;
        EXPECT_EQ(intake.dropped(), c.batches * c.per_batch - int(c.taken.size())) << c.name;
        EXPECT_EQ(intake.held(), 0) << c.name;
    }
}

// A steady overload drops at every tick, or in bursts with clean ticks
// between: one log line for the episode. Once ticks have taken their records
// without a drop for a while, a new drop is a new episode.
TEST(measure_batch_intake_test, drops_are_logged_once_per_episode)
{
    measure_batch_intake<scope_measure_info_t> intake(QStringLiteral("scope"), 100);
    QVector<scope_measure_info_t> taken;
    const auto tick = [&](int arriving) {
        intake.add(numbered_batch(0, arriving));
        intake.take_into(taken);
    };
    for (int t = 0; t < 30; ++t)
        tick(150);
    EXPECT_EQ(log_lines_with(fell_behind), 1);
    EXPECT_EQ(intake.dropped(), 30 * 50);

    for (int burst = 0; burst < 3; ++burst) {
        for (int t = 0; t < 3 * loss_episode::default_clean_reads_to_end; ++t)
            tick(50);
        tick(150);
    }
    EXPECT_EQ(log_lines_with(fell_behind), 1);

    const loss_quiet_span no_quiet(0);
    for (int t = 0; t < loss_episode::default_clean_reads_to_end + 1; ++t)
        tick(50);
    tick(150);
    EXPECT_EQ(log_lines_with(fell_behind), 2);
    EXPECT_EQ(intake.taken(), 34 * 100 + (9 * loss_episode::default_clean_reads_to_end + 11) * 50);
}

// A tick that only reads the records (the newest to show, say) reads them
// where the batches hold them: the same records in the same order as a
// take, and no copy of them however many wait.
TEST(measure_batch_intake_test, reading_in_place_sees_what_a_take_would_without_a_copy)
{
    const std::vector<app_measure_batch_ptr> batches = {numbered_batch(0, 30), numbered_batch(30, 50),
                                                        numbered_batch(80, 40)};
    measure_batch_intake<scope_measure_info_t> intake(QStringLiteral("scope"), 100);
    for (const app_measure_batch_ptr &batch : batches)
        intake.add(batch);
    std::vector<double> read;
    std::vector<const scope_measure_info_t *> runs;
    intake.take_each([&](const scope_measure_info_t *samples, qsizetype count) {
        runs.push_back(samples);
        for (qsizetype i = 0; i < count; ++i)
            read.push_back(samples[i].first);
    });
    EXPECT_EQ(read, range(20, 100));
    const auto first_of = [](const app_measure_batch_ptr &batch) {
        return reinterpret_cast<const scope_measure_info_t *>(batch->data());
    };
    EXPECT_EQ(runs, (std::vector<const scope_measure_info_t *>{first_of(batches[0]) + 20, first_of(batches[1]),
                                                               first_of(batches[2])}));
    EXPECT_EQ(intake.held(), 0);
    EXPECT_EQ(intake.taken(), 100);
}

// The tick array keeps its memory while the takes stay alike, and gives
// back what a backlog made it take once the takes are small again.
TEST(measure_batch_intake_test, the_tick_array_gives_back_the_memory_a_backlog_took)
{
    constexpr int backlog = 200000; // 3.2 MB of raw samples
    measure_batch_intake<scope_measure_info_t> intake(QStringLiteral("scope"), backlog);
    QVector<scope_measure_info_t> taken;
    intake.add(numbered_batch(0, backlog));
    intake.take_into(taken);
    ASSERT_EQ(taken.size(), backlog);
    taken.clear();

    intake.add(numbered_batch(0, backlog / 2));
    intake.take_into(taken);
    EXPECT_GE(taken.capacity(), backlog) << "a take of half as many keeps the array";
    taken.clear();

    intake.add(numbered_batch(7, 1000));
    intake.take_into(taken);
    EXPECT_EQ(numbers_of(taken), range(7, 1000));
    EXPECT_LT(taken.capacity(), backlog / 4);
}

// A take tells where each batch's records begin among those taken, with
// the blocks before the batch and its arrival tag; past the bound the first
// batch is cut, and its start is the take's first record.
TEST(measure_batch_intake_test, a_take_tells_where_each_batch_begins_with_its_blocks_before_and_tag)
{
    measure_batch_intake<scope_measure_info_t> intake(QStringLiteral("test"), 100);
    const struct {
        int first, count;
        quint32 blocks_before;
        quint64 tag;
    } arriving[] = {{0, 60, 3, 11}, {60, 50, 3, 12}, {110, 30, 4, 12}};
    for (const auto &a : arriving) {
        app_measure_batch_ptr batch = numbered_batch(a.first, a.count);
        batch->blocks_before = a.blocks_before;
        intake.add(batch, a.tag);
    }
    QVector<scope_measure_info_t> taken;
    QVector<measure_batch_intake_base::batch_start> starts;
    intake.take_into(taken, starts);
    ASSERT_EQ(numbers_of(taken), range(40, 100));
    ASSERT_EQ(starts.size(), 3);
    const struct {
        qsizetype index;
        quint32 blocks_before;
        quint64 tag;
    } wanted[] = {{0, 3, 11}, {20, 3, 12}, {70, 4, 12}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(starts[i].index, wanted[i].index) << i;
        EXPECT_EQ(starts[i].blocks_before, wanted[i].blocks_before) << i;
        EXPECT_EQ(starts[i].arrival_tag, wanted[i].tag) << i;
    }
}

TEST(measure_batch_intake_test, batches_of_another_kind_short_or_null_add_nothing)
{
    measure_batch_intake<scope_measure_info_t> intake(QStringLiteral("scope"), 100);
    const rxy_measure_info_t record{};
    intake.add(make_measure_batch(app_measure_signal_info_t::type_demodulator, &record, 1, sizeof(record)));
    intake.add(app_measure_batch_ptr());
    app_measure_batch_ptr short_batch = numbered_batch(0, 4);
    short_batch->size -= 1;
    intake.add(short_batch);
    EXPECT_EQ(intake.held(), 0);
    intake.add(QVector<scope_measure_info_t>{{1.0, 2.0}});
    EXPECT_EQ(numbers_of(intake.held_copy()), std::vector<double>{1.0});
    EXPECT_EQ(intake.held(), 1);
}

} // namespace
