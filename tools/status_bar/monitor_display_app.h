#pragma once

#include "tools/status_bar/monitor_manager.h"

#include "link/app_config_signal_info_t.h"
#include "lockin/display_app_core.h"

#include <QList>
#include <QPair>
#include <QString>

// The status bar's display app: it queues the events of the tool windows'
// apps and of the packet analysis and, every 500 ms while the strip is on
// screen, polls the parameter store and hands the queued events over in
// their order. Events wait while the strip is not visible.
class monitor_display_app : public monitor_manager
{
    Q_OBJECT

public:
    // The path of a settings file is not used.
    monitor_display_app(QWidget *parent, const QString &settings_path);

signals:
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void app_event_signal_receive_slot(app_config_signal_info_t set_value);
    void interface_build_slot(QString json_string_data);

private:
    display_app_core core;
};
