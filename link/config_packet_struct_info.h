#pragma once

// One configuration record ("mult-config") cut from the response stream, on its
// way to the configuration intake.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>


namespace config_data_struct {

struct config_packet_struct_info {
    QString name;
    qint16 number = 0;
    QByteArray payload; // the whole block, NUL bytes included
    // Where it stood in the stream: its connection (command_ledger), its
    // number among that connection's blocks (from 1), and the last command
    // line of the connection the instrument had surely taken before it sent
    // the block, which so reports what that line set.
    quint64 connection = 0;
    quint64 sequence = 0;
    quint64 lines_taken = 0;
};

} // namespace config_data_struct

Q_DECLARE_METATYPE(config_data_struct::config_packet_struct_info)
Q_DECLARE_METATYPE(QVector<config_data_struct::config_packet_struct_info>)
