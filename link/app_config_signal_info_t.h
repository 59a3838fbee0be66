#pragma once

// Messages that the display apps, the packet analysis and the status bar
// exchange through queued signals: a sender type and an ordered event list.

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

enum app_event_type_t {
    app_event_config_save = 1,
    app_event_config_load = 2,
    app_event_command = 3,
    app_event_data_lose = 4,
};

struct app_config_signal_info_t {
    qint32 type = 0; // sender type; 10 is the packet analysis
    QList<QPair<app_event_type_t, QString>> events;
};

Q_DECLARE_METATYPE(app_config_signal_info_t)
