#include "model/app_log.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex &log_lock()
{
    static QMutex lock;
    return lock;
}

// The working folder the log was started in, held open so that its path is
// known however it is renamed; -1 before app_log_start.
int &held_folder()
{
    static int descriptor = -1;
    return descriptor;
}

// The path of the started log's working folder now. A folder that was
// deleted keeps the path it had, so that nothing goes elsewhere; once a
// folder is made again at that path, it is held instead.
QString started_folder()
{
    static const QString deleted_mark = QStringLiteral(" (deleted)");
    QString folder = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(held_folder()));
    if (!folder.endsWith(deleted_mark))
        return folder;
    folder.chop(deleted_mark.size());
    const int again = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (again >= 0) {
        ::close(held_folder());
        held_folder() = again;
    }
    return folder;
}

// Said once on the console when a line cannot be written, until one can
// again: the log cannot tell of its own loss.
void tell_unwritable(bool written, const QString &path, const QString &reason)
{
    static bool told = false;
    if (written) {
        told = false;
        return;
    }
    if (std::exchange(told, true))
        return;
    const QByteArray text = QStringLiteral("the application log %1 cannot be written (%2): its lines are lost until "
                                           "it can be again\n")
                                .arg(path.isEmpty() ? QStringLiteral("log/ktx.log") : path, reason)
                                .toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

// "log" under the working directory of the moment; none when that directory
// has no path any more (deleted), which would otherwise resolve against "/".
QString folder_of_working_directory()
{
    const QString working = QDir::currentPath();
    return working.isEmpty() ? QString() : QDir(working).absoluteFilePath(QStringLiteral("log"));
}

// "log" in the started log's working folder; none when the system cannot name it.
QString started_log_folder()
{
    const QString working = started_folder();
    return working.isEmpty() ? QString() : working + QStringLiteral("/log");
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
    const bool opened = !path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    const bool written = opened && file.write(line) == line.size() && file.flush();
    tell_unwritable(written, path, path.isEmpty() ? QStringLiteral("the working folder is gone") : file.errorString());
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
    if (held_folder() < 0)
        held_folder() = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

QString app_log_file_path()
{
    const QString folder = held_folder() >= 0 ? started_log_folder() : folder_of_working_directory();
    if (folder.isEmpty())
        return QString();
    // Only the last level: a working folder that was deleted is not made again.
    QDir().mkdir(folder);
    return folder + QStringLiteral("/ktx.log");
}
