#pragma once

// Holds the question whether another program holds a serial port until the
// test lets it go, as a server with thousands of processes holds it for
// seconds: the port's lock file is a FIFO in a lock folder of the test's own,
// and the question's read of it waits for the test. Made before anything
// asks about a port, so that no question reads the folders while they are
// set; its end lets any question still waiting go and gives the system's
// folders back.

#include "link/port_holders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class port_question_gate
{
public:
    port_question_gate() : folders_before(port_holders::set_lock_folders_for_tests({folder.path()})) {}

    ~port_question_gate()
    {
        release();
        port_holders::set_lock_folders_for_tests(folders_before);
    }

    port_question_gate(const port_question_gate &) = delete;
    port_question_gate &operator=(const port_question_gate &) = delete;

    // From now on a question about `port` waits for release(); false when
    // the lock file could not be made.
    bool hold(const QString &port)
    {
        lock_path = QFile::encodeName(folder.filePath(QStringLiteral("LCK..") + QFileInfo(port).fileName()));
        if (!folder.isValid() || mkfifo(lock_path.constData(), 0600) != 0)
            return false;
        // Open for writing here, the FIFO opens at once for the question,
        // whose read then waits until every writer has closed it.
        writer = ::open(lock_path.constData(), O_RDWR | O_CLOEXEC);
        return writer >= 0;
    }

    // True while a question is reading the lock file.
    bool asked() const
    {
        const QString fds = QStringLiteral("/proc/self/fd/");
        const QString target = QFile::decodeName(lock_path);
        for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (fd.toInt() != writer && QFile::symLinkTarget(fds + fd) == target)
                return true;
        }
        return false;
    }

    // The waiting question reads `content` (a holder's process id; nothing:
    // the port is free) and ends; later questions find no lock file.
    bool release(const QByteArray &content = QByteArray())
    {
        if (writer < 0)
            return false;
        const bool written = ::write(writer, content.constData(), size_t(content.size())) == content.size();
        ::unlink(lock_path.constData());
        ::close(writer);
        writer = -1;
        return written;
    }

private:
    QTemporaryDir folder;
    QStringList folders_before;
    QByteArray lock_path;
    int writer = -1;
};
