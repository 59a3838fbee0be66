/*
 * Checks the measurement function with captures whose results can be worked out by hand: a 1 kHz
 * sine on an offset and a constant level. Kinds are passed as numbers, and the results come back
 * as value and unit pairs in the order of the request, so the tests pick them by position. A kind
 * that is not known shortens the result, while a kind that lacks its sample rate keeps its place
 * with an invalid value.
 */
#include "tools/oscilloscope/scope_measurements.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// 8192 samples at 500 kHz of 0.1 V + 0.5 V sin(2 pi 1 kHz t).
QVector<double> offset_sine()
{
    // One period is 500000 / 1000 = 500 samples, so 8192 samples hold 16.384 periods. The part
    // period left over shifts the plain mean a little, which is why the mean gets a tolerance of
    // 0.02 V.
    QVector<double> s(8192);
    for (int i = 0; i < s.size(); ++i)
        s[i] = 0.1 + 0.5 * std::sin(2 * pi * 1000.0 * i / 500000.0 + 0.3);
    return s;
}

TEST(scope_measurements, every_kind_measures_the_whole_capture_in_its_unit)
{
    const QList<int> all_kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const scope_measurements::measurement_list volts =
        scope_measurements::compute(all_kinds, offset_sine(), 500000.0, 0, false);
    // Indexed by kind number, which works because all_kinds counts up from 0. The Vrms entry is
    // the sine alone, 0.5 / sqrt(2) = 0.3536; with the 0.1 V offset it would be 0.3674.
    const struct {
        double value;
        double tolerance;
        const char *unit;
    } expected[] = {
        {1000, 1, "Hz"},       {1e-3, 1e-6, "s"},    {5e-4, 5e-7, "s"},    {0.1, 0.02, "V"}, {1 / std::sqrt(8.0), 1e-4, "Vrms"},
        {0.5, 1e-4, "V"},      {1.0, 1e-4, "V"},     {0.6, 1e-4, "V"},     {-0.4, 1e-4, "V"},
    };
    ASSERT_EQ(volts.size(), 9);
    for (int i = 0; i < volts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(volts[i].first.toDouble(), expected[i].value, expected[i].tolerance);
        EXPECT_EQ(volts[i].second, expected[i].unit);
    }
    const scope_measurements::measurement_list amperes =
        scope_measurements::compute({0, 3, 4, 8}, offset_sine(), 500000.0, 1, true);
    QStringList units;
    for (const auto &measured : amperes)
        units << measured.second;
    EXPECT_EQ(units, QStringList({"Hz", "A", "Arms", "A"}));
    EXPECT_NEAR(amperes[0].first.toDouble(), 1000, 1); // falling crossings
}

TEST(scope_measurements, unknown_kinds_add_nothing_and_no_rate_leaves_the_timed_kinds_without_value)
{
    const scope_measurements::measurement_list two = scope_measurements::compute({3, 9, 5}, offset_sine(), 5e5, 0, false);
    ASSERT_EQ(two.size(), 2);
    EXPECT_NEAR(two[0].first.toDouble(), 0.1, 0.02);
    EXPECT_NEAR(two[1].first.toDouble(), 0.5, 1e-4);

    // Without a rate the frequency and both times are invalid, but the peak-to-peak value needs
    // only the samples and is still measured.
    const scope_measurements::measurement_list no_rate =
        scope_measurements::compute({0, 1, 2, 6}, offset_sine(), std::nullopt, 0, false);
    ASSERT_EQ(no_rate.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(no_rate[i].first.isValid()) << i;
    EXPECT_NEAR(no_rate[3].first.toDouble(), 1.0, 1e-4);

    EXPECT_TRUE(scope_measurements::compute({}, offset_sine(), 5e5, 0, false).isEmpty());
}

TEST(scope_measurements, a_flat_capture_has_no_frequency_and_an_infinite_period)
{
    const QVector<double> flat(64, 0.25);
    const scope_measurements::measurement_list measured = scope_measurements::compute({0, 1, 2, 4, 6}, flat, 5e5, 0, false);
    EXPECT_EQ(measured[0].first.toDouble(), 0);
    EXPECT_TRUE(std::isinf(measured[1].first.toDouble()));
    EXPECT_TRUE(std::isinf(measured[2].first.toDouble()));
    EXPECT_EQ(measured[3].first.toDouble(), 0);
    EXPECT_EQ(measured[4].first.toDouble(), 0);
}

} // namespace
