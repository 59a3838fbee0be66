#pragma once

#include "shell/placeholders/tool_window_placeholder.h"

#include <QString>

// Placeholder for the lock-in window: its start-up signatures and nothing else.
class lock_in_interface_app : public tool_window_placeholder
{
    Q_OBJECT

public:
    lock_in_interface_app(QWidget *parent, const QString &/*settings_path*/)
        : tool_window_placeholder(parent, QStringLiteral("Lock_in"))
    {
    }

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();

public slots:
    void lock_in_configure_interface_build_slot(QString) {}
};
