#pragma once

// File systems mounted for the calling thread alone. The first mount takes
// the thread into a mount namespace of its own, private to it: the host's
// mounts stay as they were, and only this thread and the threads it starts
// afterwards see what is mounted here. The destructor unmounts, newest
// first, and takes the thread back to the host's view (refused while a
// thread started here still runs; the mounts are gone anyway). Needs root;
// why_not() says what was missing.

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

class thread_mounts
{
public:
    thread_mounts() = default;

    ~thread_mounts()
    {
        for (const QString &point : mounted)
            ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
        if (previous_namespace >= 0) {
            ::setns(previous_namespace, CLONE_NEWNS);
            ::close(previous_namespace);
        }
    }

    thread_mounts(const thread_mounts &) = delete;
    thread_mounts &operator=(const thread_mounts &) = delete;

    // A tmpfs at `path`, made when missing, with the mount options given
    // ("size=4k").
    bool tmpfs(const QString &path, const QByteArray &options)
    {
        if (!enter())
            return false;
        if (!QDir().mkpath(path) ||
            ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) != 0)
            return fail(QStringLiteral("no tmpfs at %1").arg(path));
        mounted.prepend(path);
        return true;
    }

    // The mount at `path` takes no more writes.
    bool make_read_only(const QString &path)
    {
        if (::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return fail(QStringLiteral("%1 stays writable").arg(path));
        return true;
    }

    // Empty while every mount asked for is in place.
    QString why_not() const { return failure; }

private:
    bool enter()
    {
        if (previous_namespace >= 0)
            return true;
        previous_namespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (previous_namespace < 0 || ::unshare(CLONE_NEWNS) != 0)
            return fail(QStringLiteral("no mount namespace of its own"));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return fail(QStringLiteral("the mounts are not private to the thread"));
        return true;
    }

    bool fail(const QString &what)
    {
        failure = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }

    QStringList mounted;
    QString failure;
    int previous_namespace = -1;
};
