/*
 * Ties the widgets of one oscillator to its entries and commands. The show methods are the common
 * path: the kinds registered in attach call them for values set from outside, and the slots call
 * them for user input, but only the slots send. A derived constructor builds its form, then calls
 * attach, show_start_values and connect_and_load_notes in that order, because each step relies on
 * the one before. The virtual hooks let a derived class change how a mode is stored, which kinds
 * redraw, and what follows a change of reference.
 */
#include "panels/osci_panel.h"

#include "model/command_builders.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using tools = lock_in_component_tools;

osci_panel::osci_panel(QWidget *parent, const QVector<component_entry> &entries, int channel)
    : parameter_panel(parent, entries, channel)
{
}

void osci_panel::attach(const oscillator_widgets &form_widgets)
{
    // Copies pointers only; the widgets stay with the form's tree. Everything below reads this
    // copy, so it has to be filled first.
    widgets = form_widgets;
    // Appends to the form's text, so a second attach would add the number twice.
    widgets.oscillators_label->setText(widgets.oscillators_label->text() + QString::number(channel() + 1));
    // Each kind covers a single entry, which is why the callbacks ignore their row argument.
    // redraws_kind is asked here, once per kind; since attach runs from the derived constructor's
    // body, an override there already takes effect, which it would not in this class's own
    // constructor.
    const auto kind = [this](unsigned number, value_type type, int first_entry, auto show) {
        add_kind(number, type, first_entry, 1, show, redraws_kind(number));
    };
    // Kind numbers and entry numbers differ: kind 0 is entry 1, and kind 5 is entry 0. Values
    // arrive as double for every kind, so modes and indices are cast back to int.
    kind(0, value_type::integer, reference_mode_entry, [this](int, double mode) { show_reference_mode(int(mode)); });
    kind(1, value_type::real, internal_frequency_entry, [this](int, double hertz) { show_internal_frequency(hertz); });
    kind(2, value_type::option, source_entry, [this](int, double index) { show_reference_source(int(index)); });
    kind(3, value_type::real, external_frequency_entry, [this](int, double hertz) { show_external_frequency(hertz); });
    kind(4, value_type::integer, pll_status_entry, [this](int, double locked) { show_pll_status(int(locked)); });
    kind(5, value_type::option, loop_bandwidth_entry, [this](int, double index) { show_loop_bandwidth(int(index)); });
}

void osci_panel::show_start_values(double internal_hz, std::optional<double> external_hz)
{
    // Starts in external mode. Without the flag no mode is chosen, and the two mode strips keep
    // the visibility they already have.
    if (entry(reference_mode_entry).flag)
        show_reference_mode(0);
    if (entry(source_entry).flag) {
        // The options must be in the box before an index can be selected.
        fill_options(widgets.reference_source_combobox, source_entry);
        show_reference_source(0);
    }
    if (entry(internal_frequency_entry).flag)
        show_internal_frequency(internal_hz);
    if (entry(external_frequency_entry).flag && external_hz)
        show_external_frequency(*external_hz);
    // Starts as not locked, whether or not the entry is flagged.
    show_pll_status(0);
    if (entry(loop_bandwidth_entry).flag) {
        fill_options(widgets.bandwidth_combobox, loop_bandwidth_entry);
        show_loop_bandwidth(0);
    }
}

void osci_panel::connect_and_load_notes()
{
    // clicked comes from a click and not from setChecked, so showing a reported mode does not send
    // it back.
    connect(widgets.int_ref_mode_button, &QPushButton::clicked, this, &osci_panel::osci_button_handle_slot);
    connect(widgets.ext_ref_mode_button, &QPushButton::clicked, this, &osci_panel::osci_button_handle_slot);
    // Unlike clicked, this signal also follows changes made by code. Connecting only after the
    // boxes are filled keeps start-up from sending commands.
    connect(widgets.reference_source_combobox, &QComboBox::currentTextChanged, this,
            &osci_panel::osci_combobox_handle_slot);
    connect(widgets.bandwidth_combobox, &QComboBox::currentTextChanged, this, &osci_panel::osci_combobox_handle_slot);
    connect(widgets.internal_frequency_value_edit, &QLineEdit::editingFinished, this,
            &osci_panel::osci_edit_handle_slot);

    const QString section = QStringLiteral("Oscillators");
    // Notes find their widgets by object name, so both forms have to use the same names.
    load_notes({
        {QString(), QStringLiteral("Loop Bandwidth Mode"), {widgets.bandwidth_combobox->objectName()}},
        {section,
         QStringLiteral("Ref Mode"),
         {widgets.int_ref_mode_button->objectName(), widgets.ext_ref_mode_button->objectName()}},
        {section, QStringLiteral("Source"), {widgets.reference_source_combobox->objectName()}},
        {section, QStringLiteral("Ext Freq"), {widgets.external_frequency_value_edit->objectName()}},
        {section, QStringLiteral("Pll Status"), {widgets.pll_status_widget->objectName()}},
        {section, QStringLiteral("Manual Freq"), {widgets.internal_frequency_value_edit->objectName()}},
    });
}

// Keeps the value as received: a mode of 2 is stored as 2, though it is shown as internal.
int osci_panel::stored_mode(int mode) const
{
    return mode;
}

bool osci_panel::redraws_kind(unsigned) const
{
    return false;
}

void osci_panel::reference_changed(int, int)
{
}

void osci_panel::source_shown(int)
{
}

// Internal mode shows the internal frequency; external mode the source,
// the external frequency and the PLL lamp. Exactly one button is checked.
void osci_panel::show_reference_mode(int mode)
{
    entry(reference_mode_entry).value = stored_mode(mode);
    const bool internal = mode != 0;
    widgets.osc_ext_mode_widget->setVisible(!internal);
    widgets.osc_int_mode_widget->setVisible(internal);
    // Both buttons are set every time, because a click has already toggled the clicked one;
    // clicking the checked button again would otherwise leave neither checked.
    tools::set_checked_quiet(internal ? 1 : 0, widgets.int_ref_mode_button);
    tools::set_checked_quiet(internal ? 0 : 1, widgets.ext_ref_mode_button);
}

void osci_panel::show_reference_source(int index)
{
    show_option(widgets.reference_source_combobox, source_entry, index);
    source_shown(index);
}

void osci_panel::show_loop_bandwidth(int index)
{
    // Without the flag the box was never filled, so a value for this kind is dropped.
    if (!entry(loop_bandwidth_entry).flag)
        return;
    show_option(widgets.bandwidth_combobox, loop_bandwidth_entry, index);
}

void osci_panel::show_internal_frequency(double hertz)
{
    entry(internal_frequency_entry).value = hertz;
    tools::show_frequency(hertz, widgets.internal_frequency_value_edit);
}

void osci_panel::show_external_frequency(double hertz)
{
    entry(external_frequency_entry).value = hertz;
    tools::show_frequency(hertz, widgets.external_frequency_value_edit);
}

void osci_panel::show_pll_status(int locked)
{
    // Any non-zero value counts as locked and is stored as 1.
    entry(pll_status_entry).value = locked != 0 ? 1 : 0;
    tools::set_ok_style(locked != 0, widgets.pll_status);
}

void osci_panel::osci_button_handle_slot(bool)
{
    // The mode follows from which button was clicked, not from the signal's argument: a second
    // click on the checked button reports false but still means that button's mode.
    int mode;
    if (sender() == widgets.int_ref_mode_button)
        mode = 1;
    else if (sender() == widgets.ext_ref_mode_button)
        mode = 0;
    else
        return;
    show_reference_mode(mode);
    // The text is built before the hook and sent after it, so whatever a listener does in between
    // cannot alter the command.
    const QString text = command(command_fmod, {QString::number(mode)});
    reference_changed(mode, int(value(source_entry)));
    send(text);
}

void osci_panel::osci_combobox_handle_slot(QString)
{
    if (sender() == widgets.reference_source_combobox) {
        // The index comes from chosen_option, not from the signal's text. A negative result means
        // there is no choice to act on, and nothing is shown or sent.
        const int index = chosen_option(widgets.reference_source_combobox, source_entry);
        if (index < 0)
            return;
        show_reference_source(index);
        const QString text = command(command_rsrc, {QString::number(index)});
        // The source is chosen only in external mode.
        reference_changed(0, index);
        send(text);
    } else if (sender() == widgets.bandwidth_combobox) {
        const int index = chosen_option(widgets.bandwidth_combobox, loop_bandwidth_entry);
        if (index < 0)
            return;
        // Kept as the shown mode, so a mode the instrument refuses is
        // replaced by the reported one.
        show_loop_bandwidth(index);
        // One loop bandwidth mode for the whole instrument: no channel.
        send(command(command_flbw, {QString::number(index)}, 0, false));
    }
}

void osci_panel::osci_edit_handle_slot()
{
    // editingFinished comes on Return and also when the edit loses focus, so the slot can run
    // without a new value. An empty result ends it before anything is stored or sent; the callback
    // lets the stored frequency be shown again.
    const std::optional<double> hertz =
        confirmed_value(widgets.internal_frequency_value_edit, internal_frequency_entry,
                        line_edit_commit::value_kind::real,
                        [this] { show_internal_frequency(value(internal_frequency_entry)); });
    if (!hertz)
        return;
    show_internal_frequency(*hertz);
    send(command(command_freq, {command_real_text(*hertz)}));
}
