#include "tools/analyser/raw_sample_rate.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct rate_case {
    double clock_hz;
    qint64 divider;
    std::optional<double> rate_hz;
};

TEST(raw_sample_rate, rate_is_the_clock_over_the_divider_rounded_and_invalid_without_a_valid_divider)
{
    const rate_case cases[] = {
        {4e6, 1, 4e6},
        {4e6, 8, 500000},
        {1e8, 3, 33333333},    // 33333333.33 rounds down
        {5, 2, 3},             // 2.5 rounds away from zero
        {4e6, 0, std::nullopt}, // a divider of 0 is no rate
        {4e6, -8, std::nullopt},
        {4e6, qint64(1) << 32, std::nullopt}, // no 32-bit divider
        {0, 8, std::nullopt},
        {1, 3, std::nullopt}, // 0.33 Hz rounds to no rate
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
        {"312.5 kHz", 4e6, 13u}, // 12.8 rounds up
        {"1.192 Hz", 4e6, 4000000u},
        {"30.52 Hz", 4e6, 129032u},  // the rate taken as 31 Hz
        {"0.4 Hz", 4e6, std::nullopt},  // rounds to no rate
        {"9 MHz", 4e6, std::nullopt},   // divider 0.44 rounds to 0
        {"1 Hz", 1e10, std::nullopt},   // divider above 32 bits
        {"fast", 4e6, std::nullopt},
        {"500 kHz", 0, std::nullopt},
    };
    for (const divider_case &c : cases) {
        SCOPED_TRACE(c.rate_text);
        EXPECT_EQ(raw_sample_rate::divider_of_rate_text(QString::fromLatin1(c.rate_text), c.clock_hz), c.divider);
    }
}

} // namespace
