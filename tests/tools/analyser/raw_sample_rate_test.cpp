#include "tools/analyser/raw_sample_rate.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct rate_case {
    double clock_hz;
    qint64 divider;
    std::optional<double> rate_hz;
};

// The rate that runs, not rounded to whole hertz.
TEST(raw_sample_rate, rate_is_the_clock_over_the_divider_and_invalid_without_a_valid_divider)
{
    const rate_case cases[] = {
        {4e6, 1, 4e6},
        {4e6, 8, 500000},
        {4e6, 131062, 4e6 / 131062}, // the "30.52 Hz" row: 30.5199 Hz, not 31
        {1e8, 3, 1e8 / 3},
        {5, 2, 2.5},
        {1, 3, 1.0 / 3},
        {4e6, 0, std::nullopt}, // a divider of 0 is no rate
        {4e6, -8, std::nullopt},
        {4e6, qint64(1) << 32, std::nullopt}, // no 32-bit divider
        {4e6, (qint64(1) << 32) - 1, 4e6 / 4294967295.0},
        {0, 8, std::nullopt},
    };
    for (const rate_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock_hz << " / " << c.divider);
        EXPECT_EQ(raw_sample_rate::rate_hz(c.clock_hz, c.divider), c.rate_hz);
        const std::optional<double> interval = raw_sample_rate::interval_s(c.clock_hz, c.divider);
        ASSERT_EQ(interval.has_value(), c.rate_hz.has_value());
        if (interval) {
            EXPECT_DOUBLE_EQ(*interval, 1.0 / *c.rate_hz);
        }
    }
}

struct divider_case {
    const char *rate_text;
    double clock_hz;
    std::optional<quint32> divider;
};

TEST(raw_sample_rate, a_listed_rate_gives_its_divider_or_none)
{
    const divider_case cases[] = {
        {"4 MHz", 4e6, 1u},
        {"500 kHz", 4e6, 8u},
        {"312.5 kHz", 4e6, 13u},       // 12.8 rounds up: no whole divider gives the rate
        {"976.6 Hz", 4e6, 4096u},      // 4095.8, not 4e6 / 977
        {"30.52 Hz", 4e6, 131062u},    // not 4e6 / 31
        {"1.192 Hz", 4e6, 3355705u},   // not 4e6 / 1
        {"0.4 Hz", 4e6, 10000000u},    // below whole hertz, yet a rate
        {"1 Hz", 4294967295.0, 4294967295u},
        {"1 Hz", 4294967296.0, std::nullopt}, // divider above 32 bits
        {"9 MHz", 4e6, std::nullopt},  // divider 0.44 rounds to 0
        {"0 Hz", 4e6, std::nullopt},
        {"fast", 4e6, std::nullopt},
        {"500 kHz", 0, std::nullopt},
    };
    for (const divider_case &c : cases) {
        SCOPED_TRACE(c.rate_text);
        EXPECT_EQ(raw_sample_rate::divider_of_rate_text(QString::fromLatin1(c.rate_text), c.clock_hz), c.divider);
    }
}

struct written_case {
    const char *rate_text;
    double rate_hz;
    bool given;
};

// To the digits the text is written with, half its last digit either way,
// and to four significant digits at least.
TEST(raw_sample_rate, a_listed_rate_gives_a_rate_to_the_digits_it_is_written_with)
{
    const written_case cases[] = {
        {"976.6 Hz", 976.5625, true},      {"976.6 Hz", 4e6 / 4094, false}, // 977.04 Hz
        {"1.95312 kHz", 1953.125, true},   {"1.95312 kHz", 1953.13, false},
        {"30.52 Hz", 4e6 / 131072, true},  {"30.52 Hz", 31, false},
        {"312.5 kHz", 4e6 / 13, false},    {"4 MHz", 4.0004e6, true}, // 4.000 MHz: zeros are dropped
        {"1 MHz", 4e6 / 3, false},
        {"fast", 4e6, false},
    };
    for (const written_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate_text << " " << c.rate_hz);
        EXPECT_EQ(raw_sample_rate::text_gives_rate(QString::fromLatin1(c.rate_text), c.rate_hz), c.given);
    }
}

} // namespace
