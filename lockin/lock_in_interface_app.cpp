#include "lockin/lock_in_interface_app.h"

#include <QDebug>

lock_in_interface_app::lock_in_interface_app(QWidget *parent, const QString &settings_path)
    : lock_in_display_hs_manager(parent, settings_path),
      core(tool_window_kind::lock_in, this, [this] { flush_control_status(); })
{
    register_app_message_metatypes();
    connect(&core, &display_app_core::page_events_signal, this, &lock_in_interface_app::to_manager_event_signal);
    connect(&core, &display_app_core::stream_open_signal, this, &lock_in_interface_app::hton_open_signal_sned);
    connect(&core, &display_app_core::stream_close_signal, this, &lock_in_interface_app::hton_close_signal_sned);
    connect(&core, &display_app_core::event_record_signal, this, &lock_in_interface_app::app_event_signal_send);

    connect(this, &lock_in_interface_app::to_manager_event_signal, this,
            &lock_in_display_hs_manager::interface_event_run_slot);
    connect(this, &lock_in_interface_app::to_manager_interface_rebuild_signal, this,
            &lock_in_display_hs_manager::interface_rebuild_slot);
    connect(this, &lock_in_display_hs_manager::to_app_config_command_signal, &core,
            &display_app_core::forward_command);
    connect(this, &lock_in_display_hs_manager::to_app_save_sample_data_signal, this,
            [this](const save_sample_t<rxy_measure_info_t> &save) {
                emit app_sample_data_save_signal_send(core.converter().make_save_request(save));
            });
}

lock_in_interface_app::~lock_in_interface_app()
{
    qDebug() << "delete lock_in_interface_app";
}

void lock_in_interface_app::app_receive_measure_data_slot(QSharedPointer<app_measure_signal_info_t> set_value)
{
    if (core.takes_batches())
        append_save_samples(batch_records<rxy_measure_info_t>(set_value));
}

void lock_in_interface_app::lock_in_configure_interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void lock_in_interface_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void lock_in_interface_app::closeEvent(QCloseEvent *)
{
    core.close();
}

void lock_in_interface_app::showEvent(QShowEvent *)
{
    core.show();
}
