#pragma once

// One "RALL" answer cut from the response stream: a comma-separated sweep line.

#include <QString>

struct rall_packet_struct_info {
    QString name;
    qint16 number = 0;
    QString text; // the answer line up to its first NUL byte
    // The last command line of its connection that the instrument had
    // surely taken before it sent the answer, and whether the answer shows
    // that was all it had taken (command_ledger::answer_came).
    quint64 lines_taken = 0;
    bool lines_sure = false;
};
