#pragma once

// Messages that the display apps, the packet analysis, the link controller
// and the status bar exchange through queued signals: a sender type and an
// ordered event list.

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

// Events in order: kind and text.
using app_event_list = QList<QPair<app_event_type_t, QString>>;

struct app_config_signal_info_t {
    // Sender types.
    static constexpr qint32 sender_pid = 3;
    static constexpr qint32 sender_device_window = 5;
    static constexpr qint32 sender_display = 6;
    static constexpr qint32 sender_fft = 7;
    static constexpr qint32 sender_spectrum = 8;
    static constexpr qint32 sender_packet_analysis = 10;

    qint32 type = 0;
    app_event_list events;
    // The sender's number for the commands of this message; the link gives
    // it back with each of them once written or dropped (0: none asked).
    quint64 id = 0;
};

Q_DECLARE_METATYPE(app_event_type_t)
Q_DECLARE_METATYPE(app_config_signal_info_t)

// Registers "app_config_signal_info_t",
// "QList<QPair<app_event_type_t, QString>>", "QVector<quint64>" (the ids
// of texts written or dropped) and "QVector<bool>" for queued connections.
void register_app_message_metatypes();
