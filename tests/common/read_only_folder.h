#pragma once

// A folder where no file can be created, as in a working folder made
// read-only, whose "log" folder still takes the application log. Root may
// create files whatever the permission bits say, so as root the folder is a
// read-only tmpfs with a writable tmpfs on "log", seen by the calling thread
// alone (thread_mounts), which is then the thread that must create the
// files; otherwise the folder loses its write permission. why_not() says
// what was missing.

#include "tests/common/thread_mounts.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <cstring>

class read_only_folder
{
public:
    explicit read_only_folder(const QString &path) : folder(QDir(path).absolutePath())
    {
        const bool made = geteuid() == 0 ? mount_read_only() : take_write_permission();
        if (!made)
            return;
        // What the system says to one who tries, as the application will.
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            failure = QStringLiteral("files can still be created in %1").arg(folder);
        else
            refusal = probe.errorString();
    }

    ~read_only_folder()
    {
        if (permission_taken)
            QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
    }

    read_only_folder(const read_only_folder &) = delete;
    read_only_folder &operator=(const read_only_folder &) = delete;

    QString path() const { return folder; }
    // The system's reason for refusing a new file in the folder.
    QString reason() const { return refusal; }
    // Empty when the folder is in place.
    QString why_not() const { return failure; }

private:
    bool mount_read_only()
    {
        const QString log = QDir(folder).filePath(QStringLiteral("log"));
        if (!mounts.tmpfs(folder, "size=64k"))
            failure = mounts.why_not();
        else if (!QDir().mkdir(log))
            return fail(QStringLiteral("no folder %1").arg(log));
        else if (!mounts.make_read_only(folder) || !mounts.tmpfs(log, "size=64k"))
            failure = mounts.why_not();
        return failure.isEmpty();
    }

    bool take_write_permission()
    {
        if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("log"))))
            return fail(QStringLiteral("no folder %1").arg(folder));
        permission_taken = QFile::setPermissions(
            folder, QFile::permissions(folder) & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                   QFileDevice::WriteGroup | QFileDevice::WriteOther));
        return permission_taken || fail(QStringLiteral("%1 keeps its write permission").arg(folder));
    }

    bool fail(const QString &what)
    {
        failure = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }

    QString folder;
    QString refusal;
    QString failure;
    thread_mounts mounts;
    bool permission_taken = false;
};
