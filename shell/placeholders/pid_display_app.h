/*
 * Presents a window captioned "Pid" that accepts connections without acting on them: both slots
 * have empty bodies, no signal is emitted here, and the settings path passed to the constructor is
 * ignored.
 */
#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_config_signal_info_t.h"

#include <QString>

// Placeholder for the PID tool: its start-up signatures and nothing else.
class pid_display_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    pid_display_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Pid"))
    {
    }

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);

public slots:
    void interface_build_slot(QString) {}
    void app_event_signal_receive_slot(app_config_signal_info_t) {}
};
