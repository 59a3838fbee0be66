#pragma once

// Application log: one line per message appended to "log/ktx.log" under the
// current working directory, for failures a user or service engineer may want
// to read afterwards. Every line opens, appends and closes the file under one
// process-wide lock, so the file is complete even after a crash.

#include <QString>

// Levels: 0 DEBUG, 1 INFO, 2 WARN, 3 ERROR; any other number is written as INFO.
void app_log_write(int level, const QString &message);
void log_debug(const QString &message);
void log_info(const QString &message);
void log_warn(const QString &message);
void log_error(const QString &message);
// Writes the line to standard error as well, for failures that may take the
// log file with them (a full disk).
void app_log_report(int level, const QString &message);

QString app_log_level_text(int level);
// Absolute path of "log/ktx.log" in the current working directory; creates
// the "log" directory when it is missing.
QString app_log_file_path();
