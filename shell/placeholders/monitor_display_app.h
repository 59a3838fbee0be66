#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_config_signal_info_t.h"

#include <QString>

// Placeholder for the status bar: its start-up signatures and nothing else.
class monitor_display_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    monitor_display_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Status"))
    {
    }

public slots:
    void app_event_signal_receive_slot(app_config_signal_info_t) {}
    void interface_build_slot(QString) {}
};
