/*
 * Relays in two directions: a show makes the inherited manager slot reread the identity and
 * rebuild the preset panel, and the manager's preset events go through the core, whose event
 * records leave as this window's own signal.
 */
#include "shell/device_information_app.h"

device_information_app::device_information_app(QWidget *parent)
    : device_information_manager(parent, QString()),
      core(tool_window_kind::device, this, [] {})
{
    register_app_message_metatypes();
    connect(this, &device_information_app::to_manager_update_signal, this,
            &device_information_manager::device_information_update_slot);
    connect(&core, &display_app_core::event_record_signal, this, &device_information_app::app_event_signal_send);
    connect(this, &device_information_manager::device_info_event_signal, &core,
            [this](const QPair<app_event_type_t, QString> &event) { core.send_events({event}); });
}

void device_information_app::showEvent(QShowEvent *)
{
    if (!isHidden())
        emit to_manager_update_signal();
}
