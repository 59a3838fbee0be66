#pragma once

#include "link/app_config_signal_info_t.h"
#include "link/data_base_save_load_manager.h"
#include "shell/device_information_interface_builder.h"
#include "toolkit/widget_group.h"

#include <QPair>
#include <QString>
#include <QWidget>

class device_information_manager_form;

// The device window: the connected instrument's identity, the link
// interface fields (for display and entry only) and the user presets. It
// sends no instrument command; a preset save or load leaves it as one page
// event, and only a delete reaches the settings store directly.
class device_information_manager : public QWidget
{
    Q_OBJECT

public:
    device_information_manager(QWidget *parent, const QString &settings_path);
    ~device_information_manager() override;

    // Rebuilds the "Save&Load" panel from the settings store.
    void refresh_user_panel();

signals:
    void device_info_event_signal(QPair<app_event_type_t, QString> set_value);

public slots:
    // The identity as the parameter store holds it now, "USB2.0" selected,
    // and a fresh preset panel.
    void device_information_update_slot();
    void on_communication_model_combobox_currentIndexChanged(int index);
    void scrollarea_widget_handle_slot(bool);
    // Asks for a name; on Confirm the panel lists it and every window with
    // settings pages is told to save its page under it.
    void config_save_slot();
    void config_load_slot(QString name);
    void config_delete_slot(QString name);

private:
    void init_section_captions();
    void init_widget_groups();
    void connect_section_buttons();
    void save_under_name(const QString &name);

    device_information_manager_form *form;
    data_base_save_load_manager store_access;
    device_information_interface_builder builder;
    widget_group website_group;
    widget_group model_group;
    widget_group serial_group;
    widget_group revision_group;
    widget_group interface_group;
};
