#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_config_signal_info_t.h"

// Placeholder for the device window: its start-up signatures and nothing else.
class device_information_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    explicit device_information_app(QWidget *parent)
        : tool_window_placeholder(parent, QStringLiteral("Device"))
    {
    }

signals:
    void app_event_signal_send(app_config_signal_info_t set_value);
};
