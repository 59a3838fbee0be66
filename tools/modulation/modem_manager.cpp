/*
 * Runs the modulation window around a model that builds and updates its panels. A rebuild signal
 * clears three state flags, loads the instrument description, builds and connects the panels, and
 * clicks CH-1. Each tick then puts up the channel's values once the model has a report, and emits
 * a signal to the window itself whose slot flushes the panels while the window is docked in a tab.
 * Command text from the panels leaves through to_app_config_command_signal. The flags depend on
 * each other: a flush needs the values shown, and saving on close needs a flush.
 */
#include "tools/modulation/modem_manager.h"

#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_generation_process.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"
#include "tools/modulation/modem_manager_form.h"
#include "tools/modulation/modem_ui_manager.h"
#include "tools/modulation/modulation_resources.h"

#include "toolkit/lock_in_component_tools.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QQuickWidget>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

using tools = lock_in_component_tools;
using form_type = modem_manager_form;

const QString last_user = QStringLiteral("last");

} // namespace

modem_manager::modem_manager(QWidget *parent) : QWidget(parent), ui(new modem_manager_form)
{
    init_modulation_resources();
    // Every widget pointer in the form is null until this call, so the title labels, section
    // records and connections below have to follow it.
    ui->setup_ui(this);
    setStyleSheet(tools::read_text_file(QStringLiteral(":/qss/qss/modem_manager_style.qss")));
    ui_manager = new modem_ui_manager(this);
    ui_manager->current_channel = 0;
    const form_type::section &modulator = ui->sections[form_type::modulator];
    const form_type::section &generation = ui->sections[form_type::generation];
    ui_manager->set_title_labels({{QStringLiteral("Modulation"), modulator.caption},
                                  {QStringLiteral("Generation"), generation.caption}},
                                 this);
    // section_records has a fixed length of 2, equal to section_count; a further section in the
    // form needs a longer array, or this loop writes past its end.
    for (std::size_t i = 0; i < ui->sections.size(); ++i) {
        const form_type::section &s = ui->sections[i];
        // Both sections fold to 30; the modulator opens to 1280 and the generation section to 550.
        section_records[i] = {s.title,      s.zoom_button,        s.page,          s.status,
                              s.name_strip, form_type::collapsed_width, s.expanded_width};
        connect(s.zoom_button, &QToolButton::clicked, this, &modem_manager::scrollarea_widget_handle_slot);
    }
    // clicked comes from a press or click(), not from setChecked(), so checking a button in code
    // does not switch the channel.
    for (QPushButton *button : {ui->ch_1_button, ui->ch_2_button})
        connect(button, &QPushButton::clicked, this, &modem_manager::function_tab_button_handle_slot);
    connect(this, &modem_manager::control_status_parameter_flush_signal_send, this,
            &modem_manager::control_status_parameter_flush_slot);
}

// "last" is written only from values this instrument reported while the
// window was up; a window never shown for it leaves the page as it was.
modem_manager::~modem_manager()
{
    // The flag turns true only at the end of a flush and is cleared by every rebuild, so closing
    // between a rebuild and the next flush saves nothing.
    if (interface_built && refreshed_since_rebuild && ui_manager)
        ui_manager->save_page(last_user);
    // Unload the QML before the form's widgets go.
    for (const form_type::section &s : ui->sections)
        s.caption->setSource(QUrl());
    // The form has no destructor of its own, so this frees only its record of pointers; the
    // widgets go with their Qt parents.
    delete ui;
}

modem_ui_manager *modem_manager::model() const
{
    return ui_manager;
}

void modem_manager::refresh_tick()
{
    if (!interface_built)
        return;
    // Placed before the docked test, so an undocked window also gets its values at the first
    // report. Once show_channel has set the flag, later ticks skip this step.
    if (!channel_values_shown && ui_manager->reported_since_rebuild())
        show_channel(current_channel);
    if (tools::is_in_tab_widget(this))
        emit control_status_parameter_flush_signal_send();
}

// Also run while the window is closed; the panels come from the
// process-wide description, which is filled before the signal comes.
void modem_manager::interface_rebuild_slot(QString /*string_data*/)
{
    // Cleared first, so that after an early return below refresh_tick does nothing and the
    // destructor saves nothing.
    interface_built = false;
    refreshed_since_rebuild = false;
    channel_values_shown = false;
    ui_manager->note_rebuild();
    ui_manager->note_reported_modes();
    // Done before the description is loaded: if loading fails, the slot returns with the old
    // panels already cleared.
    ui_manager->clear_panels();
    if (!ui_manager->load_instrument_description())
        return;
    // With fewer than two modulation channels there is nothing to switch, so the whole button
    // column is hidden.
    ui->channel_widget->setVisible(ui_manager->modulation_channel_count() >= 2);
    build_panels();
    ui_manager->connect_panels();
    // Must follow build_panels, because it connects the panels the model holds at that moment.
    connect_panel_commands();
    // The click runs function_tab_button_handle_slot and so show_channel(0), which makes every
    // rebuild start on CH-1, even when the column is hidden.
    ui->ch_1_button->click();
    interface_built = true;
}

void modem_manager::build_panels()
{
    modem_ui_manager *m = ui_manager;
    m->build_mod_list(ui->mod_list_widget->layout(), ui->mod_list_widget);
    m->build_demod_list(ui->demod_list_widget->layout(), ui->demod_list_widget);
    // The side-band page and the PM page share one container and its grid.
    m->build_mod_demod_process(ui->mod_process_widget->layout(), ui->mod_process_widget);
    m->build_mod_pm_demod_process(ui->mod_process_widget->layout(), ui->mod_process_widget);
    m->build_mod_demod_result(ui->mod_demod_result_widget->layout(), ui->mod_demod_result_widget);
    m->build_generation_list(ui->generation_list_widget->layout(), ui->generation_list_widget);
    m->build_mod_generation_process(ui->generation_process_widget->layout(), ui->generation_process_widget);
}

// Runs once for each set of panels. Qt keeps duplicate connections, so a second call on the same
// panels would send every command twice.
void modem_manager::connect_panel_commands()
{
    const modem_ui_manager *m = ui_manager;
    connect(m->mod_list_panel(), &mod_list::command_signal, this, &modem_manager::to_app_config_command_signal);
    connect(m->demod_list_panel(), &demod_list::command_signal, this, &modem_manager::to_app_config_command_signal);
    connect(m->generation_list_panel(), &generation_list::command_signal, this,
            &modem_manager::to_app_config_command_signal);
    connect(m->mod_demod_process_panel(), &mod_demod_process::command_signal, this,
            &modem_manager::to_app_config_command_signal);
    connect(m->mod_pm_demod_process_panel(), &mod_pm_demod_process::command_signal, this,
            &modem_manager::to_app_config_command_signal);
    connect(m->mod_generation_process_panel(), &mod_generation_process::command_signal, this,
            &modem_manager::to_app_config_command_signal);
}

// Kind 1 saves the pages under the user in the text, kind 2 loads that
// user's pages; the model does nothing without a modulation channel.
void modem_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value)
{
    // Events are handled in list order, and kinds other than save and load are passed over.
    for (const auto &event : set_value) {
        if (event.first == app_event_config_save)
            ui_manager->save_page(event.second);
        else if (event.first == app_event_config_load)
            ui_manager->load_page(event.second);
    }
}

void modem_manager::scrollarea_widget_handle_slot(bool)
{
    // sender() is null when the slot is called directly instead of by a signal; no section folds
    // then.
    const QObject *button = sender();
    for (const collapsible_panel &record : section_records) {
        if (button && record.toggle_button == button)
            tools::toggle_collapsible_panel(&record);
    }
}

void modem_manager::control_status_parameter_flush_slot()
{
    if (!channel_values_shown)
        return;
    modem_ui_manager *m = ui_manager;
    const quint16 c = current_channel;
    m->take_reported_mode(c);
    m->flush_mod_list(c);
    m->flush_demod_list(c);
    m->flush_mod_demod_process(c);
    m->flush_mod_pm_demod_process(c);
    m->flush_mod_demod_result(c);
    m->flush_generation_list(c);
    m->flush_mod_generation_process(c);
    // From here on the destructor may save the page under "last".
    refreshed_since_rebuild = true;
}

void modem_manager::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

// The pressed button stays checked even when its click unchecked it, and
// every panel shows the channel's stored values at once.
void modem_manager::function_tab_button_handle_slot(bool)
{
    const QList<QAbstractButton *> buttons = channel_buttons();
    auto *button = qobject_cast<QAbstractButton *>(sender());
    // The position in the list is the channel number: CH-1 gives 0 and CH-2 gives 1. A sender that
    // is no channel button gives -1 and is ignored.
    const int index = buttons.indexOf(button);
    if (index < 0)
        return;
    tools::check_exclusive_quiet(button, buttons);
    show_channel(quint16(index));
}

void modem_manager::show_channel(quint16 c)
{
    current_channel = c;
    modem_ui_manager *m = ui_manager;
    m->current_channel = c;
    m->show_mod_list(c);
    m->show_demod_list(c);
    m->show_mod_demod_process(c);
    m->show_mod_pm_demod_process(c);
    m->show_mod_demod_result(c);
    m->show_generation_list(c);
    m->show_mod_generation_process(c);
    // Stays false when a channel is picked before the first report. If CH-2 is pressed early,
    // current_channel is already 1, and the first tick after the report calls this again for
    // channel 1.
    channel_values_shown = m->reported_since_rebuild();
}

QList<QAbstractButton *> modem_manager::channel_buttons() const
{
    return {ui->ch_1_button, ui->ch_2_button};
}
