/*
 * Makes the message types known to Qt by name, which a queued connection needs before it can copy
 * such arguments.
 */
#include "link/app_config_signal_info_t.h"

#include <QVector>

void register_app_message_metatypes()
{
    qRegisterMetaType<app_event_type_t>("app_event_type_t");
    qRegisterMetaType<app_config_signal_info_t>("app_config_signal_info_t");
    qRegisterMetaType<QList<QPair<app_event_type_t, QString>>>("QList<QPair<app_event_type_t, QString>>");
    qRegisterMetaType<QVector<quint64>>("QVector<quint64>");
    qRegisterMetaType<QVector<bool>>("QVector<bool>");
}
