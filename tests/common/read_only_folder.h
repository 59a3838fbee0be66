#pragma once

// A folder where no file can be created, as in a working folder made
// read-only, whose "log" folder still takes the application log. Root may
// create files whatever the permission bits say, so as root the folder is a
// read-only tmpfs with a writable tmpfs on "log", mounted in a mount
// namespace of the calling thread, private to it (see small_disk.h);
// otherwise the folder loses its write permission. why_not() says what was
// missing. The calling thread also gets a working directory of its own, so
// it is the thread that must create the files.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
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
        for (const QString &point : mounted)
            ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
        if (previous_namespace >= 0) {
            ::setns(previous_namespace, CLONE_NEWNS);
            ::close(previous_namespace);
        }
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
        previous_namespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (previous_namespace < 0 || ::unshare(CLONE_NEWNS) != 0)
            return fail(QStringLiteral("no mount namespace of its own"));
        const QByteArray point = QFile::encodeName(folder);
        const QByteArray log_point = QFile::encodeName(QDir(folder).filePath(QStringLiteral("log")));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !QDir().mkpath(folder) ||
            ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
            return fail(QStringLiteral("no tmpfs at %1").arg(folder));
        mounted.prepend(folder);
        if (!QDir(folder).mkdir(QStringLiteral("log")) ||
            ::mount(nullptr, point.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0 ||
            ::mount("tmpfs", log_point.constData(), "tmpfs", 0, "size=64k") != 0)
            return fail(QStringLiteral("no read-only tmpfs with a writable log folder at %1").arg(folder));
        mounted.prepend(QFile::decodeName(log_point));
        return true;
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
    QStringList mounted;
    int previous_namespace = -1;
    bool permission_taken = false;
};
