/*
 * Turns an instrument description into the entry tables that the lock-in rows and pages are built
 * from. Each function looks up the channel sections it needs, then walks one working component
 * through the entries, writing a presence flag, choice lists, a range and a start value into fixed
 * positions. Since that component keeps its state between writes, the order of the calls decides
 * what an entry receives. The functions share no stored state, so each result depends only on the
 * arguments.
 */
#include "lockin/lock_in_panel_descriptions.h"

#include "toolkit/lock_in_component_tools.h"

namespace {

using tools = lock_in_component_tools;

// Also the distance between columns in the row tables: an entry sits at column * rows_per_column +
// row. The demodulator rows write this 8 as a literal, so both must change together.
constexpr int rows_per_column = 8;
// Start values of the entries that show a quantity before the first report.
constexpr double start_frequency_hz = 1000.0;
constexpr double start_rate = 10000.0;
constexpr double start_amplitude_v = 1.0;

// The one component a table is filled from: each step changes some of its
// members and the others carry over, as the entries are written in order.
class working_component
{
public:
    working_component &reset()
    {
        component = component_description{};
        return *this;
    }
    // Replaces the whole set of lists and leaves the range alone; calling it with {} is how a
    // table drops earlier choices without losing min, max and unit.
    working_component &lists(const QList<QStringList> &values)
    {
        component.values = values;
        return *this;
    }
    working_component &range(const value_range &r)
    {
        component.min = r.min;
        component.max = r.max;
        component.unit = r.unit;
        return *this;
    }
    working_component &phase_range()
    {
        return range({-180.0, 180.0, QStringLiteral("degree")});
    }
    // Writes the current state to the entry without changing it, so several entries can be filled
    // from the same state. The start value is not kept: it falls back to 0 unless passed again.
    void put(bool flag, component_entry *entry, double value = 0) const
    {
        tools::set_component_entry(flag, component, value, entry);
    }

private:
    component_description component;
};

// A channel absent from the map yields a default-constructed section, not an error. Its lists are
// then empty, which the callers turn into false flags for optional entries. Channels count from 0.
template <typename section_type>
section_type channel_of(const QMap<QString, section_type> &section, int channel)
{
    return section.value(instrument_channel_key(channel));
}

// The nine columns of one present demodulator; entry = column for the page,
// column x 8 + row for the rows.
template <typename entry_at>
void put_demodulator_columns(const demodulator_description &demodulator, entry_at entry)
{
    // The entry function decides the layout, so one sequence serves both tables: column 5 is entry
    // 5 on the page, but entry 5 x 8 + 2 = 42 for row 2.
    working_component w;
    w.reset().put(true, entry(0));
    w.lists({demodulator.signal_source}).put(true, entry(1));
    w.lists({demodulator.reference_source}).put(true, entry(2));
    // The reference sources must be cleared here, or the numeric entries 3 to 5 would still carry
    // them as choices.
    w.lists({}).range(demodulator.harmonic).put(true, entry(3));
    w.range(demodulator.manual_freq).put(true, entry(4));
    w.range(demodulator.phase).put(true, entry(5));
    w.lists({demodulator.filter_slope}).put(true, entry(6));
    w.range(demodulator.tc).put(true, entry(7));
    w.lists({}).put(true, entry(8));
}

} // namespace

signal_in_list::panel_description lock_in_panel_descriptions::signal_in_rows(const instrument_description &d,
                                                                             int input)
{
    const signal_input_description s = channel_of(d.lock_in.signal_inputs, input);
    signal_in_list::panel_description p;
    working_component w;
    w.reset().lists({s.input_source}).put(true, &p.entries[0]);
    // Both range lists go into one component, voltage first and current second, so the entry holds
    // the choices for either kind of input.
    w.lists({s.range_v, s.range_i}).put(true, &p.entries[1]);
    w.lists({}).put(true, &p.entries[2]);
    // An input without impedance choices gets a false flag here, while the other entries are
    // present regardless.
    w.put(!s.impedance.isEmpty(), &p.entries[3]);
    w.put(true, &p.entries[4]);
    return p;
}

signal_in_process::panel_description lock_in_panel_descriptions::signal_in_page(const instrument_description &d,
                                                                                int input)
{
    const signal_input_description s = channel_of(d.lock_in.signal_inputs, input);
    signal_in_process::panel_description p;
    working_component w;
    w.reset().lists({s.input_source}).put(true, &p.entries[0]);
    // Entry 1 is skipped and stays as constructed; channel_signal_in_page is the variant that
    // fills it. The later entries therefore sit one place higher than in signal_in_rows.
    w.lists({s.range_v, s.range_i}).put(true, &p.entries[2]);
    w.lists({}).put(true, &p.entries[3]);
    w.put(!s.impedance.isEmpty(), &p.entries[4]);
    w.put(true, &p.entries[5]);
    return p;
}

signal_in_process::panel_description lock_in_panel_descriptions::channel_signal_in_page(const instrument_description &d)
{
    const signal_input_description s = channel_of(d.lock_in.signal_inputs, 0);
    signal_in_process::panel_description p;
    working_component w;
    w.reset().lists({s.input_source}).put(true, &p.entries[0]);
    // The source choices come from demodulator 0, not from the signal input, because this page
    // combines both.
    w.lists({channel_of(d.lock_in.demodulators, 0).signal_source}).put(true, &p.entries[1]);
    w.lists({s.range_v, s.range_i}).put(true, &p.entries[2]);
    w.lists({}).put(true, &p.entries[3]);
    w.put(!s.impedance.isEmpty(), &p.entries[4]);
    w.put(true, &p.entries[5]);
    return p;
}

ref_in_list::panel_description lock_in_panel_descriptions::ref_in(const instrument_description &d)
{
    ref_in_list::panel_description p;
    working_component w;
    w.reset().put(true, &p.entries[0]);
    w.put(!channel_of(d.lock_in.ref_inputs, 0).impedance.isEmpty(), &p.entries[1]);
    return p;
}

osci_list::panel_description lock_in_panel_descriptions::oscillator(const instrument_description &d)
{
    const oscillator_description o = channel_of(d.lock_in.oscillators, 0);
    osci_list::panel_description p;
    working_component w;
    // No reset is needed before this first write, as the component is new. The reset that follows
    // keeps the bandwidth modes out of the later entries.
    w.lists({d.loop_bandwidth_modes}).put(!d.loop_bandwidth_modes.isEmpty(), &p.entries[0]);
    w.reset().put(true, &p.entries[1]);
    w.range(o.manual_freq).put(true, &p.entries[2]);
    w.lists({o.source}).put(true, &p.entries[3]);
    w.lists({}).put(true, &p.entries[4]);
    return p;
}

multi_freq_list::panel_description lock_in_panel_descriptions::multi_freq_rows(const instrument_description &d)
{
    multi_freq_list::panel_description p;
    const int present = d.lock_in.manual_frequencies.size();
    working_component w;
    // With three manual frequencies, rows 0 to 2 are present and entries 8 to 10 start at 1000 Hz;
    // rows 3 to 7 are flagged false with start value 0. Presence goes by the count but ranges by
    // channel key, so keys are expected to run from 0 without gaps.
    for (int row = 0; row < rows_per_column; ++row) {
        const bool exists = row < present;
        w.range(channel_of(d.lock_in.manual_frequencies, row));
        w.put(exists, &p.entries[row]);
        w.put(exists, &p.entries[rows_per_column + row], exists ? start_frequency_hz : 0);
    }
    return p;
}

component_entry lock_in_panel_descriptions::multi_freq_page(const instrument_description &d, int channel)
{
    component_entry entry;
    working_component().range(channel_of(d.lock_in.manual_frequencies, channel)).put(true, &entry, start_frequency_hz);
    return entry;
}

component_entry lock_in_panel_descriptions::channel_multi_freq_page(const instrument_description &d)
{
    // Channel 1 is preferred, and an instrument with a single manual frequency falls back to
    // channel 0.
    const bool has_second = d.lock_in.manual_frequencies.contains(instrument_channel_key(1));
    return multi_freq_page(d, has_second ? 1 : 0);
}

demodulator_list::panel_description lock_in_panel_descriptions::demodulator_rows(const instrument_description &d)
{
    demodulator_list::panel_description p;
    // Demodulator 0 describes every present row; the others only add to the count.
    const demodulator_description demodulator = channel_of(d.lock_in.demodulators, 0);
    const int present = d.lock_in.demodulators.size();
    // With four demodulators, rows 0 to 3 get all nine columns, while rows 4 to 7 only have their
    // first-column entry flagged false. Demodulators beyond eight get no row.
    for (int row = 0; row < rows_per_column; ++row) {
        if (row < present)
            put_demodulator_columns(demodulator, [&p, row](int column) { return &p.entries[column * 8 + row]; });
        else
            working_component().put(false, &p.entries[row]);
    }
    return p;
}

demodulator_process::panel_description lock_in_panel_descriptions::demodulator_page(const instrument_description &d)
{
    demodulator_process::panel_description p;
    put_demodulator_columns(channel_of(d.lock_in.demodulators, 0), [&p](int column) { return &p.entries[column]; });
    return p;
}

QList<QList<quint16>> lock_in_panel_descriptions::modulation_demod_channels(const instrument_description &d)
{
    QList<QList<quint16>> lists;
    // A modulation channel with no demodulators still adds an empty list, so positions in the
    // result keep matching the channels.
    for (const modulation_channel_description &channel : d.modulation_channels)
        lists.append(channel.demod_channels);
    return lists;
}

sample_rate_list::panel_description lock_in_panel_descriptions::trigger_rows(const instrument_description &d)
{
    const trigger_description &t = d.lock_in.trigger;
    sample_rate_list::panel_description p;
    p.clock_hz = d.dma_xy_clock.value;
    working_component w;
    w.reset().put(true, &p.entries[0]);
    // Only row 0 is filled, so its columns land on entries 0, 8, 16, 24 and 32.
    w.lists({t.source}).put(true, &p.entries[1 * rows_per_column]);
    w.lists({t.trigger_mode}).put(true, &p.entries[2 * rows_per_column]);
    w.range(t.trig_rate).put(true, &p.entries[3 * rows_per_column], start_rate);
    w.put(true, &p.entries[4 * rows_per_column], start_rate);
    // Rows 1 to 7 are marked absent through their first column alone; their other columns stay as
    // constructed.
    for (int row = 1; row < rows_per_column; ++row)
        w.reset().put(false, &p.entries[row]);
    return p;
}

sample_rate_process::panel_description lock_in_panel_descriptions::trigger_page(const instrument_description &d)
{
    const trigger_description &t = d.lock_in.trigger;
    sample_rate_process::panel_description p;
    p.clock_hz = d.dma_xy_clock.value;
    working_component w;
    w.reset().put(true, &p.entries[0]);
    w.lists({t.source}).put(true, &p.entries[1]);
    // The page order differs from the row columns: here the trigger mode is entry 3 and the rate
    // entry 2, whereas the rows put the mode in column 2 and the rate in column 3.
    w.lists({t.trigger_mode}).put(true, &p.entries[3]);
    w.range(t.trig_rate).put(true, &p.entries[2], start_rate);
    w.put(true, &p.entries[4], start_rate);
    return p;
}

namespace {

// Shared by the rows and the page, which differ only in entry 7: the page has it even when the
// output has no TTL choices.
sine_out_list::panel_description sine_output(const instrument_description &d, int output, bool page)
{
    const sine_out_description s = channel_of(d.lock_in.sine_outputs, output);
    const bool ttl = !s.ttl_out.isEmpty();
    // On this model the second output (index 1) gets no add-in entry, even if its description
    // lists choices for one.
    const bool no_add_in = output == 1 && lock_in_panel_descriptions::is_za2042(d);
    sine_out_list::panel_description p;
    working_component w;
    w.reset().put(!s.add_in.isEmpty() && !no_add_in, &p.entries[0]);
    w.phase_range().put(ttl, &p.entries[1]);
    w.put(ttl || page, &p.entries[7]);
    w.put(!s.sw.isEmpty(), &p.entries[2]);
    w.lists({s.output_source}).put(!s.output_source.isEmpty(), &p.entries[3]);
    w.range(s.voltage).put(true, &p.entries[4], start_amplitude_v);
    w.range(s.offset).put(true, &p.entries[5]);
    // The phase range has to be set again because the voltage and offset ranges replaced it; entry
    // 8 then uses it too.
    w.phase_range().put(true, &p.entries[6]);
    w.put(true, &p.entries[8]);
    return p;
}

} // namespace

sine_out_list::panel_description lock_in_panel_descriptions::sine_out_rows(const instrument_description &d, int output)
{
    return sine_output(d, output, false);
}

sine_out_list::panel_description lock_in_panel_descriptions::sine_out_page(const instrument_description &d, int output)
{
    return sine_output(d, output, true);
}

equation_process::panel_description lock_in_panel_descriptions::equation_page(const instrument_description &d)
{
    const freq_combine_description f = channel_of(d.lock_in.freq_combines, 0);
    // The frequency range is borrowed from oscillator 0 and applies to entries 4 and 5. Sources
    // and orders alternate before them: entries 0 and 1 for f1, 2 and 3 for f2.
    const value_range frequency = channel_of(d.lock_in.oscillators, 0).manual_freq;
    equation_process::panel_description p;
    working_component w;
    w.lists({f.f1_source}).put(true, &p.entries[0]);
    w.lists({f.f2_source}).put(true, &p.entries[2]);
    w.range(f.f1_order).put(true, &p.entries[1]);
    w.range(f.f2_order).put(true, &p.entries[3]);
    w.range(frequency).put(true, &p.entries[4]);
    w.put(true, &p.entries[5]);
    w.put(false, &p.entries[6]);
    return p;
}

bool lock_in_panel_descriptions::is_zi2012(const instrument_description &d)
{
    return d.model == QLatin1String("ZI2012");
}

// The match is exact and case-sensitive, so a differently written model name counts as another
// model and keeps its second add-in entry.
bool lock_in_panel_descriptions::is_za2042(const instrument_description &d)
{
    return d.model == QLatin1String("ZA2042");
}
