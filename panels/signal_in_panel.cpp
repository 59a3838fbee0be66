/*
 * Keeps the controls of a signal input in step with the instrument and sends what the user
 * changes. A derived class builds its form and calls attach, which stores the widget pointers and
 * entry numbers that the other methods read, so nothing may be shown before it. Reported values
 * arrive through the kinds registered there; the show methods store them in their entries and set
 * the widgets quietly, so that no command goes back. User input runs the other way: a combobox
 * choice only sends a command, while an option button shows its new value at once and then sends
 * it.
 */
#include "panels/signal_in_panel.h"

#include "model/lock_in_math.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using tools = lock_in_component_tools;

namespace {

// How long the auto range button stays lit after a click; it does not follow
// the instrument.
constexpr int auto_range_lit_ms = 500;

// A report of 2 or -1 counts as 1, so a report leaves 0 or 1 in the entries of the option pairs
// and of the overload.
int zero_or_one(double value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

signal_in_panel::signal_in_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, bool indexed)
    : parameter_panel(parent, entries, channel),
      indexed(indexed)
{
}

void signal_in_panel::attach(const input_widgets &form_widgets, const entry_layout &layout)
{
    widgets = form_widgets;
    entries_of = layout;
    widgets.source_strip->setVisible(entry(layout.source).flag);
    widgets.range_strip->setVisible(entry(layout.range).flag);
    widgets.shield_strip->setVisible(entry(layout.shield).flag);
    widgets.impedance_strip->setVisible(entry(layout.impedance).flag);
    widgets.coupling_strip->setVisible(entry(layout.coupling).flag);

    add_kind(0, value_type::option, layout.source, 1, [this](int, double index) { show_source(int(index)); });
    add_kind(2, value_type::integer, layout.range, 1, [this](int, double index) { show_range(int(index)); });
    add_kind(3, value_type::integer, layout.shield, 1, [this](int, double v) { show_shield(zero_or_one(v)); });
    add_kind(4, value_type::integer, layout.impedance, 1, [this](int, double v) { show_impedance(zero_or_one(v)); });
    add_kind(5, value_type::integer, layout.coupling, 1, [this](int, double v) { show_coupling(zero_or_one(v)); });
    // Each level report brings one end of the bar; the other is read from its entry. A lower level
    // of -0.2 with a stored upper level of 0.5 redraws the bar for -0.2 to 0.5.
    add_kind(6, value_type::real, layout.lower_level, 1,
             [this](int, double lower) { show_range_bar(lower, value(entries_of.upper_level)); });
    add_kind(7, value_type::real, layout.upper_level, 1,
             [this](int, double upper) { show_range_bar(value(entries_of.lower_level), upper); });
    add_kind(8, value_type::integer, layout.overload, 1, [this](int, double v) { show_overload(zero_or_one(v)); });

    if (entry(layout.source).flag) {
        fill_options(widgets.source, layout.source);
        show_source(0);
    }
    if (entry(layout.range).flag) {
        // show_source(0) may have filled this list already, but it does not run without the source
        // flag and stops early when source 0 is not offered. ranges_for_current must match the
        // list put in here.
        tools::set_combobox_items_quiet(option_index_map(range_names(false)).rows(), widgets.range);
        ranges_for_current = false;
        show_range(0);
    }
    if (entry(layout.shield).flag)
        show_shield(0);
    if (entry(layout.impedance).flag)
        show_impedance(0);
    if (entry(layout.coupling).flag)
        show_coupling(0);

    // clicked comes from clicks and not from setChecked, so showing a value sends nothing.
    for (QPushButton *button : {widgets.ground, widgets.floating, widgets.low_impedance, widgets.high_impedance,
                                widgets.dc, widgets.ac, widgets.auto_range})
        connect(button, &QPushButton::clicked, this, &signal_in_panel::signal_inputs_button_handle_slot);

    const QString section = QStringLiteral("Signal Inputs");
    // The notes are tied to object names, which differ between the forms; asking the widgets for
    // them lets one table serve both.
    load_notes({
        {section, QStringLiteral("Input Source"), {widgets.source->objectName()}},
        {section, QStringLiteral("Range_V"), {widgets.range->objectName()}},
        {section, QStringLiteral("Auto Range"), {widgets.auto_range->objectName()}},
        {section, QStringLiteral("Shield"), {widgets.ground->objectName(), widgets.floating->objectName()}},
        {section,
         QStringLiteral("Impedance"),
         {widgets.low_impedance->objectName(), widgets.high_impedance->objectName()}},
        {section, QStringLiteral("Coupling"), {widgets.dc->objectName(), widgets.ac->objectName()}},
        {section, QStringLiteral("Voltage Bar"), {widgets.bar_scale->objectName()}},
        {section, QStringLiteral("Overload"), {widgets.overload_lamp_holder->objectName()}},
    });
}

QStringList signal_in_panel::range_names(bool current_input) const
{
    return entry(entries_of.range).description.values.value(current_input ? 1 : 0);
}

// A hook for a page that draws more than the controls. show_source calls it last, also during
// attach, so an override may rely only on what was built before attach.
void signal_in_panel::source_shown(int, bool)
{
}

// A source the instrument does not offer is kept as the shown value, and the
// lists stay as they are.
void signal_in_panel::show_source(int index)
{
    entry(entries_of.source).value = index;
    const int row = options(entries_of.source).row_of_index(index);
    if (row < 0)
        return;
    tools::set_combobox_index_quiet(row, widgets.source);
    ranges_for_current = index == current_input_source;
    tools::set_combobox_items_quiet(option_index_map(range_names(ranges_for_current)).rows(), widgets.range);
    // The stored range index is applied to the new list: index 3 of the voltage ranges selects
    // index 3 of the current ranges until a range is reported.
    show_range(int(value(entries_of.range)));
    source_shown(index, ranges_for_current);
}

// The index counts in the list the range combobox shows; a range that list
// does not offer is kept as the shown value without a selection.
void signal_in_panel::show_range(int index)
{
    entry(entries_of.range).value = index;
    const int row = option_index_map(range_names(ranges_for_current)).row_of_index(index);
    if (row >= 0)
        tools::set_combobox_index_quiet(row, widgets.range);
}

// 1 means Ground. One button gets the value and the other its opposite, so the pair shows one
// choice; impedance and coupling work the same way.
void signal_in_panel::show_shield(int ground)
{
    entry(entries_of.shield).value = ground;
    tools::set_checked_quiet(ground, widgets.ground);
    tools::set_checked_quiet(!ground, widgets.floating);
}

void signal_in_panel::show_impedance(int high)
{
    entry(entries_of.impedance).value = high;
    tools::set_checked_quiet(high, widgets.high_impedance);
    tools::set_checked_quiet(!high, widgets.low_impedance);
}

void signal_in_panel::show_coupling(int dc)
{
    entry(entries_of.coupling).value = dc;
    tools::set_checked_quiet(dc, widgets.dc);
    tools::set_checked_quiet(!dc, widgets.ac);
}

// The bar's scale runs from minus to plus the peak of the selected range
// (its name is an RMS value). A range without a readable full scale leaves
// the bar empty.
void signal_in_panel::show_range_bar(double lower, double upper)
{
    entry(entries_of.lower_level).value = lower;
    entry(entries_of.upper_level).value = upper;
    // A range of 1 gives a full scale of about 1.414 (1 times the square root of 2), so the scale
    // runs from -1.414 to 1.414.
    const double full_scale =
        lock_in_math::rms_to_peak(tools::parse_value_with_unit(widgets.range->currentText()).value_or(0));
    tools::place_range_bar(lower, upper, full_scale, widgets.bar_scale, widgets.bar);
}

void signal_in_panel::show_overload(int overload)
{
    entry(entries_of.overload).value = overload;
    tools::set_alarm_style(overload != 0, widgets.overload_lamp);
    tools::set_alarm_style(overload != 0, widgets.bar);
}

void signal_in_panel::combobox_chosen(const QObject *box)
{
    if (box == widgets.source) {
        const int index = chosen_option(widgets.source, entries_of.source);
        if (index >= 0)
            send(command(command_isrc, {QString::number(index)}, 0, indexed));
        return;
    }
    if (box != widgets.range)
        return;
    // The instrument reads a range in the list of its source, which may be
    // the one just chosen and not yet reported: a name that list lacks is
    // sent as nothing rather than as another range.
    const bool current_input = chosen_option(widgets.source, entries_of.source) == current_input_source;
    // Example: the voltage ranges are shown and the user has just picked the current input. A
    // voltage name picked now, which the current ranges lack, gives -1 and is not sent.
    const QString name = widgets.range->currentText();
    // The position in the description's list is sent, not the combobox row: the third name goes
    // out as 2.
    const int index = range_names(current_input).indexOf(name);
    if (index < 0 || option_index_map::is_placeholder(name))
        return;
    send(command(command_irng, {QString::number(index)}, 0, indexed));
}

void signal_in_panel::signal_inputs_button_handle_slot(bool)
{
    const QObject *button = sender();
    if (button == widgets.auto_range) {
        start_auto_range();
        return;
    }
    struct choice {
        QPushButton *button;
        void (signal_in_panel::*show)(int);
        int code;
        int value;
    };
    // Each row ties a button to the method that shows it and to its command value: Float runs
    // show_shield(0) and sends command_ignd with 0.
    const choice choices[] = {
        {widgets.ground, &signal_in_panel::show_shield, command_ignd, 1},
        {widgets.floating, &signal_in_panel::show_shield, command_ignd, 0},
        {widgets.low_impedance, &signal_in_panel::show_impedance, command_inhz, 0},
        {widgets.high_impedance, &signal_in_panel::show_impedance, command_inhz, 1},
        {widgets.dc, &signal_in_panel::show_coupling, command_icpl, 1},
        {widgets.ac, &signal_in_panel::show_coupling, command_icpl, 0},
    };
    for (const choice &c : choices) {
        if (c.button != button)
            continue;
        (this->*c.show)(c.value);
        send(command(c.code, {QString::number(c.value)}, 0, indexed));
        return;
    }
}

// "ARNG" carries one empty value: indexed, it keeps the "," after the channel.
void signal_in_panel::start_auto_range()
{
    const QString text = command(command_arng, {QString()}, 0, indexed);
    QPushButton *button = widgets.auto_range;
    tools::set_checked_quiet(1, button);
    // The button is the timer's context object: if it is destroyed within the 500 ms, the call is
    // dropped and the captured pointer is not used.
    QTimer::singleShot(auto_range_lit_ms, button, [button] { tools::set_checked_quiet(0, button); });
    send(text);
}
