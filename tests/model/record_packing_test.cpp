/*
 * Fixes the byte layout that lock_in_math uses for measurement records and for lists of series.
 * Records are packed into a byte array, checked at chosen offsets and unpacked again, while series
 * lists go through a stream of counts followed by pairs. Sizes that do not divide into whole
 * records, and streams whose counts do not match their bytes, must yield empty results. Targets
 * often hold old content on purpose, so that a result which is appended instead of replaced shows
 * up.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <cstring>
#include <iterator>
#include <limits>

#include "model/lock_in_math.h"
#include "tests/common/record_vector.h"

namespace {

// The values depend on n so that records in a wrong order compare unequal. Value initialisation
// zeroes the fields not set here, which gives the later memcmp known bytes.
rxy_measure_info_t demod_record(int n)
{
    rxy_measure_info_t record{};
    record.r[0] = 1.5 * n;
    record.theta[7] = -90.0 + n;
    record.osc_flag[1] = uint16_t(n);
    record.timestamp = 0xFFFFFFFFFFull - uint64_t(n);
    record.status_bit = uint8_t(n & 1);
    return record;
}

// Takes int because a braced list of char would reject 0xFF as a narrowing conversion where char
// is signed; the cast keeps the low eight bits.
QByteArray bytes_of(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Collects the warnings logged while it lives.
class warning_capture
{
public:
    // Installing a handler returns the one it replaces, which is kept so that the destructor can
    // put it back. The shared list is cleared so that texts from an earlier capture do not count.
    warning_capture() : previous(qInstallMessageHandler(&warning_capture::handle)) { texts().clear(); }
    ~warning_capture() { qInstallMessageHandler(previous); }
    // A Qt message handler is a plain function pointer with no object attached, so the texts live
    // in one static list that all instances share.
    static QStringList &texts()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Messages of other types are dropped while the capture lives, since the previous handler
        // is not called.
        if (type == QtWarningMsg)
            texts().append(text);
    }
    QtMessageHandler previous;
};

} // namespace

TEST(record_packing, demodulator_records_round_trip_as_445_byte_blocks)
{
    const QVector<rxy_measure_info_t> records = record_vector({demod_record(1), demod_record(2), demod_record(3)});
    QByteArray packed;
    lock_in_math::pack_xy_records(records, packed);
    ASSERT_EQ(packed.size(), 1335);
    // second record's time stamp at 445 + 436, little-endian
    EXPECT_EQ(quint8(packed[445 + 436]), 0xFD);
    // The last byte of the second 445-byte block; n = 2 is even, so status_bit is 0.
    EXPECT_EQ(quint8(packed[445 + 444]), 0);

    const warning_capture warnings;
    QVector<rxy_measure_info_t> back;
    lock_in_math::unpack_xy_records(packed, back);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(std::memcmp(back.constData(), records.constData(), 1335), 0);
    // No bytes count as zero whole records, so this must not log a warning, unlike the sizes
    // below.
    lock_in_math::unpack_xy_records(QByteArray(), back);
    EXPECT_TRUE(warnings.texts().isEmpty());

    // A size that is not a whole number of records gives none, and says why.
    for (int size : {1334, 1336, 1}) {
        SCOPED_TRACE(size);
        // Three records take 1335 bytes. left() cuts to 1334 or 1, but cannot lengthen, so
        // leftJustified() adds the zero byte that makes 1336.
        lock_in_math::unpack_xy_records(packed.left(size).leftJustified(size, '\0'), back);
        EXPECT_TRUE(back.isEmpty());
        EXPECT_EQ(warnings.texts(), QStringList{"QByteArray size is not aligned with rxy_measure_info_t"});
        // The list must be emptied each round because the check expects exactly one warning.
        warnings.texts().clear();
    }
}

TEST(record_packing, pairs_and_sweep_points_unpack_only_whole_records)
{
    QVector<scope_measure_info_t> pairs;
    lock_in_math::unpack_adc_samples(QByteArray(32, '\0'), pairs);
    EXPECT_EQ(pairs.size(), 2);
    // 33 bytes are two 16-byte pairs and one byte over; the two pairs left from the previous call
    // must go as well.
    lock_in_math::unpack_adc_samples(QByteArray(33, '\0'), pairs);
    EXPECT_TRUE(pairs.isEmpty());

    QVector<sweep_measure_info_t> points;
    lock_in_math::unpack_sweep_records(QByteArray(880, '\0'), points);
    EXPECT_EQ(points.size(), 2);
    // 445 bytes is one whole demodulator record but not a multiple of the 440-byte sweep point, so
    // it gives nothing.
    lock_in_math::unpack_sweep_records(QByteArray(445, '\0'), points);
    EXPECT_TRUE(points.isEmpty());
    lock_in_math::unpack_sweep_records(QByteArray(), points);
    EXPECT_TRUE(points.isEmpty());
}

TEST(record_packing, pairs_are_two_little_endian_doubles)
{
    const QVector<scope_measure_info_t> pairs{{0.25, -2.0}, {1e3, 0.0}};
    QByteArray packed;
    lock_in_math::pack_adc_samples(pairs, packed);
    ASSERT_EQ(packed.size(), 32);
    // 0.25 is 0x3FD0000000000000 and -2.0 is 0xC000000000000000, each stored with its lowest byte
    // first.
    EXPECT_EQ(packed.left(16), bytes_of({0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}));

    sweep_measure_info_t point{};
    point.timestamp = 42;
    // packed still holds the 32 bytes from above; a size of 440 rather than 472 shows that packing
    // replaces them.
    lock_in_math::pack_sweep_records(record_vector({point}), packed);
    ASSERT_EQ(packed.size(), 440);
    EXPECT_EQ(quint8(packed[432]), 42);
}

TEST(record_packing, packing_nothing_leaves_the_target_as_it_was)
{
    QByteArray packed;
    lock_in_math::pack_adc_samples({}, packed);
    EXPECT_TRUE(packed.isEmpty());
    lock_in_math::pack_xy_records({}, packed);
    lock_in_math::pack_sweep_records({}, packed);
    EXPECT_TRUE(packed.isEmpty());
}

TEST(record_packing, one_series_of_one_pair_is_a_24_byte_stream)
{
    QByteArray stream;
    lock_in_math::serialize_series_lists({{{5, 0.25}}}, stream);
    EXPECT_EQ(stream, bytes_of({1, 0, 0, 0,                        // one series
                                1, 0, 0, 0,                        // one pair
                                5, 0, 0, 0, 0, 0, 0, 0,            // tick 5
                                0, 0, 0, 0, 0, 0, 0xD0, 0x3F}));   // 0.25
}

TEST(record_packing, series_lists_round_trip)
{
    const lock_in_math::series_list cases[] = {
        {},
        {{{7, -1.5}}, {}},
        {{{1, 0.5}, {-2, 1e300}}, {{std::numeric_limits<qint64>::min(), 3.25}}, {}},
    };
    // The stream takes 4 bytes for the series count, then 4 per series for its pair count and 16
    // per pair. The second case is 4 + (4 + 16) + 4 = 28.
    const int sizes[] = {4, 28, 4 + 4 + 32 + 4 + 16 + 4};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        QByteArray stream("stale");
        lock_in_math::serialize_series_lists(cases[i], stream);
        EXPECT_EQ(stream.size(), sizes[i]);
        lock_in_math::series_list back{{{9, 9.0}}};
        lock_in_math::deserialize_series_lists(stream, back);
        EXPECT_EQ(back, cases[i]);
    }
}

TEST(record_packing, damaged_series_stream_gives_an_empty_list)
{
    // The third stream announces two pairs but carries the 16 bytes of only one, so even the
    // complete pair must not be returned.
    const QByteArray cases[] = {
        bytes_of({0xFF, 0xFF, 0xFF, 0x7F}),                // two billion series, no bytes
        bytes_of({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),    // negative pair count
        bytes_of({1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F}),
        bytes_of({2, 0, 0}),                               // cut inside the count
        QByteArray(),
    };
    for (const QByteArray &stream : cases) {
        SCOPED_TRACE(stream.toHex().constData());
        lock_in_math::series_list back{{{9, 9.0}}};
        lock_in_math::deserialize_series_lists(stream, back);
        EXPECT_TRUE(back.isEmpty());
    }
}
