/*
 * Runs the test binary a second time inside a fresh network namespace and does the discovery
 * there. The outer pass needs root, starts its own executable through `unshare` with a marker in
 * the environment, and judges the child by its exit code and output. The inner pass sees the
 * marker and runs the discovery body, where a UDP socket answers each FIND and a scripted TCP peer
 * serves the link for the probe.
 */
#include "link/communication_device_manager.h"

#include "link/ethernet_driver.h"

#include "link_test_support.h"
#include "scripted_peer.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include <unistd.h>

namespace {

const char inside_marker[] = "LOCKIN_TEST_INSIDE_NETNS";
const QByteArray identity = "Lockin DA2011 Ver:1.2.3 SN:DA20110042\r";

// The real broadcast to 255.255.255.255:10000 and the link on port 10001,
// with nothing overridden. It runs only inside a network namespace that the
// test creates for itself, where loopback is the only interface and the
// default route, so the broadcast reaches a peer on this host and nothing
// else.
void discover_and_probe_with_the_real_endpoints()
{
    ethernet_driver::set_endpoints_for_tests(ethernet_driver::endpoints{});
    QUdpSocket instrument;
    ASSERT_TRUE(instrument.bind(QHostAddress::AnyIPv4, ethernet_driver::discovery_port));
    int finds = 0;
    QObject::connect(&instrument, &QUdpSocket::readyRead, [&] {
        while (instrument.hasPendingDatagrams()) {
            const QNetworkDatagram find = instrument.receiveDatagram();
            if (find.data() != "FIND")
                continue;
            ++finds;
            instrument.writeDatagram(identity, find.senderAddress(), static_cast<quint16>(find.senderPort()));
        }
    });
    auto link = scripted_peer::on_tcp("127.0.0.1", ethernet_driver::link_port, instrument_handler(identity));
    ASSERT_NE(link, nullptr);

    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return !manager.transport().list_devices(1).isEmpty(); }, watchdog_ms));
    EXPECT_GE(finds, 1);
    QList<QStringList> entries =
        run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(QList<QStringList>());
    // A network namespace does not hide USB devices of the host, so leading usb entries are
    // dropped before the exact comparison.
    while (!entries.isEmpty() && entries.first().value(0) == QLatin1String("usb"))
        entries.removeFirst();
    const QList<QStringList> expected{
        {QStringLiteral("ethernet"), QStringLiteral("127.0.0.1"), QString::fromUtf8(identity)}};
    EXPECT_EQ(entries, expected);
}

TEST(discovery_broadcast, real_broadcast_finds_an_instrument_in_a_private_network_namespace)
{
    if (qEnvironmentVariableIsSet(inside_marker)) {
        discover_and_probe_with_the_real_endpoints();
        return;
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "a private network namespace needs root";

    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(inside_marker), QStringLiteral("1"));
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = QStringLiteral("--gtest_filter=discovery_broadcast.*");
    // A new namespace starts with loopback down, hence the `ip` steps. The two arguments after the
    // script become `$0` and `$1`, so the path needs no escaping, and `exec` makes the test's exit
    // code the one seen here.
    inside.start(QStringLiteral("unshare"),
                 {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("ip link set lo up && ip route add default dev lo && exec \"$0\" \"$1\""),
                  QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(inside.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(inside.readAll());
    if (output.contains(QLatin1String("Operation not permitted")))
        GTEST_SKIP() << "network namespaces are not available here";
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: a run whose filter matches nothing, or whose test is skipped,
    // also exits with 0 but reports 0 tests passed.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
