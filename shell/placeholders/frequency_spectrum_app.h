#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include <QString>

// Placeholder for the FFT of the raw input: its start-up signatures and nothing else.
class frequency_spectrum_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    frequency_spectrum_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("FFT"))
    {
    }

signals:
    void oson_open_signal_sned();
    void oson_close_signal_sned();

public slots:
    void interface_build_slot(QString) {}
};
