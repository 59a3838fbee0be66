#pragma once

// A directory on a file system of a few kilobytes, where writes fail as on a
// full disk ("No space left on device"). A tmpfs mounted in a mount
// namespace of the calling thread, private to it: the host's mounts stay as
// they were, and only this thread and the threads it starts afterwards see
// the small disk. Needs root; why_not() says what was missing. Make it
// before the objects that start the threads which must see it, and destroy
// it after them.

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

class small_disk
{
public:
    small_disk(const QString &path, int kilobytes) : mount_point(QDir(path).absolutePath())
    {
        previous_namespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (previous_namespace < 0 || ::unshare(CLONE_NEWNS) != 0) {
            failure = QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        const QByteArray point = QFile::encodeName(mount_point);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !QDir().mkpath(mount_point) ||
            ::mount("tmpfs", point.constData(), "tmpfs", 0, options.constData()) != 0) {
            failure = QStringLiteral("no small tmpfs at %1: %2").arg(mount_point, QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        mounted = true;
    }

    ~small_disk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(mount_point).constData(), MNT_DETACH);
        // Back to the host's view for later tests of the process (refused
        // while a thread started here still runs; the tmpfs is gone anyway).
        if (previous_namespace >= 0) {
            ::setns(previous_namespace, CLONE_NEWNS);
            ::close(previous_namespace);
        }
    }

    small_disk(const small_disk &) = delete;
    small_disk &operator=(const small_disk &) = delete;

    QString path() const { return mount_point; }
    // Empty when the small disk is in place.
    QString why_not() const { return failure; }

private:
    QString mount_point;
    QString failure;
    int previous_namespace = -1;
    bool mounted = false;
};
