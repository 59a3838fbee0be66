/*
 * Turns one instrument description into the entry records of the modulation panels. The builders
 * are static and share no state; those that fill entries each use a filler of their own, whose
 * working description lives on from one put to the next. The order of the calls therefore decides
 * what an entry contains, and moving a put changes its lists or range. The channel list and the
 * side-band page go through one template, the two demodulator panels through another, and the
 * generation page is copied from the generation list.
 */
#include "tools/modulation/modem_panel_descriptions.h"

#include "model/instrument_model_table.h"
#include "toolkit/lock_in_component_tools.h"

#include <algorithm>

namespace {

using sections_type = QList<modulation_channel_description>;

// Entries that a panel keeps per modulation channel exist for two channels.
constexpr int panel_channels = 2;
constexpr int demodulator_rows = demod_row_engine::rows;
constexpr double phase_limit_deg = 180;

// One working description, copied into entry after entry; each step
// replaces only the option lists or only the range.
class entry_filler
{
public:
    // Replaces the option lists only; the range and unit of the previous step stay in force.
    void lists(const QList<QStringList> &values) { working.values = values; }
    void range(const value_range &range)
    {
        working.min = range.min;
        working.max = range.max;
        working.unit = range.unit;
    }
    // Sets the limits and leaves the unit as it was, unlike range().
    void bounds(double min, double max)
    {
        working.min = min;
        working.max = max;
    }
    // Copies the working description into the entry and does not change it, so several puts in a
    // row give entries with the same description.
    void put(component_entry &entry, double value = 0, bool present = true) const
    {
        lock_in_component_tools::set_component_entry(present, working, value, &entry);
    }

private:
    // Starts out default-constructed, which is what a put made before any lists() or range() call
    // passes on.
    component_description working;
};

int section_count(const instrument_description &d)
{
    // Three sections give 2 and none gives 0. The loops over k then never reach an entry or
    // section that does not exist.
    return std::min(int(d.modulation_channels.size()), panel_channels);
}

template <typename value_type> value_type channel_0(const QMap<QString, value_type> &sections)
{
    // QMap::value returns a default-constructed section when the key is missing, so an instrument
    // without that section gets default ranges and lists.
    return sections.value(instrument_channel_key(0));
}

QList<QStringList> modes_of_all(const instrument_description &d)
{
    QList<QStringList> modes;
    // Position k in the result belongs to modulation channel k, so the order must be kept.
    for (int k = 0; k < section_count(d); ++k)
        modes << d.modulation_channels[k].modulate_mode;
    return modes;
}

// The instrument gives the depth range in percent; the panels, the store and
// "AMDP" carry the depth as a fraction.
value_range depth_as_fraction(value_range range)
{
    // A range of 0 to 100 % becomes 0 to 1; a range in another unit passes through unchanged. The
    // parameter is a copy, so the instrument description keeps its percent values.
    if (range.unit == QLatin1String("%")) {
        range.min /= 100;
        range.max /= 100;
    }
    return range;
}

template <typename entries_type>
void fill_demodulator_columns(entries_type &entries, int first, const instrument_description &d)
{
    // All rows are described by the channel-0 demodulator section; the number of sections decides
    // only how many rows are present.
    const demodulator_description demod = channel_0(d.lock_in.demodulators);
    const int count = modem_panel_descriptions::demodulator_count(d);
    entry_filler filler;
    const auto at = [&](int column, int row) -> component_entry & {
        // Entries lie column by column: column 2, row 1 is at first + 2 * demodulator_rows + 1.
        // The index is not checked, so the panel's array must hold every column in full.
        return entries[std::size_t(first + demodulator_rows * column + row)];
    };
    for (int row = 0; row < demodulator_rows; ++row) {
        if (row >= count) {
            // A row past the count gets only its present entry, marked as not present; its other
            // entries keep the record's defaults.
            filler.put(at(demod_row_engine::present_column, row), 0, false);
            continue;
        }
        filler.put(at(demod_row_engine::present_column, row));
        filler.lists({demod.signal_source});
        filler.put(at(demod_row_engine::signal_source_kind, row));
        filler.lists({demod.reference_source});
        filler.put(at(demod_row_engine::reference_source_kind, row));
        filler.range(demod.harmonic);
        filler.put(at(demod_row_engine::harmonic_kind, row));
        filler.range(demod.manual_freq);
        filler.put(at(demod_row_engine::frequency_kind, row));
        filler.range(demod.phase);
        filler.put(at(demod_row_engine::phase_kind, row));
        filler.lists({demod.filter_slope});
        filler.put(at(demod_row_engine::slope_kind, row));
        filler.range(demod.tc);
        filler.put(at(demod_row_engine::time_constant_kind, row));
        // Nothing is replaced before this put, so the entry carries the slope list and the time
        // constant range.
        filler.put(at(demod_row_engine::sync_kind, row));
    }
}

// The channel list and the side-band page hold the same values of each
// modulation channel, each panel in its own entry layout. The filler is left
// with the upper frequency's description.
template <typename panel_type>
void fill_side_band_entries(typename panel_type::panel_description &panel, const instrument_description &d,
                            entry_filler &filler)
{
    // Reads its indices from panel_type, so both panels must define the same entry names, with the
    // entries of channels 0 and 1 next to each other.
    panel.demodulator_count = modem_panel_descriptions::demodulator_count(d);
    auto &e = panel.entries;
    const freq_combine_description combination = channel_0(d.lock_in.freq_combines);
    const value_range oscillator_frequency = channel_0(d.lock_in.oscillators).manual_freq;
    const int n = section_count(d);
    // The mode is a single entry holding one option list for each channel, whereas the entries
    // below exist once per channel.
    filler.lists(modes_of_all(d));
    filler.put(e[panel_type::mode_entry]);
    for (int k = 0; k < n; ++k) {
        const modulation_channel_description &s = d.modulation_channels[k];
        // Two lists in a fixed order: the side-band carrier sources at index 0 and the PM carrier
        // references at index 1.
        filler.lists({s.mod_carrier_source, s.pm_carrier_ref_source});
        filler.put(e[std::size_t(panel_type::carrier_source_entry + k)]);
    }
    filler.range(combination.f1_order);
    for (int k = 0; k < n; ++k)
        filler.put(e[std::size_t(panel_type::carrier_order_entry + k)]);
    filler.range(oscillator_frequency);
    for (int k = 0; k < n; ++k)
        filler.put(e[std::size_t(panel_type::carrier_frequency_entry + k)]);
    for (int k = 0; k < n; ++k) {
        const modulation_channel_description &s = d.modulation_channels[k];
        filler.lists({s.mod_upper_source, s.pm_mod_ref_source});
        filler.put(e[std::size_t(panel_type::upper_source_entry + k)]);
    }
    filler.range(combination.f2_order);
    for (int k = 0; k < n; ++k) {
        // The upper and the lower order share the f2 range.
        filler.put(e[std::size_t(panel_type::upper_order_entry + k)]);
        filler.put(e[std::size_t(panel_type::lower_order_entry + k)]);
    }
    // Set again because the f2 order range has replaced it. The call stands outside the loop, so
    // the filler ends with this range even when there are no modulation channels.
    filler.range(oscillator_frequency);
    for (int k = 0; k < n; ++k)
        filler.put(e[std::size_t(panel_type::upper_frequency_entry + k)]);
}

} // namespace

bool modem_panel_descriptions::indexed(const instrument_description &d)
{
    return instrument_model_of(d.model).outputs_indexed;
}

bool modem_panel_descriptions::dual_channel(const instrument_description &d)
{
    return d.instrument_channels > 1;
}

int modem_panel_descriptions::demodulator_count(const instrument_description &d)
{
    // Without demodulator sections this is 0, and fill_demodulator_columns then marks every row as
    // not present.
    return std::min(int(d.lock_in.demodulators.size()), modulation_demodulators::addressable);
}

mod_list::panel_description modem_panel_descriptions::channel_list(const instrument_description &d)
{
    mod_list::panel_description panel;
    entry_filler filler;
    fill_side_band_entries<mod_list>(panel, d, filler);
    return panel;
}

mod_demod_process::panel_description modem_panel_descriptions::side_band_page(const instrument_description &d)
{
    using page = mod_demod_process;
    page::panel_description panel;
    entry_filler filler;
    fill_side_band_entries<page>(panel, d, filler);
    // Relies on the filler as the template left it: these entries take the oscillator frequency
    // range without setting it again. A step added at the end of the template would change them.
    for (int k = 0; k < modulation_demodulators::per_channel; ++k)
        filler.put(panel.entries[std::size_t(page::demod_frequency_entry + k)]);
    return panel;
}

demod_list::panel_description modem_panel_descriptions::demodulator_rows(const instrument_description &d)
{
    demod_list::panel_description panel;
    panel.demodulator_count = demodulator_count(d);
    // The demodulator columns start after the list's head entries, which are left at their
    // defaults here.
    fill_demodulator_columns(panel.entries, demod_list::head_entries, d);
    return panel;
}

mod_pm_demod_process::panel_description modem_panel_descriptions::pm_rows(const instrument_description &d)
{
    mod_pm_demod_process::panel_description panel;
    panel.demodulator_count = demodulator_count(d);
    // This panel has no head entries, so the same columns start at index 0.
    fill_demodulator_columns(panel.entries, 0, d);
    return panel;
}

mod_demod_result::panel_description modem_panel_descriptions::results(const instrument_description &d)
{
    mod_demod_result::panel_description panel;
    entry_filler filler;
    // Set once before the loop, so every result entry gets the same mode lists, one per channel.
    filler.lists(modes_of_all(d));
    for (component_entry &entry : panel.entries)
        filler.put(entry);
    return panel;
}

generation_list::panel_description modem_panel_descriptions::generation_rows(const instrument_description &d)
{
    using gen = generation_engine;
    generation_list::panel_description panel;
    // The list's entries are the engine's numbers plus one.
    const auto at = [&panel](int engine_entry) -> component_entry & {
        // Engine entry 0 lands at list index 1, which leaves index 0 outside the engine's
        // numbering.
        return panel.entries[std::size_t(engine_entry + 1)];
    };
    const sine_out_description sine = channel_0(d.lock_in.sine_outputs);
    const int n = section_count(d);
    entry_filler filler;
    filler.put(panel.entries[generation_list::state_entry]);
    for (int k = 0; k < n; ++k) {
        // One list in an entry per channel, while the carrier source and port below are single
        // entries with a list for each channel.
        filler.lists({d.modulation_channels[k].modulate_mode});
        filler.put(at(gen::mode_entry + k));
    }
    QList<QStringList> carriers;
    QList<QStringList> ports;
    for (int k = 0; k < n; ++k) {
        carriers << d.modulation_channels[k].carrier_freq_source;
        // Each channel gets a single port option: "sineout 1" for channel 0 and "sineout 2" for
        // channel 1.
        ports << QStringList{QStringLiteral("sineout %1").arg(k + 1)};
    }
    filler.lists(carriers);
    filler.put(at(gen::carrier_source_entry));
    filler.lists(ports);
    filler.put(at(gen::port_entry));
    filler.range(sine.voltage);
    // The amplitude starts at 1.0; the other entries take the default value 0.
    filler.put(at(gen::amplitude_entry), 1.0);
    filler.range(sine.offset);
    filler.put(at(gen::offset_entry));
    filler.bounds(-phase_limit_deg, phase_limit_deg);
    filler.put(at(gen::phase_entry));
    filler.put(at(gen::load_entry));
    // Range and put alternate within one channel, so each range must be set directly before its
    // own put.
    for (int k = 0; k < n; ++k) {
        const modulation_channel_description &s = d.modulation_channels[k];
        filler.lists({s.mod_freq_source});
        filler.put(at(gen::frequency_source_entry + k));
        filler.range(s.modulate_freq);
        filler.put(at(gen::frequency_entry + k));
        filler.range(depth_as_fraction(s.am_depth));
        filler.put(at(gen::am_depth_entry + k));
        filler.range(s.fm_dev);
        filler.put(at(gen::fm_deviation_entry + k));
        filler.range(s.pm_dev);
        filler.put(at(gen::pm_deviation_entry + k));
    }
    return panel;
}

mod_generation_process::panel_description modem_panel_descriptions::generation_page(const instrument_description &d)
{
    const generation_list::panel_description rows = generation_rows(d);
    mod_generation_process::panel_description page;
    // Skips the list's first entry, so list index i + 1 becomes page index i and the engine's
    // numbers index the page directly. std::copy does not check the target, so the page must have
    // room for all list entries but one.
    std::copy(rows.entries.cbegin() + 1, rows.entries.cend(), page.entries.begin());
    return page;
}
