#pragma once

// A child process that ends with the test process that started it: a test
// killed by a signal (outside ctest, or at ctest's time-out) leaves no
// simulated instrument serving and no helper holding a port. The child asks
// for SIGKILL at its parent's end, then checks that the parent did not end
// before it asked.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class parent_bound_process : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    // In the child, between fork and exec: async-signal-safe calls only.
    void setupChildProcess() override
    {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
    }

private:
    // The signal comes when the thread that started the child ends: the
    // tests start their children from their main thread.
    const pid_t parent = getpid();
};
