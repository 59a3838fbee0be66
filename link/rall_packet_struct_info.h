#pragma once

// One "RALL" answer cut from the response stream: a comma-separated sweep line.

#include <QString>

struct rall_packet_struct_info {
    QString name;
    qint16 number = 0;
    QString text; // the answer line up to its first NUL byte
};
