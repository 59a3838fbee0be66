/*
 * Runs a panel of output rows, each with a source, a sensitivity, an offset, an expand factor and
 * an output field; the figures passed in decide which outputs it serves. The settings live in
 * panel_description, and the show and set methods write them there and into their controls.
 * Reported values enter through readback_parameter_value, while user changes and stored pages
 * leave as text on command_signal. The form must be built before its controls are looked up by
 * name. The output field has two uses: a typed voltage for a DC source, a computed result for the
 * others.
 */
#include "tools/aux/output_channel_panel.h"

#include "tools/aux/aux_source_names.h"
#include "tools/aux/output_panel_form.h"

#include "model/command_builders.h"
#include "model/lock_in_math.h"
#include "model/page_value_rule.h"
#include "toolkit/help_note_store.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

using tools = lock_in_component_tools;
using kind = aux_source_names::source_kind;

// The output equation's fixed factor, and the most an output gives either
// way, a little beyond its bar's +-10 V: a Result is shown held to it, a
// typed DC voltage is sent held to it, and a stored one beyond it is skipped.
constexpr double full_scale_volts = 10.0;
constexpr double output_limit_volts = 10.5;
constexpr double phase_full_scale_degrees = 180.0;

// Where the source list stands against the equation widget: above the
// fraction bar for a demodulator source, level with the row name otherwise.
constexpr int source_above_fraction = -5;
constexpr int source_level_with_name = 13;

QString page_key(const output_panel_figures &figures, const char *role)
{
    return QString::fromLatin1(figures.page_key_stem) + QString::fromLatin1(role);
}

} // namespace

output_channel_panel::output_channel_panel(QWidget *parent, const description_record &description,
                                           const output_panel_figures &figures)
    : QWidget(parent),
      panel_figures(figures),
      panel_description(description)
{
    // Brings the record to one entry per group and row whatever length the caller passed, since
    // entry does no check of its own.
    panel_description.resize(group_count * figures.rows);
    output_panel_form::setup_ui(this, figures);
    // Loaded before any row is reset, because reset_row reaches update_source_layout, which
    // already takes the output field's tooltip from these notes.
    help_notes = help_note_store::load(QString::fromLatin1(help_note_store::aux_inout_notes))
                     .value(QString::fromLatin1(figures.help_section))
                     .toObject();
    find_controls();
    show_rows();
    for (int channel = 0; channel < figures.rows; ++channel) {
        if (entry(row_present_group, channel).flag)
            reset_row(channel);
    }
    // Connected after the rows are filled, so that filling them cannot reach the slots and be sent
    // as user input.
    connect_controls();
    set_help_tooltips();
}

output_channel_panel::~output_channel_panel() = default;

// Neither argument is checked, so a channel that comes from outside must pass has_row first. The
// result refers into panel_description, so writing through it changes the stored setting.
component_entry &output_channel_panel::entry(int group, int channel)
{
    return panel_description[entry_index(group, channel, panel_figures.rows)];
}

const component_entry &output_channel_panel::entry(int group, int channel) const
{
    return panel_description[entry_index(group, channel, panel_figures.rows)];
}

QStringList output_channel_panel::source_names(int channel) const
{
    return entry(source_group, channel).description.values.value(0);
}

QStringList output_channel_panel::sensitivity_names(int channel) const
{
    return entry(sensitivity_group, channel).description.values.value(0);
}

// The name at the stored source index; empty when the index lies outside the list.
QString output_channel_panel::source_name(int channel) const
{
    const double index = entry(source_group, channel).value;
    const QStringList names = source_names(channel);
    return index >= 0 && index < names.size() ? names.at(int(index)) : QString();
}

// Tests against the rows of the panel, not those the instrument has: a hidden row still counts and
// can take readbacks.
bool output_channel_panel::has_row(int channel) const
{
    return channel >= 0 && channel < panel_figures.rows;
}

bool output_channel_panel::has_dc_source(int channel) const
{
    return aux_source_names::kind_of(source_name(channel)) == kind::dc;
}

// The range a typed value of the group is held to and a stored one is checked against.
component_description output_channel_panel::held_range(int group, int channel) const
{
    component_description range = entry(group, channel).description;
    if (group == dc_output_group) {
        // This only narrows the described range: -12 to 12 V becomes -10.5 to 10.5 V, while -5 to
        // 5 V stays as it is.
        range.min = std::max(range.min, -output_limit_volts);
        range.max = std::min(range.max, output_limit_volts);
    }
    return range;
}

void output_channel_panel::find_controls()
{
    const QString prefix = QString::fromLatin1(panel_figures.prefix);
    const auto find = [this, &prefix](auto *&control, const char *role, int row) {
        using control_type = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
        control = findChild<control_type *>(prefix + QString::fromLatin1(role) + QString::number(row));
    };
    controls.resize(panel_figures.rows);
    for (int channel = 0; channel < panel_figures.rows; ++channel) {
        row_controls &c = controls[channel];
        const int row = channel + 1;
        find(c.row, "widget_", row);
        find(c.source, "source_combobox_", row);
        find(c.sensitivity, "sensitivity_combobox_", row);
        find(c.phase_full_scale, "xita_edit_", row);
        find(c.equation, "equa_widget_", row);
        find(c.offset, "offset_edit_", row);
        find(c.expand, "expand_edit_", row);
        find(c.output, "output_edit_", row);
        find(c.marker, "cursor_widget_", row);
    }
}

void output_channel_panel::show_rows()
{
    for (int channel = 0; channel < panel_figures.rows; ++channel) {
        if (QWidget *row = controls[channel].row)
            row->setVisible(entry(row_present_group, channel).flag);
    }
}

// Puts a row into its starting state: first source, sensitivity index 0 and zeros elsewhere. Each
// list goes in before its index is set, and the sensitivity before result_display, which reads the
// selected text as its full scale.
void output_channel_panel::reset_row(int channel)
{
    const row_controls &c = controls[channel];
    if (c.source)
        tools::set_combobox_items_quiet(source_names(channel), c.source);
    set_source(0, channel);
    if (c.sensitivity)
        tools::set_combobox_items_quiet(sensitivity_names(channel), c.sensitivity);
    set_sensitivity(0, channel);
    result_display(0, channel);
    // Result and DC voltage share one field and marker, so this later call decides what the row
    // shows at the start.
    show_output_value(0, channel);
    show_expand(0, channel);
    show_offset(0, channel);
}

void output_channel_panel::connect_controls()
{
    for (const row_controls &c : controls) {
        for (QComboBox *combo_box : {c.source, c.sensitivity}) {
            if (combo_box)
                connect(combo_box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                        &output_channel_panel::combobox_handle_slot);
        }
        for (QLineEdit *edit : {c.output, c.expand, c.offset}) {
            if (edit)
                connect(edit, &QLineEdit::editingFinished, this, &output_channel_panel::edit_handle_slot);
        }
    }
}

QString output_channel_panel::note(const char *key) const
{
    return help_notes.value(QString::fromLatin1(key)).toString();
}

void output_channel_panel::set_help_tooltips()
{
    // The output field is not among these because its tip depends on the source and is set in
    // update_source_layout.
    const auto set = [this](QWidget *widget, const char *key) {
        if (widget)
            widget->setToolTip(tools::note_tooltip_html(note(key)));
    };
    for (const row_controls &c : controls) {
        set(c.source, "Output Source");
        set(c.sensitivity, "Sensitivity");
        set(c.expand, "Expand");
        set(c.offset, "Offset");
    }
}

// Takes one reported value and says whether the row took it over. An unknown kind, a channel
// outside the panel, an index that names no list entry or a value the filter turns down leaves the
// row unchanged.
bool output_channel_panel::readback_parameter_value(double value, int kind, int channel)
{
    if (!has_row(channel))
        return false;
    const auto offer = [&](int group) {
        return filter.offer(unsigned(kind), unsigned(channel), entry(group, channel).value, value);
    };
    // An index must be whole as well as in range: with 27 names, 26 passes, while 27, -1 and 2.5
    // are refused.
    const auto is_index_of = [value](const QStringList &names) {
        return value >= 0 && value < names.size() && value == std::trunc(value);
    };
    switch (kind) {
    case source_kind:
        if (!is_index_of(source_names(channel)) || !offer(source_group))
            return false;
        set_source(int(value), channel);
        return true;
    case source_value_kind:
        // The source decides which value may write the shared output field: measured values are
        // ignored for a DC source, and DC readbacks for the others.
        if (has_dc_source(channel) || value == entry(result_group, channel).value)
            return false;
        result_display(value, channel);
        return true;
    case dc_output_kind:
        if (!has_dc_source(channel) || !offer(dc_output_group))
            return false;
        show_output_value(value, channel);
        return true;
    case expand_kind:
        if (!offer(expand_group))
            return false;
        show_expand(value, channel);
        return true;
    case offset_kind:
        if (!offer(offset_group))
            return false;
        show_offset(value, channel);
        return true;
    case sensitivity_kind:
        if (!is_index_of(sensitivity_names(channel)) || !offer(sensitivity_group))
            return false;
        set_sensitivity(int(value), channel);
        return true;
    default:
        return false;
    }
}

int output_channel_panel::source_number(int channel) const
{
    if (!has_row(channel))
        return aux_source_names::dc_number;
    return aux_source_names::number_of(source_name(channel));
}

void output_channel_panel::replace_sensitivity_list(const QStringList &names, int channel)
{
    if (!has_row(channel))
        return;
    QComboBox *selector = controls[channel].sensitivity;
    if (names.isEmpty() || names == sensitivity_names(channel) || !selector)
        return;
    entry(sensitivity_group, channel).description.values = {names};
    tools::set_combobox_items_quiet(names, selector);
    // The stored index can lie past the end of a shorter list: 20 with 10 new names becomes 9,
    // which set_sensitivity shows at position 0 of the selector.
    set_sensitivity(std::min(int(entry(sensitivity_group, channel).value), int(names.size()) - 1), channel);
}

// Turns a stored page into commands; nothing in the row is stored or shown here. The rules come
// from the row's present lists and ranges, so what a page may hold depends on the lists set up
// beforehand.
void output_channel_panel::apply_page_settings(const QMap<QString, QString> &page, int channel)
{
    if (!has_row(channel))
        return;
    const auto range_rule = [this, channel](int group) {
        const component_description &range = entry(group, channel).description;
        return page_value_rule::real(range.min, range.max);
    };
    const component_description dc_range = held_range(dc_output_group, channel);
    const qint64 last_sensitivity = qint64(sensitivity_names(channel).size()) - 1;
    const QMap<QString, page_value_rule> rules = {
        {page_key(panel_figures, "expand"), range_rule(expand_group)},
        {page_key(panel_figures, "offset"), range_rule(offset_group)},
        {page_key(panel_figures, "sensitivity"), page_value_rule::integer(0, last_sensitivity)},
        {page_key(panel_figures, "source"), page_value_rule::option_index(source_names(channel))},
        {page_key(panel_figures, "voltage"), page_value_rule::real(dc_range.min, dc_range.max).in_unit(QStringLiteral("V"))},
    };
    // Must hold the same keys as the rules: a key missing here would be looked up as code 0.
    const QMap<QString, int> codes = {
        {page_key(panel_figures, "expand"), panel_figures.expand_code},
        {page_key(panel_figures, "offset"), panel_figures.offset_code},
        {page_key(panel_figures, "sensitivity"), panel_figures.sensitivity_code},
        {page_key(panel_figures, "source"), panel_figures.source_code},
        {page_key(panel_figures, "voltage"), panel_figures.dc_code},
    };
    const QString page_name =
        QStringLiteral("aux/%1 channel %2").arg(QString::fromLatin1(panel_figures.page_function)).arg(channel);
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, rules, page_name);
    QString text;
    // QMap walks its keys in sorted order, so the commands follow each other as expand, offset,
    // sensitivity, source, voltage, and go out together as one text. A value that yields an empty
    // command is left out.
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        // The sensitivity is sent as the page has it, without the reversal that
        // combobox_handle_slot applies to a selector position.
        const QString command = make_parameter_command(codes.value(it.key()), 1, {it.value()}, quint16(channel));
        if (!command.isEmpty())
            text += command + QLatin1Char(';');
    }
    if (!text.isEmpty())
        emit command_signal(text);
}

void output_channel_panel::set_source(int index, int channel)
{
    if (!has_row(channel))
        return;
    const QStringList names = source_names(channel);
    // An index outside the list changes nothing, so with an empty list the row keeps its present
    // source and layout.
    if (index < 0 || index >= names.size())
        return;
    // Stored before the layout changes, because disabling the output field can end an edit in it,
    // and edit_handle_slot then has to see the new source.
    entry(source_group, channel).value = index;
    if (QComboBox *selector = controls[channel].source)
        tools::set_combobox_index_quiet(index, selector);
    update_source_layout(names.at(index), channel);
}

void output_channel_panel::update_source_layout(const QString &name, int channel)
{
    if (!has_row(channel))
        return;
    const row_controls &c = controls[channel];
    const kind source = aux_source_names::kind_of(name);
    const bool equation_shown = source == kind::phase || source == kind::amplitude;
    if (c.source && c.equation) {
        // Measured from the equation widget rather than the list's own place, so repeated calls do
        // not shift it further. With the equation at y = 20 the list goes to 15 or 33.
        const int y = c.equation->y() + (equation_shown ? source_above_fraction : source_level_with_name);
        c.source->move(c.source->x(), y);
    }
    if (c.equation)
        c.equation->setVisible(equation_shown);
    if (c.phase_full_scale)
        c.phase_full_scale->setVisible(source == kind::phase);
    if (c.output) {
        c.output->setEnabled(source == kind::dc);
        c.output->setToolTip(tools::note_tooltip_html(note(source == kind::dc ? "Output" : "Result")));
    }
    // Replaces the previous source's result, still standing in the shared field and marker, with
    // the stored DC voltage.
    if (source == kind::dc)
        show_output_value(entry(dc_output_group, channel).value, channel);
}

// Works out what the output gives for a measured source value, then stores and shows it. An AUX
// input passes through unscaled and without the limit; a phase is scaled against 180 degrees, and
// the other sources against the selected sensitivity.
void output_channel_panel::result_display(double source_value, int channel)
{
    if (!has_row(channel))
        return;
    const QString name = source_name(channel);
    double result = source_value;
    if (aux_source_names::kind_of(name) != kind::aux_input) {
        double full_scale = phase_full_scale_degrees;
        if (aux_source_names::kind_of(name) != kind::phase) {
            QComboBox *selector = controls[channel].sensitivity;
            // The selected text itself carries the full scale. Without a selector, or with text
            // that does not parse, this becomes 0 and the return below keeps the last result in
            // place.
            full_scale = selector ? tools::parse_prefixed_number(selector->currentText()).value_or(0) : 0;
        }
        // No sensitivity to scale by: nothing to show.
        if (!(full_scale > 0) || !std::isfinite(full_scale))
            return;
        result = lock_in_math::scaled_output_value(source_value, full_scale, entry(offset_group, channel).value,
                                                   entry(expand_group, channel).value, full_scale_volts);
        // A computed 12 V is stored and shown as 10.5 V, and -12 V as -10.5 V.
        result = result > output_limit_volts ? output_limit_volts : std::max(result, -output_limit_volts);
    }
    entry(result_group, channel).value = result;
    const row_controls &c = controls[channel];
    if (c.output)
        tools::show_voltage(result, c.output);
    if (c.marker)
        tools::place_level_marker(result, c.marker);
}

void output_channel_panel::show_output_value(double volts, int channel)
{
    if (!has_row(channel))
        return;
    // Kept apart from the result, so a DC voltage outlasts a change to another source and comes
    // back through update_source_layout.
    entry(dc_output_group, channel).value = volts;
    const row_controls &c = controls[channel];
    if (c.output)
        tools::show_voltage(volts, c.output);
    if (c.marker)
        tools::place_level_marker(volts, c.marker);
}

void output_channel_panel::show_expand(double factor, int channel)
{
    if (!has_row(channel))
        return;
    entry(expand_group, channel).value = factor;
    if (QLineEdit *edit = controls[channel].expand)
        tools::show_si_value(factor, edit);
}

void output_channel_panel::show_offset(double percent, int channel)
{
    if (!has_row(channel))
        return;
    entry(offset_group, channel).value = percent;
    if (QLineEdit *edit = controls[channel].offset)
        tools::show_percent(float(percent), edit);
}

void output_channel_panel::set_sensitivity(int index, int channel)
{
    if (!has_row(channel))
        return;
    entry(sensitivity_group, channel).value = index;
    QComboBox *selector = controls[channel].sensitivity;
    // Index 0 is the last list entry: of 27 entries, index 0 selects position 26 and index 26
    // selects position 0.
    if (selector && index >= 0 && index < selector->count())
        tools::set_combobox_index_quiet(selector->count() - 1 - index, selector);
}

void output_channel_panel::combobox_handle_slot(int set_value)
{
    for (int channel = 0; channel < panel_figures.rows; ++channel) {
        const row_controls &c = controls[channel];
        if (c.source && sender() == c.source) {
            if (set_value < 0 || set_value >= source_names(channel).size())
                return;
            set_source(set_value, channel);
            send(panel_figures.source_code, QString::number(set_value), channel);
            return;
        }
        if (c.sensitivity && sender() == c.sensitivity) {
            // The instrument counts its sensitivity index from the end of the list.
            const int count = sensitivity_names(channel).size();
            if (set_value < 0 || set_value >= count)
                return;
            // Position 0 in a list of 27 is sent as 26, which set_sensitivity turns back into
            // position 0.
            send(panel_figures.sensitivity_code, QString::number(count - 1 - set_value), channel);
            return;
        }
    }
}

void output_channel_panel::edit_handle_slot()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    // Return only takes the focus away; leaving the field finishes the edit.
    if (!edit || tools::clear_focus_if_focused(edit))
        return;
    for (int channel = 0; channel < panel_figures.rows; ++channel) {
        const row_controls &c = controls[channel];
        if (edit == c.output) {
            // With another source the field holds a result, which must not go out as a DC voltage.
            if (has_dc_source(channel))
                take_edit(edit, dc_output_group, panel_figures.dc_code, channel);
            return;
        }
        if (edit == c.expand) {
            take_edit(edit, expand_group, panel_figures.expand_code, channel);
            return;
        }
        if (edit == c.offset) {
            take_edit(edit, offset_group, panel_figures.offset_code, channel);
            return;
        }
    }
}

void output_channel_panel::take_edit(QLineEdit *edit, int group, int code, int channel)
{
    // This refers into the record, so show_group_value changes field.value; the commit is taken
    // before that, against the old value.
    const component_entry &field = entry(group, channel);
    const line_edit_commit commit = line_edit_commit::take(edit, field.value, held_range(group, channel));
    switch (commit.what) {
    case line_edit_commit::outcome::untouched:
        return;
    case line_edit_commit::outcome::restore:
        show_group_value(group, field.value, channel);
        return;
    case line_edit_commit::outcome::send:
        show_group_value(group, commit.value, channel);
        send(code, command_real_text(commit.value), channel);
        return;
    }
}

void output_channel_panel::show_group_value(int group, double value, int channel)
{
    if (group == dc_output_group)
        show_output_value(value, channel);
    else if (group == expand_group)
        show_expand(value, channel);
    else if (group == offset_group)
        show_offset(value, channel);
}

// Emits one command by itself, without the semicolon that apply_page_settings puts after each of
// its commands; an empty command is not emitted.
void output_channel_panel::send(int code, const QString &value, int channel)
{
    const QString command = make_parameter_command(code, 1, {value}, quint16(channel));
    if (!command.isEmpty())
        emit command_signal(command);
}
