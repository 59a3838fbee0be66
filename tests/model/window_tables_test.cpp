/*
 * Checks the stored window tables byte by byte and then the coefficients that are derived from
 * them. The first tests read the resource files directly and compare them with their fixed line
 * layout, their symmetry and the window formulas. The later ones ask lock_in_math for a window of
 * N values and recompute the expected result from the 65536-line table, scaled so that the values
 * sum to 1. Where no table can serve the request the answer is a flat window of 1 / N, and the
 * last tests cover how derived windows are kept and copied.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QList>

#include <cmath>
#include <algorithm>
#include <numeric>
#include <string>

#include "model/lock_in_math.h"

namespace {

// Indexed by the window constants of lock_in_math, so the order here has to follow those
// constants; a swapped pair would compare one window with the table of another.
const char *const table_paths[] = {
    ":/constant/constant/Rectangular_Coefficient_65536.txt",
    ":/constant/constant/Blackman_Coefficient_65536.txt",
    ":/constant/constant/Hanning_Coefficient_65536.txt",
    ":/constant/constant/Hamming_Coefficient_65536.txt",
};

// The raw bytes, as stored (binary mode keeps the CR LF line ends).
QByteArray table_bytes(int window)
{
    // Not used again in this function: it is constructed first so that the resource path below can
    // be opened.
    lock_in_math loads_resources(true);
    QFile file(QString::fromLatin1(table_paths[window]));
    // A table that cannot be opened comes back as an empty array, which the size checks of the
    // callers report as a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray line_of(const QByteArray &bytes, int n)
{
    return bytes.mid(n * 24, 22);
}

} // namespace

TEST(window_tables, every_table_has_65536_lines_of_24_bytes_with_cr_lf)
{
    for (int window = 0; window < lock_in_math::window_count; ++window) {
        SCOPED_TRACE(table_paths[window]);
        const QByteArray bytes = table_bytes(window);
        // 65536 lines * 24 bytes. The fixed width is what lets a line be found by multiplication
        // instead of by searching for line ends.
        ASSERT_EQ(bytes.size(), 1572864);
        for (int n = 0; n < 65536; ++n) {
            const QByteArray line = bytes.mid(n * 24, 24);
            ASSERT_TRUE(line.endsWith("\r\n")) << "line " << n;
            // The first LF at offset 23 rules out an earlier line break, and the point at offset 1
            // leaves room for exactly one digit before it.
            ASSERT_EQ(line.indexOf('\n'), 23) << "line " << n;
            ASSERT_EQ(line.indexOf('.'), 1) << "line " << n;
            ASSERT_EQ(line.indexOf('-'), -1) << "line " << n;
        }
    }
}

TEST(window_tables, lines_match_the_documented_examples)
{
    struct example {
        int window;
        int line;
        const char *text;
    };
    const example examples[] = {
        {lock_in_math::hanning_window, 1, "0.00000000229801649931"},
        {lock_in_math::hanning_window, 0, "0.00000000000000000000"},
        {lock_in_math::hamming_window, 0, "0.08000000000000001554"},
        // Blackman's ends come out as tiny negatives and are written as zero.
        {lock_in_math::blackman_window, 0, "0.00000000000000000000"},
        {lock_in_math::blackman_window, 65535, "0.00000000000000000000"},
        {lock_in_math::rectangular_window, 0, "1.00000000000000000000"},
        {lock_in_math::rectangular_window, 65535, "1.00000000000000000000"},
    };
    for (const example &e : examples) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(line_of(table_bytes(e.window), e.line), QByteArray(e.text)) << table_paths[e.window];
    }
}

TEST(window_tables, tables_are_symmetric_and_peak_in_the_middle)
{
    for (int window = 1; window < lock_in_math::window_count; ++window) {
        SCOPED_TRACE(table_paths[window]);
        const QByteArray bytes = table_bytes(window);
        ASSERT_EQ(bytes.size(), 1572864);
        for (int n = 0; n < 65536; n += 97)
            EXPECT_NEAR(line_of(bytes, n).toDouble(), line_of(bytes, 65535 - n).toDouble(), 1e-15) << n;
        // The largest values sit at the two middle lines (M = 65535 is odd).
        EXPECT_NEAR(line_of(bytes, 32767).toDouble(), 1.0, 1e-8);
        EXPECT_LT(line_of(bytes, 16000).toDouble(), line_of(bytes, 32767).toDouble());
    }
}

// The 32768- and 4096-point tables are the same windows over their own
// length: lines of 24 bytes, symmetric over length - 1, each line equal to
// the formula at that point.
TEST(window_tables, shorter_tables_hold_each_window_over_their_own_length)
{
    // Same order as table_paths, because the window constant picks the name here too.
    const char *const names[] = {"Rectangular", "Blackman", "Hanning", "Hamming"};
    const auto formula = [](int window, int n, double M) {
        const double x = 2.0 * M_PI * n / M;
        switch (window) {
        // At the ends 0.42 - 0.5 + 0.08 can round to just below zero; the clamp matches tables
        // that hold no minus sign.
        case lock_in_math::blackman_window: return std::max(0.0, 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
        case lock_in_math::hanning_window: return 0.5 - 0.5 * std::cos(x);
        case lock_in_math::hamming_window: return 0.54 - 0.46 * std::cos(x);
        default: return 1.0;
        }
    };
    lock_in_math loads_resources(true);
    for (const int length : {32768, 4096}) {
        for (int window = 0; window < lock_in_math::window_count; ++window) {
            const QString path = QStringLiteral(":/constant/constant/%1_Coefficient_%2.txt")
                                     .arg(QLatin1String(names[window]))
                                     .arg(length);
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ASSERT_EQ(bytes.size(), length * 24);
            const double M = length - 1;
            for (int n = 0; n < length; n += 61) {
                ASSERT_EQ(bytes.mid(n * 24 + 22, 2), QByteArray("\r\n")) << n;
                EXPECT_NEAR(line_of(bytes, n).toDouble(), formula(window, n, M), 1e-15) << n;
                EXPECT_NEAR(line_of(bytes, n).toDouble(), line_of(bytes, length - 1 - n).toDouble(), 1e-15) << n;
            }
        }
    }
}

struct window_case {
    unsigned N;
    int window;
};

class window_coefficients_test : public ::testing::TestWithParam<window_case> {};

// Table-matching lengths take every (65536/N)-th line: N values summing to
// 1 whose shape is the table's.
TEST_P(window_coefficients_test, takes_every_stride_line_and_sums_to_one)
{
    const window_case c = GetParam();
    const lock_in_math math(true);
    const QVector<double> w = math.window_coefficients(c.N, c.window);
    ASSERT_EQ(w.size(), int(c.N));
    EXPECT_NEAR(std::accumulate(w.cbegin(), w.cend(), 0.0), 1.0, 1e-12);

    const QByteArray bytes = table_bytes(c.window);
    const unsigned stride = 65536 / c.N;
    double table_sum = 0.0;
    for (unsigned n = 0; n < c.N; ++n)
        table_sum += line_of(bytes, int(n * stride)).toDouble();
    // Compares 64 positions spread over the window. N has to be at least 64, since a smaller one
    // makes the step zero and the loop endless.
    for (unsigned n = 0; n < c.N; n += c.N / 64)
        EXPECT_DOUBLE_EQ(w[int(n)], line_of(bytes, int(n * stride)).toDouble() / table_sum) << n;
    EXPECT_DOUBLE_EQ(*std::max_element(w.cbegin(), w.cend()), w[int(c.N / 2)]);
}

INSTANTIATE_TEST_SUITE_P(table_lengths, window_coefficients_test,
                         ::testing::Values(window_case{4096, lock_in_math::hanning_window},
                                           window_case{8192, lock_in_math::blackman_window},
                                           window_case{16384, lock_in_math::hamming_window},
                                           window_case{32768, lock_in_math::hanning_window},
                                           window_case{65536, lock_in_math::blackman_window}),
                         [](const ::testing::TestParamInfo<window_case> &info) {
                             // Test names may hold only letters, digits and underscores, hence a
                             // form such as N4096_window2.
                             return "N" + std::to_string(info.param.N) + "_window" +
                                    std::to_string(info.param.window);
                         });

TEST(window_coefficients, hanning_4096_starts_at_zero_and_peaks_in_the_middle)
{
    const lock_in_math math(true);
    const QVector<double> w = math.window_coefficients(4096, 2);
    ASSERT_EQ(w.size(), 4096);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_NEAR(std::accumulate(w.cbegin(), w.cend(), 0.0), 1.0, 1e-12);
    const double largest = *std::max_element(w.cbegin(), w.cend());
    EXPECT_EQ(w[2048], largest);
    EXPECT_LT(w[1024], largest);
    EXPECT_LT(w[3072], largest);
}

TEST(window_coefficients, flat_window_where_there_is_no_usable_table)
{
    const lock_in_math loaded(true);
    const lock_in_math empty(false);
    struct flat_case {
        const lock_in_math *math;
        unsigned N;
        int window;
    };
    // Besides unknown window numbers and unloaded tables, this covers a length above 65536, where
    // the integer stride 65536 / 100000 would be 0.
    const flat_case cases[] = {
        {&loaded, 8192, 7},
        {&loaded, 8192, -1},
        {&loaded, 4096, lock_in_math::rectangular_window},
        {&loaded, 100000, lock_in_math::hanning_window}, // longer than the table
        {&empty, 4096, lock_in_math::rectangular_window},
        {&empty, 4096, lock_in_math::blackman_window},
        {&empty, 4096, lock_in_math::hanning_window},
        {&empty, 65536, lock_in_math::hamming_window},
    };
    for (const flat_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.N << " window " << c.window);
        const QVector<double> w = c.math->window_coefficients(c.N, c.window);
        ASSERT_EQ(w.size(), int(c.N));
        for (const double v : w)
            ASSERT_DOUBLE_EQ(v, 1.0 / c.N);
    }
}

// Lengths that do not divide the table spread over the whole table instead
// of taking its first N lines.
TEST(window_coefficients, other_lengths_span_the_whole_table)
{
    const lock_in_math math(true);
    for (const unsigned N : {1000u, 3000u, 40000u}) {
        SCOPED_TRACE(N);
        const QVector<double> w = math.window_coefficients(N, lock_in_math::hanning_window);
        ASSERT_EQ(w.size(), int(N));
        EXPECT_NEAR(std::accumulate(w.cbegin(), w.cend(), 0.0), 1.0, 1e-12);
        EXPECT_EQ(w[0], 0.0);
        // Taking just the first N lines would put the peak at the last index for 1000 and 3000,
        // and near 32767 for 40000, instead of at N / 2.
        const int top = int(std::max_element(w.cbegin(), w.cend()) - w.cbegin());
        EXPECT_NEAR(top, N / 2.0, 1.0);
        EXPECT_LT(w[int(N) - 1], w[top] * 1e-3);
    }
}

TEST(window_coefficients, zero_length_gives_no_values)
{
    EXPECT_TRUE(lock_in_math(true).window_coefficients(0, 1).isEmpty());
}

TEST(window_coefficients, panel_positions_translate_to_table_indexes)
{
    // The panel lists Hanning before Blackman, the reverse of the table order, so a position must
    // be translated before it selects a table. A position without an entry, such as 5, passes
    // through unchanged.
    const int expected[][2] = {{0, lock_in_math::rectangular_window},
                               {1, lock_in_math::hanning_window},
                               {2, lock_in_math::blackman_window},
                               {3, lock_in_math::hamming_window},
                               {5, 5}};
    for (const auto &e : expected)
        EXPECT_EQ(lock_in_math::window_of_panel_position(e[0]), e[1]) << e[0];
}

// Derived windows are kept: a second call hands out the same data.
TEST(window_coefficients, repeated_calls_share_one_derived_window)
{
    const lock_in_math math(true);
    const QVector<double> first = math.window_coefficients(16384, lock_in_math::blackman_window);
    const QVector<double> again = math.window_coefficients(16384, lock_in_math::blackman_window);
    // Shared data means the same memory block, not merely equal values. The next check shows that
    // the window counts as well as the length when a kept result is looked up.
    EXPECT_TRUE(first.isSharedWith(again));
    EXPECT_FALSE(first.isSharedWith(math.window_coefficients(16384, lock_in_math::hamming_window)));
}

TEST(window_coefficients, a_copy_made_before_loading_keeps_its_flat_windows)
{
    lock_in_math empty(false);
    // Derives a flat window before the copy is made. Loading must not let the copy go on using a
    // window kept from that time, nor change what the original returns.
    EXPECT_EQ(empty.window_coefficients(4096, lock_in_math::hanning_window)[0], 1.0 / 4096);
    lock_in_math loaded = empty;
    loaded.load_window_tables();
    EXPECT_EQ(loaded.window_coefficients(4096, lock_in_math::hanning_window)[0], 0.0);
    EXPECT_EQ(empty.window_coefficients(4096, lock_in_math::hanning_window)[0], 1.0 / 4096);
}
