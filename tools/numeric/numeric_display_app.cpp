/*
 * Ties the tile window to display_app_core, which decides when record batches are accepted and
 * calls display_step as its tick. The core's stream signals are passed on as the window's own.
 */
#include "tools/numeric/numeric_display_app.h"

numeric_display_app::numeric_display_app(QWidget *parent, const QString &/*settings_path*/)
    : numeric_hs_manager(parent),
      core(tool_window_kind::numeric, this, [this] { display_step(); })
{
    connect(&core, &display_app_core::stream_open_signal, this,
            &numeric_display_app::numeric_interface_display_signal_sned);
    connect(&core, &display_app_core::stream_close_signal, this,
            &numeric_display_app::numeric_interface_hide_signal_sned);
    connect(this, &numeric_display_app::to_manager_interface_rebuild_signal, this,
            &numeric_hs_manager::interface_rebuild_slot);
}

void numeric_display_app::numeric_display_app_receive_xy_data_packet_slot(
    QSharedPointer<app_measure_signal_info_t> set_value)
{
    // A batch the core declines is dropped here, so it never takes part in the pick.
    if (core.accept_batch())
        append_records(set_value);
}

void numeric_display_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void numeric_display_app::closeEvent(QCloseEvent *)
{
    // The event is left untouched and therefore stays accepted, so the window really closes.
    core.close();
}

void numeric_display_app::showEvent(QShowEvent *event)
{
    core.show();
    numeric_hs_manager::showEvent(event);
}
