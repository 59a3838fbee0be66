#pragma once

// Points the held-port check at the given lock-file folders for one test
// and puts the folders it had back when the test ends.

#include "link/port_holders.h"

#include <QStringList>

class lock_folders_for_test {
public:
    explicit lock_folders_for_test(const QStringList &folders)
        : before(port_holders::set_lock_folders_for_tests(folders))
    {
    }
    ~lock_folders_for_test() { port_holders::set_lock_folders_for_tests(before); }
    lock_folders_for_test(const lock_folders_for_test &) = delete;
    lock_folders_for_test &operator=(const lock_folders_for_test &) = delete;

private:
    QStringList before;
};
