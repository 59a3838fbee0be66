// Source names of the AUX and CH outputs: their kind, their number and the
// measured value a number takes from a demodulator record.

#include "tools/aux/aux_source_names.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kind = aux_source_names::source_kind;

// A number of 0 stands both for DC OUT and for a name that is no source; only the kind tells them
// apart, and an unrecognised name falls back to amplitude.
struct name_case {
    const char *name;
    kind expected_kind;
    int expected_number;
};

TEST(aux_source_names, kind_and_number_follow_the_name)
{
    // Numbers run on through the families, eight to each demodulator family: X from 1, Y from 9, R
    // from 17, Theta from 25, then AUXIN from 33 to 36. R-Demod6 is therefore 16 + 6 = 22.
    const name_case cases[] = {
        {"DC OUT", kind::dc, 0},
        {"X-Demod1", kind::amplitude, 1},
        {"X-Demod8", kind::amplitude, 8},
        {"Y-Demod1", kind::amplitude, 9},
        {"R-Demod1", kind::amplitude, 17},
        {"R-Demod6", kind::amplitude, 22},
        {"Theta-Demod1", kind::phase, 25},
        {"Theta-Demod8", kind::phase, 32},
        {"AUXIN1", kind::aux_input, 33},
        {"AUXIN4", kind::aux_input, 36},
        // Trailing blanks after the number do not matter.
        {"Y-Demod3 ", kind::amplitude, 11},
        // Numbers that name no demodulator or input are no source, not the
        // next family's first member.
        {"X-Demod9", kind::amplitude, 0},
        {"AUXIN5", kind::aux_input, 0},
        {"X-Demod0", kind::amplitude, 0},
        {"Theta-Demod", kind::phase, 0},
        {"empty", kind::amplitude, 0},
        {"", kind::amplitude, 0},
        // The tests are case-sensitive.
        {"x-demod1", kind::amplitude, 0},
        {"dc out", kind::amplitude, 0},
    };
    for (const name_case &c : cases) {
        EXPECT_EQ(aux_source_names::kind_of(QString::fromLatin1(c.name)), c.expected_kind) << c.name;
        EXPECT_EQ(aux_source_names::number_of(QString::fromLatin1(c.name)), c.expected_number) << c.name;
    }
}

TEST(aux_source_names, a_number_reads_its_field_of_the_record)
{
    // Each array gets its own hundred, so a wrong field or a wrong index shows in the value:
    // number 16 must read y[7], which is 207.
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    for (int d = 0; d < 8; ++d) {
        record.x[d] = 100 + d;
        record.y[d] = 200 + d;
        record.r[d] = 300 + d;
        record.theta[d] = 400 + d;
    }
    for (int k = 0; k < 4; ++k)
        record.aux_in[k] = 500 + k;

    // The last three numbers lie outside 0 to 36 and must give 0 rather than read past an array.
    const std::pair<int, double> cases[] = {
        {0, 0},     {1, 100},   {8, 107},   {9, 200},   {16, 207},  {17, 300}, {24, 307},
        {25, 400},  {32, 407},  {33, 500},  {36, 503},  {37, 0},    {-1, 0},   {1000, 0},
    };
    for (const auto &[number, value] : cases)
        EXPECT_EQ(aux_source_names::measured_value(number, record), value) << number;
}

TEST(aux_source_names, demodulators_5_to_8_read_the_second_input_only_where_there_is_one)
{
    struct input_case {
        int number;
        int inputs;
        bool reads_input;
        int input;
    };
    // The demodulator repeats every eight numbers: 13 is Y-Demod5, as (13 - 1) % 8 = 4 counted
    // from 0, and so reads input 1 when there are two.
    const input_case cases[] = {
        {1, 2, true, 0},  {4, 2, true, 0},  {5, 2, true, 1},  {8, 2, true, 1},  {13, 2, true, 1},
        {29, 2, true, 1}, {32, 2, true, 1}, {5, 1, true, 0},  {32, 1, true, 0}, {0, 2, false, 0},
        {33, 2, false, 0}, {36, 2, false, 0}, {-3, 2, false, 0},
    };
    for (const input_case &c : cases) {
        // Starting at -1 shows that the call writes input 0 even when it returns false.
        int input = -1;
        EXPECT_EQ(aux_source_names::input_of_source(c.number, c.inputs, &input), c.reads_input) << c.number;
        EXPECT_EQ(input, c.input) << c.number << " with " << c.inputs << " inputs";
    }
}

} // namespace
