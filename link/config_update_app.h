#pragma once

// The configuration-block intake on the configuration thread: queues the
// configuration records cut from the stream and, on each step, writes the
// blocks that were queued when the step began into the parameter store.

#include "link/config_packet_struct_info.h"
#include "link/data_base_save_load_manager.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class config_update_app : public QObject, public data_base_save_load_manager {
    Q_OBJECT
public:
    config_update_app(QObject *parent, const QString &ini_path);

    // The 100 ms step: applies the queued blocks in arrival order.
    void step();
    // No block queued: the step can sleep.
    bool idle() const;
    void clear_queue();

signals:
    // Blocks were queued: a sleeping step is woken.
    void work_queued();

public slots:
    void config_update_app_receive_data_packet_slot(QVector<config_data_struct::config_packet_struct_info> set_value);

private:
    mutable QMutex mutex;
    QVector<config_data_struct::config_packet_struct_info> queue;
};
