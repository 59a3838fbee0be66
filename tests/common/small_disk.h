#pragma once

// A directory on a file system of a few kilobytes, where writes fail as on a
// full disk ("No space left on device"): a tmpfs that only the calling
// thread and the threads it starts afterwards see (thread_mounts). Needs
// root; why_not() says what was missing. Make it before the objects that
// start the threads which must see it, and destroy it after them.

#include "tests/common/thread_mounts.h"

#include <QDir>
#include <QString>

class small_disk
{
public:
    small_disk(const QString &path, int kilobytes) : mount_point(QDir(path).absolutePath())
    {
        mounts.tmpfs(mount_point, "size=" + QByteArray::number(kilobytes) + "k");
    }

    QString path() const { return mount_point; }
    // Empty when the small disk is in place.
    QString why_not() const { return mounts.why_not(); }

private:
    QString mount_point;
    thread_mounts mounts;
};
