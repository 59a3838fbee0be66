// Starts the application log as the program does, writes a line, then
// removes its working folder with everything in it, as a user may while the
// program runs, and writes another line. Prints where the log now points.

#include "model/app_log.h"

#include <QDir>

#include <cstdio>

int main()
{
    app_log_start();
    log_error(QStringLiteral("before the folder was removed"));
    if (!QDir(QDir::currentPath()).removeRecursively())
        return 2;
    log_error(QStringLiteral("after the folder was removed"));
    std::printf("%s\n", qPrintable(app_log_file_path()));
    return 0;
}
