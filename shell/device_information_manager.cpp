/*
 * Connects the device window's form, the parameter store and the preset panel. An update reads the
 * identity strings from the store, writes them through the builder into the widget groups and
 * replaces the preset panel. Saves and loads leave as events carrying the preset name, while a
 * delete goes straight to the database. The form has to be set up before anything else, because
 * the captions, groups, buttons and panel all use its widgets.
 */
#include "shell/device_information_manager.h"

#include "model/sqlite.h"
#include "shell/config_save_load.h"
#include "shell/device_information_manager_form.h"
#include "shell/input_dialog.h"
#include "toolkit/collapsible_panel.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QQuickWidget>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

namespace {

using tools = lock_in_component_tools;
using form_type = device_information_manager_form;

// Identity strings of the parameter store.
constexpr int identity_model = 0;
// These numbers are positions in the store, not the order of the fields in the window, where the
// serial number stands above the revision.
constexpr int identity_version = 1;
constexpr int identity_serial = 2;

} // namespace

// The setup binds the combo box slot by its name, so renaming either the slot or the widget breaks
// the link without a compile error.
device_information_manager::device_information_manager(QWidget *parent, const QString &settings_path)
    : QWidget(parent), form(new device_information_manager_form), store_access(settings_path)
{
    form->setup_ui(this);
    init_section_captions();
    init_widget_groups();
    connect_section_buttons();
    refresh_user_panel();
}

device_information_manager::~device_information_manager()
{
    // Unload the QML before the form's widgets go.
    for (const form_type::section &s : form->sections)
        s.caption->setSource(QUrl());
    // Frees only the holder of the pointers; the widgets are children of this window and go with
    // the QWidget base.
    delete form;
}

void device_information_manager::init_section_captions()
{
    // The map keeps one view per title, so section titles must differ or a caption would be left
    // out.
    QMap<QString, QQuickWidget *> captions;
    for (const form_type::section &s : form->sections)
        captions.insert(QString::fromLatin1(s.title_text), s.caption);
    builder.apply_section_style(captions, this);
}

void device_information_manager::init_widget_groups()
{
    tools::init_widget_group({form->website_link_label}, &website_group);
    builder.set_website_link(website_group);
    tools::init_widget_group({form->instrument_model_edit}, &model_group);
    tools::init_widget_group({form->serial_number_edit}, &serial_group);
    tools::init_widget_group({form->revision_edit}, &revision_group);
    // The order counts: set_interface_index takes the combo box from position 0 and the network
    // fields from position 1.
    tools::init_widget_group({form->communication_model_combobox, form->network_widget}, &interface_group);
}

void device_information_manager::connect_section_buttons()
{
    for (const form_type::section &s : form->sections)
        connect(s.button, &QToolButton::clicked, this, &device_information_manager::scrollarea_widget_handle_slot);
}

void device_information_manager::device_information_update_slot()
{
    builder.set_line_edit_text(store_access.get_device_string(identity_model), model_group);
    builder.set_line_edit_text(store_access.get_device_string(identity_serial), serial_group);
    builder.set_text_edit_text(store_access.get_device_string(identity_version), revision_group);
    // Index 0 may already be selected, in which case the combo box signals nothing; the builder
    // hides the network fields itself, so they go either way.
    builder.set_interface_index(0, interface_group);
    refresh_user_panel();
}

void device_information_manager::on_communication_model_combobox_currentIndexChanged(int index)
{
    builder.set_interface_index(index, interface_group);
}

void device_information_manager::scrollarea_widget_handle_slot(bool)
{
    // All the section buttons share this slot, and the sender tells which section to fold or
    // unfold. Called directly rather than by a signal, there is no sender and no section changes.
    auto *button = qobject_cast<QToolButton *>(sender());
    for (const form_type::section &s : form->sections) {
        if (!button || s.button != button)
            continue;
        const collapsible_panel record{s.title,   s.button,  s.widget, s.content,
                                       s.strip,   form_type::collapsed_width, s.expanded_width};
        tools::toggle_collapsible_panel(&record);
    }
    form->information_scroll_area->setAlignment(Qt::AlignLeft);
}

// Release comes before build because the builder remembers a single panel. The three connections
// belong to the panel and vanish with it, so they are made again for each new one.
void device_information_manager::refresh_user_panel()
{
    const QString model = store_access.get_device_string(identity_model);
    builder.release_save_load_panel(form->gridLayout_3);
    config_save_load *panel = builder.build_save_load_panel(form->gridLayout_3, form->save_load_widget, model);
    connect(panel, &config_save_load::user_save, this, &device_information_manager::config_save_slot);
    connect(panel, &config_save_load::user_load, this, &device_information_manager::config_load_slot);
    connect(panel, &config_save_load::user_delete, this, &device_information_manager::config_delete_slot);
}

void device_information_manager::config_save_slot()
{
    QWidget *top = window();
    auto *dialog = new input_dialog(top);
    dialog->setWindowTitle(tr("Input User Name"));
    // Presets never overwrite the factory pages or the pages saved at close.
    dialog->set_refused_names(QStringList(QString()) + config_save_load::built_in_users());
    // The direct connection runs save_under_name inside the dialog's emit, so the name is listed
    // and the event sent before the dialog's code goes on.
    connect(dialog, &input_dialog::input_content_signal_send, this, &device_information_manager::save_under_name,
            Qt::DirectConnection);
    tools::show_centered(dialog, top);
}

void device_information_manager::save_under_name(const QString &name)
{
    if (config_save_load *panel = builder.save_load_panel())
        panel->append_user(name);
    emit device_info_event_signal({app_event_config_save, name});
}

void device_information_manager::config_load_slot(QString name)
{
    if (name.isEmpty())
        return;
    emit device_info_event_signal({app_event_config_load, name});
}

void device_information_manager::config_delete_slot(QString name)
{
    // Names are stored per model, so the delete uses the same identity string that
    // refresh_user_panel lists them by.
    sqlite_instance()->user_delete(store_access.get_device_string(identity_model), name);
}
