/*
 * Compares the text commands the builders make with the exact strings expected. A numeric code
 * picks the mnemonic, and an index flag of 1 adds the channel for the commands that take one,
 * counted from zero in the call and from one in the text. An empty text means the command was
 * refused. Most tests pass their cases to expect_all, while the refusal and number tests loop over
 * their own values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/command_builders.h"

namespace {

struct built_case {
    QString built;
    const char *expected;
};

// The builders have already run when this is called. EXPECT_EQ lets the remaining cases be
// compared after a mismatch, and the printed texts tell which case failed.
void expect_all(std::initializer_list<built_case> cases)
{
    for (const built_case &c : cases)
        EXPECT_EQ(c.built.toStdString(), c.expected);
}

// One more than 0xFFFF is 0 in 16 bits, which matches the channel number in "APHS0".
constexpr quint16 all_channels = 0xFFFF; // channel -1 as passed by the "all" buttons

} // namespace

// Channel 2 with flag 1 gives "PHAS3,45", with flag 0 "PHAS45". An empty list adds no comma, but a
// list holding one empty text does: "ARNG1,".
TEST(command_builders, parameter_commands_write_channel_and_values)
{
    expect_all({
        {make_parameter_command(21, 1, {"45"}, 2), "PHAS3,45"},
        {make_parameter_command(21, 0, {"45"}, 2), "PHAS45"},
        {make_parameter_command(21, 2, {"45"}, 2), "PHAS45"}, // only 1 means indexed
        {make_parameter_command(22, 1, {}, all_channels), "APHS0"},
        {make_parameter_command(22, 1, {}, 4), "APHS5"},
        {make_parameter_command(18, 1, {}, all_channels), "AFLT0"},
        {make_parameter_command(5, 1, {""}, 0), "ARNG1,"},
        {make_parameter_command(5, 0, {""}, 0), "ARNG"},
        {make_parameter_command(25, 1, {"1000", "1", "2000", "1"}, 1), "FCMB2,1000,1,2000,1"},
        {make_parameter_command(0, 1, {"2"}, 1), "ISRC2,2"},
        {make_parameter_command(8, 0, {"1"}, 0), "FLBW1"},
        {make_parameter_command(44, 1, {"10"}, 3), "AXEX4,10"},
    });
}

// Flag 1 has no effect on these codes: code 46 with channel 2 gives "HTDL50", not "HTDL3,50".
TEST(command_builders, trigger_and_rate_commands_never_carry_a_channel)
{
    expect_all({
        {make_parameter_command(45, 1, {"100000"}, 0), "HTSI100000"},
        {make_parameter_command(46, 1, {"50"}, 2), "HTDL50"},
        {make_parameter_command(47, 1, {"1"}, 3), "TRIG1"},
        {make_parameter_command(48, 1, {"4"}, 0), "TRIM4"},
    });
}

// A command without its mnemonic ("1,5") is refused, as the scope and PID
// builders refuse their unknown codes.
TEST(command_builders, codes_without_mnemonic_give_an_empty_text)
{
    expect_all({
        {make_parameter_command(6, 1, {"5"}, 0), ""},
        {make_parameter_command(7, 0, {"5"}, 0), ""},
        {make_parameter_command(14, 0, {"5"}, 0), ""},
        {make_parameter_command(49, 0, {}, 0), ""},
        {make_parameter_command(49, 1, {"1"}, 0), ""},
        {make_parameter_command(-1, 1, {}, 1), ""},
        {make_modulation_command(8, 1, "5", 0), ""},
        {make_modulation_command(-1, 0, "5", 0), ""},
    });
}

// Dropping a last character as if it were a separator would turn "APHS" into "APH".
TEST(command_builders, unindexed_command_without_values_keeps_its_whole_mnemonic)
{
    expect_all({
        {make_parameter_command(22, 0, {}, 0), "APHS"},
        {make_parameter_command(18, 0, {}, 0), "AFLT"},
        {make_modulation_command(0, 0, "", 0), "SMOD"},
    });
}

// PID codes are counted from one in the text as well: code 0 on channel 3 gives "*PID4,1,1". Scope
// code 4 and PID code 15 are refused. Query code 49 ignores flag, values and channel.
TEST(command_builders, modulation_scope_pid_and_query_commands)
{
    expect_all({
        {make_modulation_command(0, 1, "0", 1), "SMOD2,0"},
        {make_modulation_command(0, 1, "0", 0), "SMOD1,0"},
        {make_modulation_command(7, 0, "1000", 0), "SMFR1000"},
        {make_modulation_command(4, 1, "", 1), "FMDV2"},
        {make_scope_command(1, "8192"), "OSDL8192"},
        {make_scope_command(0, "1000"), "OSSI1000"},
        {make_scope_command(4, "1"), ""},
        {make_scope_command(-1, "1"), ""},
        {make_pid_command(0, "1", 3), "*PID4,1,1"},
        {make_pid_command(5, "0.5", 1), "*PID2,6,0.5"},
        {make_pid_command(14, "-2", 0), "*PID1,15,-2"},
        {make_pid_command(15, "1", 0), ""},
        {make_pid_command(-1, "1", 0), ""},
        {make_query_command(49, 1, {}, 1), "RALL?"},
        {make_query_command(49, 0, {"1"}, 0), "RALL?"},
        {make_query_command(48, 1, {"1"}, 0), ""},
    });
}

// A value that could end the command or start another one never reaches the wire.
TEST(command_builders, values_with_separators_or_control_characters_are_refused)
{
    // The null character is joined on as a QChar because a C string literal would end at it.
    const QString bad_values[] = {
        "45;*RST", "1,2", "1\r", "1\nSIGO1,1", QString("\t1"), QString(QChar(0x7F)),
        QString("1") + QChar(0x1B), QString(QChar(0)) + "1", QString(QChar(0x85)),
    };
    for (const QString &bad : bad_values) {
        // Control characters would be unreadable in a failure message, so the value is shown as
        // hex bytes.
        SCOPED_TRACE(bad.toUtf8().toHex().constData());
        EXPECT_EQ(make_parameter_command(21, 1, {bad}, 0), QString());
        // The bad value is third of four, so checking just the first would not be enough.
        EXPECT_EQ(make_parameter_command(25, 1, {"1000", "1", bad, "1"}, 0), QString());
        EXPECT_EQ(make_modulation_command(2, 1, bad, 0), QString());
        EXPECT_EQ(make_scope_command(1, bad), QString());
        EXPECT_EQ(make_pid_command(5, bad, 0), QString());
    }
    // Signs, exponents and decimal points are ordinary value text.
    EXPECT_EQ(make_parameter_command(16, 1, {"-2.5e-03"}, 0), QStringLiteral("OFLT1,-2.5e-03"));
}

// 0.1 + 0.2 is 0.30000000000000004 as a double, and fifteen digits bring it back to "0.3". Values
// that are not finite give an empty text.
TEST(command_builders, reals_keep_fifteen_significant_digits)
{
    struct {
        double value;
        const char *text;
    } const cases[] = {
        {1234567.8, "1234567.8"},
        {1000000.0, "1000000"},
        {1000.0, "1000"},
        {0.5, "0.5"},
        {-45.25, "-45.25"},
        {1e-9, "1e-09"},
        {0.1 + 0.2, "0.3"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(command_real_text(c.value).toStdString(), c.text);
    }
    // With six significant digits the frequency would be sent as 1.23457e+06.
    EXPECT_EQ(make_parameter_command(11, 1, {command_real_text(1234567.8)}, 0),
              QStringLiteral("FREQ1,1234567.8"));
}
