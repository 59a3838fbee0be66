#pragma once

// One configuration record ("mult-config") cut from the response stream, on its
// way to the configuration intake.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

namespace config_data_struct {

struct config_packet_struct_info {
    QString name;
    qint16 number = 0;
    QByteArray payload; // the whole block, NUL bytes included
    // The block left the instrument at or after this moment of the steady
    // clock: it came after the status line of a command line written then
    // (taken_command_lines). Nothing when no status line came before it.
    std::optional<qint64> left_after_ns;
};

} // namespace config_data_struct

Q_DECLARE_METATYPE(config_data_struct::config_packet_struct_info)
Q_DECLARE_METATYPE(QVector<config_data_struct::config_packet_struct_info>)
