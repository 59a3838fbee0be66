#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

// Placeholder for the device window: its start-up signatures and nothing else.
class device_information_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    explicit device_information_app(QWidget *parent)
        : tool_window_placeholder(parent, QStringLiteral("Device"))
    {
    }
};
