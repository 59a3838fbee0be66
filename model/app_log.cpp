#include "model/app_log.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <cstdio>

namespace {

QMutex &log_lock()
{
    static QMutex lock;
    return lock;
}

// The absolute "log" folder fixed by app_log_start; empty before it.
QString &fixed_folder()
{
    static QString folder;
    return folder;
}

// "log" under the working directory of the moment; none when that directory
// has no path any more (deleted), which would otherwise resolve against "/".
QString folder_of_working_directory()
{
    const QString working = QDir::currentPath();
    return working.isEmpty() ? QString() : QDir(working).absoluteFilePath(QStringLiteral("log"));
}

// "hh:mm:ss LEVEL : 'message'" with CR and LF spelled out, so a message never
// spans lines.
QByteArray log_line(int level, const QString &message)
{
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
                         + QLatin1Char(' ') + app_log_level_text(level).leftJustified(5)
                         + QLatin1String(" : '") + text + QLatin1String("'\n");
    return line.toUtf8();
}

// Appends one line under the lock; a file that cannot be opened loses it.
QByteArray append_line(int level, const QString &message)
{
    QMutexLocker locker(&log_lock());
    const QString path = app_log_file_path();
    QFile file(path);
    const QByteArray line = log_line(level, message);
    if (!path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(line);
        file.close();
    }
    return line;
}

} // namespace

void app_log_write(int level, const QString &message)
{
    append_line(level, message);
}

void app_log_report(int level, const QString &message)
{
    const QByteArray line = append_line(level, message);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void log_debug(const QString &message)
{
    app_log_write(0, message);
}

void log_info(const QString &message)
{
    app_log_write(1, message);
}

void log_warn(const QString &message)
{
    app_log_write(2, message);
}

void log_error(const QString &message)
{
    app_log_write(3, message);
}

QString app_log_level_text(int level)
{
    switch (level) {
    case 0: return QStringLiteral("DEBUG");
    case 2: return QStringLiteral("WARN");
    case 3: return QStringLiteral("ERROR");
    default: return QStringLiteral("INFO");
    }
}

void app_log_start()
{
    QMutexLocker locker(&log_lock());
    fixed_folder() = folder_of_working_directory();
}

QString app_log_file_path()
{
    const QString folder = fixed_folder().isEmpty() ? folder_of_working_directory() : fixed_folder();
    if (folder.isEmpty())
        return QString();
    // Only the last level: a working folder that was deleted is not made again.
    QDir().mkdir(folder);
    return folder + QStringLiteral("/ktx.log");
}
