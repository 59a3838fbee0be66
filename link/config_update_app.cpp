/*
 * Collects configuration records in a queue under a mutex until step() applies them in the order
 * they were queued.
 */
#include "link/config_update_app.h"

#include <QMutexLocker>

config_update_app::config_update_app(QObject *parent, const QString &ini_path)
    : QObject(parent)
    , data_base_save_load_manager(ini_path)
{
    qRegisterMetaType<QVector<config_data_struct::config_packet_struct_info>>(
        "QVector<config_data_struct::config_packet_struct_info>");
}

void config_update_app::config_update_app_receive_data_packet_slot(
    QVector<config_data_struct::config_packet_struct_info> set_value)
{
    {
        QMutexLocker locker(&mutex);
        queue += set_value;
    }
    // Emitted after the lock is released, since a directly connected receiver may call step() or
    // idle(), which lock the same mutex.
    emit work_queued();
}

void config_update_app::step()
{
    QVector<config_data_struct::config_packet_struct_info> pending;
    {
        QMutexLocker locker(&mutex);
        // Taking the whole batch at once keeps the lock short; records that arrive while blocks
        // are applied wait for the next step.
        pending.swap(queue);
    }
    // Name and number of a record are not looked at.
    for (const config_data_struct::config_packet_struct_info &packet : qAsConst(pending))
        apply_config_block(packet.payload,
                           newest_config_block::stream_place{packet.connection, packet.sequence, packet.lines_taken});
}

// Counts waiting records only, so it can be true while step() still applies the batch it took.
bool config_update_app::idle() const
{
    QMutexLocker locker(&mutex);
    return queue.isEmpty();
}

void config_update_app::clear_queue()
{
    QMutexLocker locker(&mutex);
    queue.clear();
}
