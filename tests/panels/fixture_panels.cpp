/*
 * Turns one instrument description, parsed from a JSON test data file or handed over ready-made,
 * into the descriptions that the panels under test are built from. Small helpers make single
 * entries out of option lists, ranges or a bare flag, and the methods put them at the fixed index
 * each panel expects, so an index is part of the contract with that panel. List panels with
 * several columns use column x 8 + row, while single pages number their entries in sequence. The
 * methods build a fresh result from the public description on each call, so a test that edits the
 * description sees the change in the next call. Tests should check parsed first, because a failed
 * load still leaves an object that can be called.
 */
#include "tests/panels/fixture_panels.h"

#include "model/instrument_description_reader.h"

#include <QFile>

namespace {

// The options become the first inner list of values. The flag is raised even for an empty list, so
// callers that treat an empty list as absent handle that themselves, as oscillator and sine_output
// do.
component_entry option_entry(const QStringList &options)
{
    component_entry entry;
    entry.flag = true;
    entry.description.values = {options};
    return entry;
}

// Raises the flag without looking at the range, so a default range still gives a flagged entry.
component_entry range_entry(const value_range &range)
{
    component_entry entry;
    entry.flag = true;
    entry.description.min = range.min;
    entry.description.max = range.max;
    entry.description.unit = range.unit;
    return entry;
}

component_entry flagged()
{
    component_entry entry;
    entry.flag = true;
    return entry;
}

component_entry flagged_if(bool flag)
{
    component_entry entry;
    entry.flag = flag;
    return entry;
}

// The limits are fixed here and not read from the description. The flag is set last because
// range_entry has already raised it.
component_entry phase_entry(bool flag)
{
    component_entry entry = range_entry({-180, 180, QStringLiteral("degree")});
    entry.flag = flag;
    return entry;
}

// Entry = column x 8 + row for columns 0 to 8 of one demodulator.
std::array<component_entry, 9> demodulator_columns(const demodulator_description &d)
{
    // The position in this list is the column number for both demodulator_rows and
    // demodulator_page, so a reordering moves the entries of both.
    return {flagged(),
            option_entry(d.signal_source),
            option_entry(d.reference_source),
            range_entry(d.harmonic),
            range_entry(d.manual_freq),
            range_entry(d.phase),
            option_entry(d.filter_slope),
            range_entry(d.tc),
            flagged()};
}

} // namespace

fixture_panels::fixture_panels(const char *fixture)
{
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(fixture));
    // A file that cannot be opened is never parsed: the && stops there, parsed is false and the
    // description keeps its defaults.
    parsed = file.open(QIODevice::ReadOnly) && instrument_description_parse_json(description, file.readAll());
}

// parsed is declared before description and so is initialised first; it therefore reads the
// argument, not the member. A description without a model name counts as not parsed.
fixture_panels::fixture_panels(const instrument_description &connected)
    : parsed(!connected.model.isEmpty()),
      description(connected)
{
}

demodulator_list::panel_description fixture_panels::demodulator_rows() const
{
    demodulator_list::panel_description rows;
    // The first demodulator's options and ranges serve for every row; only the number of rows
    // comes from the others.
    const std::array<component_entry, 9> columns =
        demodulator_columns(description.lock_in.demodulators.value(instrument_channel_key(0)));
    // The limit of 8 keeps rows inside their column: row 8 of column 0 would land on index 8,
    // which is row 0 of column 1. Column 2, row 3 goes to index 19. Rows beyond the count keep
    // default entries.
    for (int row = 0; row < description.lock_in.demodulators.size() && row < 8; ++row) {
        for (int column = 0; column < 9; ++column)
            rows.entries[column * 8 + row] = columns[column];
    }
    return rows;
}

demodulator_process::panel_description fixture_panels::demodulator_page() const
{
    demodulator_process::panel_description page;
    const std::array<component_entry, 9> columns =
        demodulator_columns(description.lock_in.demodulators.value(instrument_channel_key(0)));
    for (int column = 0; column < 9; ++column)
        page.entries[column] = columns[column];
    return page;
}

equation_process::panel_description fixture_panels::equation_page() const
{
    const freq_combine_description combination = description.lock_in.freq_combines.value(instrument_channel_key(0));
    // Both frequency entries, 4 and 5, take their limits from the first oscillator; the
    // combination supplies just the sources and orders.
    const value_range frequency = description.lock_in.oscillators.value(instrument_channel_key(0)).manual_freq;
    equation_process::panel_description page;
    page.entries[0] = option_entry(combination.f1_source);
    page.entries[1] = range_entry(combination.f1_order);
    page.entries[2] = option_entry(combination.f2_source);
    page.entries[3] = range_entry(combination.f2_order);
    page.entries[4] = range_entry(frequency);
    page.entries[5] = range_entry(frequency);
    return page;
}

osci_list::panel_description fixture_panels::oscillator() const
{
    const oscillator_description oscillator = description.lock_in.oscillators.value(instrument_channel_key(0));
    osci_list::panel_description panel;
    panel.entries[0] = option_entry(description.loop_bandwidth_modes);
    // Replaces the flag that option_entry raised, so an instrument without loop bandwidth modes
    // leaves this entry unflagged.
    panel.entries[0].flag = !description.loop_bandwidth_modes.isEmpty();
    panel.entries[1] = flagged();
    panel.entries[2] = range_entry(oscillator.manual_freq);
    panel.entries[3] = option_entry(oscillator.source);
    panel.entries[4] = flagged();
    return panel;
}

multi_freq_list::panel_description fixture_panels::manual_frequency_rows() const
{
    multi_freq_list::panel_description rows;
    for (int row = 0; row < description.lock_in.manual_frequencies.size() && row < 8; ++row) {
        rows.entries[row] = flagged();
        // Flags fill indices 0 to 7 and ranges 8 to 15, so row 2 uses entries 2 and 10. Each row
        // has its own range, unlike the shared columns of demodulator_rows.
        rows.entries[8 + row] = range_entry(description.lock_in.manual_frequencies.value(instrument_channel_key(row)));
    }
    return rows;
}

component_entry fixture_panels::manual_frequency_page(int channel) const
{
    return range_entry(description.lock_in.manual_frequencies.value(instrument_channel_key(channel)));
}

QList<QList<quint16>> fixture_panels::modulation_demod_channels() const
{
    QList<QList<quint16>> lists;
    // The outer index of the result is the position of the modulation channel, so the order must
    // be kept.
    for (const modulation_channel_description &channel : description.modulation_channels)
        lists.append(channel.demod_channels);
    return lists;
}

ref_in_list::panel_description fixture_panels::reference_input() const
{
    ref_in_list::panel_description panel;
    panel.entries[0] = flagged();
    panel.entries[1] = flagged_if(!description.lock_in.ref_inputs.value(instrument_channel_key(0)).impedance.isEmpty());
    return panel;
}

sample_rate_list::panel_description fixture_panels::trigger_rows() const
{
    const trigger_description &trigger = description.lock_in.trigger;
    sample_rate_list::panel_description rows;
    rows.clock_hz = description.dma_xy_clock.value;
    // Indices 0, 8, 16, 24 and 32 are row 0 of five columns; the other rows stay at their
    // defaults.
    rows.entries[0] = flagged();
    rows.entries[8] = option_entry(trigger.source);
    rows.entries[16] = option_entry(trigger.trigger_mode);
    rows.entries[24] = range_entry(trigger.trig_rate);
    rows.entries[32] = flagged();
    return rows;
}

sample_rate_process::panel_description fixture_panels::trigger_page() const
{
    const trigger_description &trigger = description.lock_in.trigger;
    sample_rate_process::panel_description page;
    page.clock_hz = description.dma_xy_clock.value;
    page.entries[0] = flagged();
    page.entries[1] = option_entry(trigger.source);
    // The page has the rate before the mode, the reverse of trigger_rows, so columns cannot be
    // copied across by number.
    page.entries[2] = range_entry(trigger.trig_rate);
    page.entries[3] = option_entry(trigger.trigger_mode);
    page.entries[4] = flagged();
    return page;
}

signal_in_list::panel_description fixture_panels::signal_input_rows() const
{
    const signal_input_description input = description.lock_in.signal_inputs.value(instrument_channel_key(0));
    signal_in_list::panel_description panel;
    panel.entries[0] = option_entry(input.input_source);
    panel.entries[1] = flagged();
    // This entry needs two lists, range_v first and range_i second, which option_entry cannot
    // build.
    panel.entries[1].description.values = {input.range_v, input.range_i};
    panel.entries[2] = flagged();
    panel.entries[3] = flagged_if(!input.impedance.isEmpty());
    panel.entries[4] = flagged();
    return panel;
}

signal_in_process::panel_description fixture_panels::signal_input_page(bool demodulator_view) const
{
    const signal_in_list::panel_description rows = signal_input_rows();
    signal_in_process::panel_description page;
    page.entries[0] = rows.entries[0];
    if (demodulator_view)
        page.entries[1] =
            option_entry(description.lock_in.demodulators.value(instrument_channel_key(0)).signal_source);
    // Page entry 1 is reserved for the demodulator's signal source, so later list entries move up
    // by one: list entry 4 becomes page entry 5. Without demodulator_view, entry 1 stays at its
    // default.
    for (int entry = 1; entry < 8; ++entry)
        page.entries[entry + 1] = rows.entries[entry];
    return page;
}

sine_out_list::panel_description fixture_panels::sine_output(int channel) const
{
    const sine_out_description output = description.lock_in.sine_outputs.value(instrument_channel_key(channel));
    // The second output of this model gets no flag on entry 0, even when its description lists
    // add_in options.
    const bool second_of_za2042 = description.model == QLatin1String("ZA2042") && channel == 1;
    const bool ttl = !output.ttl_out.isEmpty();
    sine_out_list::panel_description panel;
    panel.entries[0] = flagged_if(!output.add_in.isEmpty() && !second_of_za2042);
    panel.entries[1] = flagged_if(ttl);
    panel.entries[2] = flagged_if(!output.sw.isEmpty());
    // An empty list leaves entry 3 at its default, since option_entry would flag it regardless.
    if (!output.output_source.isEmpty())
        panel.entries[3] = option_entry(output.output_source);
    panel.entries[4] = range_entry(output.voltage);
    panel.entries[5] = range_entry(output.offset);
    panel.entries[6] = phase_entry(true);
    panel.entries[7] = phase_entry(ttl);
    panel.entries[8] = flagged();
    return panel;
}
