/*
 * Holds the generation settings of one modulation channel in entries owned by the panel, draws
 * them into the panel's widgets and turns the user's changes into command texts. Values from
 * outside pass through offer, which filters repeated reports, and then apply, which stores and
 * draws them. User input goes through option_chosen or edit_finished, which return a command or an
 * empty string and leave the sending to the caller. Paired entries follow the shown channel and
 * depth handling follows the held mode, so channel and mode have to be set before a depth value is
 * shown.
 */
#include "tools/modulation/generation_engine.h"

#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_notes.h"

#include "model/command_builders.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

using tools = lock_in_component_tools;

constexpr int am_mode = 0;
constexpr int fm_mode = 1;
constexpr int pm_mode = 2;
// Parameter codes of the sine output.
constexpr int code_sine_source = 30;
constexpr int code_amplitude = 31;
constexpr int code_offset = 32;
constexpr int code_phase = 33;
// Modulation codes.
constexpr int code_am_source = 1;
constexpr int code_am_depth = 2;
constexpr int code_fm_source = 3;
constexpr int code_fm_deviation = 4;
constexpr int code_pm_source = 5;
constexpr int code_pm_deviation = 6;
constexpr int code_frequency = 7;
// A 50 ohm load halves the voltage the instrument sets for a high-impedance load.
constexpr double fifty_ohm_factor = 0.5;
constexpr double percent = 100;

// Tells entries with one slot per channel from single ones. With channel 1 shown, frequency_entry
// 10 resolves to slot 11, while amplitude_entry 4 stays at 4. A new entry has to fit this rule, or
// at() reaches a neighbouring slot.
bool is_paired(int first_entry)
{
    return first_entry == generation_engine::mode_entry || first_entry >= generation_engine::frequency_source_entry;
}

struct mode_texts {
    const char *depth_label;
    const char *depth_note;
};
// Indexed by mode, so the rows have to keep the order of am_mode, fm_mode and pm_mode.
const mode_texts mode_table[] = {
    {"AM Depth", "AM Depth"},
    {"Freq Dev", "FM Dev"},
    {"Phase Dev", "PM Dev"},
};

} // namespace

// Only the pointer to the entries is kept: the array has to outlive the engine, and the engine's
// writes land in it directly. Channel numbers above 1 become 1, which keeps paired lookups within
// their two slots.
generation_engine::generation_engine(component_entry *entries, const widgets &controls, unsigned channel,
                                     bool indexed) :
    entries(entries),
    controls(controls),
    shown_channel(std::min(channel, 1u)),
    indexed_commands(indexed),
    carrier_box(controls.carrier_source),
    source_box(controls.frequency_source)
{}

void generation_engine::set_notes(const QJsonObject &loaded)
{
    // Kept because show_mode looks up the depth edit's tooltip again when it switches to one of
    // the modes 0..2.
    notes = loaded;
    modulation_notes::set_tooltips(notes, {
                                              {"Modulate Freq", controls.frequency},
                                              {"Carrier Freq Source", controls.carrier_source},
                                              {"Mod Freq Source", controls.frequency_source},
                                              {"Sine Out Amplitude", controls.amplitude},
                                              {"Sine Out Offset", controls.offset},
                                              {"Sine Out Phase", controls.phase},
                                          });
}

// Returns a reference, so assigning through it is how a setting becomes held. Callers pass the
// first slot of a pair: passing 11 with channel 1 shown would give 12, the AM depth of channel 0.
double &generation_engine::at(int first_entry)
{
    return entries[first_entry + (is_paired(first_entry) ? int(shown_channel) : 0)].value;
}

double generation_engine::held(int first_entry) const
{
    return const_cast<generation_engine *>(this)->at(first_entry);
}

int generation_engine::mode() const
{
    return modulation_commands::whole(held(mode_entry));
}

// A mode outside 0..2 has no depth and gives -1. Callers have to rule that out before using the
// result with at() or held(), where it would index in front of the array.
int generation_engine::depth_entry() const
{
    switch (mode()) {
    case am_mode:
        return am_depth_entry;
    case fm_mode:
        return fm_deviation_entry;
    case pm_mode:
        return pm_deviation_entry;
    default:
        return -1;
    }
}

// --- showing ---

void generation_engine::set_channel(unsigned channel)
{
    shown_channel = std::min(channel, 1u);
    // Reports counted for the previous channel must not add to the count for the new one.
    filter.reset();
    // Carrier options are one entry with a list per channel, so the channel picks the list;
    // frequency sources have an entry per channel, so the channel picks the entry and its first
    // list is used.
    fill_carrier_sources(entries[carrier_source_entry].description.values.value(int(shown_channel)));
    fill_frequency_sources(entries[frequency_source_entry + shown_channel].description.values.value(0));
    show_frequency_source(modulation_commands::whole(held(frequency_source_entry)));
    tools::show_frequency(held(frequency_entry), controls.frequency);
}

void generation_engine::fill_carrier_sources(const QStringList &options)
{
    carrier_box.set_options(options);
}

void generation_engine::fill_frequency_sources(const QStringList &options)
{
    source_box.set_options(options);
}

bool generation_engine::show_mode(int mode)
{
    // Stored first because depth_entry() below derives from the held mode. A mode outside 0..2
    // stays held as well, but label, tooltip and depth text are left as they were and the caller
    // gets false.
    at(mode_entry) = mode;
    if (mode < am_mode || mode > pm_mode)
        return false;
    const mode_texts &texts = mode_table[mode];
    controls.depth_label->setText(QString::fromLatin1(texts.depth_label));
    controls.depth->setToolTip(modulation_notes::tooltip(notes, texts.depth_note));
    show_depth_value(held(depth_entry()));
    return true;
}

void generation_engine::show_depth_value(double value)
{
    const int first_entry = depth_entry();
    if (first_entry < 0)
        return;
    // The value arrives in held units: an AM depth of 0.25 is stored as 0.25 and shown as 25
    // percent, while FM and PM deviations are shown unscaled.
    at(first_entry) = value;
    if (first_entry == am_depth_entry)
        tools::show_percent(float(value * percent), controls.depth);
    else if (first_entry == fm_deviation_entry)
        tools::show_frequency(value, controls.depth);
    else
        tools::show_phase(value, controls.depth);
}

void generation_engine::show_load_impedance(bool high)
{
    // The held amplitude and offset do not change with the load, only their display does: 2 V held
    // reads as 1 V at 50 ohm and as 2 V at high impedance.
    at(load_entry) = high ? 1 : 0;
    show_sine_values();
}

void generation_engine::show_sine_values()
{
    const double factor = high_impedance() ? 1.0 : fifty_ohm_factor;
    tools::show_voltage(held(amplitude_entry) * factor, controls.amplitude);
    tools::show_voltage(held(offset_entry) * factor, controls.offset);
}

bool generation_engine::high_impedance() const
{
    return modulation_commands::whole(held(load_entry)) != 0;
}

void generation_engine::show_frequency_source(int index)
{
    at(frequency_source_entry) = index;
    source_box.show_index(index);
    // Has to follow show_index, as it reads the text now selected. The option text itself decides
    // whether the frequency can be edited, so renaming the "Manual" option would hide the edit.
    controls.frequency->setVisible(controls.frequency_source->currentText().contains(QLatin1String("Manual")));
}

// A single carrier source is not the user's to change, nor the instrument's to report.
void generation_engine::show_carrier_source(int index)
{
    if (carrier_box.item_count() == 1)
        return;
    at(carrier_source_entry) = index;
    carrier_box.show_index(index);
}

// Stores and shows a value without consulting the filter. The enable and mode kinds end in the
// default branch, because the panel handles them itself.
void generation_engine::apply(double value, unsigned kind)
{
    const int whole = modulation_commands::whole(value);
    switch (kind) {
    case carrier_source_kind:
        show_carrier_source(whole);
        break;
    case amplitude_kind:
        at(amplitude_entry) = value;
        show_sine_values();
        break;
    case offset_kind:
        at(offset_entry) = value;
        show_sine_values();
        break;
    case phase_kind:
        at(phase_entry) = value;
        tools::show_phase(value, controls.phase);
        break;
    case load_kind:
        show_load_impedance(whole != 0);
        break;
    case frequency_source_kind:
        show_frequency_source(whole);
        break;
    case frequency_kind:
        at(frequency_entry) = value;
        tools::show_frequency(value, controls.frequency);
        break;
    case depth_kind:
        show_depth_value(value);
        break;
    default:
        break;
    }
}

// --- read-back ---

double generation_engine::shown_value(unsigned kind) const
{
    switch (kind) {
    case mode_kind:
        return held(mode_entry);
    case carrier_source_kind:
        return held(carrier_source_entry);
    case amplitude_kind:
        return held(amplitude_entry);
    case offset_kind:
        return held(offset_entry);
    case phase_kind:
        return held(phase_entry);
    case load_kind:
        return held(load_entry);
    case frequency_source_kind:
        return held(frequency_source_entry);
    case frequency_kind:
        return held(frequency_entry);
    case depth_kind:
        return depth_entry() < 0 ? 0 : held(depth_entry());
    default:
        return 0;
    }
}

bool generation_engine::offer(unsigned kind, double reported)
{
    // These checks return before the filter is touched, so reports that could not be applied are
    // not counted. Enable and mode reports need the overload that is given the shown value.
    if (kind == carrier_source_kind && carrier_box.item_count() == 1)
        return false;
    if (kind == depth_kind && depth_entry() < 0)
        return false;
    if (kind < carrier_source_kind || kind > depth_kind || kind == unused_kind)
        return false;
    return offer(kind, shown_value(kind), reported);
}

bool generation_engine::offer(unsigned kind, double shown, double reported)
{
    return filter.offer(kind, shown_channel, shown, reported);
}

// --- the user's choices ---

QString generation_engine::option_chosen(const QObject *sender, int row)
{
    if (sender == controls.carrier_source) {
        const int index = carrier_box.index_of_row(row);
        if (index < 0)
            return QString();
        // Only the command is built here; the held index changes when show_carrier_source is
        // called.
        return parameter_command(code_sine_source, QString::number(index), shown_channel);
    }
    if (sender == controls.frequency_source) {
        const int index = source_box.index_of_row(row);
        // The source option goes out under the code of the current mode: 1 for AM, 3 for FM, 5 for
        // PM. The mode check below has to come before the table is indexed.
        static const int codes[] = {code_am_source, code_fm_source, code_pm_source};
        if (index < 0 || mode() < am_mode || mode() > pm_mode)
            return QString();
        return modulation_command(codes[mode()], QString::number(index), shown_channel);
    }
    return QString();
}

// Factor from the held value to the shown one. At 50 ohm a typed 1 stands for 1 / 0.5 = 2 V, and a
// typed AM depth of 25 for 25 / 100 = 0.25.
double generation_engine::display_factor(QLineEdit *edit) const
{
    if (edit == controls.amplitude || edit == controls.offset)
        return high_impedance() ? 1.0 : fifty_ohm_factor;
    if (edit == controls.depth && mode() == am_mode)
        return percent;
    return 1.0;
}

// Return keeps the focus: taking it away finishes the edit once more, and
// that second call commits.
QString generation_engine::edit_finished(QLineEdit *edit)
{
    if (!edit || tools::clear_focus_if_focused(edit))
        return QString();
    int first_entry = -1;
    if (edit == controls.amplitude)
        first_entry = amplitude_entry;
    else if (edit == controls.offset)
        first_entry = offset_entry;
    else if (edit == controls.phase)
        first_entry = phase_entry;
    else if (edit == controls.frequency)
        first_entry = frequency_entry;
    else if (edit == controls.depth)
        first_entry = depth_entry();
    // Catches edits the engine does not know, and also the depth edit while the mode has no depth.
    if (first_entry < 0)
        return QString();
    // The same slot that held() reads, so the limits are those of the shown channel.
    const component_description &range =
        entries[first_entry + (is_paired(first_entry) ? int(shown_channel) : 0)].description;
    const line_edit_commit commit = line_edit_commit::take(edit, held(first_entry), range,
                                                           line_edit_commit::value_kind::real, display_factor(edit));
    // A rejected entry is replaced by the held value; nothing is sent for it.
    if (commit.what == line_edit_commit::outcome::restore)
        show_held(edit);
    if (commit.what != line_edit_commit::outcome::send)
        return QString();
    const QString value = command_real_text(commit.value);
    if (edit == controls.depth) {
        // Stores and redraws in one step. The index into codes stays within 0..2 because a mode
        // without a depth has already returned above.
        show_depth_value(commit.value);
        static const int codes[] = {code_am_depth, code_fm_deviation, code_pm_deviation};
        return modulation_command(codes[mode()], value, shown_channel);
    }
    // Has to precede show_held, which redraws the edit from the held value.
    at(first_entry) = commit.value;
    show_held(edit);
    if (edit == controls.frequency)
        return modulation_command(code_frequency, value, shown_channel);
    // Only amplitude, offset and phase get this far. Another edit added above needs its own
    // branch, or it would be sent as a phase.
    const int code = edit == controls.amplitude ? code_amplitude : edit == controls.offset ? code_offset : code_phase;
    return parameter_command(code, value, shown_channel);
}

void generation_engine::show_held(QLineEdit *edit)
{
    if (edit == controls.amplitude || edit == controls.offset)
        show_sine_values();
    else if (edit == controls.phase)
        tools::show_phase(held(phase_entry), edit);
    else if (edit == controls.frequency)
        tools::show_frequency(held(frequency_entry), edit);
    else if (edit == controls.depth && depth_entry() >= 0)
        show_depth_value(held(depth_entry()));
}

QString generation_engine::parameter_command(int code, const QString &value, unsigned channel) const
{
    // The channel is passed in rather than taken from shown_channel, since page settings can be
    // sent for the channel that is not shown.
    return make_parameter_command(code, indexed_commands ? 1 : 0, {value}, quint16(channel));
}

QString generation_engine::modulation_command(int code, const QString &value, unsigned channel) const
{
    return make_modulation_command(code, indexed_commands ? 1 : 0, value, quint16(channel));
}
