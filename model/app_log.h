#pragma once

// Application log: one line per message appended to "log/ktx.log" under the
// working directory the program started in, for failures a user or service
// engineer may want to read afterwards. Every line opens, appends and closes
// the file under one process-wide lock, so the file is complete even after a
// crash.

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

// Ties the log to the working directory as it is now, for the rest of the
// run: renamed, the log follows it; deleted, the log never goes elsewhere
// (its lines are lost, which the console is told once) until a folder is
// made again at its path. The program calls it first thing. Until then
// (tests) each line goes under the working directory of the moment.
void app_log_start();

QString app_log_level_text(int level);
// Absolute path of "ktx.log" in the log's folder; creates that folder (not
// its parent) when it is missing. Empty when the working directory is gone
// and the log was not started.
QString app_log_file_path();
