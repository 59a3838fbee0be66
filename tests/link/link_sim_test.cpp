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
#include <thread>

namespace {

// The link as the link threads drive it, against the simulated instrument
// over its pseudo-terminal (0) and over TCP on loopback (1).
class link_sim_test : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        type = GetParam();
        ASSERT_TRUE(sim.start(QStringLiteral("DA2011"), extra_options()));
        saved = ethernet_driver::current_endpoints();
        ethernet_driver::endpoints loopback;
        loopback.discovery_address = QHostAddress::LocalHost;
        loopback.discovery_port = sim.udp_port;
        loopback.link_port = sim.tcp_port;
        loopback.discovery_interval_ms = 100;
        ethernet_driver::set_endpoints_for_tests(loopback);
        manager = std::make_unique<communication_device_manager>();
        device = type == communication::link_usb ? sim.pty_path : QStringLiteral("127.0.0.1");
    }

    void TearDown() override
    {
        manager.reset();
        ethernet_driver::set_endpoints_for_tests(saved);
    }

    virtual QStringList extra_options() const { return {}; }

    // Reads the stream as the sample thread does until `done` holds for the
    // decoder or timeout_ms pass.
    template <typename P>
    bool read_stream(sim_stream_decoder &decoder, P done, int timeout_ms)
    {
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
    EXPECT_TRUE(read_stream(decoder, [&](const sim_stream_decoder &) { return manager->link_lost(type); }, watchdog_ms));

    const int passes = run_in_link_thread([&] {
        int count = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread closer;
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
        if (closer.joinable())
            closer.join();
        return count;
    });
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
    manager->transport().serial_driver().add_listed_port_for_tests(sim.pty_path);
    const QStringList both{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    ASSERT_TRUE(wait_until([&] {
        QStringList found = manager->transport().list_devices(communication::link_ethernet);
        found.sort();
        return found == both;
    }, watchdog_ms));

    QList<QStringList> entries =
        run_in_link_thread([&] { return manager->enumerate_devices(); }).value_or(QList<QStringList>());
    while (!entries.isEmpty() && entries.first().value(1).startsWith(QLatin1String("tty")))
        entries.removeFirst();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].mid(0, 2), (QStringList{QStringLiteral("usb"), sim.pty_path}));
    EXPECT_TRUE(entries[0][2].contains(QLatin1String("DA2011"))) << entries[0][2].toStdString();
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(entries[i][0], QStringLiteral("ethernet"));
        EXPECT_TRUE(entries[i][2].contains(QLatin1String("DA2011"))) << entries[i][2].toStdString();
    }
    EXPECT_NE(entries[1][1], entries[2][1]);
    EXPECT_NE(entries[1][2], entries[2][2]);
}

INSTANTIATE_TEST_SUITE_P(links, link_sim_enumeration_test, ::testing::Values(int(communication::link_usb)));

} // namespace
