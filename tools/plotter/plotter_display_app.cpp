/*
 * Joins the plotter window to its stream, its refresh tick and the recorder through
 * display_app_core. Show and close events go to the core, whose open and close signals are passed
 * on as the window's own. Incoming batches reach the plot only if the core accepts them, and
 * sample data is converted into a save request on its way out.
 */
#include "tools/plotter/plotter_display_app.h"

plotter_display_app::plotter_display_app(QWidget *parent, const QString &/*settings_path*/)
    : plotter_hs_manager(parent),
      core(tool_window_kind::plotter, this, [this] { display_refresh_tick(); })
{
    using self = plotter_display_app;
    connect(&core, &display_app_core::stream_open_signal, this, &self::hton_open_signal_sned);
    connect(&core, &display_app_core::stream_close_signal, this, &self::hton_close_signal_sned);
    connect(this, &self::to_manager_interface_rebuild_signal, this, &self::interface_rebuild_slot);
    connect(this, &self::save_file_create_failed_signal, &core, &display_app_core::tell_create_failure);
    // Naming this window as the context object ends the connection when the window is destroyed,
    // so the lambda cannot run on a dead object.
    connect(this, &self::to_app_save_sample_data_signal, this,
            [this](const save_sample_t<plotter_series_points> &save) {
                emit app_sample_data_save_signal_send(core.converter().make_save_request(save));
            });
}

void plotter_display_app::plotter_display_app_receive_xy_data_packet_slot(
    QSharedPointer<app_measure_signal_info_t> set_value)
{
    if (core.accept_batch())
        sample_data_append(set_value);
}

void plotter_display_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void plotter_display_app::save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason)
{
    // A false result means no message to the user.
    if (save_file_write_failed(file))
        core.tell_write_failure(file_name, reason);
}

void plotter_display_app::closeEvent(QCloseEvent *)
{
    // The waiting export is flushed first, while the core has not yet been closed.
    export_flush();
    core.close();
}

void plotter_display_app::showEvent(QShowEvent *)
{
    core.show();
}
