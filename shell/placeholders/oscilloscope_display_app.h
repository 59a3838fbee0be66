#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include <QString>

// Placeholder for the oscilloscope: its start-up signatures and nothing else.
class oscilloscope_display_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    oscilloscope_display_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Scope"))
    {
    }

signals:
    void oson_open_signal_sned();
    void oson_close_signal_sned();

public slots:
    void interface_build_slot(QString) {}
};
