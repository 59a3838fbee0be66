#pragma once

// One "RALL" answer cut from the response stream: a comma-separated sweep line.

#include <QString>

struct rall_packet_struct_info {
    QString name;
    qint16 number = 0;
    QString text; // the answer line up to its first NUL byte
    // "success" status lines that stood before it on this connection: the
    // command lines the instrument had taken before it read the query.
    quint64 acknowledged_before = 0;
};
