/*
 * Pins the exact texts that the toolkit writes for measured values and the numbers it reads back
 * from typed text. The larger tests walk a table of cases and name a failing one by its label or
 * its input. Calls that write into a widget mostly go through a helper that returns the widget's
 * text; formatters and parsers are compared directly. Parsers give an empty optional for text they
 * reject. The last test joins both halves by parsing what the displays wrote.
 */
#include "toolkit/lock_in_component_tools.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using tools = lock_in_component_tools;

QString in_line_edit(const std::function<void(QLineEdit *)> &show)
{
    QLineEdit edit;
    show(&edit);
    return edit.text();
}

QString in_label(const std::function<void(QLabel *)> &show)
{
    QLabel label;
    show(&label);
    return label.text();
}

// text is a callable, so the display runs when the loop asks for it, not while the table is built.
struct shown_case {
    const char *what;
    std::function<QString()> text;
    QString expected;
};

// The call is pasted into the inner lambda, so it must name its widget argument e here and l in
// LABEL.
#define EDIT(call) [=] { return in_line_edit([=](QLineEdit *e) { tools::call; }); }
#define LABEL(call) [=] { return in_label([=](QLabel *l) { tools::call; }); }

TEST(value_displays, show_the_exact_texts_of_each_ladder)
{
    // Promotion acts on the rounded number: 0.9999996 V is 999.9996 mV, which would print as
    // 1000.000, so it moves up to 1.000V, while 999.9994 Hz rounds to 999.999 and stays. The plain
    // time ladder does not do this and prints 1000.000ms. The top step has no upper limit, hence
    // 2500.000MHz. A negative time falls into the smallest step, so -0.5 s reads as -500000 us,
    // whereas voltages choose their step by magnitude.
    const shown_case cases[] = {
        // three-step ladders with promotion
        {"voltage -0.25", EDIT(show_voltage(-0.25, e)), "-250.000mV"},
        {"voltage just below 1 mV", EDIT(show_voltage(0.0009999996, e)), "1.000mV"},
        {"voltage just below 1 V", EDIT(show_voltage(0.9999996, e)), "1.000V"},
        {"voltage above 1 kV keeps volts", EDIT(show_voltage(1234.5, e)), "1234.500V"},
        {"voltage -0.0123", EDIT(show_voltage(-0.0123, e)), "-12.300mV"},
        {"vrms 0.5", EDIT(show_vrms(0.5, e)), "500.000mVrms"},
        {"voltage label 2 uV", LABEL(show_voltage_label(2e-6, l)), "2.000uV"},
        {"current label", LABEL(show_current_label(-0.0000025, l)), "-2.500uA"},
        // frequency with promotion, "NaN" below zero
        {"frequency 0.5", EDIT(show_frequency(0.5, e)), "500.000mHz"},
        {"frequency 999.9994", EDIT(show_frequency(999.9994, e)), "999.999Hz"},
        {"frequency 999.9996", EDIT(show_frequency(999.9996, e)), "1.000kHz"},
        {"frequency 12345.6", EDIT(show_frequency(12345.6, e)), "12.346kHz"},
        {"frequency 1e6", EDIT(show_frequency(1e6, e)), "1.000MHz"},
        {"frequency 2.5e9 stays in MHz", EDIT(show_frequency(2.5e9, e)), "2500.000MHz"},
        {"frequency negative", EDIT(show_frequency(-1, e)), "NaN"},
        {"frequency label", LABEL(show_frequency_label(50e6, l)), "50.000 MHz"},
        {"frequency label negative", LABEL(show_frequency_label(-3, l)), "NaN"},
        // SI prefix ladder
        {"si label 1.2 mV", LABEL(show_si_value_label(0.0012, "V", l)), "1.200 mV"},
        {"si label -5 nA", LABEL(show_si_value_label(-5e-9, "A", l)), "-5.000 nA"},
        {"si label promotes to kV", LABEL(show_si_value_label(999.9996, "V", l)), "1.000 kV"},
        {"si label 1234 Hz", LABEL(show_si_value_label(1234, "Hz", l)), "1.234 kHz"},
        {"si label 1.5 ms", LABEL(show_si_value_label(0.0015, "s", l)), "1.500 ms"},
        {"si label atto", LABEL(show_si_value_label(3e-17, "V", l)), "30.000 aV"},
        {"si label mega stays", LABEL(show_si_value_label(5e9, "Hz", l)), "5000.000 MHz"},
        {"si value 5 ends in a blank", EDIT(show_si_value(5, e)), "5.000 "},
        {"si value 0.02", EDIT(show_si_value(0.02, e)), "20.000 m"},
        {"si value negative", EDIT(show_si_value(-2e-6, e)), "-2.000 u"},
        {"si value into label", LABEL(show_si_value_into_label(0.02, l)), "20.000 m"},
        // plain time ladders
        {"time 0.0005", EDIT(show_time(0.0005, e)), "500.000us"},
        {"time 0.0125", EDIT(show_time(0.0125, e)), "12.500ms"},
        {"time 5000", EDIT(show_time(5000, e)), "5.000ks"},
        {"time no promotion", EDIT(show_time(0.9999999, e)), "1000.000ms"},
        {"time negative takes the first step", EDIT(show_time(-0.5, e)), "-500000.000us"},
        {"sample rate 1000", EDIT(show_sample_rate(1000, e)), "1.000ksPS"},
        {"sample rate 200", EDIT(show_sample_rate(200, e)), "200.000sPS"},
        // signed two decimals
        {"phase 0", EDIT(show_phase(0, e)), "+0.00°"},
        {"phase 45", EDIT(show_phase(45, e)), "+45.00°"},
        {"phase -90.5", EDIT(show_phase(-90.5, e)), "-90.50°"},
        {"phase not clamped", EDIT(show_phase(270, e)), "+270.00°"},
        {"phase label clamps high", LABEL(show_phase_label(200, l)), "+180.00°"},
        {"phase label clamps low", LABEL(show_phase_label(-200, l)), "-180.00°"},
        {"percent clamps high", EDIT(show_percent(150.0f, e)), "+100.00 %"},
        {"percent clamps low", EDIT(show_percent(-150.0f, e)), "-100.00 %"},
        {"percent 0", EDIT(show_percent(0.0f, e)), "+0.00 %"},
        // integers
        {"integer", EDIT(show_integer(-42, e)), "-42"},
    };
    for (const shown_case &c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.what;
}

// A prefix says nothing about a zero: every display and read-out writes it in
// the base unit of its ladder.
TEST(value_displays, zero_reads_in_the_base_unit)
{
    // Zero is an exception to the rule that small values take a small prefix: 1e-9 V is 0.001uV,
    // but 0 V is 0.000V. The last four cases check that tiny nonzero values still keep their
    // prefix.
    const shown_case cases[] = {
        {"voltage", EDIT(show_voltage(0, e)), "0.000V"},
        {"rms voltage", EDIT(show_vrms(0, e)), "0.000Vrms"},
        {"voltage label", LABEL(show_voltage_label(0, l)), "0.000V"},
        {"current label", LABEL(show_current_label(0, l)), "0.000A"},
        {"frequency", EDIT(show_frequency(0, e)), "0.000Hz"},
        {"frequency label", LABEL(show_frequency_label(0, l)), "0.000 Hz"},
        {"si label", LABEL(show_si_value_label(0, "V", l)), "0.000 V"},
        {"si value, as a value without prefix", EDIT(show_si_value(0, e)), "0.000 "},
        {"time", EDIT(show_time(0, e)), "0.000s"},
        {"sample rate", EDIT(show_sample_rate(0, e)), "0.000sPS"},
        {"volts read-out", [] { return tools::format_volts_amps(0, false); }, "0.000 V"},
        {"amperes read-out", [] { return tools::format_volts_amps(0, true); }, "0.000 A"},
        {"time read-out", [] { return tools::format_time(0); }, "0.000 s"},
        {"frequency read-out", [] { return tools::format_frequency(0); }, "0.000 Hz"},
        {"level read-out", [] { return tools::format_db(0, false); }, "0.000 dBV"},
        {"si read-out", [] { return tools::format_si_value(0, "V"); }, "0.000 V"},
        // the smallest values keep their prefixes
        {"voltage 1 nV", EDIT(show_voltage(1e-9, e)), "0.001uV"},
        {"frequency 1 uHz", EDIT(show_frequency(1e-6, e)), "0.001mHz"},
        {"si label 1 aV", LABEL(show_si_value_label(1e-18, "V", l)), "1.000 aV"},
        {"time read-out 1 ps", [] { return tools::format_time(1e-12); }, "0.001 ns"},
    };
    for (const shown_case &c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.what;
}

TEST(value_displays, frequency_split_writes_number_and_unit_apart)
{
    QLineEdit edit;
    QPushButton unit;
    // Promoted as in a single text, from 999.9996 Hz to 1.000 kHz, but the two parts go to
    // separate widgets with no blank in either.
    tools::show_frequency_split(999.9996, &edit, &unit);
    EXPECT_EQ(edit.text(), "1.000");
    EXPECT_EQ(unit.text(), "kHz");
}

struct format_case {
    const char *what;
    QString text;
    QString expected;
};

TEST(value_read_outs, format_with_a_blank_before_the_prefixed_unit)
{
    // The second argument of format_volts_amps and format_db picks the ampere unit when true.
    // Unlike show_time, format_time picks the step by magnitude, so -0.003 gives -3.000 ms.
    // Decibels take prefixes too: 0.5 becomes 500.000 mdBA.
    const format_case cases[] = {
        {"volts 12.3 mV", tools::format_volts_amps(0.0123, false), "12.300 mV"},
        {"amps -1.5 kA", tools::format_volts_amps(-1500, true), "-1.500 kA"},
        {"volts 1 V", tools::format_volts_amps(1, false), "1.000 V"},
        {"time 2 Ms", tools::format_time(2e6), "2.000 Ms"},
        {"time 3 ms", tools::format_time(-0.003), "-3.000 ms"},
        {"frequency 500 uHz", tools::format_frequency(5e-4), "500.000 uHz"},
        {"frequency 1.5 kHz", tools::format_frequency(1500), "1.500 kHz"},
        {"db -40 dBV", tools::format_db(-40, false), "-40.000 dBV"},
        {"db 0.5 mdBA", tools::format_db(0.5, true), "500.000 mdBA"},
        {"si 25 pF", tools::format_si_value(2.5e-11, "F"), "25.000 pF"},
        {"si 4 kOhm", tools::format_si_value(4000, "Ohm"), "4.000 kOhm"},
    };
    for (const format_case &c : cases)
        EXPECT_EQ(c.text, c.expected) << c.what;
}

struct real_parse_case {
    const char *text;
    std::optional<double> expected;
};

TEST(value_parsers, parse_value_with_unit_reads_numbers_prefixes_and_units)
{
    // Case matters: m is 1e-3 and M is 1e6, hz is refused, and a lone K counts as kilo though KHz
    // does not. The prefix must touch its unit, so 5 k Hz fails, while blanks around the number
    // are fine. Both code points for micro, U+00B5 and U+03BC, are accepted. Degrees take no milli
    // prefix, and 1e999 is refused because it does not fit a double.
    const real_parse_case cases[] = {
        {"1.5 kHz", 1500},
        {"-20mV", -0.02},
        {"  3  ", 3},
        {"2.5 ms", 0.0025},
        {"100 uVrms", 1e-4},
        {"7 K", 7000},
        {"4 k", 4000},
        {"+45.00°", 45},
        {"+100.00 %", 100},
        {"1.000ksPS", 1000},
        {"12.5 mA", 0.0125},
        {"5 GHz", 5e9},
        {"20 Ms", 2e7},
        // typed the modern way
        {".5 V", 0.5},
        {"1e3", 1000},
        {"2.5e-3", 0.0025},
        {"1E3 Hz", 1000},
        {"5 kV", 5000},
        {"1 MHz", 1e6},
        {"1 mHz", 1e-3},
        {"5.", 5},
        {"250 \u00b5V", 2.5e-4},
        {"250 \u03bcV", 2.5e-4},
        // unreadable
        {"5 hz", std::nullopt},
        {"10 deg", std::nullopt},
        {"5 KHz", std::nullopt},
        {"1.2.3 V", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"V", std::nullopt},
        {"x 5 V", std::nullopt},
        {"5 k Hz", std::nullopt},
        {"NaN", std::nullopt},
        {"1e999", std::nullopt},
        {"2 e", std::nullopt},
        {"5 m°", std::nullopt},
    };
    for (const real_parse_case &c : cases) {
        // The texts are read as UTF-8 because the micro and degree signs take two bytes each,
        // which a Latin-1 conversion would turn into two characters.
        const std::optional<double> value = tools::parse_value_with_unit(QString::fromUtf8(c.text));
        // ASSERT ends the test at the first mismatch, which also keeps the dereference below from
        // touching an empty optional.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text;
        }
    }
}

// An empty unit is valid and means a factor of 1. A known prefix before an unknown unit, as in
// Mhz, gives no factor, nor does a doubled prefix.
TEST(value_parsers, unit_multiplier_is_case_correct)
{
    EXPECT_DOUBLE_EQ(tools::unit_multiplier("mHz").value(), 1e-3);
    EXPECT_DOUBLE_EQ(tools::unit_multiplier("MHz").value(), 1e6);
    EXPECT_DOUBLE_EQ(tools::unit_multiplier("").value(), 1);
    EXPECT_DOUBLE_EQ(tools::unit_multiplier("f").value(), 1e-15);
    EXPECT_FALSE(tools::unit_multiplier("Mhz").has_value());
    EXPECT_FALSE(tools::unit_multiplier("kk").has_value());
}

struct integer_parse_case {
    const char *text;
    std::optional<qint64> expected;
};

TEST(value_parsers, parse_integer_with_unit_keeps_sign_and_rejects_fractions)
{
    // What counts is the value after scaling: 1.5k is 1500 and 2000 mHz is 2, but 5 mHz is 0.005
    // and is refused. The 64-bit limits must come through exactly, which a double with its 53-bit
    // mantissa cannot do for 9223372036854775807. One more is refused, though the same digits with
    // a minus are the lowest valid value. 99999999999 G would be about 1e20, past the limit near
    // 9.2e18.
    const integer_parse_case cases[] = {
        {"10k", 10000},
        {"16 M", 16000000},
        {"2 G", 2000000000},
        {"3 kHz", 3000},
        {"7", 7},
        {"-5", -5},
        {"+12", 12},
        {"1.5k", 1500},
        {"1.001k", 1001},
        {"1e3", 1000},
        {"2000 mHz", 2},
        {"0", 0},
        {"0.0 k", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        // not a whole number, unreadable or too large
        {"5 mHz", std::nullopt},
        {"4 ms", std::nullopt},
        {"2.5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12 xyz", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"99999999999 G", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const integer_parse_case &c : cases)
        EXPECT_EQ(tools::parse_integer_with_unit(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A milli factor cannot be written as an integer, so mHz yields nothing here, even though
// parse_integer_with_unit reads 2000 mHz as 2.
TEST(value_parsers, integer_unit_multiplier_has_no_fractional_factors)
{
    EXPECT_EQ(tools::integer_unit_multiplier("kHz"), 1000);
    EXPECT_EQ(tools::integer_unit_multiplier("G"), 1000000000);
    EXPECT_EQ(tools::integer_unit_multiplier("s"), 1);
    EXPECT_EQ(tools::integer_unit_multiplier("mHz"), std::nullopt);
    EXPECT_EQ(tools::integer_unit_multiplier("deg"), std::nullopt);
}

TEST(value_parsers, parse_prefixed_number_scales_by_the_leading_prefix)
{
    // Just the prefix before the unit scales the number: 10 mV/V gives 10 * 1e-3 = 0.01, and the
    // rest of the ratio has no effect. A plain number keeps its value, but a unit without a number
    // is refused.
    const real_parse_case cases[] = {
        {"100 mV", 0.1},
        {"2 nA", 2e-9},
        {"3 kHz", 3000},
        {"10", 10},
        {"1.5 mV", 0.0015},
        {"1 Vrms", 1},
        {"1 V/V", 1},
        {"10 mV/V", 0.01},
        {".5 V", 0.5},
        {"1e3", 1000},
        {"5 kV", 5000},
        {"1 MHz", 1e6},
        {"1 mHz", 1e-3},
        {"500 \u03bcV", 5e-4},
        {"500 \u00b5V", 5e-4},
        {"-5", -5},
        {"Vrms", std::nullopt},
        {"", std::nullopt},
    };
    for (const real_parse_case &c : cases) {
        const std::optional<double> value = tools::parse_prefixed_number(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text;
        }
    }
}

TEST(value_parsers, number_and_multiplier_need_a_known_unit)
{
    // The number comes back unscaled with its factor beside it; multiplying them to 2500 is left
    // to the caller. A text without a unit is refused, unlike in parse_value_with_unit, which
    // reads a bare 3 as 3.
    const auto pair = tools::parse_number_and_multiplier("2.5 kHz");
    ASSERT_TRUE(pair.has_value());
    EXPECT_DOUBLE_EQ(pair->first, 2.5);
    EXPECT_DOUBLE_EQ(pair->second, 1000);
    EXPECT_FALSE(tools::parse_number_and_multiplier("2.5").has_value());
    EXPECT_FALSE(tools::parse_number_and_multiplier("2.5 hz").has_value());
}

TEST(value_parsers, shown_texts_read_back_as_the_value)
{
    // These voltages lose no digits at three decimals, for example 0.0123 as 12.300mV, so 1e-6 of
    // the value is tolerance enough. std::abs keeps the tolerance positive for -0.25.
    const double volts[] = {-0.25, 0.0123, 1234.5, 2e-6};
    for (double v : volts) {
        const QString text = in_line_edit([v](QLineEdit *e) { tools::show_voltage(v, e); });
        EXPECT_NEAR(tools::parse_value_with_unit(text).value(), v, std::abs(v) * 1e-6) << qPrintable(text);
    }
    // 12345.6 Hz is shown as 12.346kHz and read back as 12346, off by 0.4. The allowed 1e-4 of the
    // value is about 1.23, while the 1e-6 used for the voltages would be too tight.
    const double hertz[] = {0.5, 12345.6, 1e6};
    for (double f : hertz) {
        const QString text = in_line_edit([f](QLineEdit *e) { tools::show_frequency(f, e); });
        EXPECT_NEAR(tools::parse_value_with_unit(text).value(), f, f * 1e-4) << qPrintable(text);
    }
}

} // namespace
