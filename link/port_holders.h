#pragma once

// Whether another program holds a serial port, as far as the system tells:
// a live UUCP lock file ("LCK..ttyACM0" in /run/lock or /var/lock), or an
// open descriptor of the device in another process whose /proc entry this
// user may read (all of them for root, one's own programs otherwise). A
// program that holds a pseudo-terminal's master is the far end of that
// line, the instrument behind it, not a second user of the port.

#include <QString>
#include <QStringList>

#include <functional>

class port_holders {
public:
    // `unknown`: the walk was cut short, which says nothing about the port,
    // least of all that it is free.
    enum class answer { free, held, unknown };

    // path is the device's full path ("/dev/ttyACM0"). The walk through the
    // processes, seconds on a busy server, ends between two processes once
    // `stop` holds.
    static answer held_by_another_program(const QString &path, const std::function<bool()> &stop = {});
    // Test seam: the folders searched for lock files, so that a test's lock
    // file lives in a folder of its own and goes with it however the test
    // ends. Set before any port is asked about; returns the folders before.
    static QStringList set_lock_folders_for_tests(const QStringList &folders);
    // Test seam: the folder laid out as /proc that the walk reads, so that a
    // test can lay out a process table of its own. Set before any port is
    // asked about; returns the folder before.
    static QString set_process_root_for_tests(const QString &root);
};
