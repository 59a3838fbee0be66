/*
 * Checks how the JSON text in which an instrument describes its capabilities becomes an
 * instrument_description record. Fixture files pin down the result for two models, while short
 * inline documents isolate single rules on ranges, option lists, channel counts, indices in names
 * and fallbacks between member names. parsed() supplies a fresh record for a whole document; tests
 * of repeated parsing call instrument_description_parse_json on a record that is already filled.
 * Missing or mistyped members give defaults, whereas text that is not a JSON object or array makes
 * the parse fail and leaves the record as it was.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include "model/default_description_json.h"
#include "model/instrument_description_reader.h"

namespace {

// Expected for a bound that the JSON gives as null, which means no limit on that side.
constexpr double inf = std::numeric_limits<double>::infinity();

// Gives an empty array when the file cannot be opened, so the tests of whole fixtures assert that
// the text is not empty before they parse it. LOCKIN_TEST_DATA_DIR has to be a string literal,
// because it is joined with "/" at compile time.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Uses EXPECT_TRUE because gtest's fatal assertions return without a value and cannot stand in a
// function that returns one. After a failed parse the test therefore goes on with a default
// record, and the printed JSON tells which input was refused.
instrument_description parsed(const QByteArray &json)
{
    instrument_description record;
    EXPECT_TRUE(instrument_description_parse_json(record, json)) << json.constData();
    return record;
}

// The member "v" of a one-member object written as JSON text.
QJsonValue json_value(const char *text)
{
    // A QJsonDocument holds an object or an array, so a bare value such as 5 or null needs the
    // object around it. Malformed text would not raise an error here but give an undefined value.
    return QJsonDocument::fromJson(QByteArray("{\"v\": ") + text + "}").object().value("v");
}

// Bounds are compared exactly, without a tolerance: the same decimal number in the JSON and in the
// test gives the same double, and an infinity equals itself. A failure is reported at these lines,
// so look for the test's name to find the call.
void expect_range(const value_range &range, double min, double max, const char *unit)
{
    EXPECT_EQ(range.min, min);
    EXPECT_EQ(range.max, max);
    EXPECT_EQ(range.unit, QString(unit));
}

TEST(instrument_description_reader, da2011_fixture_fills_every_section)
{
    const QByteArray json = fixture("da2011_capability.json");
    ASSERT_FALSE(json.isEmpty());
    const instrument_description d = parsed(json);

    EXPECT_EQ(d.model, "DA2011");
    EXPECT_EQ(d.instrument_channels, 1);
    EXPECT_EQ(d.adc_amplitude, 1.25);
    EXPECT_EQ(d.dds_clock, 200e6);
    EXPECT_EQ(d.dma_xy_clock.value, 1e6);
    EXPECT_EQ(d.dma_adc_clock.value, 4e6);
    EXPECT_EQ(d.dma_adc_clock.unit, "Hz");
    EXPECT_EQ(d.loop_bandwidth_modes, QStringList({"Low", "Medium", "High"}));

    const lock_in_description &l = d.lock_in;
    EXPECT_EQ(l.signal_inputs.keys(), QStringList({"Channel0"}));
    EXPECT_EQ(l.signal_inputs.value("Channel0").input_source, QStringList({"Voltage SE", "Voltage Diff", "Current"}));
    EXPECT_EQ(l.signal_inputs.value("Channel0").range_i.first(), "10 mA");
    EXPECT_EQ(l.ref_inputs.size(), 2);
    EXPECT_EQ(l.oscillators.size(), 2);
    expect_range(l.oscillators.value("Channel1").manual_freq, 0.001, 5e6, "Hz");
    EXPECT_EQ(l.manual_frequencies.size(), 8);
    expect_range(l.manual_frequencies.value("Channel7"), 0, 5e6, "Hz");
    // Stops the test on a wrong count, because value() returns a default entry for a key that is
    // not in the map. Keys count from 0, so the last of eight demodulators is "Channel7".
    ASSERT_EQ(l.demodulators.size(), 8);
    const demodulator_description demod = l.demodulators.value("Channel7");
    // Reference sources 3 to 6 select the frequency combinations.
    EXPECT_EQ(demod.reference_source, QStringList({"Osc1", "Osc2", "Manual Freq", "FreqComb1", "FreqComb2",
                                                   "FreqComb3", "FreqComb4"}));
    expect_range(demod.phase, -180, 180, "degree");
    expect_range(demod.tc, 1e-06, 3000, "s");
    EXPECT_EQ(demod.filter_slope.size(), 8);
    EXPECT_EQ(l.freq_combines.size(), 8);
    expect_range(l.freq_combines.value("Channel0").f2_order, -1000, 1000, "");
    EXPECT_EQ(l.trigger.trigger_mode, QStringList({"Rising", "Falling", "Edge", "H Level", "L Level"}));
    expect_range(l.trigger.trig_rate, 1, 200000, "Sa/s");
    EXPECT_EQ(l.sine_outputs.size(), 1);
    expect_range(l.sine_outputs.value("Channel0").offset, -10, 10, "V");

    EXPECT_EQ(d.pid.channels, 4);
    // Infinite limits are how read_value_range reports null bounds; filter_bw is open at the top
    // only.
    expect_range(d.pid.setting.p, -inf, inf, "1/V");
    expect_range(d.pid.setting.filter_bw, 0, inf, "Hz");
    EXPECT_EQ(d.pid.setting.sample_interval.first(), "4 MHz");
    EXPECT_EQ(d.pid.output.output_source.first(), "empty");
    EXPECT_EQ(d.aux.channels, 4);
    expect_range(d.aux.input_range, -10, 10, "V");
    EXPECT_EQ(d.aux.sensitivity_v.first(), "5 V");
    EXPECT_EQ(d.aux.sensitivity_v.last(), "1 nV");
    EXPECT_EQ(d.ch_out.channels, 4);
    EXPECT_EQ(d.ch_out.sensitivity_v, d.aux.sensitivity_v); // from "Sensitivity_V"
    // 0 to 0 without a unit is the default range, the same that read_value_range gives for a value
    // that is not an object.
    expect_range(d.ch_out.input_range, 0, 0, "");

    EXPECT_EQ(d.scope.trigger_source, QStringList({"Sigin1", "Sigin2", "Auxin1", "Auxin2", "Auxin3", "Auxin4"}));
    EXPECT_EQ(d.scope.sample_rate_h.size(), 18);
    EXPECT_EQ(d.scope.sample_rate_h.last(), "30.52 Hz");
    EXPECT_EQ(d.scope.sample_rate_l.size(), 19);
    EXPECT_EQ(d.scope.sample_rate_l.first(), "312.5 kHz");
    EXPECT_EQ(d.scope.sample_length, QStringList({"16384", "8192", "4096"}));
    EXPECT_EQ(d.plotter_wave_sources.first(), "R Demod1");
    EXPECT_EQ(d.sweeper.sweep_source.size(), 4);
    EXPECT_TRUE(d.sweeper.wave_source.contains("Y Noise8"));
    EXPECT_EQ(d.spectrum.wave_source.first(), "X+iY Demod1");

    ASSERT_EQ(d.modulation_channels.size(), 2);
    // Names count demodulators from 1 and the record counts from 0, so 0, 1, 2 belong to Demod1,
    // Demod2 and Demod3.
    EXPECT_EQ(d.modulation_channels[0].demod_channels, QList<quint16>({0, 1, 2}));
    EXPECT_EQ(d.modulation_channels[1].demod_channels, QList<quint16>({4, 5, 6}));
    EXPECT_EQ(d.modulation_channels[1].modulate_mode, QStringList({"AM", "FM", "PM"}));
    expect_range(d.modulation_channels[0].am_depth, 0, 100, "%");
}

// The counterpart to the DA2011 test: sections this model lacks must come out empty, and the
// counts differ (6 demodulators instead of 8, 2 PID channels instead of 4), so values mixed up
// between the models would show.
TEST(instrument_description_reader, va2041_fixture_has_one_input_six_demodulators_and_no_optional_sections)
{
    const QByteArray json = fixture("va2041_capability.json");
    ASSERT_FALSE(json.isEmpty());
    const instrument_description d = parsed(json);

    EXPECT_EQ(d.model, "VA2041");
    EXPECT_EQ(d.instrument_channels, 1);
    EXPECT_EQ(d.adc_amplitude, 0.5);
    EXPECT_EQ(d.lock_in.signal_inputs.size(), 1);
    EXPECT_EQ(d.lock_in.oscillators.size(), 1);
    EXPECT_EQ(d.lock_in.demodulators.size(), 6);
    EXPECT_EQ(d.lock_in.sine_outputs.size(), 1);
    // "Osc Multi-Freq" stands in for the missing "Demod Manual Freq".
    EXPECT_EQ(d.lock_in.manual_frequencies.size(), 6);
    expect_range(d.lock_in.manual_frequencies.value("Channel5"), 0, 600000, "Hz");
    EXPECT_TRUE(d.lock_in.freq_combines.isEmpty());
    EXPECT_TRUE(d.loop_bandwidth_modes.isEmpty());
    // "empty" is an ordinary string in the list and is kept, which leaves the sources after it at
    // their positions.
    EXPECT_EQ(d.scope.trigger_source.at(1), "empty");
    EXPECT_EQ(d.scope.sample_rate_h.size(), 17);
    EXPECT_EQ(d.pid.channels, 2);
    EXPECT_EQ(d.ch_out.channels, 2);
    ASSERT_EQ(d.modulation_channels.size(), 1); // "Modulate Ch2": {}
    EXPECT_EQ(d.modulation_channels[0].demod_channels, QList<quint16>({0, 1, 2}));
}

// The record starts out filled from the DA2011 fixture, so that both a cleared and a partly
// overwritten record would show. The inputs are an unterminated object, no text, bare values that
// are neither object nor array, a complete object followed by stray text, and a member without a
// value. The stray text case names VA2041, so a parser that stored the object before noticing the
// rest would change the model.
TEST(instrument_description_reader, text_that_is_not_a_json_document_leaves_the_record_untouched)
{
    instrument_description record = parsed(fixture("da2011_capability.json"));
    for (const char *text : {"{", "", "42", "\"DA2011\"", "null", "{\"MODEL\": \"VA2041\"} x", "{\"MODEL\": }"}) {
        EXPECT_FALSE(instrument_description_parse_json(record, QByteArray(text))) << text;
        EXPECT_EQ(record.model, "DA2011") << text;
        EXPECT_EQ(record.lock_in.demodulators.size(), 8) << text;
    }
}

// These inputs parse successfully, and success replaces the earlier contents instead of merging
// into them. An array is treated like an object without members, even when it contains an object:
// the "DA2011" inside the third input is not read.
TEST(instrument_description_reader, empty_object_or_array_gives_defaults)
{
    for (const char *text : {"[]", "{}", "[{\"MODEL\": \"DA2011\"}]"}) {
        instrument_description record = parsed(fixture("da2011_capability.json"));
        ASSERT_TRUE(instrument_description_parse_json(record, QByteArray(text))) << text;
        EXPECT_TRUE(record.model.isEmpty());
        EXPECT_EQ(record.instrument_channels, 0);
        EXPECT_EQ(record.adc_amplitude, 1.0);
        EXPECT_EQ(record.dds_clock, 0.0);
        EXPECT_EQ(record.dma_xy_clock.value, 0.0);
        EXPECT_TRUE(record.loop_bandwidth_modes.isEmpty());
        EXPECT_TRUE(record.lock_in.signal_inputs.isEmpty());
        EXPECT_TRUE(record.lock_in.manual_frequencies.isEmpty());
        EXPECT_TRUE(record.lock_in.demodulators.isEmpty());
        EXPECT_TRUE(record.lock_in.freq_combines.isEmpty());
        EXPECT_TRUE(record.lock_in.trigger.source.isEmpty());
        EXPECT_EQ(record.pid.channels, 0);
        expect_range(record.pid.setting.p, 0, 0, "");
        EXPECT_TRUE(record.scope.trigger_source.isEmpty());
        // One modulation entry exists after a successful parse even if the document has no
        // "Modulate Ch1", so index 0 can be used then. A second entry appears when "Modulate Ch2"
        // has contents; an empty object adds none.
        ASSERT_EQ(record.modulation_channels.size(), 1);
        EXPECT_EQ(record.modulation_channels[0].channels, 0);
        EXPECT_TRUE(record.modulation_channels[0].demod_channels.isEmpty());
        expect_range(record.modulation_channels[0].modulate_freq, 0, 0, "");
    }
}

// json is the bare value that json_value() wraps in an object; the other members are the range it
// must give.
struct range_case {
    const char *json;
    double min;
    double max;
    const char *unit;
};

class value_range_cases : public ::testing::TestWithParam<range_case> {};

TEST_P(value_range_cases, reads_bounds_and_unit)
{
    const range_case &c = GetParam();
    expect_range(read_value_range(json_value(c.json)), c.min, c.max, c.unit);
}

// A missing bound reads as 0, unlike a null one, so {"max": 5} gives 0 to 5. Bounds of another
// type are not converted: the text "1" and true both give 0, and a unit that is not text gives an
// empty one. Numbers, text, arrays and null in place of the object give 0 to 0 without a unit.
INSTANTIATE_TEST_SUITE_P(
    instrument_description_reader, value_range_cases,
    ::testing::Values(range_case{R"({"min": null, "max": null, "Unit": "Hz"})", -inf, inf, "Hz"},
                      range_case{R"({"min": 1e-06, "max": null, "Unit": "Hz"})", 1e-06, inf, "Hz"},
                      range_case{R"({"max": 5})", 0, 5, ""},
                      range_case{R"({"min": -180, "max": 180, "Unit": "degree"})", -180, 180, "degree"},
                      range_case{R"({"min": "1", "max": true, "Unit": 3})", 0, 0, ""},
                      range_case{"5", 0, 0, ""}, range_case{R"("5 Hz")", 0, 0, ""},
                      range_case{"[1, 2]", 0, 0, ""}, range_case{"null", 0, 0, ""}));

// expected lists the strings in their order in the JSON, without gaps for dropped elements.
struct option_case {
    const char *json;
    QStringList expected;
};

class option_list_cases : public ::testing::TestWithParam<option_case> {};

TEST_P(option_list_cases, keeps_only_string_elements)
{
    EXPECT_EQ(read_option_list(json_value(GetParam().json)), GetParam().expected);
}

// A lone string counts as a list of one, while a number, null or an object gives an empty list.
// Elements that are not strings are dropped and later ones move up, so in ["Int", 3, "Ext"] "Ext"
// ends at index 1, not 2. Nested arrays are not flattened: ["x"] inside a list adds nothing.
INSTANTIATE_TEST_SUITE_P(instrument_description_reader, option_list_cases,
                         ::testing::Values(option_case{R"(["Int", 3, "Ext"])", {"Int", "Ext"}},
                                           option_case{R"(["Int", null, {"a": 1}, ["x"], true])", {"Int"}},
                                           option_case{R"("Int")", {"Int"}}, option_case{"3", {}},
                                           option_case{"null", {}}, option_case{"{}", {}},
                                           option_case{"[]", {}}));

// section is pasted unchanged behind the "Signal Inputs" name, so it can also be something other
// than an object, as in the cases "[2]" and "null".
struct count_case {
    const char *section; // the "Signal Inputs" object
    int entries;
};

class channel_count_cases : public ::testing::TestWithParam<count_case> {};

TEST_P(channel_count_cases, section_gets_one_entry_per_channel)
{
    const QByteArray json = QByteArray(R"({"lock_in": {"Signal Inputs": )") + GetParam().section + "}}";
    const instrument_description d = parsed(json);
    const QMap<QString, signal_input_description> &inputs = d.lock_in.signal_inputs;
    ASSERT_EQ(inputs.size(), GetParam().entries);
    // The entries of a section share one "Descriptions" object, so each must have the same
    // coupling as the first. With no entries the loop does not run, and first(), which needs a map
    // that is not empty, is not called.
    for (int i = 0; i < GetParam().entries; ++i) {
        ASSERT_TRUE(inputs.contains(instrument_channel_key(i)));
        EXPECT_EQ(inputs.value(instrument_channel_key(i)).coupling, inputs.first().coupling);
    }
}

// Fractions are rounded to the nearest whole number: 2.4 gives 2, while 2.5 and 2.6 give 3. The
// limit fits the rounded count, so 64.4 passes as 64 but 64.5 becomes 65 and gives 0. A count
// above the limit leaves the section empty instead of being cut to 64. Cut to 16 bits, 65537 would
// turn into 1, and 1e300 fits no integer type, so the range has to be tested before any
// conversion. Entries are made even when "Descriptions" is missing.
INSTANTIATE_TEST_SUITE_P(
    instrument_description_reader, channel_count_cases,
    ::testing::Values(count_case{R"({"Channel": 2, "Descriptions": {"Coupling": ["DC", "AC"]}})", 2},
                      count_case{R"({"Channel": 2.6, "Descriptions": {}})", 3},
                      count_case{R"({"Channel": 2.5})", 3}, count_case{R"({"Channel": 2.4})", 2},
                      count_case{R"({"Channel": 0, "Descriptions": {"Coupling": ["DC"]}})", 0},
                      count_case{R"({"Descriptions": {"Coupling": ["DC"]}})", 0},
                      count_case{R"({"Channel": null})", 0}, count_case{R"({"Channel": "2"})", 0},
                      count_case{R"({"Channel": -1})", 0},
                      // no instrument has more than 64 channels of a kind
                      count_case{R"({"Channel": 64})", 64}, count_case{R"({"Channel": 64.4})", 64},
                      count_case{R"({"Channel": 64.5})", 0}, count_case{R"({"Channel": 65535})", 0},
                      count_case{R"({"Channel": 65537})", 0}, count_case{R"({"Channel": 1e300})", 0},
                      // the key prefix stays "Channel" whatever member sorts first
                      count_case{R"({"Alpha": 1, "Channel": 2})", 2}, count_case{"[2]", 0},
                      count_case{"null", 0}));

// QMap orders its keys as text, so "Channel10" comes before "Channel2". Iterating over a section
// therefore does not follow the channel numbers once there are more than ten; to go by number,
// look up instrument_channel_key(i) for each i.
TEST(instrument_description_reader, channel_keys_sort_as_text_beyond_ten_channels)
{
    const instrument_description d = parsed(R"({"lock_in": {"Demodulators": {"Channel": 12}}})");
    const QStringList keys = d.lock_in.demodulators.keys();
    ASSERT_EQ(keys.size(), 12);
    EXPECT_LT(keys.indexOf("Channel10"), keys.indexOf("Channel2"));
}

// This count is stricter than those of the sections: 1.5 is not rounded to 2 but gives 0. The
// upper limit of 64 is the same. Cut to 16 bits, 65538 would pass as 2, which is why it is tried
// besides 65.
TEST(instrument_description_reader, instrument_channel_counts_only_integral_numbers)
{
    const struct {
        const char *value;
        int expected;
    } cases[] = {{"2", 2},  {"1.5", 0},  {"\"2\"", 0},    {"null", 0},
                 {"-3", 0}, {"64", 64}, {"65", 0}, {"65538", 0}};
    for (const auto &c : cases) {
        const instrument_description d = parsed(QByteArray("{\"Instrument Channel\": ") + c.value + "}");
        EXPECT_EQ(d.instrument_channels, c.expected) << c.value;
    }
}

// A few hundred bytes must not make every window build tens of thousands of channels.
TEST(instrument_description_reader, counts_beyond_any_instrument_leave_every_section_empty)
{
    // 65535 fits into 16 bits unchanged, so the limit on channels has to turn it into 0; no
    // overflow would do so by chance.
    const instrument_description d = parsed(R"({"Instrument Channel": 65535,
        "lock_in": {"Signal Inputs": {"Channel": 65535}, "Ref Inputs": {"Channel": 65535},
                    "Oscillators": {"Channel": 65535}, "Demodulators": {"Channel": 65535},
                    "Demod Manual Freq": {"Channel": 65535, "Descriptions": {"min": 0}},
                    "Freq Combine": {"Channel": 65535}, "Sine Out": {"Channel": 65535}},
        "PID": {"Channel": 65535}, "AUX": {"Channel": 65535}, "CHOUT": {"Channel": 65535},
        "Modulate Ch1": {"Channel": 65535}})");
    EXPECT_EQ(d.instrument_channels, 0);
    EXPECT_TRUE(d.lock_in.signal_inputs.isEmpty());
    EXPECT_TRUE(d.lock_in.ref_inputs.isEmpty());
    EXPECT_TRUE(d.lock_in.oscillators.isEmpty());
    EXPECT_TRUE(d.lock_in.demodulators.isEmpty());
    EXPECT_TRUE(d.lock_in.manual_frequencies.isEmpty());
    EXPECT_TRUE(d.lock_in.freq_combines.isEmpty());
    EXPECT_TRUE(d.lock_in.sine_outputs.isEmpty());
    EXPECT_EQ(d.pid.channels, 0);
    EXPECT_EQ(d.aux.channels, 0);
    EXPECT_EQ(d.ch_out.channels, 0);
    // The first modulation entry stays in the list even when its count is refused, so code must
    // look at channels and not just at the size of the list.
    ASSERT_EQ(d.modulation_channels.size(), 1);
    EXPECT_EQ(d.modulation_channels.first().channels, 0);
}

// A missing, zero or non-numeric amplitude becomes 1.0, so a parsed record can be divided by it.
// The rule excludes zero only: a negative amplitude such as -2 is kept with its sign.
TEST(instrument_description_reader, adc_amplitude_is_never_zero)
{
    const struct {
        const char *json;
        double expected;
    } cases[] = {{"{}", 1.0}, {R"({"ADC Amplitude": 0})", 1.0}, {R"({"ADC Amplitude": "2"})", 1.0},
                 {R"({"ADC Amplitude": 0.5})", 0.5}, {R"({"ADC Amplitude": -2})", -2.0}};
    for (const auto &c : cases)
        EXPECT_EQ(parsed(c.json).adc_amplitude, c.expected) << c.json;
}

// The first run of digits in a name is taken and reduced by 1: "Demod5 Theta" gives 4, and "Ch2
// Demod3" gives 1 because the 2 comes first. A first number of 0 drops the name without trying a
// later one, as "Demod0 2" shows. 70000 is too large for quint16 and is dropped, while 65535 gives
// 65534. Results keep the order of the names and are not sorted, but since names can be dropped,
// positions in the two lists need not match.
TEST(instrument_description_reader, channel_indices_come_from_the_first_number_of_each_name)
{
    const struct {
        QStringList names;
        QList<quint16> expected;
    } cases[] = {
        {{"Demod1 X", "Demod5 Theta", "Frequency"}, {0, 4}},
        {{"Demod 4", "Demod1"}, {3, 0}},
        {{"Demod0", "Demod0 2"}, {}},
        {{"Demod70000", "Demod65535"}, {65534}},
        {{"Ch2 Demod3"}, {1}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_channel_indices(c.names), c.expected) << c.names.join('|').toStdString();
}

TEST(instrument_description_reader, demod_channel_list_reaches_the_modulation_channel)
{
    // Three names give two indices, because "Frequency" has no number. The second section has
    // neither a count nor an array, yet its lone string "Demod8" is read like a list of one and
    // gives index 7.
    const instrument_description d = parsed(
        R"({"Modulate Ch1": {"Channel": 1, "Descriptions": {"Demod Channel": ["Demod1 X", "Demod5 Theta", "Frequency"]}},
            "Modulate Ch2": {"Descriptions": {"Demod Channel": "Demod8"}}})");
    ASSERT_EQ(d.modulation_channels.size(), 2);
    EXPECT_EQ(d.modulation_channels[0].channels, 1);
    EXPECT_EQ(d.modulation_channels[0].demod_channels, QList<quint16>({0, 4}));
    EXPECT_EQ(d.modulation_channels[1].demod_channels, QList<quint16>({7}));
}

// "Osc Multi-Freq" is used when "Demod Manual Freq" is missing or an empty object. When both are
// filled, the latter replaces the former completely: 2 entries up to 5e6, not 8 entries or a
// mixture.
TEST(instrument_description_reader, manual_frequencies_fall_back_to_osc_multi_freq)
{
    const char *osc_multi = R"("Osc Multi-Freq": {"Channel": 8, "Descriptions": {"min": 0, "max": 1e6, "Unit": "Hz"}})";
    const char *demod_manual = R"("Demod Manual Freq": {"Channel": 2, "Descriptions": {"min": 1, "max": 5e6, "Unit": "Hz"}})";
    const struct {
        QByteArray lock_in;
        int entries;
        double max;
    } cases[] = {
        {QByteArray("{") + osc_multi + "}", 8, 1e6},
        {QByteArray("{") + osc_multi + "," + demod_manual + "}", 2, 5e6},
        {QByteArray("{\"Demod Manual Freq\": {},") + osc_multi + "}", 8, 1e6},
        {"{}", 0, 0},
    };
    for (const auto &c : cases) {
        const instrument_description d = parsed("{\"lock_in\": " + c.lock_in + "}");
        const QMap<QString, value_range> &manual = d.lock_in.manual_frequencies;
        ASSERT_EQ(manual.size(), c.entries) << c.lock_in.constData();
        // In the last case the map is empty and the loop does nothing, so its max of 0 is just a
        // filler.
        for (const value_range &range : manual)
            EXPECT_EQ(range.max, c.max);
    }
}

// "Sensitivity" takes precedence and the two lists are not merged: with both present the result is
// "5 V" alone. The current sensitivity is given as plain text and still becomes a list of one.
TEST(instrument_description_reader, aux_voltage_sensitivities_fall_back_to_sensitivity_v)
{
    const instrument_description only_v =
        parsed(R"({"AUX": {"Output Descriptions": {"Sensitivity_V": ["1 V", "100 mV"]}}})");
    EXPECT_EQ(only_v.aux.sensitivity_v, QStringList({"1 V", "100 mV"}));

    const instrument_description both = parsed(
        R"({"AUX": {"Output Descriptions": {"Sensitivity": ["5 V"], "Sensitivity_V": ["1 V"], "Sensitivity_I": "1 mA"}}})");
    EXPECT_EQ(both.aux.sensitivity_v, QStringList({"5 V"}));
    EXPECT_EQ(both.aux.sensitivity_i, QStringList({"1 mA"}));
}

// "DMA_CLK" and "Int Freq" resemble members the reader knows, but must not end up in dma_xy_clock
// or manual_freq, which keep their defaults. Known members beside them, such as "Ref Mode", are
// still read.
TEST(instrument_description_reader, unknown_members_are_ignored_at_every_level)
{
    const instrument_description d = parsed(
        R"({"MODEL": "DA2011", "DMA_CLK": {"Value": 5, "Unit": "Hz"}, "lock_in": {"Extra": 1,
            "Oscillators": {"Channel": 1, "Descriptions": {"Int Freq": {"min": 1, "max": 2}, "Ref Mode": ["Internal"]}}}})");
    EXPECT_EQ(d.model, "DA2011");
    EXPECT_EQ(d.dma_xy_clock.value, 0.0);
    ASSERT_EQ(d.lock_in.oscillators.size(), 1);
    EXPECT_EQ(d.lock_in.oscillators.first().ref_mode, QStringList({"Internal"}));
    expect_range(d.lock_in.oscillators.first().manual_freq, 0, 0, "");
}

TEST(instrument_description_reader, reparse_for_another_model_drops_the_previous_optional_sections)
{
    instrument_description record = parsed(fixture("da2011_capability.json"));
    // Set by hand, because a parse does not raise the flag; instrument_description_copy() does
    // that for the copy it returns.
    record.valid = true;
    ASSERT_TRUE(instrument_description_parse_json(record, fixture("va2041_capability.json")));
    EXPECT_EQ(record.model, "VA2041");
    EXPECT_TRUE(record.loop_bandwidth_modes.isEmpty());
    EXPECT_TRUE(record.lock_in.freq_combines.isEmpty());
    EXPECT_EQ(record.lock_in.manual_frequencies.size(), 6);
    EXPECT_EQ(record.modulation_channels.size(), 1);
    EXPECT_TRUE(record.valid); // a holder's flag survives its own re-parse

    // The six manual frequencies came from the fallback member, and they must vanish too: the
    // fallback looks at the new document and not at what the record held before.
    ASSERT_TRUE(instrument_description_parse_json(record, "{}"));
    EXPECT_TRUE(record.lock_in.manual_frequencies.isEmpty());
}

} // namespace

// The stored DA2011 text is one JSON object on one line; read as an
// instrument's answer it gives the model and its sections, while the
// members it names differently (the one clock) keep the reader's defaults.
TEST(instrument_description_reader, stored_da2011_text_is_one_line_of_json_in_older_names)
{
    const QByteArray text(default_description_json);
    EXPECT_FALSE(text.contains('\n'));
    QJsonParseError error{};
    // Parsed directly with Qt first, because instrument_description_parse_json returns just a bool
    // and could not say what is wrong with the text.
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(document.isObject());
    // Gives the zero clocks below their meaning: the text does hold a clock, but under a name the
    // reader does not take for dma_xy_clock.
    EXPECT_TRUE(document.object().contains(QStringLiteral("DMA_CLK")));

    const instrument_description d = parsed(text);
    EXPECT_EQ(d.model, "DA2011");
    EXPECT_EQ(d.instrument_channels, 1);
    EXPECT_EQ(d.lock_in.signal_inputs.size(), 1);
    EXPECT_EQ(d.lock_in.demodulators.size(), 8);
    EXPECT_EQ(d.dds_clock, 0.0);
    EXPECT_EQ(d.dma_xy_clock.value, 0.0);
}
