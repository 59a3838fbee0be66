// Starts the application log as the program does, writes a line, then takes
// its working folder away as a user may while the program runs, and writes
// more lines. Prints where the log now points. The way the folder goes is
// the argument: "remove" (the default) removes it with everything in it,
// "rename" renames it to "<folder>-renamed", "remake" removes it and makes
// an empty one at its path before the last line.

#include "model/app_log.h"

#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const char *how = argc > 1 ? argv[1] : "remove";
    const QString working = QDir::currentPath();
    app_log_start();
    log_error(QStringLiteral("before the folder went"));
    if (std::strcmp(how, "rename") == 0) {
        if (!QDir().rename(working, working + QStringLiteral("-renamed")))
            return 2;
    } else if (!QDir(working).removeRecursively()) {
        return 2;
    }
    log_error(QStringLiteral("after the folder went"));
    log_error(QStringLiteral("after the folder went, once more"));
    if (std::strcmp(how, "remake") == 0 && !QDir().mkdir(working))
        return 3;
    log_error(QStringLiteral("last"));
    std::printf("%s\n", qPrintable(app_log_file_path()));
    return 0;
}
