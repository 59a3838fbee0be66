/*
 * Presents a window captioned "Numeric" whose display and hide signals can be connected but are
 * not emitted here. Batches and instrument descriptions sent to its slots are dropped, so the
 * caption does not change.
 */
#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_measure_signal_info_t.h"

#include <QString>

// Placeholder for the numeric monitor: its start-up signatures and nothing else.
class numeric_display_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    numeric_display_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Numeric"))
    {
    }

signals:
    void numeric_interface_display_signal_sned();
    void numeric_interface_hide_signal_sned();

public slots:
    void numeric_display_app_receive_xy_data_packet_slot(QSharedPointer<app_measure_signal_info_t>) {}
    void interface_build_slot(QString) {}
};
