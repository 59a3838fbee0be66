// A test killed by a signal leaves nothing behind: the simulated instrument
// it started and a helper that holds the instrument's port end with it.

#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// Ended: no such process, or one that nobody reaped yet.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

TEST(sim_peer_lifetime, the_peer_and_a_port_holder_end_with_the_process_that_started_them)
{
    QProcess starter;
    starter.start(QStringLiteral(SIM_PEER_STARTER_PATH), QStringList());
    ASSERT_TRUE(starter.waitForStarted(watchdog_ms));
    qint64 sim = 0;
    qint64 holder = 0;
    while (holder == 0 && starter.waitForReadyRead(watchdog_ms)) {
        while (starter.canReadLine()) {
            const QList<QByteArray> words = starter.readLine().trimmed().split(' ');
            (words.value(0) == "sim" ? sim : holder) = words.value(1).toLongLong();
        }
    }
    ASSERT_GT(sim, 0);
    ASSERT_GT(holder, 0);
    ASSERT_FALSE(ended(sim));
    ASSERT_FALSE(ended(holder));

    starter.kill();
    ASSERT_TRUE(starter.waitForFinished(watchdog_ms));
    (void)QTest::qWaitFor([&]() { return ended(sim) && ended(holder); }, watchdog_ms);
    EXPECT_TRUE(ended(sim));
    EXPECT_TRUE(ended(holder));
    // Whatever the outcome, this test leaves nothing running.
    for (const qint64 pid : {sim, holder}) {
        if (!ended(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace
