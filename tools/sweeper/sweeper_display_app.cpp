#include "tools/sweeper/sweeper_display_app.h"

#include <algorithm>

sweeper_display_app::sweeper_display_app(QWidget *parent, double tick_period, const QString &/*settings_path*/)
    : sweep_manager(parent, tick_period),
      core(tool_window_kind::sweeper, this, [this] { display_refresh_tick(); })
{
    register_app_message_metatypes();
    core.attach<sweep_measure_info_t>(this, &sweeper_display_app::hton_open_signal_sned,
                                      &sweeper_display_app::hton_close_signal_sned);
    // The engine knows its texts on the link by their ids.
    disconnect(this, &sweep_manager::to_app_config_command_signal, &core, nullptr);
    connect(this, &sweep_manager::to_app_config_command_signal, &core, &display_app_core::forward_identified_command);
}

void sweeper_display_app::sweeper_display_app_receive_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value)
{
    if (core.accept_batch())
        sample_data_append(set_value);
}

void sweeper_display_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

// A preset load ends a run as a rebuild does: the set-up the run was
// started with is about to be replaced, and the window is reopened stopped.
void sweeper_display_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    const app_event_list events = app_signal_converter::extract_events(set_value);
    if (std::any_of(events.cbegin(), events.cend(),
                    [](const auto &event) { return event.first == app_event_config_load; }))
        on_sweeper_stop_button_clicked();
    core.receive_events(set_value);
}

void sweeper_display_app::save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason)
{
    if (save_file_write_failed(file))
        core.tell_write_failure(file_name, reason);
}

void sweeper_display_app::closeEvent(QCloseEvent *)
{
    core.close();
}

void sweeper_display_app::showEvent(QShowEvent *)
{
    core.show();
}
