/*
 * Presents a window captioned "Plotter" that accepts measurement batches and drops them. Its
 * stream and save signals can be connected but are not emitted here, so this window itself asks
 * for no data and records none.
 */
#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_measure_signal_info_t.h"
#include "link/app_save_signal_info_t.h"

#include <QString>

// Placeholder for the plotter: its start-up signatures and nothing else.
class plotter_display_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    plotter_display_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Plotter"))
    {
    }

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);

public slots:
    void plotter_display_app_receive_xy_data_packet_slot(QSharedPointer<app_measure_signal_info_t>) {}
    void interface_build_slot(QString) {}
};
