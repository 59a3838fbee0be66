/*
 * Presents a window captioned "Mod" that can be wired like a working tool: its two slots accept
 * and drop their arguments, and its three signals are declared but not emitted here.
 */
#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_config_signal_info_t.h"

#include <QString>

// Placeholder for the modulation tool: its start-up signatures and nothing else.
class modem_display_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    explicit modem_display_app(QWidget *parent)
        : tool_window_placeholder(parent, QStringLiteral("Mod"))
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
