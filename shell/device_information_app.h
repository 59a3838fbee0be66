#pragma once

#include "lockin/display_app_core.h"
#include "shell/device_information_manager.h"

#include "link/app_config_signal_info_t.h"

class QShowEvent;

// The device window's display app. Every show refreshes the window; each
// preset event of the window leaves as one event record of sender type 5.
// It starts no stream, takes no measurement batch and sends no command; its
// tick does nothing.
class device_information_app : public device_information_manager
{
    Q_OBJECT

public:
    explicit device_information_app(QWidget *parent);

signals:
    void app_event_signal_send(app_config_signal_info_t set_value);
    void to_manager_update_signal();

protected:
    void showEvent(QShowEvent *event) override;

private:
    display_app_core core;
};
