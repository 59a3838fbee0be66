/*
 * Decides whether a process other than this one is using a serial port. Lock files come first,
 * being cheap to check, and count only while the process id in them is alive; after them the
 * descriptors of the numbered entries under the process root are walked. Ports are matched by
 * device number, so a descriptor opened through another name of the same device still counts. The
 * lock folders and the process root are shared by all calls, and the two setters swap them.
 */
#include "link/port_holders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <utility>

namespace {

// Unix98 pseudo-terminal slaves take majors 136 to 143; the master is
// opened through ptmx (5, 2).
constexpr unsigned int pty_slave_first_major = 136;
constexpr unsigned int pty_slave_last_major = 143;
const dev_t ptmx_device = makedev(5, 2);

// Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but
// belongs to another user. Ids of 0 and below are refused first because kill would take them as
// process groups, and this process's own lock does not count.
bool process_lives(pid_t pid)
{
    return pid > 0 && pid != getpid() && (kill(pid, 0) == 0 || errno == EPERM);
}

// A lock file holds its owner's process id, as text or as a binary int.
bool lock_file_is_live(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.read(64);
    bool ok = false;
    pid_t pid = pid_t(content.trimmed().toInt(&ok));
    // Text is tried first, so the four characters "1234" are process 1234, not a binary int.
    // Content that is neither leaves pid at 0, which process_lives refuses.
    if (!ok && content.size() == int(sizeof(int))) {
        int binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        pid = pid_t(binary);
    }
    return process_lives(pid);
}

QString &process_root()
{
    static QString root = QStringLiteral("/proc");
    return root;
}

QStringList &lock_folders()
{
    static QStringList folders{QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
    return folders;
}

bool locked_by_file(const QString &path)
{
    const QString lock_name = QStringLiteral("/LCK..") + QFileInfo(path).fileName();
    for (const QString &folder : lock_folders()) {
        if (lock_file_is_live(folder + lock_name))
            return true;
    }
    return false;
}

// The pseudo-terminal index of a ptmx descriptor, -1 for any other.
int master_index(const QString &fd_path, const QString &fdinfo_path)
{
    struct stat target {};
    if (stat(QFile::encodeName(fd_path).constData(), &target) != 0 || !S_ISCHR(target.st_mode)
        || target.st_rdev != ptmx_device)
        return -1;
    QFile info(fdinfo_path);
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read whole instead of looping until
    // atEnd(), which would be true at once.
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("tty-index:"))
            return line.mid(10).trimmed().toInt();
    }
    return -1;
}

struct process_use {
    bool holds_port = false;
    bool holds_master = false;
};

// All descriptors are gone through before the caller judges, since the master may be listed after
// the port. A folder that cannot be read lists nothing and leaves both flags false.
process_use use_by(const QString &pid, dev_t device, int pty_index)
{
    process_use use;
    const QString fd_folder = QStringLiteral("%1/%2/fd/").arg(process_root(), pid);
    const QString fdinfo_folder = QStringLiteral("%1/%2/fdinfo/").arg(process_root(), pid);
    // QDir::System is needed for links that lead to device files, which QDir::Files alone leaves
    // out.
    const QStringList fds = QDir(fd_folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        struct stat target {};
        if (stat(QFile::encodeName(fd_folder + fd).constData(), &target) != 0 || !S_ISCHR(target.st_mode))
            continue;
        if (target.st_rdev == device)
            use.holds_port = true;
        else if (pty_index >= 0 && master_index(fd_folder + fd, fdinfo_folder + fd) == pty_index)
            use.holds_master = true;
    }
    return use;
}

port_holders::answer open_in_another_process(dev_t device, const std::function<bool()> &stop)
{
    const unsigned int major_number = major(device);
    const bool pty = major_number >= pty_slave_first_major && major_number <= pty_slave_last_major;
    // Each major covers 256 slaves: major 137, minor 4 is index 260, the number of /dev/pts/260.
    const int pty_index = pty ? int((major_number - pty_slave_first_major) * 256 + minor(device)) : -1;
    const QString self = QString::number(getpid());
    const QStringList processes = QDir(process_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        if (pid == self || !pid.at(0).isDigit())
            continue;
        // The caller may need the answer no more (a connect came): the rest
        // of the walk would only keep it waiting.
        if (stop && stop())
            return port_holders::answer::unknown;
        const process_use use = use_by(pid, device, pty_index);
        if (use.holds_port && !use.holds_master)
            return port_holders::answer::held;
    }
    // Also the result when a holder's descriptors could not be read.
    return port_holders::answer::free;
}

} // namespace

port_holders::answer port_holders::held_by_another_program(const QString &path, const std::function<bool()> &stop)
{
    struct stat device {};
    if (stat(QFile::encodeName(path).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
        return answer::free;
    if (locked_by_file(path))
        return answer::held;
    return open_in_another_process(device.st_rdev, stop);
}

QStringList port_holders::set_lock_folders_for_tests(const QStringList &folders)
{
    return std::exchange(lock_folders(), folders);
}

QString port_holders::set_process_root_for_tests(const QString &root)
{
    return std::exchange(process_root(), root);
}
