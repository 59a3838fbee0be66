/*
 * Pins the numeric results of lock_in_math's static helpers: phase and magnitude, bit fields of
 * 64-bit words, the wrapping clock counter, trigger dividers, filter bandwidth, scaling and ADC
 * decoding. Most tests run a table of inputs and compare exactly, so a change of precision or
 * rounding in a helper shows up as a failure. Edge inputs such as NaN, zero rates, negative zero
 * and integer limits sit in the same tables as ordinary values. The last test reads a small text
 * file back from a temporary folder.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/lock_in_math.h"

namespace {

constexpr uint64_t bit(int n)
{
    // The one is widened before the shift, since shifting a plain int by 32 or more is undefined;
    // n must stay within 0 to 63.
    return uint64_t(1) << n;
}

// A 32-bit half carrying a 24-bit ADC field in bits 8-31 (the low byte is noise).
constexpr uint64_t half_24(uint32_t field)
{
    return (uint64_t(field) << 8) | 0xABu;
}

} // namespace

TEST(lock_in_math, phase_uses_the_single_precision_degree_factor_and_folds)
{
    // The factor 180/pi rounded to float is slightly large, so pi/2 comes out as 90.00000105. Pi
    // becomes 180.0000021 and folds by 360 to -179.9999979. The sign of a zero y picks the side:
    // with x = -1, +0.0 gives +pi and -0.0 gives -pi.
    struct {
        double x, y, degrees;
    } const cases[] = {
        {0.0, -1.0, -90.00000105055241},
        {0.0, 1.0, 90.00000105055241},
        {-1.0, 0.0, -179.99999789889517}, // +pi scales past 180 and folds
        {-1.0, -0.0, 179.99999789889517},
        {1.0, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        EXPECT_EQ(lock_in_math::phase_degrees(c.x, c.y), c.degrees);
    }
    EXPECT_EQ(lock_in_math::magnitude(3.0, -4.0), 5.0);
}

TEST(lock_in_math, raw_word_value_uses_only_the_48_bit_field)
{
    EXPECT_EQ(lock_in_math::raw_to_value(0, 1e8), 0.0);
    EXPECT_EQ(lock_in_math::raw_to_value(0xFFFF000000000000ull, 1e8), 0.0);
    // The field is a fraction of 2^48: bit 47 alone is one half of the scale.
    EXPECT_EQ(lock_in_math::raw_to_value(bit(47), 1.0), 0.5);
    // Bit 46 is a quarter, so 0.25 * 2e8 = 5e7; bits 50 and 63 lie above the field and add
    // nothing.
    EXPECT_EQ(lock_in_math::raw_to_value(bit(63) | bit(50) | bit(46), 2e8), 5e7);
}

TEST(lock_in_math, raw_and_status_fields_pick_their_bits)
{
    // Bits 48 and 50 are clear and bit 49 is set, so a selector that reads a neighbouring flag
    // gives a different answer.
    const uint64_t word = bit(63) | (uint64_t(0x15) << 51) | bit(49) | 0x0000123456789ABCull;
    struct {
        int selector;
        // Selector 0 takes the low 48 bits for raw but the low 40 for status, which drops the
        // leading 0x12. Selectors outside the known fields, negative ones included, give 0.
        uint64_t raw, status;
    } const cases[] = {
        {0, 0x123456789ABCull, 0x3456789ABCull},
        {1, 0, 1},
        {2, 1, 0},
        {3, 0, 0},
        {4, 0x15, 0},
        {5, 0, 0},
        {-1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(lock_in_math::raw_field(word, c.selector), c.raw);
        EXPECT_EQ(lock_in_math::status_field(word, c.selector), c.status);
    }
    EXPECT_EQ(lock_in_math::raw_flag_bit48(word), 0u);
    EXPECT_EQ(lock_in_math::raw_flag_bit49(word), 1u);
    EXPECT_EQ(lock_in_math::raw_flag_bit50(bit(50)), 1u);
    EXPECT_EQ(lock_in_math::raw_sign_bit(word), 1u);
    EXPECT_EQ(lock_in_math::raw_clock_count(word), 0x3456789ABCull);
}

TEST(lock_in_math, clock_delta_wraps_the_40_bit_counter)
{
    // The difference is taken modulo 2^40. From 2^40 - 1 to 5 is one tick to reach 0 and five
    // more, 6 in all; from 100 back to 50 counts as 2^40 - 50 ticks, not as a negative time.
    struct {
        uint64_t earlier, later;
        double clock_hz, seconds;
    } const cases[] = {
        {bit(40) - 1, 5, 1.0, 6.0},
        {5, 5, 1.0, 0.0},
        {0, 10, 0.0, 0.0},              // no clock known
        {0, 10, -5.0, 0.0},
        {bit(63) | 10, bit(45) | 30, 4.0, 5.0}, // bits above the counter are ignored
        {100, 50, 1.0, double(bit(40) - 50)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.earlier << " -> " << c.later);
        EXPECT_EQ(lock_in_math::clock_delta_seconds(c.earlier, c.later, c.clock_hz), c.seconds);
    }
    EXPECT_EQ(lock_in_math::clock_delta_ticks(double(bit(40) - 1), 5.0), 6.0);
    // Both ends are truncated before subtracting: 12 - 7 = 5, where the plain difference would be
    // 4.3.
    EXPECT_EQ(lock_in_math::clock_delta_ticks(7.9, 12.2), 5.0);
    // Values outside the counter's range must not be undefined conversions.
    EXPECT_EQ(lock_in_math::clock_delta_ticks(-1.0, 5.0), 5.0);
    // NaN counts as tick 0, as does the negative start above.
    EXPECT_EQ(lock_in_math::clock_delta_ticks(std::nan(""), 5.0), 5.0);
    EXPECT_DOUBLE_EQ(lock_in_math::ticks_to_seconds(250, 1000.0), 0.25);
}

TEST(lock_in_math, trigger_divider_packs_htsi_low_and_htdl_high)
{
    // The low word is clock/rate truncated: 1e8 / 9 gives 11111111. The high words fit rate/20 +
    // 0.5 truncated, with a minimum of 1: 1000 Hz gives 50.5 and so 50.
    struct {
        double rate_hz, clock_hz;
        uint32_t low, high;
    } const cases[] = {
        {1000.0, 1e8, 100000, 50},
        {9.0, 1e8, 11111111, 1}, // trunc(0.95) is 0, which becomes 1
        {10.0, 1e8, 10000000, 1},
        {3.0, 1e8, 33333333, 1},
        {1e6, 1e8, 100, 50000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate_hz);
        const uint64_t packed = lock_in_math::rate_to_trigger_divider(c.rate_hz, c.clock_hz);
        // The narrowing cast keeps bits 0-31; the shift below brings down bits 32-63.
        EXPECT_EQ(uint32_t(packed), c.low);
        EXPECT_EQ(uint32_t(packed >> 32), c.high);
    }
    // A rate of 0 or NaN must not reach an undefined float-to-integer conversion.
    EXPECT_EQ(lock_in_math::rate_to_trigger_divider(0.0, 1e8) >> 32, 1u);
    // Just the high word is pinned for these rates; what the low word holds is left open.
    EXPECT_EQ(lock_in_math::rate_to_trigger_divider(std::nan(""), 1e8) >> 32, 1u);

    EXPECT_EQ(lock_in_math::divider_to_rate(1000, 1e8), 1e5);
    // A zero divider yields infinity, so callers of divider_to_rate have to expect a non-finite
    // rate.
    EXPECT_TRUE(std::isinf(lock_in_math::divider_to_rate(0, 1e8)));
}

// No valid rate, no divider: nothing may reach the instrument for a rate at
// or below 0, a divider of 0 (rate above the clock) or one past 32 bits.
TEST(lock_in_math, valid_trigger_divider_refuses_rates_without_a_32_bit_divider)
{
    using rounding = lock_in_math::divider_rounding;
    struct {
        double rate_hz, clock_hz;
        // Affects the low word alone: 1e8 / 166667 is about 599.9988, which truncates to 599 and
        // rounds to 600, while the high word stays 8333.
        rounding how;
        bool valid;
        uint32_t low, high;
    } const cases[] = {
        {1000.0, 1e8, rounding::truncate, true, 100000, 50},
        {166667.0, 1e8, rounding::truncate, true, 599, 8333},
        {166667.0, 1e8, rounding::nearest, true, 600, 8333},
        {1e8, 1e8, rounding::truncate, true, 1, 5000000},
        {0.0, 1e8, rounding::truncate, false, 0, 0},
        {-1.0, 1e8, rounding::truncate, false, 0, 0},
        {std::nan(""), 1e8, rounding::truncate, false, 0, 0},
        {std::numeric_limits<double>::infinity(), 1e8, rounding::truncate, false, 0, 0},
        {2e8, 1e8, rounding::truncate, false, 0, 0},                       // divider 0
        {1.0, 4294967296.0, rounding::truncate, false, 0, 0},     // exactly 2^32
        {0.5, 4294967296.0, rounding::nearest, false, 0, 0},
        {1.0, 4294967295.0, rounding::truncate, true, 4294967295u, 1}, // the last one
        {1000.0, 0.0, rounding::truncate, false, 0, 0},                     // no clock
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate_hz);
        const std::optional<uint64_t> packed = lock_in_math::valid_trigger_divider(c.rate_hz, c.clock_hz, c.how);
        // Fatal, so a wrong refusal ends the test before the empty optional is dereferenced below.
        ASSERT_EQ(packed.has_value(), c.valid);
        if (!packed)
            continue;
        EXPECT_EQ(uint32_t(*packed), c.low);
        EXPECT_EQ(uint32_t(*packed >> 32), c.high);
    }
}

TEST(lock_in_math, filter_bandwidth_uses_the_documented_factors)
{
    // For kinds 1 and 2 the result is a factor chosen by index, divided by the time constant: 0.25
    // / 0.1 = 2.5 and 0.1024 / 0.01 = 10.24. The last row shows that an index past the factors
    // does no harm when the kind uses none.
    struct {
        double time_constant_s;
        uint8_t index;
        int kind;
        double hz;
    } const cases[] = {
        {0.1, 0, 1, 2.5},
        {0.1, 7, 2, 0.479},
        {0.1, 2, 1, 0.937}, // 0.0937 as written, not 0.09375
        {0.01, 1, 2, 10.24},
        {0.1, 3, 3, 0.1},   // any other kind gives the time constant back
        {0.1, 9, 0, 0.1},
    };
    for (const auto &c : cases) {
        // The index is cast because a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "index " << int(c.index) << " kind " << c.kind);
        EXPECT_DOUBLE_EQ(lock_in_math::filter_bandwidth(c.time_constant_s, c.index, c.kind), c.hz);
    }
    // Indexes run from 0 to 7 for both kinds; 8 and above give NaN, not a value from beyond the
    // factors.
    EXPECT_TRUE(std::isnan(lock_in_math::filter_bandwidth(0.1, 8, 1)));
    EXPECT_TRUE(std::isnan(lock_in_math::filter_bandwidth(0.1, 255, 2)));
}

TEST(lock_in_math, output_and_rms_scaling)
{
    EXPECT_DOUBLE_EQ(lock_in_math::scaled_output_value(5.0, 10.0, 20.0, 2.0, 10.0), 14.0);
    EXPECT_EQ(lock_in_math::rms_to_peak(1.0), 1.4142135623730951);
    EXPECT_EQ(lock_in_math::to_peak(2.0), 2.8284271247461903);
    EXPECT_DOUBLE_EQ(lock_in_math::to_rms(1.4142135623730951), 1.0);
    // As a double the largest int64 rounds to 2^63, so it reaches the full 6*sqrt(2), the same
    // size as the most negative word below.
    EXPECT_DOUBLE_EQ(lock_in_math::signed_word_to_value(std::numeric_limits<int64_t>::max()),
                     8.48528137423857);
    // The most negative word has no positive twin; it still scales to -6*sqrt(2).
    EXPECT_DOUBLE_EQ(lock_in_math::signed_word_to_value(std::numeric_limits<int64_t>::min()),
                     -8.48528137423857);
}

TEST(lock_in_math, count_gap_compares_without_overflow)
{
    // At a rate of 1e6 the limit is 250 counts and counts as exceeded when reached; the order of a
    // and b does not matter. The two int32 extremes lie 2^32 - 1 apart, which a 32-bit subtraction
    // cannot hold.
    struct {
        int32_t a, b;
        double rate;
        bool exceeds;
    } const cases[] = {
        {0, 250, 1e6, true},
        {0, 249, 1e6, false},
        {250, 0, 1e6, true},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1e6, true},
        {0, 1000000, 0.0, false}, // no rate: the gap is never reached
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(lock_in_math::count_gap_exceeds(c.a, c.b, c.rate), c.exceeds);
    }
}

TEST(lock_in_math, adc_24_bit_fields_decode_as_ones_complement)
{
    // With the top bit set, the magnitude is the inverted field: 0x800000 inverts to 0x7FFFFF,
    // 8388607 steps of 3/8388607, giving -3. Plain two's complement would go one step further and
    // would have no negative zero.
    struct {
        uint32_t field;
        double value;
        bool negative;
    } const cases[] = {
        {0x800000, -3.0, true},  // the most negative field
        {0x7FFFFF, 3.0, false},
        {0xFFFFFF, -0.0, true},  // ones' complement negative zero
        {0x000000, 0.0, false},
        {0x000001, 3.57627911284913e-07, false},
        {0xFFFFFE, -3.57627911284913e-07, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // The same field fills both halves, so one expected value serves both results of the
        // untyped decoder and of the typed one with type 2.
        const uint64_t word = half_24(c.field) | (half_24(c.field) << 32);
        const Eigen::Vector2d both = lock_in_math::decode_adc_pair_24(word);
        const Eigen::Vector2d typed = lock_in_math::decode_adc_pair(word, {2, 2});
        for (double v : {both[0], both[1], typed[0], typed[1]}) {
            EXPECT_EQ(v, c.value);
            // -0.0 compares equal to 0.0, so the sign needs its own check.
            EXPECT_EQ(std::signbit(v), c.negative);
        }
    }
}

TEST(lock_in_math, adc_16_and_14_bit_fields_decode_in_single_precision)
{
    // The 14-bit encoding takes bit 13 as its sign: 0x2000 inverts within 14 bits to 8191, giving
    // -8191 * 7/65536. With bit 13 clear the upper bits still count, so 0x4001 is 16385 * 7/65536.
    struct {
        uint16_t field;
        int type; // quad type: 0 is the 14-bit encoding
        double value;
        bool negative;
    } const cases[] = {
        {0x8000, 1, -10.239686965942383, true}, // -32767 * 0.0003125f
        {0xFFFF, 1, -0.0, true},
        {0x0001, 1, 0.0003124999930150807, false},
        {0x7FFF, 1, 10.239686965942383, false},
        {0x2000, 0, -0.8748931884765625, true}, // -8191 * 7/65536
        {0x4001, 0, 1.7501068115234375, false}, // bit 13 clear: the whole 16-bit field
        {0x3FFF, 0, -0.0, true},
        {0x0000, 0, 0.0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // Multiplying by a one in each 16-bit lane copies the field into all four; a field below
        // 2^16 cannot carry into the next lane.
        const uint64_t word = uint64_t(c.field) * 0x0001000100010001ull;
        const Eigen::Vector4d quad = lock_in_math::decode_adc_quad(word, {c.type, c.type, c.type, c.type});
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(quad[k], c.value);
            EXPECT_EQ(std::signbit(quad[k]), c.negative);
        }
        // The 16-bit decoders take no 14-bit type, so their results match the table for type 1
        // rows alone.
        if (c.type == 1) {
            EXPECT_EQ(lock_in_math::decode_adc_quad_16(word)[2], c.value);
            // the pair form reads bits 16-31 of each half with any type but 2
            const Eigen::Vector2d pair = lock_in_math::decode_adc_pair(word, {1, 0});
            EXPECT_EQ(pair[0], c.value);
            EXPECT_EQ(pair[1], c.value);
        }
    }
}

TEST(lock_in_math, adc_decoders_take_each_field_from_its_own_bits)
{
    // low half: 24-bit field 0x800000; high half: bits 48-63 hold 0x8000,
    // bits 32-47 hold 0x1234, which the 16-bit pair form must ignore
    const uint64_t word = half_24(0x800000) | (uint64_t(0x80001234) << 32);
    // The first type belongs to the low half and the second to the high half; swapping either the
    // types or the halves changes both results.
    const Eigen::Vector2d pair = lock_in_math::decode_adc_pair(word, {2, 1});
    EXPECT_EQ(pair[0], -3.0);
    EXPECT_EQ(pair[1], -10.239686965942383);

    // From the lowest lane up: 0x4001, 0x2000, 0x0001 and 0xFFFF. Each decodes to a different
    // value, so exchanged lanes are noticed.
    const uint64_t fields = 0x4001ull | (0x2000ull << 16) | (0x0001ull << 32) | (0xFFFFull << 48);
    const Eigen::Vector4d quad = lock_in_math::decode_adc_quad(fields, {0, 0, 1, 1});
    EXPECT_EQ(quad[0], 1.7501068115234375);
    EXPECT_EQ(quad[1], -0.8748931884765625);
    EXPECT_EQ(quad[2], 0.0003124999930150807);
    // 0xFFFF is negative zero in the 16-bit encoding, which an equality check could not tell from
    // +0.0.
    EXPECT_TRUE(std::signbit(quad[3]));

    // A type list shorter than the fields reads the missing ones as 16-bit.
    EXPECT_EQ(lock_in_math::decode_adc_pair(word, {})[1], -10.239686965942383);
    // The lane holding 0x2000 tells the encodings apart: about 2.56 as 16-bit, about -0.875 as
    // 14-bit.
    EXPECT_EQ(lock_in_math::decode_adc_quad(fields, {0})[1], double(float(0x2000) * 0.0003125f));
}

TEST(lock_in_math, read_text_file_stops_at_the_first_nul_and_reads_latin1)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("table.txt"));
    QFile file(path);
    // Opened without text mode, so the \r\n reaches the disk unchanged on every platform.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    static const char content[] = "0.5\r\ncaf\xe9\0tail";
    // sizeof keeps the embedded NUL and the tail after it, which strlen would cut off; the minus
    // one drops the literal's own terminator.
    file.write(content, sizeof content - 1);
    // Closing flushes the buffered bytes before the file is read by path.
    file.close();

    EXPECT_EQ(lock_in_math::read_text_file(path), QString::fromUtf8("0.5\r\ncaf\u00e9"));
    // A missing file reads as an empty string, so a caller cannot tell it from an empty file by
    // the result.
    EXPECT_TRUE(lock_in_math::read_text_file(dir.filePath(QStringLiteral("missing.txt"))).isEmpty());
}
