/*
 * Ties the AUX window to a display_app_core: the core's signals leave as the window's own, while
 * outside events, the window's commands and its show and close events are passed into the core.
 */
#include "tools/aux/aux_display_app.h"

// The core gets interface_update_slot as a callback, so the window's refresh runs whenever the
// core calls it.
aux_display_app::aux_display_app(QWidget *parent, const QString & /*settings_path*/)
    : aux_hs_manager(parent),
      core(tool_window_kind::aux, this, [this] { interface_update_slot(); })
{
    register_app_message_metatypes();
    // Page events travel in two hops, from the core to to_manager_event_signal and from there to
    // interface_event_run_slot, so emitting that signal directly acts on the pages too.
    connect(&core, &display_app_core::page_events_signal, this, &aux_display_app::to_manager_event_signal);
    connect(&core, &display_app_core::stream_open_signal, this, &aux_display_app::hton_open_signal_sned);
    connect(&core, &display_app_core::stream_close_signal, this, &aux_display_app::hton_close_signal_sned);
    connect(&core, &display_app_core::event_record_signal, this, &aux_display_app::app_event_signal_send);

    connect(this, &aux_display_app::to_manager_event_signal, this, &aux_hs_manager::interface_event_run_slot);
    connect(this, &aux_display_app::manager_interface_rebuild_signal, this, &aux_hs_manager::interface_rebuild_slot);
    connect(this, &aux_hs_manager::to_app_config_command_signal, &core, &display_app_core::forward_command);
}

void aux_display_app::interface_build_slot(QString json_string_data)
{
    emit manager_interface_rebuild_signal(json_string_data);
}

void aux_display_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void aux_display_app::closeEvent(QCloseEvent *)
{
    core.close();
}

void aux_display_app::showEvent(QShowEvent *)
{
    core.show();
}
