#pragma once

// A folder laid out as /proc with as many processes as a busy server runs,
// which the walk for a port's holders reads in place of the system's while
// the table lives. Each process has a few descriptors on /dev/null; any of
// them can be made to hold a device. Process ids start above the kernel's
// largest, so none is this process's own, and the walk takes them in the
// order of their index.

#include "link/port_holders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

class fake_process_table
{
public:
    static constexpr int first_pid = 5000000;
    static constexpr int descriptors = 4;

    explicit fake_process_table(int processes) : count(processes)
    {
        made = folder.isValid();
        for (int i = 0; made && i < processes; ++i) {
            made = QDir().mkpath(fd_folder(i)) && QDir().mkpath(folder.filePath(pid(i) + QStringLiteral("/fdinfo")));
            for (int fd = 0; made && fd < descriptors; ++fd)
                made = QFile::link(QStringLiteral("/dev/null"), fd_folder(i) + QLatin1Char('/') + QString::number(fd));
        }
        root_before = port_holders::set_process_root_for_tests(folder.path());
    }
    ~fake_process_table() { port_holders::set_process_root_for_tests(root_before); }
    fake_process_table(const fake_process_table &) = delete;
    fake_process_table &operator=(const fake_process_table &) = delete;

    bool valid() const { return made; }
    int size() const { return count; }
    // Process `index` has `path` open as well.
    bool hold(int index, const QString &path)
    {
        return QFile::link(path, fd_folder(index) + QLatin1Char('/') + QString::number(descriptors));
    }
    QString fd_folder(int index) const { return folder.filePath(pid(index) + QStringLiteral("/fd")); }

private:
    static QString pid(int index) { return QString::number(first_pid + index); }
    // In memory, as /proc is: thousands of folders on a busy disk take seconds.
    static QString folder_template()
    {
        const QFileInfo shared_memory(QStringLiteral("/dev/shm"));
        const QString parent = shared_memory.isDir() && shared_memory.isWritable() ? shared_memory.filePath()
                                                                                    : QDir::tempPath();
        return parent + QStringLiteral("/process_table-XXXXXX");
    }

    QTemporaryDir folder{folder_template()};
    int count;
    bool made = false;
    QString root_before;
};

// Which processes of a table a walk has looked into (listed the descriptors
// of), in the order it did, as the file system tells it.
class process_walk_watch
{
public:
    explicit process_walk_watch(const fake_process_table &table) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (int i = 0; fd >= 0 && i < table.size(); ++i) {
            const int watch = inotify_add_watch(fd, QFile::encodeName(table.fd_folder(i)).constData(), IN_OPEN);
            if (watch < 0) {
                ::close(fd);
                fd = -1;
                break;
            }
            index_of_watch.resize(size_t(watch + 1), -1);
            index_of_watch[size_t(watch)] = i;
        }
    }
    ~process_walk_watch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    process_walk_watch(const process_walk_watch &) = delete;
    process_walk_watch &operator=(const process_walk_watch &) = delete;

    bool valid() const { return fd >= 0; }

    // The processes looked into so far, each once, in order.
    const std::vector<int> &visited()
    {
        alignas(inotify_event) char events[4096];
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                const int index = event->wd >= 0 && size_t(event->wd) < index_of_watch.size()
                                      ? index_of_watch[size_t(event->wd)]
                                      : -1;
                if (index >= 0 && (seen.empty() || seen.back() != index))
                    seen.push_back(index);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

    // How many processes were looked into after process `index`.
    int visited_after(int index)
    {
        const std::vector<int> &order = visited();
        int after = 0;
        bool passed = false;
        for (const int visited_index : order) {
            if (passed)
                ++after;
            passed = passed || visited_index == index;
        }
        return after;
    }

private:
    int fd;
    std::vector<int> index_of_watch;
    std::vector<int> seen;
};
