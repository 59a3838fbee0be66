#include "link/ethernet_driver.h"

#include "link/communication.h"

#include "link_test_support.h"
#include "scripted_peer.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/loss_quiet_span.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtEndian>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int tick_ms = 100;

// Instruments on loopback answering the driver's "FIND" with `text`: `answer`
// decides, for the n-th datagram, which of the sockets (127.0.0.1,
// 127.0.0.2) answer.
class discovery_peers {
public:
    discovery_peers()
    {
        first.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        second.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        QObject::connect(&first, &QUdpSocket::readyRead, [this] {
            while (first.hasPendingDatagrams()) {
                const QNetworkDatagram find = first.receiveDatagram();
                if (find.data() != "FIND")
                    continue;
                ++finds;
                for (QUdpSocket *socket : answer(finds, first, second))
                    socket->writeDatagram(text, find.senderAddress(), static_cast<quint16>(find.senderPort()));
            }
        });
    }

    quint16 port() const { return first.localPort(); }

    std::function<std::vector<QUdpSocket *>(int, QUdpSocket &, QUdpSocket &)> answer =
        [](int, QUdpSocket &a, QUdpSocket &) { return std::vector<QUdpSocket *>{&a}; };
    int finds = 0;
    QByteArray text = "Lockin DA2011 Ver:1.2.3 SN:DA20110042\r";

private:
    QUdpSocket first;
    QUdpSocket second;
};

class ethernet_driver_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        link_peer = scripted_peer::on_tcp("127.0.0.1", 0, [](const QByteArray &command) {
            if (command == "PING")
                return std::vector<peer_action>{{0, "PONG\r", false}};
            if (command == "BYE")
                return std::vector<peer_action>{{0, "bye\r", true}};
            return std::vector<peer_action>{};
        });
        ASSERT_NE(link_peer, nullptr);
        saved = ethernet_driver::current_endpoints();
        ethernet_driver::endpoints loopback;
        loopback.discovery_address = QHostAddress::LocalHost;
        loopback.discovery_port = peers.port();
        loopback.link_port = link_peer->port();
        loopback.discovery_interval_ms = tick_ms;
        ethernet_driver::set_endpoints_for_tests(loopback);
        driver = std::make_unique<ethernet_driver>();
    }

    void TearDown() override
    {
        driver.reset();
        ethernet_driver::set_endpoints_for_tests(saved);
    }

    bool connect_to(const QString &address)
    {
        driver->request_connect(address, 0);
        return wait_until([&] { return driver->tcp_state() != ethernet_driver::tcp_connecting; }, watchdog_ms)
               && driver->tcp_state() == ethernet_driver::tcp_connected;
    }

    // Takes until `expected` has come (or 2 s pass); everything taken.
    QByteArray take_until(const QByteArray &expected)
    {
        QByteArray taken;
        wait_until([&] {
            taken += driver->take_received();
            return taken.contains(expected);
        }, watchdog_ms);
        return taken;
    }

    ethernet_driver::endpoints saved;
    discovery_peers peers;
    std::unique_ptr<scripted_peer> link_peer;
    std::unique_ptr<ethernet_driver> driver;
};

TEST_F(ethernet_driver_test, an_instrument_answering_twice_is_listed_once)
{
    peers.answer = [](int, QUdpSocket &a, QUdpSocket &) { return std::vector<QUdpSocket *>{&a, &a}; };
    ASSERT_TRUE(wait_until([&] { return peers.finds >= 3; }, watchdog_ms));
    serve_events(20);
    EXPECT_EQ(driver->discovered_list(), QStringList{QStringLiteral("127.0.0.1")});
}

TEST_F(ethernet_driver_test, two_instruments_answering_in_turns_stay_listed_together)
{
    peers.answer = [](int n, QUdpSocket &a, QUdpSocket &b) {
        return std::vector<QUdpSocket *>{n % 2 ? &a : &b};
    };
    const QStringList both{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    ASSERT_TRUE(wait_until([&] { return driver->discovered_list() == both; }, watchdog_ms));
    const int finds_seen = peers.finds;
    EXPECT_FALSE(wait_until([&] { return driver->discovered_list() != both; }, 8 * tick_ms));
    EXPECT_GE(peers.finds - finds_seen, 5);
}

TEST_F(ethernet_driver_test, an_instrument_that_stops_answering_drops_out_after_a_few_broadcasts)
{
    ASSERT_TRUE(wait_until([&] { return !driver->discovered_list().isEmpty(); }, watchdog_ms));
    peers.answer = [](int, QUdpSocket &, QUdpSocket &) { return std::vector<QUdpSocket *>{}; };
    const int silent_from = peers.finds;
    // One missed answer is no reason to drop it.
    ASSERT_TRUE(wait_until([&] { return peers.finds >= silent_from + 2; }, watchdog_ms));
    EXPECT_EQ(driver->discovered_list(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_TRUE(wait_until([&] { return driver->discovered_list().isEmpty(); },
                           (ethernet_driver::discovery_missed_limit + 3) * tick_ms));
}

// Anyone on the network may answer "FIND": only one short line of text that
// names an instrument model is taken for an instrument's answer.
TEST(discovery_answer, only_a_short_line_naming_an_instrument_counts)
{
    struct answer_case {
        QByteArray datagram;
        bool counts;
    };
    const QByteArray model_line = "Lockin DA2011 Ver:1.2.3 SN:DA20110042";
    const answer_case cases[] = {
        {model_line + "\r", true},
        {model_line + "\r\n", true},
        {"Simulated VA2041 Ver:2.0 SN:VA20410007", true},
        {"Tavik LX20 Ver:1.0", true},
        {"DA2011" + QByteArray(250, 'x'), true},
        {"DA2011" + QByteArray(251, 'x'), false},
        {"LOCKIN", false},
        {"FIND", false},
        {"", false},
        {"da2011", false},
        {QByteArray("DA2011\0x", 8), false},
        {"DA2011\nsecond line", false},
        {"\x1b[2JDA2011", false},
        {"DA2011 \xe9", false},
    };
    for (const answer_case &c : cases)
        EXPECT_EQ(ethernet_driver::is_discovery_answer(c.datagram), c.counts) << c.datagram.toStdString();
}

TEST_F(ethernet_driver_test, datagrams_that_are_no_instruments_answer_list_nothing)
{
    peers.answer = [](int, QUdpSocket &a, QUdpSocket &b) { return std::vector<QUdpSocket *>{&a, &b}; };
    peers.text = "LOCKIN";
    ASSERT_TRUE(wait_until([&] { return peers.finds >= 3; }, watchdog_ms));
    serve_events(20);
    EXPECT_TRUE(driver->discovered_list().isEmpty());
    peers.text = "Lockin DA2011 Ver:1.2.3 SN:DA20110042\r";
    const QStringList both{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    EXPECT_TRUE(wait_until([&] { return driver->discovered_list() == both; }, watchdog_ms));
}

// Answers from more addresses than the list holds: the first ones stay.
TEST_F(ethernet_driver_test, the_address_list_is_bounded)
{
    std::vector<std::unique_ptr<QUdpSocket>> crowd;
    for (int host = 2; host < 2 + ethernet_driver::discovery_address_limit + 8; ++host) {
        crowd.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(crowd.back()->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), 0));
    }
    peers.answer = [&crowd](int, QUdpSocket &, QUdpSocket &) {
        std::vector<QUdpSocket *> all;
        for (const auto &socket : crowd)
            all.push_back(socket.get());
        return all;
    };
    ASSERT_TRUE(wait_until([&] { return driver->discovered_list().size() == ethernet_driver::discovery_address_limit; },
                           watchdog_ms));
    const int finds = peers.finds;
    ASSERT_TRUE(wait_until([&] { return peers.finds > finds + 2; }, watchdog_ms));
    const QStringList listed = driver->discovered_list();
    EXPECT_EQ(listed.size(), ethernet_driver::discovery_address_limit);
    EXPECT_EQ(listed.value(0), QStringLiteral("127.0.0.2"));
}

// Answerers at 127.0.0.<first> and up, each with a socket of its own.
std::vector<std::unique_ptr<QUdpSocket>> answerer_crowd(int first, int count)
{
    std::vector<std::unique_ptr<QUdpSocket>> crowd;
    for (int host = first; host < first + count; ++host) {
        crowd.push_back(std::make_unique<QUdpSocket>());
        if (!crowd.back()->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), 0))
            return {};
    }
    return crowd;
}

// A crowd that names an instrument in its answers fills the list before the
// instrument at 127.0.0.1 (which answers last) is heard. Once the crowd has
// failed its identity probes, the instrument gets its place and keeps it:
// the failed ones do not take it back, and once it has passed its probe,
// new answerers do not push it out, not even while it misses a broadcast.
TEST_F(ethernet_driver_test, a_crowd_that_fails_its_probes_gives_way_to_the_instrument)
{
    const QString instrument = QStringLiteral("127.0.0.1");
    auto crowd = answerer_crowd(2, ethernet_driver::discovery_address_limit + 4);
    auto newcomers = answerer_crowd(100, ethernet_driver::discovery_address_limit + 4);
    ASSERT_FALSE(crowd.empty() || newcomers.empty());
    bool newcomers_answer = false;
    bool instrument_answers = true;
    peers.answer = [&](int, QUdpSocket &first, QUdpSocket &) {
        std::vector<QUdpSocket *> answering;
        for (const auto &socket : newcomers_answer ? newcomers : crowd)
            answering.push_back(socket.get());
        if (instrument_answers)
            answering.push_back(&first);
        return answering;
    };
    const auto broadcasts = [&](int count) {
        const int finds = peers.finds;
        return wait_until([&] { return peers.finds >= finds + count; }, watchdog_ms);
    };
    ASSERT_TRUE(wait_until([&] { return driver->discovered_list().size() == ethernet_driver::discovery_address_limit; },
                           watchdog_ms));
    ASSERT_TRUE(broadcasts(3));
    ASSERT_FALSE(driver->discovered_list().contains(instrument));

    for (const ethernet_driver::discovery_answer &answer : driver->discovered_answers())
        driver->note_probe(answer, false);
    // The four not listed yet come in before it, and fail in turn.
    ASSERT_TRUE(wait_until([&] {
        for (const ethernet_driver::discovery_answer &answer : driver->discovered_answers()) {
            if (answer.address != instrument)
                driver->note_probe(answer, false);
        }
        return driver->discovered_list().contains(instrument);
    }, watchdog_ms));
    ASSERT_TRUE(broadcasts(3));
    EXPECT_TRUE(driver->discovered_list().contains(instrument));

    driver->note_probe({instrument, peers.text}, true);
    serve_events(20);
    newcomers_answer = true;
    instrument_answers = false;
    ASSERT_TRUE(broadcasts(2));
    EXPECT_TRUE(driver->discovered_list().contains(instrument));
    instrument_answers = true;
    ASSERT_TRUE(broadcasts(3));
    const QStringList listed = driver->discovered_list();
    EXPECT_TRUE(listed.contains(instrument));
    EXPECT_EQ(listed.size(), ethernet_driver::discovery_address_limit);
    // The failed crowd made room for the newcomers.
    EXPECT_EQ(listed.filter(QRegularExpression(QStringLiteral("^127\\.0\\.0\\.1\\d\\d$"))).size(),
              ethernet_driver::discovery_address_limit - 1);
}

TEST_F(ethernet_driver_test, no_find_goes_out_while_broadcasts_are_off_or_a_link_is_up)
{
    ASSERT_TRUE(wait_until([&] { return peers.finds >= 1; }, watchdog_ms));
    driver->request_broadcast(false);
    serve_events(20);
    int before = peers.finds;
    serve_events(4 * tick_ms);
    EXPECT_EQ(peers.finds, before);

    driver->request_broadcast(true);
    ASSERT_TRUE(wait_until([&] { return peers.finds > before; }, watchdog_ms));
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    serve_events(20);
    before = peers.finds;
    serve_events(4 * tick_ms);
    EXPECT_EQ(peers.finds, before);
}

// Probing opens and closes a link more often than broadcasts are due: the
// broadcasts still go out at their pace, so that answers keep coming while
// the list is probed.
TEST_F(ethernet_driver_test, links_opened_and_closed_within_the_interval_do_not_hold_back_broadcasts)
{
    ASSERT_TRUE(wait_until([&] { return peers.finds >= 1; }, watchdog_ms));
    const int before = peers.finds;
    for (int link = 0; link < 20; ++link) {
        driver->request_broadcast(false);
        serve_events(tick_ms / 5);
        driver->request_broadcast(true);
        serve_events(2 * tick_ms / 5);
    }
    EXPECT_GE(peers.finds - before, 3);
}

TEST_F(ethernet_driver_test, a_connected_link_carries_commands_and_answers)
{
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    driver->queue_text(QStringLiteral("PING\r"));
    EXPECT_EQ(take_until("PONG\r"), QByteArray("PONG\r"));
    driver->queue_bytes("raw\r");
    EXPECT_TRUE(wait_until([&] { return link_peer->received().endsWith("raw\r"); }, watchdog_ms));
    EXPECT_EQ(link_peer->received(), QByteArray("PING\rraw\r"));
}

TEST_F(ethernet_driver_test, connect_failures_end_the_attempt_unconnected)
{
    const QString cases[] = {QStringLiteral("127.0.0.3"), QStringLiteral("not-an-address"),
                             QStringLiteral("localhost"), QString()};
    link_peer.reset();
    for (const QString &address : cases) {
        EXPECT_FALSE(connect_to(address)) << address.toStdString();
        EXPECT_EQ(driver->tcp_state(), ethernet_driver::tcp_unconnected);
        EXPECT_TRUE(driver->take_received().isNull());
        EXPECT_FALSE(driver->connection_lost());
    }
}

TEST_F(ethernet_driver_test, bytes_of_a_closed_connection_never_reach_the_next_one)
{
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    link_peer->send("stale\r");
    serve_events(100);
    driver->request_disconnect();
    serve_events(20);
    EXPECT_TRUE(driver->take_received().isNull());

    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    driver->queue_text(QStringLiteral("PING\r"));
    EXPECT_EQ(take_until("PONG\r"), QByteArray("PONG\r"));
}

// The peer's last words before it closed are still handed out, once.
TEST_F(ethernet_driver_test, a_peer_that_drops_the_link_is_noticed)
{
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    driver->queue_text(QStringLiteral("BYE\r"));
    ASSERT_TRUE(wait_until([&] { return driver->tcp_state() == ethernet_driver::tcp_unconnected; }, watchdog_ms));
    EXPECT_TRUE(driver->connection_lost());
    EXPECT_EQ(driver->take_received(), QByteArray("bye\r"));
    EXPECT_TRUE(driver->take_received().isEmpty());
    driver->queue_text(QStringLiteral("PING\r"));
    serve_events(50);
    EXPECT_EQ(link_peer->received(), QByteArray("BYE\r"));

    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(driver->connection_lost());
}

// Lines of the application log (each test runs in a scratch working
// directory, where the log is written) that hold `text`.
int log_lines_with(const char *text)
{
    QFile log(QStringLiteral("log/ktx.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll().count(text) : 0;
}

constexpr const char *receive_drop_line = "ethernet receive buffer full";

// Numbered 32-bit words from `first` on: every stretch of the stream is unique.
QByteArray numbered_stream(int bytes, quint32 first = 0)
{
    QByteArray stream(bytes, '\0');
    for (int i = 0; i < stream.size() / 4; ++i)
        qToBigEndian<quint32>(first + quint32(i), stream.data() + 4 * i);
    return stream;
}

// A stream the sample thread does not take for a while: past the bound the
// driver keeps exactly the newest bound's worth (only the oldest bytes beyond
// it go), and logs the drop once.
TEST_F(ethernet_driver_test, untaken_bytes_past_the_bound_keep_the_newest_bound_and_one_log_line)
{
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));

    const QByteArray stream = numbered_stream(ethernet_driver::receive_bound + 8 * 1024 * 1024);
    std::thread sender([&] { link_peer->send(stream); });
    // Nothing is taken until every byte has come: only what is beyond the
    // bound may have gone.
    const qint64 beyond = stream.size() - ethernet_driver::receive_bound;
    const bool arrived = wait_until([&] { return driver->dropped_bytes() >= beyond; }, 60000);
    sender.join();
    ASSERT_TRUE(arrived);

    EXPECT_EQ(driver->dropped_bytes(), beyond);
    EXPECT_EQ(driver->pending_bytes(), ethernet_driver::receive_bound);
    const QByteArray taken = driver->take_received();
    EXPECT_TRUE(taken == stream.right(ethernet_driver::receive_bound)) << taken.size();
    EXPECT_EQ(log_lines_with(receive_drop_line), 1);
}

// What a take hands on waits in the queues behind the driver, which bound
// bytes: it holds no more memory than its bytes, however the buffer grew.
TEST_F(ethernet_driver_test, a_take_holds_no_more_memory_than_its_bytes)
{
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    const QByteArray stream = numbered_stream(3 * 1024 * 1024 + 12345);
    std::thread sender([&] { link_peer->send(stream); });
    const bool arrived = wait_until([&] { return driver->pending_bytes() == stream.size(); }, 60000);
    sender.join();
    ASSERT_TRUE(arrived);

    const QByteArray taken = driver->take_received();
    EXPECT_TRUE(taken == stream) << taken.size();
    EXPECT_LE(taken.capacity(), taken.size() + 4096);
}

// An overload that fills the buffer again between takes is one loss episode:
// one log line, not one per take. Once takes have found nothing dropped for
// a while, the next drop is a new episode and is logged again.
TEST_F(ethernet_driver_test, drops_between_takes_are_logged_once_per_episode)
{
    ASSERT_TRUE(connect_to(QStringLiteral("127.0.0.1")));
    // Each round sends a bound's worth and a little more without a take in
    // between, then takes once: one take with a drop before it.
    const auto overflow_and_take = [&](quint32 first_word) {
        const QByteArray stream = numbered_stream(ethernet_driver::receive_bound + 1024 * 1024, first_word);
        const qint64 dropped_before = driver->dropped_bytes();
        const qint64 beyond = stream.size() - ethernet_driver::receive_bound;
        std::thread sender([&] { link_peer->send(stream); });
        const bool arrived = wait_until([&] { return driver->dropped_bytes() - dropped_before >= beyond; }, 60000);
        sender.join();
        return arrived && driver->take_received() == stream.right(ethernet_driver::receive_bound);
    };

    for (quint32 round = 0; round < 3; ++round)
        ASSERT_TRUE(overflow_and_take(round << 24)) << round;
    EXPECT_EQ(log_lines_with(receive_drop_line), 1);

    // The episode ends after its clean takes alone.
    const loss_quiet_span clean_takes_only(0);
    for (int take = 0; take < ethernet_driver::loss_clean_takes; ++take)
        EXPECT_TRUE(driver->take_received().isEmpty());
    ASSERT_TRUE(overflow_and_take(3u << 24));
    EXPECT_EQ(log_lines_with(receive_drop_line), 2);
}

// The transport's driver is served by its own thread: a reader gets what the
// instrument sent while the thread that made the transport (the GUI thread)
// is busy and serves no events.
TEST_F(ethernet_driver_test, the_transport_receives_while_its_creating_thread_serves_no_events)
{
    communication transport;
    ASSERT_TRUE(transport.open_link({QStringLiteral("127.0.0.1")}, communication::link_ethernet));
    ASSERT_TRUE(wait_until([&] {
        return transport.network_driver()->tcp_state() == ethernet_driver::tcp_connected;
    }, watchdog_ms));

    ASSERT_TRUE(transport.send_text(QStringLiteral("PING\r"), communication::link_ethernet));
    QByteArray taken;
    QElapsedTimer busy;
    busy.start();
    // No event is served here until the answer came (or a hang bound passed).
    while (!taken.contains("PONG\r") && busy.elapsed() < 30000)
        taken += transport.receive_all_bytes(communication::link_ethernet);
    EXPECT_EQ(taken, QByteArray("PONG\r"));
    transport.close_link(communication::link_ethernet);
}

} // namespace
