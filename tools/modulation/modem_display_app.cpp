/*
 * Joins modem_manager to a display_app_core, which does the work behind the window. Core events
 * pass through this class's signals to the manager's slots, the manager's commands go back to the
 * core, and show and close events are handed to the core.
 */
#include "tools/modulation/modem_display_app.h"

modem_display_app::modem_display_app(QWidget *parent)
    : modem_manager(parent),
      core(tool_window_kind::modulation, this, [this] { refresh_tick(); })
{
    // Registered before any connection is made, since Qt can queue an argument only if its type is
    // known.
    register_app_message_metatypes();
    connect(&core, &display_app_core::page_events_signal, this, &modem_display_app::to_manager_event_signal);
    connect(&core, &display_app_core::stream_open_signal, this, &modem_display_app::hton_open_signal_sned);
    connect(&core, &display_app_core::stream_close_signal, this, &modem_display_app::hton_close_signal_sned);
    connect(&core, &display_app_core::event_record_signal, this, &modem_display_app::app_event_signal_send);

    connect(this, &modem_display_app::to_manager_event_signal, this, &modem_manager::interface_event_run_slot);
    connect(this, &modem_display_app::to_manager_interface_rebuild_signal, this,
            &modem_manager::interface_rebuild_slot);
    connect(this, &modem_manager::to_app_config_command_signal, &core, &display_app_core::forward_command);
}

void modem_display_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void modem_display_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void modem_display_app::closeEvent(QCloseEvent *)
{
    // The event is left untouched; Qt creates it accepted, so the window still closes.
    core.close();
}

void modem_display_app::showEvent(QShowEvent *)
{
    core.show();
}
