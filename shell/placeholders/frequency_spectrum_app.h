/*
 * Presents a captioned blank window that still has the signals and slots other code can connect
 * to. The slots discard what they receive, and nothing here emits the signals.
 */
#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/app_save_signal_info_t.h"

#include <QString>

// Placeholder for the FFT of the raw input: its start-up signatures and nothing else.
class frequency_spectrum_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    // The path parameter is unnamed because nothing here uses it; only the caption "FFT" reaches
    // the base class.
    frequency_spectrum_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("FFT"))
    {
    }

signals:
    void oson_open_signal_sned();
    void oson_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);

public slots:
    void frequency_spectrum_display_app_receive_packet_slot(QSharedPointer<app_measure_signal_info_t>) {}
    void interface_build_slot(QString) {}
    void app_event_signal_receive_slot(app_config_signal_info_t) {}
};
