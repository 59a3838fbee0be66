#pragma once

// Where a fuzz target runs. A run started with -jobs or -workers only starts
// worker processes: it stays in its start directory, where libFuzzer writes
// their fuzz-N.log files, and the workers start there too. Every process that
// runs inputs moves into "fuzz-artifacts/<target>" under the directory it was
// started in, where libFuzzer writes crash inputs (its default artifact
// prefix is the current directory); nothing there is removed after the run.
// A plain file named "log" in it makes every application-log line fail to
// open, so a long run does not fill the disk with log lines.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// argc and argv are LLVMFuzzerInitialize's.
inline void enter_fuzz_work_directory(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i) {
        const char *flag = (*argv)[i];
        if (std::strncmp(flag, "-jobs=", 6) == 0 || std::strncmp(flag, "-workers=", 9) == 0)
            return;
    }
    const QString path =
        QStringLiteral("fuzz-artifacts/") + QFileInfo(QString::fromLocal8Bit((*argv)[0])).fileName();
    if (!QDir().mkpath(path) || !QDir::setCurrent(path)) {
        std::fprintf(stderr, "cannot enter %s\n", qPrintable(path));
        std::exit(1);
    }
    if (!QFileInfo::exists(QStringLiteral("log"))) {
        QFile log_blocker(QStringLiteral("log"));
        log_blocker.open(QIODevice::WriteOnly);
    }
}
