/*
 * Checks that batch_records() copies records out of a batch only if the batch is of the asked kind
 * and its byte size covers count times the record size. Each case builds a valid batch with
 * make_measure_batch(), then alters its count or size and compares what comes out with the source
 * bytes. A refused batch gives an empty vector, not the part that would fit.
 */
#include "link/app_measure_signal_info_t.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>

namespace {

// Records whose bytes count up, so a copy shows where it was taken from.
QByteArray counting_bytes(int size)
{
    // The cast keeps the low eight bits. Since 7 is odd, the pattern repeats only after 256 bytes,
    // so a copy from a slightly wrong offset differs.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 1);
    return bytes;
}

template <typename record_type>
QByteArray bytes_of(const QVector<record_type> &records)
{
    return QByteArray(reinterpret_cast<const char *>(records.constData()), records.size() * int(sizeof(record_type)));
}

// A batch as allocated, plus the changes made to its header fields afterwards; the memory behind
// it stays the same.
struct batch_case {
    const char *what;
    int32_t type;
    int records_in_block;
    uint32_t count; // 0: as allocated
    int size_change;
    int taken; // records copied out
};

template <typename record_type>
void check_cases(int32_t own_type, const char *kind)
{
    // A kind that differs from the one under test, whichever that is.
    const int32_t other_type = own_type == app_measure_signal_info_t::type_demodulator
                                   ? app_measure_signal_info_t::type_raw_sample
                                   : app_measure_signal_info_t::type_demodulator;
    const batch_case cases[] = {
        {"whole batch", own_type, 3, 0, 0, 3},
        {"more bytes than the count needs", own_type, 3, 2, 0, 2},
        {"one byte short of count x size", own_type, 3, 0, -1, 0},
        {"batch of another kind", other_type, 3, 0, 0, 0},
    };
    for (const batch_case &c : cases) {
        const QByteArray block = counting_bytes(c.records_in_block * int(sizeof(record_type)));
        app_measure_batch_ptr batch =
            make_measure_batch(c.type, block.constData(), std::size_t(c.records_in_block), sizeof(record_type));
        ASSERT_FALSE(batch.isNull());
        if (c.count)
            batch->count = c.count;
        // The sum is made in 64 signed bits so that -1 can be subtracted from an unsigned size.
        // One byte short of three records must give none, not two.
        batch->size = uint32_t(int64_t(batch->size) + c.size_change);
        const QVector<record_type> records = batch_records<record_type>(batch);
        EXPECT_EQ(records.size(), c.taken) << kind << ": " << c.what;
        // With taken = 0 both sides are empty; with 2 the first two records must match byte for
        // byte.
        EXPECT_EQ(bytes_of(records), block.left(c.taken * int(sizeof(record_type)))) << kind << ": " << c.what;
    }
    EXPECT_TRUE(batch_records<record_type>(app_measure_batch_ptr()).isEmpty()) << kind << ": null batch";
}

TEST(batch_records, copies_whole_batches_of_its_kind_only)
{
    check_cases<rxy_measure_info_t>(app_measure_signal_info_t::type_demodulator, "demodulator records");
    check_cases<scope_measure_info_t>(app_measure_signal_info_t::type_raw_sample, "raw samples");
    check_cases<sweep_measure_info_t>(app_measure_signal_info_t::type_sweep_point, "sweep points");
}

// 9651908 x 445 wraps to 131764 in 32 bits, below the 297 records' size: a
// 32-bit check would copy nine million records out of a 132 kB block.
TEST(batch_records, a_count_whose_size_wraps_in_32_bits_takes_nothing)
{
    const QByteArray block = counting_bytes(297 * 445);
    app_measure_batch_ptr batch = make_measure_batch(app_measure_signal_info_t::type_demodulator,
                                                     block.constData(), 297, sizeof(rxy_measure_info_t));
    ASSERT_FALSE(batch.isNull());
    batch->count = 9651908;
    // Guards the test's own setup: the wrapped 131764 must not exceed the real 297 x 445 = 132165,
    // or a 32-bit check would refuse the batch too and the test would prove nothing.
    ASSERT_GE(batch->size, uint32_t(batch->count * 445u));
    EXPECT_TRUE(batch_records<rxy_measure_info_t>(batch).isEmpty());
}

} // namespace
