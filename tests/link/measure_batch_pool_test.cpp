#include "link/measure_batch_pool.h"

#include <gtest/gtest.h>

#include <QList>

#include <cstring>

namespace {

constexpr size_t record_bytes = 445;

const char *block_of(const app_measure_batch_ptr &batch)
{
    return reinterpret_cast<const char *>(batch.data());
}

QByteArray records(int count, char fill)
{
    return QByteArray(int(count * record_bytes), fill);
}

// A steady stream allocates nothing per batch: a released block carries the
// next batch that fits, header and records rewritten.
TEST(measure_batch_pool_test, a_released_block_carries_the_next_batch_that_fits)
{
    measure_batch_pool pool;
    const QByteArray three = records(3, 'a');
    app_measure_batch_ptr first = pool.make(1, three.constData(), 3, record_bytes);
    ASSERT_TRUE(first);
    const char *block = block_of(first);
    first.reset();
    EXPECT_EQ(pool.kept_count(), 1);

    const QByteArray two = records(2, 'b');
    const app_measure_batch_ptr second = pool.make(4, two.constData(), 2, record_bytes);
    ASSERT_TRUE(second);
    EXPECT_EQ(block_of(second), block);
    EXPECT_EQ(pool.kept_count(), 0);
    EXPECT_EQ(second->type, 4);
    EXPECT_EQ(second->magic, 123456789);
    EXPECT_EQ(second->count, 2u);
    EXPECT_EQ(second->size, 2 * record_bytes);
    EXPECT_EQ(std::memcmp(second->data(), two.constData(), size_t(two.size())), 0);

    // Too large for any kept block: a new one; the kept one stays for later.
    app_measure_batch_ptr small = pool.make(1, two.constData(), 1, record_bytes);
    small.reset();
    const QByteArray many = records(500, 'c');
    const app_measure_batch_ptr large = pool.make(1, many.constData(), 500, record_bytes);
    EXPECT_EQ(large->count, 500u);
    EXPECT_EQ(pool.kept_count(), 1);
}

TEST(measure_batch_pool_test, keeps_a_bounded_number_of_blocks)
{
    measure_batch_pool pool(2);
    const QByteArray one = records(1, 'x');
    QList<app_measure_batch_ptr> held;
    for (int i = 0; i < 5; ++i)
        held.append(pool.make(1, one.constData(), 1, record_bytes));
    held.clear();
    EXPECT_EQ(pool.kept_count(), 2);
    EXPECT_FALSE(pool.make(1, one.constData(), 0, record_bytes));
}

// After a backlog the batches are small again: the large blocks it needed
// serve a few more of them, then go back to the system instead of staying
// with the pool for good.
TEST(measure_batch_pool_test, blocks_a_passed_backlog_needed_are_given_back)
{
    measure_batch_pool pool;
    const QByteArray backlog = records(20000, 'b'); // 8.9 MB
    QList<app_measure_batch_ptr> held;
    for (int i = 0; i < 3; ++i)
        held.append(pool.make(1, backlog.constData(), 20000, record_bytes));
    held.clear();
    ASSERT_GE(pool.kept_bytes(), 3 * backlog.size());

    const QByteArray steady = records(100, 's');
    for (int i = 0; i < 40; ++i) {
        const app_measure_batch_ptr batch = pool.make(1, steady.constData(), 100, record_bytes);
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->data()[0], 's');
    }
    EXPECT_GE(pool.kept_count(), 1);
    EXPECT_LT(pool.kept_bytes(), size_t(backlog.size()));

    // A steady stream of large batches keeps its blocks.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(pool.make(1, backlog.constData(), 20000, record_bytes));
    EXPECT_GE(pool.kept_bytes(), size_t(backlog.size()));
}

// The receivers may hold a batch past the pool's end (shut-down): the batch
// stays readable and its block is freed when it is let go.
TEST(measure_batch_pool_test, a_batch_outlives_its_pool)
{
    app_measure_batch_ptr survivor;
    {
        measure_batch_pool pool;
        const QByteArray two = records(2, 'z');
        survivor = pool.make(1, two.constData(), 2, record_bytes);
        app_measure_batch_ptr released = pool.make(1, two.constData(), 2, record_bytes);
    }
    ASSERT_TRUE(survivor);
    EXPECT_EQ(survivor->data()[2 * record_bytes - 1], 'z');
    survivor.reset(); // no leak and no use after free under the sanitizers
}

} // namespace
