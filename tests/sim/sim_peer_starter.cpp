// Starts the simulated instrument and a holder of its port as the tests do,
// prints their process ids ("sim PID", "holder PID") and waits to be killed:
// the test that kills it checks that neither outlives it.

#include "tests/common/parent_bound_process.h"
#include "tests/sim/sim_test_peer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sim_test_peer peer;
    if (!peer.start(QStringLiteral("DA2011")))
        return 1;
    parent_bound_process holder;
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec sleep 600 < \"$0\""), peer.pty_path});
    if (!holder.waitForStarted())
        return 1;
    std::printf("sim %lld\nholder %lld\n", peer.process_id(), holder.processId());
    std::fflush(stdout);
    return app.exec();
}
