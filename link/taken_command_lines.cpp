/*
 * Keeps the write times of one connection's lines in a queue whose front is line let_go + 1,
 * trimmed as answers are asked for. One mutex guards all state, since writer and parser call from
 * different threads.
 */
#include "link/taken_command_lines.h"

#include <QMutexLocker>

#include <algorithm>

void taken_command_lines::written(qint64 began)
{
    QMutexLocker hold(&lock);
    began_ns.push_back(began);
}

void taken_command_lines::restart()
{
    QMutexLocker hold(&lock);
    ++current;
    began_ns.clear();
    let_go = 0;
}

quint64 taken_command_lines::connection() const
{
    QMutexLocker hold(&lock);
    return current;
}

std::optional<qint64> taken_command_lines::taken_after(quint64 connection, quint64 status_lines)
{
    QMutexLocker hold(&lock);
    if (connection != current || status_lines == 0 || began_ns.empty() || status_lines <= let_go)
        return std::nullopt;
    // The line answered last is the status_lines-th written or a later one.
    const quint64 keep_from = std::min<quint64>(status_lines - 1, let_go + began_ns.size() - 1);
    while (let_go < keep_from) {
        began_ns.pop_front();
        ++let_go;
    }
    return began_ns.front();
}
