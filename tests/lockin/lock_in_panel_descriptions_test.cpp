// The entry tables the lock-in window builds its panels from: what each
// panel learns of the instrument from its description.

#include "lockin/lock_in_panel_descriptions.h"

#include "tests/common/edited_instrument.h"

#include <gtest/gtest.h>

namespace {

using descriptions = lock_in_panel_descriptions;

// Replaces the section instead of adding to it, so a test can call it again with another count.
// Channels 0 to count - 1 get the same record under their instrument_channel_key() names, and a
// count of 0 leaves the section empty.
template <typename section_type>
void put_channels(QMap<QString, section_type> &section, int count, const section_type &record = {})
{
    section.clear();
    for (int n = 0; n < count; ++n)
        section.insert(instrument_channel_key(n), record);
}

// A small instrument with "empty" placeholders where the six-demodulator
// models have them.
instrument_description small_instrument(const char *model, int demodulators, int manual_frequencies)
{
    // Builds a description without any parsing. The impedance options, TTL options and sine source
    // list are left unset, and tests below rely on that to see entries switched off. The two
    // counts are independent, so a test can tell which section a panel follows.
    instrument_description d;
    d.model = QLatin1String(model);
    d.dma_xy_clock.value = 1e6;
    demodulator_description demodulator;
    // The placeholder sits between two real sources: removing it would move "Refin1" from index 2
    // to index 1, and a row would then select the wrong source.
    demodulator.signal_source = QStringList{"Sigin1", "empty", "Refin1"};
    demodulator.reference_source = QStringList{"Osc1", "empty", "Manual Freq", "FreqComb1"};
    demodulator.harmonic = {1, 1000, QString()};
    demodulator.manual_freq = {0, 600000, QStringLiteral("Hz")};
    put_channels(d.lock_in.demodulators, demodulators, demodulator);
    put_channels(d.lock_in.manual_frequencies, manual_frequencies, value_range{0, 600000, QStringLiteral("Hz")});
    signal_input_description input;
    input.input_source = QStringList{"Voltage SE", "Current"};
    input.range_v = QStringList{"3 V", "1 V"};
    input.range_i = QStringList{"10 mA"};
    put_channels(d.lock_in.signal_inputs, 1, input);
    sine_out_description output;
    output.add_in = QStringList{"Off", "On"};
    output.voltage = {0, 10, QStringLiteral("V")};
    // There are two outputs whatever the model, so differences between models in the sine output
    // test come from the model name and the output index.
    put_channels(d.lock_in.sine_outputs, 2, output);
    d.lock_in.trigger.source = QStringList{"Internal", "External"};
    d.lock_in.trigger.trigger_mode = QStringList{"Rising"};
    d.lock_in.trigger.trig_rate = {1, 200000, QStringLiteral("Sa/s")};
    return d;
}

TEST(lock_in_panel_descriptions, demodulator_rows_flag_the_present_demodulators_and_keep_placeholders)
{
    const instrument_description d = small_instrument("VA2041", 5, 0);
    // The entries form a flat table of eight rows per column, indexed column * 8 + row. With five
    // demodulators, rows 0 to 4 are present and rows 5 to 7 are not.
    const demodulator_list::panel_description rows = descriptions::demodulator_rows(d);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(rows.entries[row].flag, row < 5) << row;
        // Columns 1 to 8 exist only for present rows.
        EXPECT_EQ(rows.entries[8 + row].flag, row < 5) << row;
    }
    // The panels map their rows to the instrument's indexes, so "empty" stays.
    EXPECT_EQ(rows.entries[8 + 4].description.values, QList<QStringList>{d.lock_in.demodulators.first().signal_source});
    EXPECT_EQ(rows.entries[16].description.values.value(0).value(1), QStringLiteral("empty"));
    // Column 3, row 2 is entry 26 and carries the harmonic range; column 4, row 2 is entry 34 and
    // carries the manual frequency range.
    EXPECT_EQ(rows.entries[3 * 8 + 2].description.max, 1000.0);
    EXPECT_EQ(rows.entries[4 * 8 + 2].description.unit, QStringLiteral("Hz"));
    // Columns 0 to 8 fill entries 0 to 71, so 72 is the first entry past them and must stay off.
    EXPECT_FALSE(rows.entries[72].flag);

    // The page shows a single demodulator, so its index is the column alone: entry 1 matches
    // entries 8 to 15 of the rows, and entry 3 matches 24 to 31.
    const demodulator_process::panel_description page = descriptions::demodulator_page(d);
    for (int column = 0; column < 9; ++column)
        EXPECT_TRUE(page.entries[column].flag) << column;
    EXPECT_EQ(page.entries[1].description.values.value(0).size(), 3);
    EXPECT_EQ(page.entries[3].description.min, 1.0);
}

// Rows beyond the section stay hidden; every page has a range to clamp to.
TEST(lock_in_panel_descriptions, manual_frequencies_follow_the_section_and_the_view_page_needs_its_channel)
{
    // Eight demodulators but three manual frequencies: if the rows followed the wrong section,
    // rows 3 to 7 would show up here.
    const instrument_description three = small_instrument("DA2011", 8, 3);
    const multi_freq_list::panel_description rows = descriptions::multi_freq_rows(three);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(rows.entries[row].flag, row < 3) << row;
        EXPECT_EQ(rows.entries[8 + row].flag, row < 3) << row;
        // A present row starts at 1000, while a hidden one keeps 0.
        EXPECT_EQ(rows.entries[8 + row].value, row < 3 ? 1000.0 : 0.0) << row;
    }
    EXPECT_EQ(rows.entries[8 + 2].description.max, 600000.0);
    EXPECT_EQ(descriptions::multi_freq_page(three, 7).description.max, 0.0) << "no channel 7: a zero range";

    instrument_description one = three;
    put_channels(one.lock_in.manual_frequencies, 1, value_range{0, 5000, QStringLiteral("Hz")});
    EXPECT_EQ(descriptions::channel_multi_freq_page(one).description.max, 5000.0);
    // Both channels now carry the same range, so 7000 is expected whichever of them the page
    // reads.
    put_channels(one.lock_in.manual_frequencies, 2, value_range{0, 7000, QStringLiteral("Hz")});
    EXPECT_EQ(descriptions::channel_multi_freq_page(one).description.max, 7000.0);
    EXPECT_EQ(descriptions::channel_multi_freq_page(one).value, 1000.0);
}

TEST(lock_in_panel_descriptions, signal_input_pages_shift_the_row_entries_and_only_the_channel_page_has_sources)
{
    const instrument_description d = small_instrument("VA2041", 6, 6);
    const signal_in_list::panel_description row = descriptions::signal_in_rows(d, 0);
    const signal_in_process::panel_description page = descriptions::signal_in_page(d, 0);
    const signal_in_process::panel_description channel = descriptions::channel_signal_in_page(d);
    // One inner list per input source, in the order of input_source: voltage ranges first, then
    // current ranges. Swapping them would offer current ranges for a voltage input.
    const QList<QStringList> ranges{{"3 V", "1 V"}, {"10 mA"}};
    EXPECT_EQ(row.entries[1].description.values, ranges);
    // The page keeps entry 1 for the signal source, so what follows sits one place later than in
    // the row: ranges move from 1 to 2 and impedance from 3 to 4.
    EXPECT_EQ(page.entries[2].description.values, ranges);
    EXPECT_EQ(channel.entries[2].description.values, ranges);
    EXPECT_FALSE(row.entries[3].flag) << "no impedance options";
    EXPECT_FALSE(page.entries[4].flag);
    EXPECT_FALSE(page.entries[1].flag);
    EXPECT_TRUE(channel.entries[1].flag);
    // The choices come from the demodulator's signal_source, placeholder included, and not from
    // the signal input's own input_source. The extra parentheses are needed because the
    // preprocessor would split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(channel.entries[1].description.values.value(0), (QStringList{"Sigin1", "empty", "Refin1"}));
}

// The second output of a ZA2042 has no add-in, whatever its list says.
TEST(lock_in_panel_descriptions, sine_outputs_by_model_and_output)
{
    // Neither the model nor the index decides alone: output 0 of the ZA2042 keeps its add-in, and
    // so does output 1 of the other two models. The add-in list is filled in every case, so an
    // empty list cannot explain the one false.
    const struct {
        const char *model;
        int output;
        bool add_in;
    } cases[] = {{"ZA2042", 0, true}, {"ZA2042", 1, false}, {"DA2011", 1, true}, {"VA2041", 1, true}};
    for (const auto &c : cases) {
        const instrument_description d = small_instrument(c.model, 6, 6);
        EXPECT_EQ(descriptions::sine_out_rows(d, c.output).entries[0].flag, c.add_in) << c.model << c.output;
        EXPECT_EQ(descriptions::sine_out_page(d, c.output).entries[0].flag, c.add_in) << c.model << c.output;
    }
    const instrument_description d = small_instrument("DA2011", 8, 8);
    const sine_out_list::panel_description rows = descriptions::sine_out_rows(d, 0);
    EXPECT_FALSE(rows.entries[1].flag) << "no TTL options";
    // Entry 7 belongs to the page: the same index is off in the rows and on in the page for the
    // same output.
    EXPECT_FALSE(rows.entries[7].flag);
    EXPECT_TRUE(descriptions::sine_out_page(d, 0).entries[7].flag);
    EXPECT_FALSE(rows.entries[3].flag) << "no source list";
    EXPECT_EQ(rows.entries[4].value, 1.0);
    EXPECT_EQ(rows.entries[4].description.max, 10.0);
    // small_instrument() gives the output no range but the voltage, so this lower limit does not
    // come from a value set there.
    EXPECT_EQ(rows.entries[6].description.min, -180.0);
}

TEST(lock_in_panel_descriptions, trigger_panels_carry_the_clock_and_the_rate_range)
{
    const instrument_description d = small_instrument("DA2011", 8, 8);
    const sample_rate_list::panel_description rows = descriptions::trigger_rows(d);
    EXPECT_EQ(rows.clock_hz, 1e6);
    EXPECT_TRUE(rows.entries[0].flag);
    // The description has one trigger section, so row 0 is the single row present.
    for (int row = 1; row < 8; ++row)
        EXPECT_FALSE(rows.entries[row].flag) << row;
    EXPECT_EQ(rows.entries[8].description.values.value(0), (QStringList{"Internal", "External"}));
    // Entry 24 is column 3, row 0: the rate range.
    EXPECT_EQ(rows.entries[24].description.max, 200000.0);
    const sample_rate_process::panel_description page = descriptions::trigger_page(d);
    EXPECT_EQ(page.clock_hz, 1e6);
    // The page does not follow the column order of the rows: here the mode is entry 3 and the rate
    // is entry 2, while in the rows the rate is column 3.
    EXPECT_EQ(page.entries[3].description.values.value(0), QStringList{"Rising"});
    EXPECT_EQ(page.entries[2].description.min, 1.0);
}

// The DA2011's own description as it arrives: the tables of the connected
// instrument.
TEST(lock_in_panel_descriptions, da2011_fixture_fills_oscillator_reference_and_combination_pages)
{
    edited_instrument da2011("da2011_capability.json");
    ASSERT_TRUE(da2011.parsed_ok);
    // The description is read from the shared instance, not from the da2011 object, so the fixture
    // has to be parsed first. The panels are then built from a copy.
    const instrument_description d = instrument_description_copy(instrument_description_instance());
    const osci_list::panel_description oscillator = descriptions::oscillator(d);
    EXPECT_EQ(oscillator.entries[0].description.values.value(0), (QStringList{"Low", "Medium", "High"}));
    EXPECT_TRUE(oscillator.entries[0].flag);
    EXPECT_EQ(oscillator.entries[2].description.max, 5000000.0);
    EXPECT_EQ(oscillator.entries[3].description.values.value(0).size(), 6);
    EXPECT_TRUE(descriptions::ref_in(d).entries[1].flag);
    const equation_process::panel_description combination = descriptions::equation_page(d);
    EXPECT_EQ(combination.entries[0].description.values.value(0).size(), 10);
    EXPECT_EQ(combination.entries[1].description.min, -1000.0);
    EXPECT_EQ(combination.entries[5].description.max, 5000000.0);
    EXPECT_FALSE(combination.entries[6].flag);
    // Two groups of three channels each; channels 3 and 7 belong to neither.
    EXPECT_EQ(descriptions::modulation_demod_channels(d), (QList<QList<quint16>>{{0, 1, 2}, {4, 5, 6}}));
}

} // namespace
