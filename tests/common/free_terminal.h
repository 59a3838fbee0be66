#pragma once

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// A pseudo-terminal that only its master here has open: a port no
// instrument answers on. `path` is empty where none could be made.
class free_terminal
{
public:
    free_terminal() : master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            path = QString::fromLocal8Bit(ptsname(master));
    }
    ~free_terminal()
    {
        if (master >= 0)
            ::close(master);
    }
    free_terminal(const free_terminal &) = delete;
    free_terminal &operator=(const free_terminal &) = delete;

    QString path;

protected:
    int master;
};
