#include "tests/panels/fixture_panels.h"

#include "model/instrument_description_reader.h"

#include <QFile>

namespace {

component_entry option_entry(const QStringList &options)
{
    component_entry entry;
    entry.flag = true;
    entry.description.values = {options};
    return entry;
}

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

// Entry = column x 8 + row for columns 0 to 8 of one demodulator.
std::array<component_entry, 9> demodulator_columns(const demodulator_description &d)
{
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
    parsed = file.open(QIODevice::ReadOnly) && instrument_description_parse_json(description, file.readAll());
}

fixture_panels::fixture_panels(const instrument_description &connected)
    : parsed(!connected.model.isEmpty()),
      description(connected)
{
}

demodulator_list::panel_description fixture_panels::demodulator_rows() const
{
    demodulator_list::panel_description rows;
    const std::array<component_entry, 9> columns =
        demodulator_columns(description.lock_in.demodulators.value(instrument_channel_key(0)));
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
    for (const modulation_channel_description &channel : description.modulation_channels)
        lists.append(channel.demod_channels);
    return lists;
}
