/*
 * Runs a PID window that shows each setting twice, as a process-picture copy and a tool-bar copy,
 * and keeps both equal. An edit or a choice on either copy is shown, stored and emitted as a
 * command for the selected channel; in the other direction, periodic updates read the store back
 * into the widgets through a repeat filter. The group value of a control is the value last shown,
 * and edits and read-backs are compared with it. A rebuild has to take the instrument description
 * first, because options, channel buttons and refreshes depend on it; until then the built flag
 * holds back updates and page saving.
 */
#include "tools/pid/pid_hs_manager.h"

#include "model/app_log.h"
#include "toolkit/help_note_store.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace {

using tools = lock_in_component_tools;
using c = pid_control;

// The instrument reports its settings a moment after a new connection.
constexpr int refresh_after_rebuild_ms = 1000;

// The read-back order: the switch, the sources, then the settings.
constexpr pid_control read_back_order[] = {
    c::enable, c::input_source, c::output_source, c::sample_interval, c::set_point, c::p, c::i, c::d,
    c::integral_up_limit, c::integral_down_limit, c::filter_bw, c::up_limit, c::down_limit, c::offset,
};

// These controls are combo boxes whose value is an instrument option index, which show_value has
// to translate into a row. The enable switch is an integer too, but it is a button and has its own
// branch there.
bool is_option(pid_control control)
{
    return control == c::input_source || control == c::output_source || control == c::sample_interval;
}

// Help notes: section and key of the note, then the widgets that show it.
struct help_note {
    const char *section;
    const char *key;
    const char *widgets[2];
};

const help_note help_notes[] = {
    {"PID Setting", "Input Source", {"pid_input_source_combox", "pid_input_source_combox_tab"}},
    {"PID Setting", "Sample Interval", {"pid_sample_interval_value_combox", "pid_sample_interval_value_combox_tab"}},
    {"PID Setting", "P", {"p_value", "p_value_tab"}},
    {"PID Setting", "I", {"i_value", "i_value_tab"}},
    {"PID Setting", "D", {"d_value", "d_value_tab"}},
    {"PID Setting", "Filter BW", {"pid_filter_value", "pid_filter_value_tab"}},
    {"PID Setting", "Set Point Value", {"set_point_value", "set_point_value_tab"}},
    {"PID Setting", "Integral Up Limit", {"pid_up_limit_integral_value", "pid_up_limit_integral_value_tab"}},
    {"PID Setting", "Integral Down Limit", {"pid_down_limit_integral_value", "pid_down_limit_integral_value_tab"}},
    {"PID Output", "Output Source", {"output_source_combox", "output_value"}},
    {"PID Output", "Offset", {"pid_center_value", "pid_center_value_tab"}},
    {"PID Output", "Range Max", {"up_limit_range_value", "up_limit_range_value_tab"}},
    {"PID Output", "Range Min", {"down_limit_range_value", "down_limit_range_value_tab"}},
    {"PID Output", "Enable", {"pid_output_switch_button", "pid_output_switch_button_tab"}},
};

} // namespace

pid_hs_manager::pid_hs_manager(QWidget *parent)
    : QWidget(parent),
      form(new pid_hs_manager_form)
{
    // The form creates the widgets that the rest of the constructor connects, groups and gives
    // tooltips, so it has to come first.
    form->setup_ui(this);
    for (QPushButton *button : form->channel_button)
        connect(button, &QPushButton::clicked, this, &pid_hs_manager::channel_button_handle_slot);
    side_menu_init();
    connect(this, &pid_hs_manager::pid_in_out_display_update_signal_send, this,
            &pid_hs_manager::pid_in_out_display_slot);
    connect(this, &pid_hs_manager::pid_control_status_flush_signal_send, this,
            &pid_hs_manager::pid_control_status_parameter_flush_slot);
    select_channel_button();
    // Both copies of a setting share the group at the setting's enum value, which is how one
    // stored value can stand for two widgets.
    for (int i = 0; i < pid_control_count; ++i) {
        const pid_hs_manager_form::control_copies &copies = form->controls[std::size_t(i)];
        tools::init_widget_group({copies.process, copies.tool_bar}, &groups[std::size_t(i)]);
    }
    load_help_notes();
}

pid_hs_manager::~pid_hs_manager()
{
    if (built)
        save_pages(QStringLiteral("last"));
    delete form;
}

// A page is written only after a successful rebuild and once the instrument has reported its
// settings since then. Without the second condition, a save soon after connecting could replace a
// user's page with values the instrument has not confirmed.
bool pid_hs_manager::save_pages(const QString &user)
{
    if (!built)
        return false;
    if (!model.reported_since_rebuild()) {
        log_info(QStringLiteral("PID settings pages of user \"%1\" not saved: the instrument has not reported "
                                "its PID settings yet")
                     .arg(user));
        return false;
    }
    return pages.save(user);
}

QString pid_hs_manager::load_pages(const QString &user) const
{
    return pages.load(user);
}

// When no description can be taken, the window stays unbuilt: updates and saves do nothing until a
// later rebuild succeeds. The lists and buttons are filled before built is set, as they come from
// the new description.
void pid_hs_manager::interface_rebuild_slot(QString /*string_data*/)
{
    built = false;
    filter.reset();
    if (!model.take_description())
        return;
    fill_source_lists();
    show_channel_buttons();
    // The channel chosen earlier may not exist on this instrument: index 3 with two channels falls
    // back to 0.
    if (channel >= model.channel_count())
        channel = 0;
    select_channel_button();
    model.note_rebuild();
    built = true;
    // The timer is bound to this window, so it does not fire after the window is gone. The built
    // flag is tested again because another rebuild may have failed during the second, and the
    // channel is read when the timer fires, so a button pressed meanwhile is respected.
    QTimer::singleShot(refresh_after_rebuild_ms, this, [this] {
        if (built)
            full_refresh(channel);
    });
}

// Events are handled in list order, and types other than save and load are passed over. A load
// emits the page's commands and writes nothing to the widgets here.
void pid_hs_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value)
{
    for (const auto &event : set_value) {
        if (event.first == app_event_config_save)
            save_pages(event.second);
        else if (event.first == app_event_config_load)
            emit to_app_config_command_signal(load_pages(event.second));
    }
}

void pid_hs_manager::interface_update_slot()
{
    if (!built)
        return;
    // Every second call does the work: a call that finds phase 0 sets it to 1 and returns, and the
    // next one sets it back to 0 and updates. Calls made while unbuilt do not move the phase.
    if (update_phase == 0) {
        update_phase = 1;
        return;
    }
    update_phase = 0;
    // The live values go out before the settings are read back, so they are drawn with the display
    // kinds known so far; a source change found by the read-back shows in the labels at the next
    // update.
    emit pid_in_out_display_update_signal_send(model.live_input(channel), model.live_output(channel));
    emit pid_control_status_flush_signal_send(channel);
}

void pid_hs_manager::pid_control_status_parameter_flush_slot(ushort pid_channel)
{
    for (pid_control control : read_back_order) {
        read_back(control, pid_channel);
        // The input's display kind is taken from the store on each pass, whether or not the filter
        // let the value through. Choosing an input source does not set it, so the unit of the live
        // input follows here.
        if (control == c::input_source)
            input_kind = model.input_display_kind(int(model.stored(c::input_source, pid_channel)));
    }
}

void pid_hs_manager::pid_in_out_display_slot(double input, double output)
{
    show_live_value(input, input_kind, form->input_value);
    show_live_value(output, output_kind, form->output_value);
}

// These slot names follow the on_object_signal pattern that Qt's connectSlotsByName matches, so
// renaming a widget or a slot alone would break that match. Each edit slot names the copy it
// belongs to, because only that field holds the new text.
void pid_hs_manager::on_set_point_value_editingFinished() { edit_finished(c::set_point, copy::process); }
void pid_hs_manager::on_p_value_editingFinished() { edit_finished(c::p, copy::process); }
void pid_hs_manager::on_i_value_editingFinished() { edit_finished(c::i, copy::process); }
void pid_hs_manager::on_d_value_editingFinished() { edit_finished(c::d, copy::process); }
void pid_hs_manager::on_pid_up_limit_integral_value_editingFinished()
{
    edit_finished(c::integral_up_limit, copy::process);
}
void pid_hs_manager::on_pid_down_limit_integral_value_editingFinished()
{
    edit_finished(c::integral_down_limit, copy::process);
}
void pid_hs_manager::on_pid_filter_value_editingFinished() { edit_finished(c::filter_bw, copy::process); }
void pid_hs_manager::on_up_limit_range_value_editingFinished() { edit_finished(c::up_limit, copy::process); }
void pid_hs_manager::on_down_limit_range_value_editingFinished() { edit_finished(c::down_limit, copy::process); }
void pid_hs_manager::on_pid_center_value_editingFinished() { edit_finished(c::offset, copy::process); }
void pid_hs_manager::on_pid_output_switch_button_clicked() { output_switch_toggle(); }
// The combo box slots do not say which copy was used: both copies are filled with the same rows,
// so the row number is enough.
void pid_hs_manager::on_pid_sample_interval_value_combox_currentIndexChanged(int row)
{
    row_chosen(c::sample_interval, row);
}
void pid_hs_manager::on_pid_input_source_combox_currentIndexChanged(int row) { row_chosen(c::input_source, row); }

void pid_hs_manager::channel_button_handle_slot(bool)
{
    // The button's position in the array is the channel number. sender() is meaningful only when a
    // signal runs this slot; a caller that is not one of the buttons changes nothing.
    const auto found = std::find(form->channel_button.cbegin(), form->channel_button.cend(), sender());
    if (found == form->channel_button.cend())
        return;
    channel = quint16(found - form->channel_button.cbegin());
    // The widgets still show the previous channel here, so all settings are rewritten at once
    // instead of waiting for the filtered read-back.
    full_refresh(channel);
    select_channel_button();
}

void pid_hs_manager::on_pid_output_switch_button_tab_clicked() { output_switch_toggle(); }
void pid_hs_manager::on_pid_input_source_combox_tab_currentIndexChanged(int row) { row_chosen(c::input_source, row); }
void pid_hs_manager::on_p_value_tab_editingFinished() { edit_finished(c::p, copy::tool_bar); }
void pid_hs_manager::on_set_point_value_tab_editingFinished() { edit_finished(c::set_point, copy::tool_bar); }
void pid_hs_manager::on_pid_sample_interval_value_combox_tab_currentIndexChanged(int row)
{
    row_chosen(c::sample_interval, row);
}
void pid_hs_manager::on_i_value_tab_editingFinished() { edit_finished(c::i, copy::tool_bar); }
void pid_hs_manager::on_d_value_tab_editingFinished() { edit_finished(c::d, copy::tool_bar); }
void pid_hs_manager::on_pid_up_limit_integral_value_tab_editingFinished()
{
    edit_finished(c::integral_up_limit, copy::tool_bar);
}
void pid_hs_manager::on_pid_down_limit_integral_value_tab_editingFinished()
{
    edit_finished(c::integral_down_limit, copy::tool_bar);
}
void pid_hs_manager::on_pid_filter_value_tab_editingFinished() { edit_finished(c::filter_bw, copy::tool_bar); }
void pid_hs_manager::on_up_limit_range_value_tab_editingFinished() { edit_finished(c::up_limit, copy::tool_bar); }
void pid_hs_manager::on_down_limit_range_value_tab_editingFinished()
{
    edit_finished(c::down_limit, copy::tool_bar);
}
void pid_hs_manager::on_pid_center_value_tab_editingFinished() { edit_finished(c::offset, copy::tool_bar); }
// Both output source slots take the text instead of the row, because the output's display kind is
// derived from the name.
void pid_hs_manager::on_output_source_combox_currentIndexChanged(const QString &name) { output_source_chosen(name); }
void pid_hs_manager::on_output_source_combox_tab_currentTextChanged(const QString &name)
{
    output_source_chosen(name);
}

bool pid_hs_manager::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the two handles; events of other objects go to the base class.
    if (watched != menu_handle && watched != edge_handle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::HoverEnter:
        tools::set_tool_bar_style(true, form->tool_bar_widget);
        // Hover events are passed on after the restyling, so the handle still gets them, while the
        // press below is consumed.
        return false;
    case QEvent::HoverLeave:
        tools::set_tool_bar_style(false, form->tool_bar_widget);
        return false;
    case QEvent::MouseButtonPress:
        side_menu_open = !side_menu_open;
        tools::toggle_side_menu(side_menu_open, menu_handle, edge_handle, form->tool_bar_widget, this);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void pid_hs_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The side argument is 0 while the tool bar is open and 1 while it is folded, the same numbers
    // side_menu_init gives the two handles. Without this call the handles would keep the positions
    // worked out for the old window size.
    tools::place_side_buttons(side_menu_open ? 0 : 1, menu_handle, edge_handle, form->tool_bar_widget, this);
}

// The cast gives null for a control that is not a line edit, such as enable or a source, so
// callers must pick the accessor that fits the control. The same holds for combo below.
QLineEdit *pid_hs_manager::edit(pid_control control, copy which) const
{
    const pid_hs_manager_form::control_copies &copies = form->controls[std::size_t(control)];
    return qobject_cast<QLineEdit *>(which == copy::process ? copies.process : copies.tool_bar);
}

QComboBox *pid_hs_manager::combo(pid_control control, copy which) const
{
    const pid_hs_manager_form::control_copies &copies = form->controls[std::size_t(control)];
    return qobject_cast<QComboBox *>(which == copy::process ? copies.process : copies.tool_bar);
}

QPushButton *pid_hs_manager::enable_switch(copy which) const
{
    const pid_hs_manager_form::control_copies &copies = form->controls[std::size_t(c::enable)];
    return qobject_cast<QPushButton *>(which == copy::process ? copies.process : copies.tool_bar);
}

// Return finishes an edit while the field keeps the focus: the field gives
// it up, which finishes the edit once more, and that second call acts.
void pid_hs_manager::edit_finished(pid_control control, copy which)
{
    QLineEdit *field = edit(control, which);
    if (tools::clear_focus_if_focused(field))
        return;
    // The group value is what the field showed before the typing began, so it serves both for the
    // comparison and for putting the old text back.
    const double shown = group(control).value;
    // The commit judges the typed text against the old value and the control's range. An outcome
    // other than restore or send leaves the field, the store and the instrument alone.
    const line_edit_commit commit = line_edit_commit::take(field, shown, model.range(control));
    if (commit.what == line_edit_commit::outcome::restore)
        tools::show_si_value(shown, field);
    if (commit.what == line_edit_commit::outcome::send)
        send(control, commit.value);
}

// A row is a position in the list, while the store and the command take the instrument's option
// index. If the list held options 0 and 2, row 1 would send 2. A negative index means there is no
// option to send.
void pid_hs_manager::row_chosen(pid_control control, int row)
{
    const int index = model.options(control).index_of_row(row);
    if (index >= 0)
        send(control, index);
}

void pid_hs_manager::output_source_chosen(const QString &name)
{
    const option_index_map &sources = model.options(c::output_source);
    // indexOf gives -1 for text that is not in the list, and the first match if two rows read the
    // same. The check below comes before the display kind changes, so a failed lookup leaves the
    // label's unit as it was.
    const int index = sources.index_of_row(sources.rows().indexOf(name));
    if (index < 0)
        return;
    output_kind = pid_ui_manager::output_display_kind(name);
    send(c::output_source, index);
}

// The switch inverts the enable state the store holds, whatever the button
// shows. Enabling sends every other setting first, so the loop starts with
// the parameters the window shows.
void pid_hs_manager::output_switch_toggle()
{
    // A stored 0 gives state 1 and a string of all parameter commands followed by the enable
    // command; any other stored value gives state 0 and the disable command alone.
    const int state = model.stored(c::enable, channel) != 0 ? 0 : 1;
    const QString parameters = state ? model.parameter_commands(channel) : QString();
    show_value(c::enable, state);
    model.store(c::enable, state, channel);
    // This does not go through send, because parameters and switch state have to leave in one
    // emission with the switch last.
    emit to_app_config_command_signal(parameters + pid_ui_manager::command(c::enable, state, channel));
}

// Showing the value first brings the other copy and the group value up to date, so a later edit on
// either copy is compared with what was just sent. Store and command both use the selected
// channel.
void pid_hs_manager::send(pid_control control, double value)
{
    show_value(control, value);
    model.store(control, value, channel);
    emit to_app_config_command_signal(pid_ui_manager::command(control, value, channel));
}

// Writes both copies and then records the value as shown. The result is false only for an option
// without a row, and then neither the widgets nor the group value change.
bool pid_hs_manager::show_value(pid_control control, double value)
{
    if (control == c::enable) {
        for (copy which : {copy::process, copy::tool_bar})
            tools::set_checked_quiet(value != 0, enable_switch(which));
    } else if (is_option(control)) {
        const int row = model.options(control).row_of_index(int(value));
        if (row < 0)
            return false;
        // The quiet setter matters here: a row-changed signal from this write would run row_chosen
        // and send the value again.
        for (copy which : {copy::process, copy::tool_bar})
            tools::set_combobox_index_quiet(row, combo(control, which));
    } else {
        for (copy which : {copy::process, copy::tool_bar})
            tools::show_si_value(value, edit(control, which));
    }
    // Set only after the widgets were written, so the group value matches the screen;
    // edit_finished restores from it and read_back offers it to the filter.
    group(control).value = value;
    return true;
}

// The stored values of a channel at once, without the repeat filter. An
// option the description does not list leaves its widgets as they are.
void pid_hs_manager::full_refresh(quint16 pid_channel)
{
    filter.reset();
    for (pid_control control : read_back_order) {
        const bool shown = show_value(control, model.stored(control, pid_channel));
        // The display kind is read from the combo box text, so the new row has to be in place
        // first. Either copy would do, since both were just set to the same row. If the option was
        // not listed, the old kind stays.
        if (shown && control == c::output_source)
            output_kind = pid_ui_manager::output_display_kind(combo(control, copy::process)->currentText());
    }
}

// The filter sees the control, the channel, the value on screen and the value in the store, and
// decides whether the widgets are written. A refused value leaves the widgets and the display kind
// untouched.
void pid_hs_manager::read_back(pid_control control, quint16 pid_channel)
{
    const double reported = model.stored(control, pid_channel);
    if (!filter.offer(unsigned(control), pid_channel, group(control).value, reported))
        return;
    if (show_value(control, reported) && control == c::output_source)
        output_kind = pid_ui_manager::output_display_kind(combo(control, copy::process)->currentText());
}

// Needs the new description, as the rows come from it. Row 0 is only a starting position: the
// group values and the store are not changed, and the refresh after the rebuild selects the stored
// options.
void pid_hs_manager::fill_source_lists()
{
    for (pid_control control : {c::input_source, c::sample_interval, c::output_source}) {
        const QStringList rows = model.options(control).rows();
        for (copy which : {copy::process, copy::tool_bar}) {
            tools::set_combobox_items_quiet(rows, combo(control, which));
            tools::set_combobox_index_quiet(0, combo(control, which));
        }
    }
}

void pid_hs_manager::show_channel_buttons()
{
    // With two channels, buttons 0 and 1 are shown and the rest hidden. A rebuild with more
    // channels brings hidden buttons back.
    for (int i = 0; i < pid_hs_manager_form::channel_buttons; ++i)
        form->channel_button[std::size_t(i)]->setVisible(i < model.channel_count());
}

void pid_hs_manager::select_channel_button()
{
    const QList<QAbstractButton *> buttons(form->channel_button.cbegin(), form->channel_button.cend());
    // The channel indexes the array directly, so it must be below the number of buttons; the
    // rebuild slot corrects it before calling this.
    tools::check_exclusive_quiet(form->channel_button[channel], buttons);
}

void pid_hs_manager::show_live_value(double value, int kind, QLabel *label)
{
    switch (kind) {
    case pid_ui_manager::voltage:
        tools::show_voltage_label(value, label);
        break;
    case pid_ui_manager::current:
        tools::show_current_label(value, label);
        break;
    case pid_ui_manager::frequency:
        tools::show_frequency_label(value, label);
        break;
    case pid_ui_manager::phase:
        tools::show_phase_label(value, label);
        break;
    // A kind without a formatter leaves the label with its previous text.
    default:
        break;
    }
}

// The tool bar folds away to the right edge and back with two handles: one
// on the tool bar's strip, one at the window's edge while it is folded.
void pid_hs_manager::side_menu_init()
{
    // The 30 is half the handle's height of 60, which centres it: a tool bar 400 high gives y 170,
    // and the handle covers 170 to 230.
    menu_handle = tools::create_side_button(0, form->tool_bar_widget->height() / 2 - 30, 15, 60,
                                            QIcon(QStringLiteral(":/tab/icon/tab/Separate_Sign.png")), 0,
                                            form->tool_bar_separate_widget);
    // A handle 15 wide placed at width minus 17 leaves 2 pixels to the window's edge: in a window
    // 1000 wide it covers 983 to 998.
    edge_handle = tools::create_side_button(width() - 17, height() / 2 - 30, 15, 60,
                                            QIcon(QStringLiteral(":/tab/icon/tab/Separate_Sign1.png")), 1, this);
    // The window starts with the tool bar's own handle in use, so the edge handle stays hidden
    // until the tool bar is folded.
    edge_handle->hide();
    menu_handle->installEventFilter(this);
    edge_handle->installEventFilter(this);
}

// Runs at the end of the constructor, when the widgets named in the table exist. An entry without
// a note is skipped and its widgets keep the tooltip they have.
void pid_hs_manager::load_help_notes()
{
    const QJsonObject notes = help_note_store::load(QString::fromLatin1(help_note_store::pid_notes));
    for (const help_note &entry : help_notes) {
        const QString note = help_note_store::note(notes, QString::fromLatin1(entry.section),
                                                   QString::fromLatin1(entry.key));
        if (note.isEmpty())
            continue;
        for (const char *name : entry.widgets)
            help_note_store::set_note_tooltip(note, QString::fromLatin1(name), this);
    }
}
