/*
 * Connects the spectrum window to the rest of the program by passing show, close, event and record
 * calls to the shared core. Record batches and restarts reach the window only when the core
 * accepts them.
 */
#include "tools/spectrum/spectrum_app.h"

spectrum_app::spectrum_app(QWidget *parent, const QString &/*settings_path*/)
    : spectrum_interface_manager(parent),
      core(tool_window_kind::spectrum, this, [this] { display_refresh_tick(); })
{
    // Queued connections can carry only registered argument types, so this comes before the core
    // is attached.
    register_app_message_metatypes();
    core.attach<scope_measure_info_t>(this, &spectrum_app::hton_open_signal_sned, &spectrum_app::hton_close_signal_sned);
}

void spectrum_app::spectrum_app_receive_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value)
{
    if (core.accept_batch())
        sample_data_append(set_value);
}

void spectrum_app::spectrum_app_records_anew_slot()
{
    if (core.accept_batch())
        sample_records_anew();
}

void spectrum_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void spectrum_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void spectrum_app::save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason)
{
    // The user is told only if the window reports that this file's failure concerned it.
    if (save_file_write_failed(file))
        core.tell_write_failure(file_name, reason);
}

void spectrum_app::closeEvent(QCloseEvent *)
{
    core.close();
}

void spectrum_app::showEvent(QShowEvent *)
{
    core.show();
}
