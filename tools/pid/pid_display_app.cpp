/*
 * Joins the PID manager window to the application through a display core: events, stream requests
 * and show or close go between them as signals and plain calls. Events received by the window
 * enter the core, come back as page events and reach the manager's slot, while the manager's
 * commands go back to the core. The core also drives a tick that triggers the manager's updates.
 */
#include "tools/pid/pid_display_app.h"

#include "toolkit/lock_in_component_tools.h"

pid_display_app::pid_display_app(QWidget *parent, const QString & /*settings_path*/)
    : pid_hs_manager(parent),
      core(tool_window_kind::pid, this, [this] { tick(); })
{
    // Qt can carry a custom type over a queued connection only once its metatype is registered, so
    // this comes before the connections.
    register_app_message_metatypes();
    connect(&core, &display_app_core::page_events_signal, this, &pid_display_app::to_manager_event_signal);
    connect(&core, &display_app_core::stream_open_signal, this, &pid_display_app::hton_open_signal_sned);
    connect(&core, &display_app_core::stream_close_signal, this, &pid_display_app::hton_close_signal_sned);
    connect(&core, &display_app_core::event_record_signal, this, &pid_display_app::app_event_signal_send);

    connect(this, &pid_display_app::to_manager_event_signal, this, &pid_hs_manager::interface_event_run_slot);
    connect(this, &pid_display_app::to_manager_interface_rebuild_signal, this,
            &pid_hs_manager::interface_rebuild_slot);
    connect(this, &pid_display_app::to_manager_interface_update_signal, this,
            &pid_hs_manager::interface_update_slot);
    connect(this, &pid_hs_manager::to_app_config_command_signal, &core, &display_app_core::forward_command);
}

void pid_display_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void pid_display_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void pid_display_app::showEvent(QShowEvent *)
{
    core.show();
}

void pid_display_app::closeEvent(QCloseEvent *)
{
    core.close();
}

// The window updates only while it is docked in a tab pane.
void pid_display_app::tick()
{
    if (lock_in_component_tools::is_in_tab_widget(this))
        emit to_manager_interface_update_signal();
}
