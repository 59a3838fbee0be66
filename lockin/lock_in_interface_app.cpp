/*
 * Joins the lock-in window to its core: the constructor hands the core a flush callback and the
 * two stream signals, and the slots pass configuration events to it. Measured batches and write
 * failures pass a yes-or-no check before anything more happens, and configuration text is only
 * re-emitted.
 */
#include "lockin/lock_in_interface_app.h"

#include <QDebug>

lock_in_interface_app::lock_in_interface_app(QWidget *parent, const QString &settings_path)
    : lock_in_display_hs_manager(parent, settings_path),
      core(tool_window_kind::lock_in, this, [this] { flush_control_status(); })
{
    register_app_message_metatypes();
    core.attach<rxy_measure_info_t>(this, &lock_in_interface_app::hton_open_signal_sned,
                                    &lock_in_interface_app::hton_close_signal_sned);
}

lock_in_interface_app::~lock_in_interface_app()
{
    qDebug() << "delete lock_in_interface_app";
}

void lock_in_interface_app::app_receive_measure_data_slot(QSharedPointer<app_measure_signal_info_t> set_value)
{
    // A batch the core turns down never reaches the recording.
    if (core.accept_batch())
        append_save_samples(set_value);
}

void lock_in_interface_app::lock_in_configure_interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void lock_in_interface_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void lock_in_interface_app::save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason)
{
    if (save_file_write_failed(file))
        core.tell_write_failure(file_name, reason);
}

void lock_in_interface_app::closeEvent(QCloseEvent *)
{
    // The recording ends first, before the core closes and stops the stream that feeds it.
    stop_recording();
    core.close();
}

void lock_in_interface_app::showEvent(QShowEvent *)
{
    core.show();
}
