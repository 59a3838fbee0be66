#pragma once

// The simulated instrument stands in for hardware of its own, which the load
// a benchmark puts on this machine's cores would never slow down. Starved of
// CPU, the simulator falls behind its own clock and drops records before they
// reach the link, and the benchmark would charge the application with them.
// So the benchmarks that load every core raise the simulator above the load.

#include <QDir>
#include <QString>

#include <sys/resource.h>

// Every thread of the process `pid` gets nice value -10 (on Linux a nice
// value belongs to a thread; threads made later inherit it from theirs).
// False when a thread could not be raised (no right to, or no such process).
inline bool raise_simulator_priority(qint64 pid)
{
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool raised = pid > 0 && !threads.isEmpty();
    for (const QString &thread : threads)
        raised = setpriority(PRIO_PROCESS, id_t(thread.toInt()), -10) == 0 && raised;
    return raised;
}
