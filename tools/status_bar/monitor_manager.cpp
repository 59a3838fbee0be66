#include "tools/status_bar/monitor_manager.h"

#include "tools/status_bar/api_log.h"

#include "lockin/tool_window_table.h"
#include "model/sys_config_types.h"
#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_component_tools.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLabel>
#include <QMetaObject>

namespace {

using tools = lock_in_component_tools;
using indicator = monitor_ui_manager::status_display_type;

// Reference mode of an oscillator that runs on its internal reference: its
// PLL is not in use.
constexpr int internal_reference = 1;

// Help-note keys of the "Status" section and the widgets they explain.
struct status_note {
    const char *key;
    const char *widget;
};
const status_note status_notes[] = {
    {"OSC1 PLL Status", "pll_status_widget_1"},
    {"OSC2 PLL Status", "pll_status_widget_2"},
    {"CH1 Overload", "channel_ovld_widget_1"},
    {"CH2 Overload", "channel_ovld_widget_2"},
    {"Record", "rec_light_widget"},
    {"Communication", "com_status_widget"},
    {"API Log", "apl_log_button"},
    {"Clear", "com_flag_clear_button"},
};

} // namespace

monitor_manager::monitor_manager(QWidget *parent)
    : QWidget(parent),
      form(new monitor_manager_form),
      dialog_parent(parent)
{
    form->setup_ui(this);
    QMetaObject::connectSlotsByName(this);
    tools::set_ok_style(false, form->pll_status_1);
    tools::set_ok_style(false, form->pll_status_2);
    qRegisterMetaType<monitor_ui_manager::status_display_type>("monitor_ui_manager::status_display_type");
    connect(this, &monitor_manager::status_display_signal_send, this,
            &monitor_manager::status_bar_status_display_slot);
    connect(this, &monitor_manager::status_display_pll_signal_send, this,
            &monitor_manager::status_bar_pll_status_display_slot);
    loss_shown_timer.setSingleShot(true);
    loss_shown_timer.setInterval(tool_window_figures_of(tool_window_kind::status_bar).tick_period_ms);
    connect(&loss_shown_timer, &QTimer::timeout, this,
            [this] { tools::set_alarm_style(false, form->com_status_widget); });
    load_help_notes();
}

monitor_manager::~monitor_manager()
{
    delete form;
}

void monitor_manager::load_help_notes()
{
    const QJsonObject notes = help_note_store::load(QString::fromLatin1(help_note_store::lock_in_notes));
    // A file that could not be read or parsed gives no tool tips at all.
    if (notes.isEmpty())
        return;
    for (const status_note &entry : status_notes)
        help_note_store::set_note_tooltip(
            help_note_store::note(notes, QStringLiteral("Status"), QString::fromLatin1(entry.key)),
            QString::fromLatin1(entry.widget), this);
    communication_note = help_note_store::note(notes, QStringLiteral("Status"), QStringLiteral("Communication"));
}

void monitor_manager::status_poll()
{
    poll_overload(cfg_lock_in_input_overload, 0, monitor_ui_manager::input_overload_1);
    poll_overload(cfg_lock_in_gain_overload, 0, monitor_ui_manager::gain_overload_1);
    if (model.input_count() == 2) {
        poll_overload(cfg_lock_in_input_overload, 1, monitor_ui_manager::input_overload_2);
        poll_overload(cfg_lock_in_gain_overload, 1, monitor_ui_manager::gain_overload_2);
    }
    poll_oscillator(0);
    if (has_second_oscillator())
        poll_oscillator(1);
}

// Before a description, the second PLL light stands as the form builds it.
bool monitor_manager::has_second_oscillator() const
{
    return model.model_name().isEmpty() || model.oscillator_count() >= 2;
}

// A light is restyled only when its reading changes.
void monitor_manager::poll_overload(int code, int channel, indicator light)
{
    int32_t value = 0;
    store.get_lock_in_parameter(&value, code, 0, channel);
    const bool overloaded = value != 0;
    bool &remembered = overloads[std::size_t(light)];
    if (overloaded == remembered)
        return;
    remembered = overloaded;
    emit status_display_signal_send(overloaded, light);
}

void monitor_manager::poll_oscillator(int oscillator)
{
    int32_t mode = 0;
    int32_t locked = 0;
    store.get_lock_in_parameter(&mode, cfg_lock_in_ref_mode, oscillator, 0);
    store.get_lock_in_parameter(&locked, cfg_lock_in_pll_locked, oscillator, 0);
    oscillator_state &remembered = oscillators[std::size_t(oscillator)];
    if (remembered.locked == (locked != 0) && remembered.reference_mode == mode)
        return;
    remembered = {locked != 0, mode};
    emit status_display_pll_signal_send(remembered.locked, mode,
                                        indicator(monitor_ui_manager::pll_status_1 + oscillator));
}

void monitor_manager::api_log_line_append(const QString &command)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(',')
                          + now.toString(QStringLiteral("hh:mm:ss"));
    api_lines.append(QStringLiteral("[%1]   %2").arg(stamp, command));
    // An hour of commands must not grow without end: the oldest go first.
    while (api_lines.size() > api_log_line_limit)
        api_lines.removeFirst();
}

void monitor_manager::api_log_show()
{
    if (dialog_parent.isNull())
        return;
    auto *dialog = new api_log(dialog_parent);
    tools::show_centered(dialog, dialog_parent);
    dialog->append_lines(api_lines);
}

void monitor_manager::interface_rebuild_slot(QString /*string_data*/)
{
    model.refresh_description();
    if (!model.model_name().isEmpty())
        form->channel_ovld_widget_2->setVisible(model.input_count() == 2);
    // A light for an oscillator the instrument does not have would read as
    // a PLL that never locks.
    form->pll_status_widget_2->setVisible(has_second_oscillator());
}

// The packet analysis reports a loss and its end within moments (a damaged
// record costs a few records); both may arrive for the same tick. The light
// then shows the loss until the next tick instead of not at all.
void monitor_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value)
{
    bool reported = false;
    bool loss_seen = false;
    bool losing = false;
    for (const auto &event : set_value) {
        if (event.first == app_event_command) {
            api_log_line_append(event.second);
        } else if (event.first == app_event_data_lose) {
            reported = true;
            losing = event.second.toUInt() != 0;
            loss_seen = loss_seen || losing;
        }
    }
    if (!reported)
        return;
    if (loss_seen && !losing)
        loss_shown_timer.start();
    else
        loss_shown_timer.stop();
    tools::set_alarm_style(loss_seen, form->com_status_widget);
}

void monitor_manager::on_off_button_clicked()
{
    emit device_disconnect_signal_send();
}

// Empties the log; the COM light keeps its colour.
void monitor_manager::on_com_flag_clear_button_clicked()
{
    api_lines.clear();
}

void monitor_manager::on_apl_log_button_clicked()
{
    api_log_show();
}

void monitor_manager::device_name_set_slot(QString name)
{
    form->device_name_label->setText(name);
}

QWidget *monitor_manager::overload_light(indicator light) const
{
    switch (light) {
    case monitor_ui_manager::input_overload_1:
        return form->input_ovld_widget_1;
    case monitor_ui_manager::gain_overload_1:
        return form->gain_ovld_widget_1;
    case monitor_ui_manager::input_overload_2:
        return form->input_ovld_widget_2;
    case monitor_ui_manager::gain_overload_2:
        return form->gain_ovld_widget_2;
    default:
        return nullptr;
    }
}

void monitor_manager::status_bar_status_display_slot(bool set_value, indicator display_type)
{
    if (QWidget *light = overload_light(display_type))
        tools::set_alarm_style(set_value, light);
    else if (display_type == monitor_ui_manager::record_status && set_value)
        tools::set_ok_style(true, form->rec_light_widget); // green while data is collected, as its note says
    else if (display_type == monitor_ui_manager::record_status)
        tools::set_alarm_style(false, form->rec_light_widget);
    else if (display_type == monitor_ui_manager::communication_status)
        tools::set_alarm_color(set_value, form->com_status_widget);
}

void monitor_manager::record_state_slot(bool recording)
{
    status_bar_status_display_slot(recording, monitor_ui_manager::record_status);
}

void monitor_manager::com_light_loss_slot(QString summary)
{
    QStringList parts;
    if (!communication_note.isEmpty())
        parts << communication_note;
    if (!summary.isEmpty())
        parts << summary.toHtmlEscaped();
    form->com_status_widget->setToolTip(tools::note_tooltip_html(parts.join(QStringLiteral("<br/><br/>"))));
}

// Grey while the oscillator runs on its internal reference, else green when
// locked and red when not.
void monitor_manager::status_bar_pll_status_display_slot(bool set_value, int source, indicator display_type)
{
    QWidget *light = display_type == monitor_ui_manager::pll_status_1   ? form->pll_status_1
                     : display_type == monitor_ui_manager::pll_status_2 ? form->pll_status_2
                                                                         : nullptr;
    if (!light)
        return;
    if (source == internal_reference)
        tools::set_alarm_style(false, light);
    else
        tools::set_ok_style(set_value, light);
}
