/*
 * Drives communication_device_manager end to end against a simulated instrument started afresh for
 * each test. Work on the manager that may block goes through run_in_link_thread, so the test
 * thread stays free to serve the event loop the Ethernet driver's slots depend on. The base
 * fixture starts the simulator, points the Ethernet endpoints at it and then makes the manager;
 * derived fixtures change the simulator's options and the discovery port through virtual methods.
 * Stream tests pass the bytes read to a decoder and judge its counters, while enumeration tests
 * compare the listed entries with the simulator's addresses.
 */
#include "link/communication_device_manager.h"

#include "link/ethernet_driver.h"
#include "model/instrument_description.h"
#include "model/instrument_description_reader.h"
#include "tests/sim/sim_stream_decoder.h"
#include "tests/sim/sim_test_peer.h"

#include "link_test_support.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <thread>

namespace {

// The link as the link threads drive it, against the simulated instrument
// over its pseudo-terminal (0) and over TCP on loopback (1).
class link_sim_test : public ::testing::TestWithParam<int> {
protected:
    // The order matters. The simulator must run before its ports and pseudo-terminal path are
    // read, the old endpoints must be saved before they are replaced, and the manager comes last
    // so that its Ethernet driver is made under the loopback endpoints.
    void SetUp() override
    {
        type = GetParam();
        ASSERT_TRUE(sim.start(QStringLiteral("DA2011"), extra_options()));
        saved = ethernet_driver::current_endpoints();
        ethernet_driver::endpoints loopback;
        loopback.discovery_address = QHostAddress::LocalHost;
        loopback.discovery_port = discovery_port();
        loopback.link_port = sim.tcp_port;
        loopback.discovery_interval_ms = 100;
        ethernet_driver::set_endpoints_for_tests(loopback);
        manager = std::make_unique<communication_device_manager>();
        device = type == communication::link_usb ? sim.pty_path : QStringLiteral("127.0.0.1");
    }

    void TearDown() override
    {
        // The manager goes first, so it does not live on under the restored endpoints.
        manager.reset();
        ethernet_driver::set_endpoints_for_tests(saved);
    }

    // Both hooks are called from SetUp, after construction, so the overrides of a derived fixture
    // take effect. The default discovery port is known only once the simulator has started.
    virtual QStringList extra_options() const { return {}; }
    virtual quint16 discovery_port() const { return sim.udp_port; }

    // Reads the stream as the sample thread does until `done` holds for the
    // decoder or timeout_ms pass.
    template <typename P>
    bool read_stream(sim_stream_decoder &decoder, P done, int timeout_ms)
    {
        // The predicate runs on the link thread too, between reads, so it may query the manager.
        // The timeout is also looked at only between reads: a read that blocks holds the loop past
        // timeout_ms.
        return run_in_link_thread([&] {
            QByteArray buffer;
            QElapsedTimer clock;
            clock.start();
            while (!done(decoder) && clock.elapsed() < timeout_ms) {
                QByteArray samples;
                samples.reserve(usb_driver::receive_buffer_size);
                manager->read_samples(samples, type);
                buffer += samples;
                decoder.decode(buffer);
            }
            // Asked once more, so a condition that the last read fulfilled counts even if the time
            // ran out during that read.
            return done(decoder);
        });
    }

    int type = 0;
    QString device;
    sim_test_peer sim;
    ethernet_driver::endpoints saved;
    std::unique_ptr<communication_device_manager> manager;
};

TEST_P(link_sim_test, connects_identifies_reads_the_description_and_streams)
{
    const QString reply = run_in_link_thread([&] { return manager->connect_and_identify(device, type); });
    ASSERT_TRUE(reply.contains(QLatin1String("DA2011"))) << reply.toStdString();

    const QString json = run_in_link_thread([&] { return manager->read_instrument_json(type); });
    instrument_description description;
    ASSERT_TRUE(instrument_description_parse_json(description, json.toUtf8()));
    EXPECT_EQ(description.model, QStringLiteral("DA2011"));

    run_in_link_thread([&] { manager->write_command(QStringLiteral("HTON1;"), type); });
    sim_stream_decoder decoder;
    // Twenty frames could also arrive in a damaged stream, so the two counters below must stay at
    // zero as well.
    EXPECT_TRUE(read_stream(decoder, [](const sim_stream_decoder &d) { return d.frame_payloads.size() >= 20; }, watchdog_ms));
    EXPECT_EQ(decoder.bad_records, 0);
    EXPECT_EQ(decoder.skipped_bytes, 0);
    EXPECT_FALSE(manager->link_lost(type));

    run_in_link_thread([&] {
        manager->write_command(QStringLiteral("HTON0;"), type);
        manager->read_all(type);
        manager->disconnect_device(type);
    });
}

// A sample read on a link that went away must block (or pause), never spin:
// the sample thread calls it again at once.
TEST_P(link_sim_test, a_link_dropped_mid_stream_is_noticed_without_a_busy_loop)
{
    ASSERT_FALSE(run_in_link_thread([&] { return manager->connect_and_identify(device, type); }).isEmpty());
    run_in_link_thread([&] { manager->write_command(QStringLiteral("HTON1;"), type); });
    sim_stream_decoder decoder;
    ASSERT_TRUE(read_stream(decoder, [](const sim_stream_decoder &d) { return d.frame_payloads.size() >= 5; }, watchdog_ms));

    ASSERT_TRUE(sim.control(QStringLiteral("close")));
    // The frames no longer matter here. Reading goes on because the loss is to be noticed while
    // samples are read, and link_lost is asked after each pass.
    EXPECT_TRUE(read_stream(decoder, [&](const sim_stream_decoder &) { return manager->link_lost(type); }, watchdog_ms));

    // Counts how often a sample read returns within 300 ms of the loss. The count goes back to the
    // test thread, where it is checked.
    const int passes = run_in_link_thread([&] {
        int count = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread closer;
        // Without the closer a serial read would never return and the loop could not look at its
        // clock. It closes the port after 300 ms, and by then the clock, started earlier, has also
        // reached the loop's limit.
        if (type == communication::link_usb) {
            // A serial sample read waits until the port is closed.
            closer = std::thread([&] {
                QThread::msleep(300);
                manager->transport().close_link(type);
            });
        }
        while (clock.elapsed() < 300) {
            QByteArray samples;
            manager->read_samples(samples, type);
            ++count;
        }
        // Over TCP no thread was started and there is nothing to join. A started one must be
        // joined, as destroying a joinable std::thread ends the program.
        if (closer.joinable())
            closer.join();
        return count;
    });
    // One pass per pause fits into the 300 ms, plus two for the edges and the rounding down. With
    // a pause of 100 ms, for example, the limit would be 3 + 2 = 5 passes; a spinning loop would
    // make far more.
    EXPECT_LE(passes, 300 / ethernet_driver::take_pause_ms + 2);
}

INSTANTIATE_TEST_SUITE_P(links, link_sim_test,
                         ::testing::Values(int(communication::link_usb), int(communication::link_ethernet)),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == communication::link_usb ? "usb" : "ethernet");
                         });

class link_sim_enumeration_test : public link_sim_test {
protected:
    QStringList extra_options() const override { return {QStringLiteral("--second-instrument")}; }
};

TEST_P(link_sim_enumeration_test, lists_the_serial_port_and_both_discovered_instruments)
{
    // The pseudo-terminal is added to the serial driver's ports by hand, so that the enumeration
    // below probes it.
    manager->transport().serial_driver().add_listed_port_for_tests(sim.pty_path);
    const QStringList both{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    // Discovery replies arrive through the event loop, in no fixed order, hence the wait and the
    // sort. Both addresses must be known before the enumeration starts, or it could miss one.
    ASSERT_TRUE(wait_until([&] {
        QStringList found = manager->transport().list_devices(communication::link_ethernet);
        found.sort();
        return found == both;
    }, watchdog_ms));

    // An enumeration without a result becomes an empty list, which fails the size check below
    // instead of being dereferenced.
    QList<QStringList> entries =
        run_in_link_thread([&] { return manager->enumerate_devices(); }).value_or(QList<QStringList>());
    // Serial ports of the host itself may be listed first; they are dropped so that the indexes
    // below hold on any machine.
    while (!entries.isEmpty() && entries.first().value(1).startsWith(QLatin1String("tty")))
        entries.removeFirst();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].mid(0, 2), (QStringList{QStringLiteral("usb"), sim.pty_path}));
    EXPECT_TRUE(entries[0][2].contains(QLatin1String("DA2011"))) << entries[0][2].toStdString();
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(entries[i][0], QStringLiteral("ethernet"));
        EXPECT_TRUE(entries[i][2].contains(QLatin1String("DA2011"))) << entries[i][2].toStdString();
    }
    // The order of the two Ethernet entries is left open. Different addresses with different
    // replies show two instruments, not one listed twice.
    EXPECT_NE(entries[1][1], entries[2][1]);
    EXPECT_NE(entries[1][2], entries[2][2]);
}

// One link type is enough, because a single enumeration covers both links.
INSTANTIATE_TEST_SUITE_P(links, link_sim_enumeration_test, ::testing::Values(int(communication::link_usb)));

class link_sim_late_identity_test : public link_sim_test {
protected:
    QStringList extra_options() const override { return {QStringLiteral("--echo-commands")}; }
    // The discard port: every line the instrument echoes came over its
    // pseudo-terminal, none from a probe over TCP.
    quint16 discovery_port() const override { return 9; }

    std::optional<QList<QStringList>> enumerate()
    {
        return run_in_link_thread([&] { return manager->enumerate_devices(); });
    }

    // The reply listed for the instrument's port, if it is listed.
    std::optional<QString> listed_reply(const std::optional<QList<QStringList>> &entries) const
    {
        // Tells two cases apart: no value means the port is not listed or the enumeration had no
        // result, while an empty string means it is listed without a reply.
        for (const QStringList &entry : entries.value_or(QList<QStringList>())) {
            if (entry.value(1) == sim.pty_path)
                return entry.value(2);
        }
        return std::nullopt;
    }
};

// The instrument answers its first probe only after the probe gave up on
// it, as on a loaded machine. The next enumeration asks again and lists it;
// once it has answered, it is asked no more until the connect.
TEST_P(link_sim_late_identity_test, an_instrument_that_answered_its_probe_late_is_listed_at_the_next_enumeration)
{
    manager->transport().serial_driver().add_listed_port_for_tests(sim.pty_path);
    ASSERT_TRUE(sim.control(QStringLiteral("hold-identity on")));
    const std::optional<QList<QStringList>> missed = enumerate();
    // Holding the identity must last until the probe has reached the instrument; released earlier,
    // the first probe might still be answered in time.
    ASSERT_TRUE(sim.wait_for_command(QStringLiteral("*IDN?"), watchdog_ms));
    EXPECT_EQ(listed_reply(missed), QString());
    ASSERT_TRUE(sim.control(QStringLiteral("hold-identity off")));

    const QString listed = listed_reply(enumerate()).value_or(QString());
    EXPECT_TRUE(listed.contains(QLatin1String("DA2011"))) << listed.toStdString();
    // Proves that the second enumeration asked again, and moves past that line, so that the check
    // at the end sees only what came later.
    ASSERT_TRUE(sim.wait_for_command(QStringLiteral("*IDN?"), watchdog_ms));

    // No value means that nothing changed since the last list.
    EXPECT_FALSE(enumerate().has_value());
    EXPECT_FALSE(enumerate().has_value());
    // The connect's first line comes after every line of those enumerations.
    const QString reply = run_in_link_thread([&] { return manager->connect_and_identify(sim.pty_path, type); });
    EXPECT_TRUE(reply.contains(QLatin1String("DA2011"))) << reply.toStdString();
    QStringList earlier;
    // Collects what the instrument received before the connect's first line. A further probe by
    // the last two enumerations would show up here as another identity query.
    ASSERT_TRUE(sim.lines_before_command(QStringLiteral("HSBI0"), watchdog_ms, earlier));
    EXPECT_TRUE(earlier.isEmpty()) << earlier.join(QLatin1String(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(links, link_sim_late_identity_test, ::testing::Values(int(communication::link_usb)),
                         [](const ::testing::TestParamInfo<int> &) { return std::string("usb"); });

} // namespace
