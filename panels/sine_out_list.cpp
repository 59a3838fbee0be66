/*
 * Drives one sine output's panel whose switches are OFF/ON button pairs. The constructor builds
 * the form, hides the strips the description does not flag, gives the shared widgets to the base
 * class through attach(), and then shows the start values. A click enters through the base class's
 * slot and comes back to switch_clicked(), which updates the buttons and the kept value before it
 * sends the command. A loaded page goes another way: its load is emitted as a signal, and the page
 * is then handed to parameter_panel, for which page_keys() supplies commands and ranges.
 */
#include "panels/sine_out_list.h"

#include "panels/panel_command_codes.h"
#include "panels/sine_out_list_form.h"
#include "toolkit/lock_in_component_tools.h"

#include <QPushButton>

using tools = lock_in_component_tools;

namespace {

// A source list of three options starts with "off": no levels to set then.
constexpr int sources_with_off = 3;
// The load is the one page setting without a command, so it is handled by itself and does not
// appear in page_keys().
const QString load_key = QStringLiteral("sine_impedance");

// Values reach the kind callbacks as double. Every nonzero value counts as on, so 2.0 becomes 1
// and the show methods get 0 or 1.
int zero_or_one(double value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

sine_out_list::sine_out_list(QWidget *parent, const panel_description &description, int channel, bool indexed)
    : sine_out_panel(parent, description.entry_list(), channel, indexed),
      form(new sine_out_list_form)
{
    // This has to come first: the form's pointers are null until setup_ui() has run, and attach()
    // below reads the object names it sets.
    form->setup_ui(this);
    form->add_mode_widget->setVisible(entry(add_mode_entry).flag);
    form->ttl_mode_widget->setVisible(entry(ttl_mode_entry).flag);
    form->ttl_phase_widget->setVisible(entry(ttl_phase_entry).flag);
    form->sine_switch_widget->setVisible(entry(sine_switch_entry).flag);
    form->source_widget->setVisible(entry(source_entry).flag);

    const QString section = QStringLiteral("Sine Out");
    // The help notes refer to their widgets by object name. Reading the names from the buttons
    // keeps the two in step when a name changes in the form.
    attach(form->widgets, {{section,
                            QStringLiteral("SW"),
                            {form->sine_mode_off_button->objectName(), form->sine_mode_on_button->objectName(),
                             form->sine_switch_off_button->objectName(), form->sine_switch_on_button->objectName()}},
                           {section,
                            QStringLiteral("TTL Out"),
                            {form->ttl_mode_off_button->objectName(), form->ttl_mode_on_button->objectName()}}});
    add_kind(0, value_type::integer, add_mode_entry, 1, [this](int, double on) { show_add_mode(zero_or_one(on)); });
    add_kind(1, value_type::integer, ttl_mode_entry, 1, [this](int, double on) { show_ttl_mode(zero_or_one(on)); });
    // Registered only with the flag, unlike the two kinds above: show_sine_switch(0) hides the
    // whole value block, and without a switch there would be no button to bring it back.
    if (entry(sine_switch_entry).flag)
        add_kind(2, value_type::integer, sine_switch_entry, 1,
                 [this](int, double on) { show_sine_switch(zero_or_one(on)); });

    // The flagged switches start as off. For the sine switch this also hides the value block, so
    // such a panel opens without its value strips until the output is on.
    if (entry(add_mode_entry).flag)
        show_add_mode(0);
    if (entry(ttl_mode_entry).flag)
        show_ttl_mode(0);
    if (entry(sine_switch_entry).flag)
        show_sine_switch(0);
    // Needs the widgets stored by attach(). With a source list it ends in source_shown(0), and
    // since the base part is already constructed, the virtual call reaches this class's version.
    show_start_values();

    // QPushButton emits clicked for a press, not for setChecked(), so showing a state never comes
    // back here as a command.
    for (QPushButton *button : {form->sine_mode_off_button, form->sine_mode_on_button, form->ttl_mode_on_button,
                                form->ttl_mode_off_button, form->sine_switch_on_button, form->sine_switch_off_button})
        connect(button, &QPushButton::clicked, this, &sine_out_panel::sine_button_handle_slot);
}

sine_out_list::~sine_out_list()
{
    // The form is a plain object outside Qt's parent ownership, so it is deleted by hand. It holds
    // bare pointers, and deleting it leaves the widgets alone.
    delete form;
}

void sine_out_list::show_add_mode(int on)
{
    entry(add_mode_entry).value = on;
    tools::set_checked_quiet(!on, form->sine_mode_off_button);
    tools::set_checked_quiet(on, form->sine_mode_on_button);
}

void sine_out_list::show_ttl_mode(int on)
{
    entry(ttl_mode_entry).value = on;
    tools::set_checked_quiet(!on, form->ttl_mode_off_button);
    tools::set_checked_quiet(on, form->ttl_mode_on_button);
}

// An output that is off has no values to set.
void sine_out_list::show_sine_switch(int on)
{
    entry(sine_switch_entry).value = on;
    form->output_value_widget->setVisible(on != 0);
    tools::set_checked_quiet(!on, form->sine_switch_off_button);
    tools::set_checked_quiet(on, form->sine_switch_on_button);
}

// With three options, index 0 hides the strips that depend on a source, and 1 or 2 shows them.
// With a list of another length the strips keep the visibility the constructor gave them.
void sine_out_list::source_shown(int index)
{
    if (entry(source_entry).description.values.value(0).size() != sources_with_off)
        return;
    const bool feeds = index > 0;
    for (QWidget *strip : {form->voltage_widget, form->offset_widget, form->phase_widget, form->impedance_widget})
        strip->setVisible(feeds);
    // The flag is tested again here, or choosing a source would bring up the TTL phase on an
    // instrument that does not offer it.
    form->ttl_phase_widget->setVisible(feeds && entry(ttl_phase_entry).flag);
}

// The new state comes from which button of the pair was pressed, not from its checked state.
// Pressing ON twice therefore sends 1 twice.
void sine_out_list::switch_clicked(const QObject *button)
{
    const auto switch_command = [this](int code, int on) { return command(code, {QString::number(on)}, 0, indexed); };
    if (button == form->sine_mode_off_button || button == form->sine_mode_on_button) {
        const int on = button == form->sine_mode_on_button;
        show_add_mode(on);
        send(switch_command(command_sadd, on));
    } else if (button == form->ttl_mode_off_button || button == form->ttl_mode_on_button) {
        const int on = button == form->ttl_mode_on_button;
        show_ttl_mode(on);
        send(switch_command(command_sttl, on));
    } else if (button == form->sine_switch_off_button) {
        if (entry(sine_switch_entry).flag)
            show_sine_switch(0);
        // Off sends two commands in one text. On sends only the switch command, so the modulation
        // is not brought back with the output.
        send(with_modulation_off(switch_command(command_sigo, 0)));
    } else if (button == form->sine_switch_on_button) {
        if (entry(sine_switch_entry).flag)
            show_sine_switch(1);
        send(switch_command(command_sigo, 1));
    }
}

void sine_out_list::apply_page_settings(const QMap<QString, QString> &page, int channel)
{
    if (page.contains(load_key)) {
        // The load is checked as a page of its own, with 0 and 1 as the range; an empty result
        // means that nothing is emitted.
        const QMap<QString, QString> load = page_value_rule::checked_page(
            {{load_key, page.value(load_key)}}, {{load_key, page_value_rule::integer(0, 1)}}, page_name(channel));
        if (!load.isEmpty())
            emit impedance_signal(load.first().toInt());
    }
    parameter_panel::apply_page_settings(page, channel);
}

// Switching off through a page sends no "SMOD"; the values are sent as the
// instrument keeps them, not as shown.
std::vector<parameter_panel::page_key> sine_out_list::page_keys(int) const
{
    // The limits are those of the description, in the instrument's units. A page voltage of 1.0 is
    // checked and sent as 1.0, though show_level() would show it as 0.5 at 50 ohm.
    const auto range_of = [this](int index) {
        return page_value_rule::real(entry(index).description.min, entry(index).description.max);
    };
    std::vector<page_key> keys = {
        {QStringLiteral("sine_add_mode"), command_sadd, indexed, page_value_rule::integer(0, 1)},
        {QStringLiteral("sine_offset"), command_soff, indexed, range_of(offset_entry)},
        {QStringLiteral("sine_phase"), command_sphs, indexed, range_of(sine_phase_entry)},
        {QStringLiteral("sine_switch"), command_sigo, indexed, page_value_rule::integer(0, 1)},
        {QStringLiteral("sine_voltage"), command_slvl, indexed, range_of(voltage_entry)},
        {QStringLiteral("ttl_mode"), command_sttl, indexed, page_value_rule::integer(0, 1)},
        {QStringLiteral("ttl_phase"), command_tphs, indexed, range_of(ttl_phase_entry)},
    };
    // Without a source list there are no options to check an index against, so the key is left
    // out.
    if (has_sources())
        keys.push_back({QStringLiteral("sine_source"), command_ssrc, indexed,
                        page_value_rule::option_index(entry(source_entry).description.values.value(0))});
    return keys;
}
