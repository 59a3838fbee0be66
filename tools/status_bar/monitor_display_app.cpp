/*
 * Joins a display_app_core to the status strip: incoming events go into the core, and the batches
 * it emits reach the manager's slot through this class's own signal, while rebuild requests bypass
 * the core.
 */
#include "tools/status_bar/monitor_display_app.h"

monitor_display_app::monitor_display_app(QWidget *parent, const QString &/*settings_path*/)
    : monitor_manager(parent),
      core(tool_window_kind::status_bar, this, [this] { status_poll(); })
{
    register_app_message_metatypes();
    connect(&core, &display_app_core::page_events_signal, this, &monitor_display_app::to_manager_event_signal);
    connect(this, &monitor_display_app::to_manager_event_signal, this, &monitor_manager::interface_event_run_slot);
    connect(this, &monitor_display_app::to_manager_interface_rebuild_signal, this,
            &monitor_manager::interface_rebuild_slot);
}

void monitor_display_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void monitor_display_app::interface_build_slot(QString json_string_data)
{
    // The manager's slot ignores this text and refreshes its own description instead.
    emit to_manager_interface_rebuild_signal(json_string_data);
}
