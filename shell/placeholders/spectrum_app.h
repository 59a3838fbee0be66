#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include <QString>

// Placeholder for the spectrum of a demodulator output: its start-up signatures and nothing else.
class spectrum_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    spectrum_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Spectrum"))
    {
    }

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();

public slots:
    void interface_build_slot(QString) {}
};
