/*
 * Feeds single values to numeric tiles and compares the resulting texts and bar rectangles with
 * fixed expectations. A tile is created by the tools, appended to a one-tile chain and updated
 * through that chain, so the tests follow the path from a number to the labels. The quantity code
 * picks caption, unit and bar style, while the value picks the prefix. Further tests cover the
 * captions at the edges of the code groups and call the text formatters directly on bare labels.
 */
#include "toolkit/lock_in_numeric_monitor_tools.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRect>
#include <QWidget>

#include <cmath>
#include <limits>
#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup on QRect, so it has to stay in the
// global namespace; moved into the unnamed namespace below, it would no longer be picked up for
// failure messages.
void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

namespace {

using tools = lock_in_numeric_monitor_tools;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// Differs from a zero reading's bar, which has width 0 but height 15: comparing whole rectangles
// tells a bar that is unused from one that is merely empty.
const QRect collapsed(125, 66, 0, 0);

QRect right_of_zero(int width)
{
    return {125, 66, width, 15};
}

// The bar grows away from the zero line at x = 125, so its left edge moves: width 30 gives x = 95
// and still ends at 125.
QRect left_of_zero(int width)
{
    return {125 - width, 66, width, 15};
}

// Hertz bars start at x = 5, 120 px before the zero line, so a width of 120 fills exactly the left
// half and the remainder goes to the second bar.
QRect from_left_edge(int width)
{
    return {5, 66, width, 15};
}

// One tile of the given code in a chain of its own, fed one value.
struct single_tile {
    // Declared before the head so that it is destroyed after it: the records go first and the tile
    // widgets are still alive at that point.
    QWidget area;
    std::unique_ptr<numeric_unit_t> head = std::make_unique<numeric_unit_t>();
    // Borrowed from the chain, which owns the record through the head; valid as long as this
    // struct.
    numeric_unit_t *unit = nullptr;

    single_tile(int code, double range_minimum_hz = 0, double range_maximum_hz = 5e6)
    {
        head->x = -255;
        head->y = 10;
        auto created = tools::create_numeric_unit(code, &area);
        created->range_minimum_hz = range_minimum_hz;
        created->range_maximum_hz = range_maximum_hz;
        // The limits are set before this call because the chain takes over the record here. The
        // returned pointer is the new last record, which is what the update expects.
        unit = tools::append_numeric_unit(std::move(created), head.get());
    }

    void show(double value, bool current) { tools::update_numeric_units({value}, {current}, unit); }
};

struct tile_case {
    const char *what;
    int code;
    double value;
    bool current;
    QString value_text;
    QString minimum_text;
    QString maximum_text;
    // The signed quantities use only the second bar, on either side of zero. Hertz fills this one
    // first and the second one only beyond the middle.
    QRect first_bar;
    QRect second_bar;
};

// Signed volt and ampere widths fit 120 px per 1000 units of the chosen prefix, cut to whole
// pixels: 500 mV gives 60, and 999 kV gives 119.88, hence 119. Degrees use 180 as full scale, so
// 45.5 gives 30. Hertz spreads 1e8 over both halves, 240 px: 7.5e7 gives 180, split into 120 and
// 60. Values beyond the scale stop at the end of the half, and NaN draws no width.
TEST(numeric_tile_update, shows_value_scale_labels_and_bar_of_each_quantity)
{
    const tile_case cases[] = {
        // volts and amperes across the prefixes (X of demodulator 1 unless said)
        {"zero volts read in volts", 8, 0, false, "+0.0000 V", "-999.00 V", "+999.00 V", collapsed, right_of_zero(0)},
        {"half a volt", 8, 0.5, false, "+500.00 mV", "-999.00 mV", "+999.00 mV", collapsed, right_of_zero(60)},
        {"negative millivolts", 16, -0.0123, false, "-12.300 mV", "-999.00 mV", "+999.00 mV", collapsed,
         left_of_zero(1)},
        {"100 V keeps three decimals", 0, 100, false, "+100.000 V", "-999.00 V", "+999.00 V", collapsed,
         right_of_zero(12)},
        {"10 V keeps four decimals", 0, 10, false, "+10.0000 V", "-999.00 V", "+999.00 V", collapsed,
         right_of_zero(1)},
        {"volts rounded to four decimals", 0, 1.23456, false, "+1.2346 V", "-999.00 V", "+999.00 V", collapsed,
         right_of_zero(0)},
        // 2.5e-7 / 1e-9 is 249.99999999999997: the bar takes the integer part
        {"nanoamperes", 8, 2.5e-7, true, "+250.00 nA", "-999.00 nA", "+999.00 nA", collapsed, right_of_zero(29)},
        {"femtovolts below a picovolt", 8, 3.5e-13, false, "+350.00 fV", "-999.00 fV", "+999.00 fV", collapsed,
         right_of_zero(42)},
        {"picovolts", 8, 4.2e-11, false, "+42.000 pV", "-999.00 pV", "+999.00 pV", collapsed, right_of_zero(5)},
        {"one microvolt starts micro", 8, 1e-6, false, "+1.0000 uV", "-999.00 uV", "+999.00 uV", collapsed,
         right_of_zero(0)},
        {"negative kilovolts", 8, -2500, false, "-2.5000 kV", "-999.00 kV", "+999.00 kV", collapsed,
         left_of_zero(0)},
        {"negative full-scale kilovolts", 8, -999000, false, "-999.00 kV", "-999.00 kV", "+999.00 kV", collapsed,
         left_of_zero(119)},
        {"megaamperes", 20, 3.3e6, true, "+3.3000 MA", "-999.00 MA", "+999.00 MA", collapsed, right_of_zero(0)},
        {"noise tile reads as volts", 36, 2e-8, false, "+20.000 nV", "-999.00 nV", "+999.00 nV", collapsed,
         right_of_zero(2)},
        {"AUX input", 51, -0.25, false, "-250.00 mV", "-999.00 mV", "+999.00 mV", collapsed, left_of_zero(30)},
        {"code without captions reads as volts", 60, 0.5, false, "+500.00 mV", "-999.00 mV", "+999.00 mV", collapsed,
         right_of_zero(60)},
        // nothing a prefix can show: "---" and a full or empty bar
        {"1e9 volts", 8, 1e9, false, "---", "---", "---", collapsed, right_of_zero(120)},
        {"-5e9 amperes", 8, -5e9, true, "---", "---", "---", collapsed, left_of_zero(120)},
        {"infinite volts", 8, infinity, false, "---", "---", "---", collapsed, right_of_zero(120)},
        {"NaN volts", 8, nan_value, false, "---", "---", "---", collapsed, right_of_zero(0)},
        // degrees: fixed four decimals, fixed scale, full scale 180
        {"phase -180", 26, -180, false, "-180.0000 °", "-180.00 °", "180.00 °", collapsed, left_of_zero(120)},
        {"phase 45.5 ignores the current flag", 24, 45.5, true, "+45.5000 °", "-180.00 °", "180.00 °", collapsed,
         right_of_zero(30)},
        {"phase NaN", 31, nan_value, false, "---", "-180.00 °", "180.00 °", collapsed, right_of_zero(0)},
        // hertz: no sign of its own, range labels from the tile's range, unipolar bar to 1e8 Hz
        {"oscillator kHz", 48, 1234.5, false, "1.234500 kHz", "0.000 Hz", "5.000 MHz", from_left_edge(0),
         collapsed},
        {"oscillator 100 Hz", 49, 100, true, "100.0000 Hz", "0.000 Hz", "5.000 MHz", from_left_edge(0), collapsed},
        {"oscillator 50 MHz fills the left half", 48, 5e7, false, "50.00000 MHz", "0.000 Hz", "5.000 MHz",
         from_left_edge(120), collapsed},
        {"oscillator 75 MHz reaches past the zero line", 48, 7.5e7, false, "75.00000 MHz", "0.000 Hz", "5.000 MHz",
         from_left_edge(120), right_of_zero(60)},
        {"oscillator 2 GHz", 49, 2e9, false, "---", "0.000 Hz", "5.000 MHz", from_left_edge(120),
         right_of_zero(120)},
        {"oscillator NaN", 48, nan_value, false, "---", "0.000 Hz", "5.000 MHz", from_left_edge(0), collapsed},
    };
    for (const tile_case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new tile for each case keeps texts and bars of the previous one from satisfying the
        // expectations.
        single_tile tile(c.code);
        tile.show(c.value, c.current);
        EXPECT_EQ(tile.unit->value_label->text(), c.value_text);
        EXPECT_EQ(tile.unit->minimum_label->text(), c.minimum_text);
        EXPECT_EQ(tile.unit->maximum_label->text(), c.maximum_text);
        EXPECT_EQ(tile.unit->first_bar->geometry(), c.first_bar);
        EXPECT_EQ(tile.unit->second_bar->geometry(), c.second_bar);
    }
}

// A negative limit is smaller than every prefix threshold, so it ends in the smallest unit: -3 Hz
// divided by 1e-15 is written as -3000000000000000.000 fHz. Zero is the exception among the small
// values and stays in plain Hz.
TEST(numeric_tile_update, oscillator_range_labels_pick_their_unit_by_signed_value)
{
    const struct {
        double hertz;
        const char *text;
    } cases[] = {
        {0, "0.000 Hz"},          {5e-13, "0.500 pHz"},     {5e-9, "5.000 nHz"},
        {2.5e-4, "250.000 uHz"},   {0.5, "500.000 mHz"},     {999, "999.000 Hz"},
        {1e3, "1.000 kHz"},        {5e6, "5.000 MHz"},       {2.1e8, "210.000 MHz"},
        {-3, "-3000000000000000.000 fHz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hertz);
        single_tile tile(49, c.hertz, c.hertz);
        // The reading itself does not matter here; an update is needed because the range labels
        // are empty until one has run.
        tile.show(1000, false);
        EXPECT_EQ(tile.unit->minimum_label->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(tile.unit->maximum_label->text(), QString::fromLatin1(c.text));
    }
}

// The number in a caption is the offset in its code group plus one, so 53 in the group starting at
// 50 reads AUX IN4. The rows take the outer codes of the groups, where an off-by-one would show,
// and codes outside them must give empty texts.
TEST(numeric_tile_captions, name_the_quantity_of_each_code)
{
    const struct {
        int code;
        const char *caption;
        const char *prefix;
    } cases[] = {
        {0, "Demod 1", "R="},  {7, "Demod 8", "R="},  {8, "Demod 1", "X="},  {15, "Demod 8", "X="},
        {16, "Demod 1", "Y="}, {23, "Demod 8", "Y="}, {24, "Demod 1", "θ="}, {31, "Demod 8", "θ="},
        {32, "Noise 1", "X="}, {36, "Noise 5", "X="}, {40, "Noise 1", "Y="}, {44, "Noise 5", "Y="},
        {48, "Osc 1", "F="},   {49, "Osc 2", "F="},   {50, "AUX IN1", "V="}, {53, "AUX IN4", "V="},
        {54, "", ""},          {55, "", ""},          {-1, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        QWidget area;
        const auto unit = tools::create_numeric_unit(c.code, &area);
        EXPECT_EQ(unit->quantity_code, c.code);
        EXPECT_EQ(unit->caption_label->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(unit->prefix_label->text(), QString::fromUtf8(c.prefix));
        EXPECT_EQ(unit->value_label->text(), QString());
        EXPECT_EQ(unit->minimum_label->text(), QString());
        EXPECT_EQ(unit->maximum_label->text(), QString());
    }
}

// QLabel's default format guesses rich text from the content, so a text that looks like markup
// would be rendered instead of shown literally.
TEST(numeric_tile_captions, labels_show_markup_as_plain_text)
{
    QWidget area;
    const auto numeric = tools::create_numeric_unit(8, &area);
    const auto measure = tools::create_measure_unit(0, &area);
    for (const QLabel *label : {numeric->caption_label.data(), numeric->prefix_label.data(),
                                numeric->value_label.data(), numeric->minimum_label.data(),
                                numeric->maximum_label.data(), measure->value_label.data()})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label;
}

TEST(numeric_tile_formatters, write_every_label_given_and_skip_missing_ones)
{
    QLabel first;
    QLabel second;
    // The null sits between two labels to prove that the loop skips it and goes on, rather than
    // stopping there. The scale is given by the caller: -0.0025 / 1e-3 reads as -2.5000 mV.
    tools::format_value_with_unit(-0.0025, 1e-3, tools::prefixed_mode, QStringLiteral("V"), {&first, nullptr, &second});
    EXPECT_EQ(first.text(), QStringLiteral("-2.5000 mV"));
    EXPECT_EQ(second.text(), QStringLiteral("-2.5000 mV"));

    tools::format_frequency_with_unit(-1234.5, 1e3, {nullptr, &first, &second});
    EXPECT_EQ(first.text(), QStringLiteral("-1.234500 kHz"));
    EXPECT_EQ(second.text(), QStringLiteral("-1.234500 kHz"));

    // A scale of no prefix gives neither prefix nor unit; a zero scale cannot read any value.
    tools::format_value_with_unit(5, 2, tools::prefixed_mode, QStringLiteral("V"), {&first});
    EXPECT_EQ(first.text(), QStringLiteral("+2.5000"));
    tools::format_value_with_unit(0.5, 0, tools::prefixed_mode, QStringLiteral("V"), {&first});
    EXPECT_EQ(first.text(), QStringLiteral("---"));
    // The labels depend on the scale alone, no reading is passed, and a null maximum label must
    // not keep the minimum from being written.
    tools::format_range_labels(1e3, tools::prefixed_mode, QStringLiteral("A"), &first, nullptr);
    EXPECT_EQ(first.text(), QStringLiteral("-999.00 kA"));
}

} // namespace
