/*
 * Shows two results of one modulation channel: a carrier voltage and a modulation value whose unit
 * follows the mode. Values come in directly through set_parameter_value, or through
 * readback_parameter_value, which lets the read-back filter decide first. Both paths end in the
 * show functions, which store the value in its entry and then format it. The stored mode is shared
 * by these paths, so a mode change draws the held modulation value again.
 */
#include "tools/modulation/mod_demod_result.h"

#include "tools/modulation/mod_demod_result_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include "toolkit/lock_in_component_tools.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {

using tools = lock_in_component_tools;

// Indexed by mode, 0 to 2. The same string is the caption and the key of the help note, so a
// changed text must still match its note.
const char *const value_keys[] = {"Modulate Signal Amplitude", "Modulate Frequency Deviation",
                                  "Modulate Phase Deviation"};

} // namespace

mod_demod_result::mod_demod_result(QWidget *parent, const panel_description &panel, unsigned shown_channel) :
    QWidget(parent),
    form(new mod_demod_result_form),
    description(panel),
    channel(shown_channel)
{
    // The show functions write into the form's boxes, so the form has to be built before them.
    form->setup_ui(this);
    show_carrier(description.entries[carrier_kind].value);
    show_modulation_value(description.entries[modulation_kind].value,
                          modulation_commands::whole(description.entries[mode_kind].value));
    load_help_notes();
}

mod_demod_result::~mod_demod_result()
{
    // The form is a plain holder outside Qt's parent tree and needs its own delete, while the
    // widgets it points to go with this widget.
    modulation_form_tools::silence_children(this);
    delete form;
}

void mod_demod_result::set_channel(unsigned shown_channel)
{
    channel = shown_channel;
    filter.reset();
}

void mod_demod_result::set_parameter_value(double value, int kind)
{
    switch (kind) {
    case mode_kind:
        set_mode(modulation_commands::whole(value));
        break;
    case carrier_kind:
        show_carrier(value);
        break;
    case modulation_kind:
        show_modulation_value(value, modulation_commands::whole(description.entries[mode_kind].value));
        break;
    default:
        break;
    }
}

void mod_demod_result::readback_parameter_value(double value, int kind)
{
    // Checked before the cast and the array access: a kind of -1 would become a huge unsigned
    // number and index outside the three entries.
    if (kind < mode_kind || kind > modulation_kind)
        return;
    if (filter.offer(unsigned(kind), channel, description.entries[std::size_t(kind)].value, value))
        set_parameter_value(value, kind);
}

void mod_demod_result::modem_mode_display_set_slot(uint set_value)
{
    // Limited before the cast, so 4294967295 becomes 2147483647 and not -1.
    set_mode(int(std::min<uint>(set_value, std::numeric_limits<int>::max())));
}

void mod_demod_result::set_mode(int mode)
{
    // Stored even outside 0 to 2; the range test below only protects the access to value_keys.
    description.entries[mode_kind].value = mode;
    // The number is not converted, only formatted anew: a held 0.5 shown as a voltage in mode 0 is
    // shown as a frequency in mode 1.
    show_modulation_value(description.entries[modulation_kind].value, mode);
    if (mode < 0 || mode > 2)
        return;
    form->modulate_amplitude_label->setText(QString::fromLatin1(value_keys[mode]));
    form->modulate_amplitude_value_edit->setToolTip(modulation_notes::tooltip(notes, value_keys[mode]));
}

void mod_demod_result::show_carrier(double volts)
{
    description.entries[carrier_kind].value = volts;
    tools::show_voltage(volts, form->carrier_amplitude_value_edit);
}

void mod_demod_result::show_modulation_value(double value, int mode)
{
    // Stored before the mode is looked at, so a value that comes in under an unknown mode appears
    // once a known mode is set.
    description.entries[modulation_kind].value = value;
    if (mode == 0)
        tools::show_voltage(value, form->modulate_amplitude_value_edit);
    else if (mode == 1)
        tools::show_frequency(value, form->modulate_amplitude_value_edit);
    else if (mode == 2)
        tools::show_phase(value, form->modulate_amplitude_value_edit);
}

void mod_demod_result::load_help_notes()
{
    const std::optional<QJsonObject> loaded = modulation_notes::load();
    if (!loaded)
        return;
    notes = *loaded;
    modulation_notes::set_tooltips(notes, {
                                              {"Modulate Signal Amplitude", form->modulate_amplitude_value_edit},
                                              {"Carrier Signal Amplitude", form->carrier_amplitude_value_edit},
                                          });
}
