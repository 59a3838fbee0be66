#include "link/communication_device_manager.h"

#include "link/communication_app.h"
#include "link/communication_response_thread.h"

#include "link/ethernet_driver.h"
#include "link/json_value_cut.h"
#include "link/port_holders.h"
#include "link/probe_replies.h"
#include "link/usb_driver.h"
#include "model/json_document.h"

#include "link_test_support.h"
#include "scripted_peer.h"
#include "tests/common/fake_process_table.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/line_flags.h"
#include "tests/common/lock_folders_for_test.h"
#include "tests/common/parent_bound_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QByteArray identity = "Lockin DA2011 Ver:1.2.3 SN:DA20110042\r";
const QList<QStringList> no_entries;

const QByteArray small_json = R"({"MODEL":"DA2011","Unit":"°","note":"a } and a ] in a string \" }",)"
                              R"("lock_in":{"Demodulators":{"Channel":4}},"list":["x]",{"y":[1,2]}]})";

// Endpoints for one test; the previous ones come back afterwards.
class endpoints_scope {
public:
    explicit endpoints_scope(const ethernet_driver::endpoints &values)
        : saved(ethernet_driver::current_endpoints())
    {
        ethernet_driver::set_endpoints_for_tests(values);
    }
    ~endpoints_scope() { ethernet_driver::set_endpoints_for_tests(saved); }

private:
    ethernet_driver::endpoints saved;
};

ethernet_driver::endpoints loopback_endpoints(quint16 link_port, quint16 discovery_port = 9)
{
    ethernet_driver::endpoints values;
    values.discovery_address = QHostAddress::LocalHost;
    values.discovery_port = discovery_port;
    values.link_port = link_port;
    values.discovery_interval_ms = 100;
    return values;
}

// One instrument on the link type under test: a pseudo-terminal (0) or TCP
// on loopback (1).
class device_manager_test : public ::testing::TestWithParam<int> {
protected:
    void start(peer_handler handler)
    {
        type = GetParam();
        peer = type == communication::link_usb ? scripted_peer::on_pty(std::move(handler))
                                               : scripted_peer::on_tcp("127.0.0.1", 0, std::move(handler));
        ASSERT_NE(peer, nullptr);
        device = type == communication::link_usb ? peer->slave_path() : QStringLiteral("127.0.0.1");
        endpoints = std::make_unique<endpoints_scope>(loopback_endpoints(peer->port()));
        manager = std::make_unique<communication_device_manager>();
    }

    void TearDown() override { finish(); }

    // Disconnects and ends the instrument's endpoints; start() may follow.
    void finish()
    {
        if (manager)
            run_in_link_thread([&] { manager->disconnect_device(type); });
        manager.reset();
        endpoints.reset();
    }

    QString connect()
    {
        return run_in_link_thread([&] { return manager->connect_and_identify(device, type); });
    }

    int type = 0;
    QString device;
    std::unique_ptr<scripted_peer> peer;
    std::unique_ptr<endpoints_scope> endpoints;
    std::unique_ptr<communication_device_manager> manager;
};

// An instrument left streaming by a console that closed while connected
// would bury the answers to come: the connect switches both streams off.
TEST_P(device_manager_test, connect_sends_the_link_type_stops_the_streams_then_asks_the_identity)
{
    start(instrument_handler(identity));
    EXPECT_EQ(connect(), QString::fromUtf8(identity));
    EXPECT_EQ(peer->received(), QStringLiteral("HSBI%1\rHTON0;OSON0;\r*IDN?\r").arg(type).toUtf8());
}

// Binary stream bytes with carriage returns, NULs, braces and a short text
// line of their own, as a streaming instrument sends them around an answer.
const QByteArray stream_bytes = QByteArray("\x00\x00\x01\x80\r\n\x7f\xff{[\x03\x04\r\x00\xfe", 15) + "ab12\r" +
                                QByteArray("\x00\x01\xfe\r", 4);

peer_handler streaming_instrument_handler()
{
    return [](const QByteArray &command) {
        if (command != "*IDN?")
            return std::vector<peer_action>{};
        return std::vector<peer_action>{{0, stream_bytes, false},
                                        {150, stream_bytes + identity.left(9), false},
                                        {150, identity.mid(9) + stream_bytes, false}};
    };
}

TEST_P(device_manager_test, the_identity_is_read_out_of_stream_bytes)
{
    start(streaming_instrument_handler());
    EXPECT_EQ(connect(), QString::fromUtf8(identity));
}

TEST_P(device_manager_test, identity_reply_split_over_two_reads_is_joined)
{
    start([](const QByteArray &command) {
        if (command != "*IDN?")
            return std::vector<peer_action>{};
        return std::vector<peer_action>{{0, identity.left(12), false}, {300, identity.mid(12), false}};
    });
    EXPECT_EQ(connect(), QString::fromUtf8(identity));
}

// The instrument answers the link-type command after the input was cleared
// (a slow instrument or a busy machine): its status line comes first and is
// no identity; the connect waits for the identity line itself.
TEST_P(device_manager_test, a_late_status_line_before_the_identity_is_not_taken_for_it)
{
    for (const QByteArray &status : {QByteArray("success\r"), QByteArray("fail\r")}) {
        SCOPED_TRACE(status.toStdString());
        start([status](const QByteArray &command) {
            if (command.startsWith("HSBI"))
                return std::vector<peer_action>{{200, status, false}};
            if (command == "*IDN?")
                return std::vector<peer_action>{{1500, identity, false}};
            return std::vector<peer_action>{};
        });
        EXPECT_EQ(connect().toStdString(), identity.toStdString());
        finish();
    }
}

TEST_P(device_manager_test, a_nul_byte_ends_the_reply_text)
{
    start([](const QByteArray &command) {
        if (command != "*IDN?")
            return std::vector<peer_action>{};
        return std::vector<peer_action>{{0, identity + QByteArray("\0\r\n\r\ntrailing", 13), false}};
    });
    EXPECT_EQ(connect(), QString::fromUtf8(identity));
}

TEST_P(device_manager_test, capability_json_followed_by_stream_bytes_is_cut_at_its_end)
{
    start([](const QByteArray &command) {
        if (command == "*IDN?")
            return std::vector<peer_action>{{0, identity, false}};
        if (command != "JSON")
            return std::vector<peer_action>{};
        // The first piece ends inside the two bytes of the degree sign.
        const int split = small_json.indexOf("\xc2\xb0") + 1;
        return std::vector<peer_action>{{0, small_json.left(split), false},
                                        {200, small_json.mid(split, 40), false},
                                        {200, small_json.mid(split + 40) + "00000004\r\nabcd\r\n0\r\n\r\nsuccess\r", false},
                                        {100, "00000004\r\nefgh\r\n", false}};
    });
    ASSERT_FALSE(connect().isEmpty());
    const QString json = run_in_link_thread([&] { return manager->read_instrument_json(type); });
    EXPECT_EQ(json.toUtf8(), small_json);
    QJsonDocument document;
    EXPECT_TRUE(parse_json_document(json.toUtf8(), document));
    EXPECT_TRUE(peer->received().endsWith("*IDN?\rJSON\r"));
}

TEST_P(device_manager_test, a_long_capability_json_arrives_whole)
{
    QByteArray json = "{\"MODEL\":\"DA2011\",\"filler\":[";
    for (int i = 0; i < 6000; ++i)
        json += "\"item" + QByteArray::number(i) + "\",";
    json += "\"end\"]}";
    ASSERT_GT(json.size(), watchdog_ms);
    start(instrument_handler(identity, json));
    ASSERT_FALSE(connect().isEmpty());
    EXPECT_EQ(run_in_link_thread([&] { return manager->read_instrument_json(type); }).toUtf8(), json);
}

// Answers that begin seconds late, as when this machine is busy: on
// Ethernet the socket is served by the GUI thread, which a busy moment holds
// up. Either link waits as long for the first byte of an answer.
TEST_P(device_manager_test, answers_that_begin_seconds_late_are_still_read)
{
    start([](const QByteArray &command) {
        if (command == "*IDN?")
            return std::vector<peer_action>{{4000, identity, false}};
        if (command == "JSON")
            return std::vector<peer_action>{{2500, small_json, false}};
        return std::vector<peer_action>{};
    });
    EXPECT_EQ(connect().toStdString(), identity.toStdString());
    EXPECT_EQ(run_in_link_thread([&] { return manager->read_instrument_json(type); }).toStdString(),
              small_json.toStdString());
}

TEST_P(device_manager_test, commands_and_raw_bytes_reach_the_instrument)
{
    start(instrument_handler(identity));
    ASSERT_FALSE(connect().isEmpty());
    run_in_link_thread([&] {
        manager->write_command(QStringLiteral("PHAS1,10;SENS1,3;"), type);
        manager->write_bytes(QByteArray("\x00\x01\xfe\xff", 4), type);
    });
    const QByteArray expected = QByteArray("PHAS1,10;SENS1,3;\r") + QByteArray("\x00\x01\xfe\xff", 4);
    EXPECT_TRUE(wait_until([&] { return peer->received().endsWith(expected); }, watchdog_ms));
}

TEST_P(device_manager_test, writes_report_whether_the_link_took_them)
{
    start(instrument_handler(identity));
    ASSERT_FALSE(connect().isEmpty());
    EXPECT_TRUE(run_in_link_thread([&] { return manager->write_command(QStringLiteral("PHAS1,10;"), type); }));
    EXPECT_TRUE(run_in_link_thread([&] { return manager->write_bytes(QByteArray("\x01\x02"), type); }));

    run_in_link_thread([&] { manager->disconnect_device(type); });
    EXPECT_FALSE(run_in_link_thread([&] { return manager->write_command(QStringLiteral("PHAS1,10;"), type); }));
    EXPECT_FALSE(run_in_link_thread([&] { return manager->write_bytes(QByteArray("\x01\x02"), type); }));
}

INSTANTIATE_TEST_SUITE_P(links, device_manager_test,
                         ::testing::Values(int(communication::link_usb), int(communication::link_ethernet)),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == communication::link_usb ? "usb" : "ethernet");
                         });

class device_manager_ethernet_test : public device_manager_test {
};

TEST_P(device_manager_ethernet_test, an_unanswered_identity_query_fails_and_closes_the_link)
{
    start([](const QByteArray &) { return std::vector<peer_action>{}; });
    EXPECT_TRUE(connect().isEmpty());
    EXPECT_TRUE(wait_until([&] { return peer->connection_count() == 1 && manager->transport().link_ready(type); }, watchdog_ms));
    EXPECT_EQ(manager->transport().network_driver()->tcp_state(), ethernet_driver::tcp_unconnected);
}

TEST_P(device_manager_ethernet_test, a_json_that_never_ends_gives_an_empty_text)
{
    start(instrument_handler(identity, "{\"MODEL\":\"DA20"));
    ASSERT_FALSE(connect().isEmpty());
    EXPECT_TRUE(run_in_link_thread([&] { return manager->read_instrument_json(type); }).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(links, device_manager_ethernet_test,
                         ::testing::Values(int(communication::link_ethernet)));

// Counts the "FIND" datagrams that reach it and answers each one with
// `answer`, also from 127.0.0.2 when asked to.
class discovery_counter {
public:
    explicit discovery_counter(bool second_answers = false)
    {
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        second.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this, second_answers] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram find = socket.receiveDatagram();
                ++finds;
                const quint16 port = static_cast<quint16>(find.senderPort());
                const QByteArray sent = numbered ? answer.trimmed() + " #" + QByteArray::number(finds) + '\r' : answer;
                socket.writeDatagram(sent, find.senderAddress(), port);
                if (second_answers)
                    second.writeDatagram(sent, find.senderAddress(), port);
            }
        });
    }
    quint16 port() const { return socket.localPort(); }
    int finds = 0;
    QByteArray answer = identity;
    // Each answer carries the count of "FIND"s so far: it differs every time.
    bool numbered = false;

private:
    QUdpSocket socket;
    QUdpSocket second;
};

TEST(device_manager_usb, a_port_that_does_not_open_fails_and_discovery_resumes)
{
    discovery_counter discovery;
    endpoints_scope scope(loopback_endpoints(9, discovery.port()));
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return discovery.finds >= 1; }, watchdog_ms));

    const QString reply = run_in_link_thread(
        [&] { return manager.connect_and_identify(QStringLiteral("ttyACM_missing -> DA2011"), 0); });
    EXPECT_TRUE(reply.isEmpty());
    const int before = discovery.finds;
    EXPECT_TRUE(wait_until([&] { return discovery.finds > before; }, watchdog_ms));
}

// The instrument answers only after the interrupt: a connect that still
// waited for the identity would take that late reply.
TEST(device_manager_usb, interrupting_ends_a_connect_that_waits_for_a_silent_instrument)
{
    auto silent = scripted_peer::on_pty([](const QByteArray &) { return std::vector<peer_action>{}; });
    ASSERT_NE(silent, nullptr);
    communication_device_manager manager;
    auto reply = std::async(std::launch::async, [&] { return manager.connect_and_identify(silent->slave_path(), 0); });
    ASSERT_TRUE(wait_until([&] { return silent->received().endsWith("*IDN?\r"); }, watchdog_ms));
    manager.interrupt_operations();
    silent->send(identity);
    hang_watchdog watchdog("an interrupted connect");
    EXPECT_TRUE(reply.get().isEmpty());
}

TEST(device_manager_enumeration, lists_every_port_and_address_and_asks_an_answered_one_again_only_after_a_change)
{
    auto answering = scripted_peer::on_pty(instrument_handler(identity));
    auto silent = scripted_peer::on_pty([](const QByteArray &) { return std::vector<peer_action>{}; });
    const QByteArray network_identity = "Lockin VA2041 Ver:2.0 SN:VA20410007\r";
    auto network = scripted_peer::on_tcp("127.0.0.1", 0, instrument_handler(network_identity));
    ASSERT_TRUE(answering && silent && network);
    // 127.0.0.2 answers discovery but takes no TCP connection.
    discovery_counter discovery(true);
    endpoints_scope scope(loopback_endpoints(network->port(), discovery.port()));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(answering->slave_path());
    manager.transport().serial_driver().add_listed_port_for_tests(silent->slave_path());
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 2; }, watchdog_ms));

    QList<QStringList> entries = run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries);
    // Real USB serial devices of the machine, if any, come first.
    while (!entries.isEmpty() && entries.first().value(1).startsWith(QLatin1String("tty")))
        entries.removeFirst();
    const QList<QStringList> expected{
        {QStringLiteral("usb"), answering->slave_path(), QString::fromUtf8(identity)},
        {QStringLiteral("usb"), silent->slave_path(), QString()},
        {QStringLiteral("ethernet"), QStringLiteral("127.0.0.1"), QString::fromUtf8(network_identity)},
        {QStringLiteral("ethernet"), QStringLiteral("127.0.0.2"), QString()},
    };
    EXPECT_EQ(entries, expected);

    const QByteArray answered = answering->received();
    EXPECT_FALSE(run_in_link_thread([&] { return manager.enumerate_devices(); }).has_value());
    EXPECT_EQ(answering->received(), answered);
    EXPECT_EQ(network->connection_count(), 1);
}

// The instrument answers its second identity query, not its first: its
// first probe gave up on it, as one may on a loaded machine or with a busy
// instrument. Each later run asks again what got no answer, on either link;
// what answered is not asked again, and a run that finds nothing new hands
// out no list.
class device_manager_retry_test : public ::testing::TestWithParam<int> {};

TEST_P(device_manager_retry_test, an_instrument_silent_at_its_first_probe_is_listed_at_the_next_run_and_then_left_alone)
{
    const int type = GetParam();
    std::atomic<int> asked{0};
    const peer_handler answers_from_the_second_query = [&asked](const QByteArray &command) {
        if (command != "*IDN?" || ++asked == 1)
            return std::vector<peer_action>{};
        return std::vector<peer_action>{{0, identity, false}};
    };
    const bool usb = type == communication::link_usb;
    auto peer = usb ? scripted_peer::on_pty(answers_from_the_second_query)
                    : scripted_peer::on_tcp("127.0.0.1", 0, answers_from_the_second_query);
    ASSERT_NE(peer, nullptr);
    discovery_counter discovery;
    endpoints_scope scope(usb ? loopback_endpoints(9) : loopback_endpoints(peer->port(), discovery.port()));
    communication_device_manager manager;
    const QString name = usb ? peer->slave_path() : QStringLiteral("127.0.0.1");
    if (usb)
        manager.transport().serial_driver().add_listed_port_for_tests(name);
    else
        ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 1; }, watchdog_ms));

    int lists_handed_out = 0;
    const auto enumerate = [&] {
        return run_in_link_thread([&] {
            return manager.enumerate_devices({}, [&](const QList<QStringList> &) { ++lists_handed_out; });
        });
    };
    // The instrument's entry as "kind | name | reply"; empty when not listed.
    const auto entry = [&name](const std::optional<QList<QStringList>> &entries) {
        for (const QStringList &entry : entries.value_or(no_entries)) {
            if (entry.value(1) == name)
                return entry.join(QLatin1String(" | ")).toStdString();
        }
        return std::string();
    };
    const QString kind = usb ? QStringLiteral("usb") : QStringLiteral("ethernet");
    EXPECT_EQ(entry(enumerate()), QStringList({kind, name, QString()}).join(QLatin1String(" | ")).toStdString());
    EXPECT_EQ(entry(enumerate()),
              QStringList({kind, name, QString::fromUtf8(identity)}).join(QLatin1String(" | ")).toStdString());
    EXPECT_EQ(asked, 2);

    const int handed_out = lists_handed_out;
    EXPECT_FALSE(enumerate().has_value());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(lists_handed_out, handed_out);
}

INSTANTIATE_TEST_SUITE_P(links, device_manager_retry_test,
                         ::testing::Values(int(communication::link_usb), int(communication::link_ethernet)),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == communication::link_usb ? "usb" : "ethernet");
                         });

// A port and an address that never answer, enumerated run after run as the
// idle link does about once a second: 60 runs stand for a minute. Each gets
// its first probe, one at the next run and three more after growing waits,
// and is then left alone; a new port in the list is probed, the silent one
// is not.
TEST(device_manager_enumeration, a_port_and_an_address_that_never_answer_are_probed_a_few_times_then_left_alone)
{
    const peer_handler silent = [](const QByteArray &) { return std::vector<peer_action>{}; };
    auto silent_port = scripted_peer::on_pty(silent);
    auto silent_address = scripted_peer::on_tcp("127.0.0.1", 0, silent);
    ASSERT_TRUE(silent_port && silent_address);
    discovery_counter discovery;
    endpoints_scope scope(loopback_endpoints(silent_address->port(), discovery.port()));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(silent_port->slave_path());
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 1; }, watchdog_ms));
    const auto queries = [](const scripted_peer &peer) { return int(peer.received().count("*IDN?\r")); };
    const auto enumerate = [&manager] { run_in_link_thread([&] { return manager.enumerate_devices(); }); };

    std::vector<int> probed_in_runs;
    for (int run = 0; run < 60; ++run) {
        const int before = queries(*silent_port);
        enumerate();
        if (queries(*silent_port) > before)
            probed_in_runs.push_back(run);
    }
    EXPECT_EQ(probed_in_runs, (std::vector<int>{0, 1, 3, 7, 15}));
    EXPECT_EQ(silent_address->connection_count(), probe_replies::unanswered_probe_limit);
    EXPECT_EQ(queries(*silent_address), probe_replies::unanswered_probe_limit);

    auto newcomer = scripted_peer::on_pty(silent);
    ASSERT_NE(newcomer, nullptr);
    manager.transport().serial_driver().add_listed_port_for_tests(newcomer->slave_path());
    enumerate();
    EXPECT_EQ(queries(*newcomer), 1);
    EXPECT_EQ(queries(*silent_port), probe_replies::unanswered_probe_limit);
}

// A board that is no instrument resets when a probe closes its port (the
// DTR drop): it leaves the list and enumerates again three runs later.
// Beside it a port that never answers stays listed. Each gets its probes
// once, at the same growing waits, however often the list changes; a board
// that was away for longer than a minute comes back as a new one.
TEST(device_manager_enumeration, a_board_that_leaves_after_each_probe_keeps_the_probes_it_used)
{
    const peer_handler silent = [](const QByteArray &) { return std::vector<peer_action>{}; };
    auto board = scripted_peer::on_pty(silent);
    auto steady = scripted_peer::on_pty(silent);
    ASSERT_TRUE(board && steady);
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    usb_driver &ports = manager.transport().serial_driver();
    ports.add_listed_port_for_tests(steady->slave_path());
    ports.add_listed_port_for_tests(board->slave_path());
    const auto queries = [](const scripted_peer &peer) { return int(peer.received().count("*IDN?\r")); };
    const auto enumerate = [&manager] { run_in_link_thread([&] { return manager.enumerate_devices(); }); };

    std::vector<int> board_probed, steady_probed;
    int back_at = -1;
    for (int run = 0; run < 60; ++run) {
        if (run == back_at)
            ports.add_listed_port_for_tests(board->slave_path());
        const int board_before = queries(*board);
        const int steady_before = queries(*steady);
        enumerate();
        if (queries(*steady) > steady_before)
            steady_probed.push_back(run);
        if (queries(*board) > board_before) {
            board_probed.push_back(run);
            ports.remove_listed_port_for_tests(board->slave_path());
            back_at = run + 4;
        }
    }
    EXPECT_EQ(board_probed, (std::vector<int>{0, 4, 8, 12, 20}));
    EXPECT_EQ(steady_probed, (std::vector<int>{0, 1, 3, 7, 15}));

    ports.remove_listed_port_for_tests(board->slave_path());
    for (int run = 0; run <= probe_replies::away_limit; ++run)
        enumerate();
    ports.add_listed_port_for_tests(board->slave_path());
    enumerate();
    EXPECT_EQ(queries(*board), probe_replies::unanswered_probe_limit + 1);
    EXPECT_EQ(queries(*steady), probe_replies::unanswered_probe_limit);
}

// A board that is no instrument spends its probes on a port name; it is
// unplugged and within the minute the system gives the name to the next
// device (here a link that is made to name the instrument's port instead).
// That device reports other USB ids and is probed afresh; had it reported
// the board's, it would be the board back.
struct reused_name_case {
    const char *name;
    const char *next_device;
    int next_queries;
};

void PrintTo(const reused_name_case &c, std::ostream *out)
{
    *out << c.name;
}

// Entries as "kind | name | reply" lines, for messages that show them.
std::string entries_text(const QList<QStringList> &entries)
{
    QStringList lines;
    for (const QStringList &entry : entries)
        lines.append(entry.join(QLatin1String(" | ")));
    return lines.join(QLatin1Char('\n')).toStdString();
}

class device_manager_reused_name_test : public ::testing::TestWithParam<reused_name_case> {};

TEST_P(device_manager_reused_name_test, the_next_device_on_a_silent_boards_name_is_probed_only_if_it_is_another)
{
    const reused_name_case &c = GetParam();
    auto board = scripted_peer::on_pty([](const QByteArray &) { return std::vector<peer_action>{}; });
    auto instrument = scripted_peer::on_pty(instrument_handler(identity));
    ASSERT_TRUE(board && instrument);
    const QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    const QString name = dev.filePath(QStringLiteral("ttyACM95"));
    ASSERT_TRUE(QFile::link(board->slave_path(), name));
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    usb_driver &ports = manager.transport().serial_driver();
    ports.add_listed_port_for_tests(name, QStringLiteral("1a86:7523:"));
    const auto enumerate = [&manager] { return run_in_link_thread([&] { return manager.enumerate_devices(); }); };
    for (int run = 0; run < 20; ++run)
        enumerate();
    ASSERT_EQ(board->received().count("*IDN?\r"), probe_replies::unanswered_probe_limit);

    ports.remove_listed_port_for_tests(name);
    for (int run = 0; run < 10; ++run)
        enumerate();
    ASSERT_TRUE(QFile::remove(name) && QFile::link(instrument->slave_path(), name));
    ports.add_listed_port_for_tests(name, QString::fromLatin1(c.next_device));
    std::optional<QList<QStringList>> listed;
    for (int run = 0; run < 3; ++run) {
        if (const auto changed = enumerate())
            listed = changed;
    }
    EXPECT_EQ(instrument->received().count("*IDN?\r"), c.next_queries);
    const QString reply = c.next_queries > 0 ? QString::fromUtf8(identity) : QString();
    EXPECT_EQ(entries_text(listed.value_or(no_entries)), entries_text({{"usb", name, reply}}));
    EXPECT_EQ(board->received().count("*IDN?\r"), probe_replies::unanswered_probe_limit);
}

INSTANTIATE_TEST_SUITE_P(next_devices, device_manager_reused_name_test,
                         ::testing::Values(reused_name_case{"another_device", "0483:5740:DA20110042", 1},
                                           reused_name_case{"the_board_back", "1a86:7523:", 0}),
                         [](const ::testing::TestParamInfo<reused_name_case> &info) {
                             return std::string(info.param.name);
                         });

// An instrument that booted long after its port was listed: its probes were
// spent while it was still silent. The user asking for the list gives it
// one probe more, and it is listed; a port that stays silent gets that one
// probe and is left alone again.
TEST(device_manager_enumeration, a_port_silent_until_its_probes_were_spent_is_found_when_the_user_asks_for_the_list)
{
    std::atomic<int> asked{0};
    auto late = scripted_peer::on_pty([&asked](const QByteArray &command) {
        if (command != "*IDN?" || ++asked <= probe_replies::unanswered_probe_limit)
            return std::vector<peer_action>{};
        return std::vector<peer_action>{{0, identity, false}};
    });
    auto silent = scripted_peer::on_pty([](const QByteArray &) { return std::vector<peer_action>{}; });
    ASSERT_TRUE(late && silent);
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(late->slave_path());
    manager.transport().serial_driver().add_listed_port_for_tests(silent->slave_path());
    const auto enumerate = [&manager] { return run_in_link_thread([&] { return manager.enumerate_devices(); }); };
    for (int run = 0; run < 20; ++run)
        enumerate();
    ASSERT_EQ(asked, probe_replies::unanswered_probe_limit);

    run_in_link_thread([&] {
        manager.probe_silent_ports_again();
        return true;
    });
    EXPECT_EQ(entries_text(enumerate().value_or(no_entries)),
              entries_text({{"usb", late->slave_path(), QString::fromUtf8(identity)},
                            {"usb", silent->slave_path(), QString()}}));
    for (int run = 0; run < 20; ++run)
        enumerate();
    EXPECT_EQ(asked, probe_replies::unanswered_probe_limit + 1);
    EXPECT_EQ(silent->received().count("*IDN?\r"), probe_replies::unanswered_probe_limit + 1);
}

// Opens a pseudo-terminal's slave side as another program would, for its
// line settings.
class terminal_settings {
public:
    explicit terminal_settings(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~terminal_settings()
    {
        if (fd >= 0)
            ::close(fd);
    }
    std::optional<termios> read() const
    {
        termios settings{};
        if (fd < 0 || tcgetattr(fd, &settings) != 0)
            return std::nullopt;
        return settings;
    }
    bool write(const termios &settings) const { return fd >= 0 && tcsetattr(fd, TCSANOW, &settings) == 0; }

private:
    int fd;
};

// What a terminal program leaves on a port: line-at-a-time input, output
// processing, two stop bits and RTS/CTS flow control.
termios cooked_settings(termios settings)
{
    settings.c_lflag |= ICANON | ISIG | IEXTEN;
    settings.c_lflag &= ~tcflag_t(ECHO);
    settings.c_oflag |= OPOST | ONLCR;
    settings.c_iflag |= ICRNL | IXON;
    settings.c_cflag |= CSTOPB | CRTSCTS;
    return settings;
}

// A probe puts a free port into raw mode for its question; the next program
// that opens the port (a terminal on a board that is no instrument) finds
// it as it was before.
TEST(device_manager_usb, a_probe_leaves_a_free_port_as_it_found_it)
{
    auto board = scripted_peer::on_pty([](const QByteArray &) { return std::vector<peer_action>{}; });
    ASSERT_NE(board, nullptr);
    std::optional<termios> before;
    {
        const terminal_settings terminal(board->slave_path());
        const std::optional<termios> found = terminal.read();
        ASSERT_TRUE(found);
        ASSERT_TRUE(terminal.write(cooked_settings(*found)));
        before = terminal.read();
        ASSERT_TRUE(before);
    }
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(board->slave_path());
    run_in_link_thread([&] { return manager.enumerate_devices(); });
    ASSERT_EQ(board->received(), QByteArray("*IDN?\r"));

    const std::optional<termios> after = terminal_settings(board->slave_path()).read();
    ASSERT_TRUE(after);
    EXPECT_EQ(flags_of(*after), flags_of(*before));
    EXPECT_EQ(after->c_cc[VMIN], before->c_cc[VMIN]);
    EXPECT_EQ(after->c_cc[VTIME], before->c_cc[VTIME]);
}

// Whether a path was opened (or, watching for IN_CLOSE, closed) since the
// watch began: the kernel's events on it (inotify), read without waiting.
class path_watch {
public:
    explicit path_watch(const QByteArray &path, uint32_t events = IN_OPEN) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0 && inotify_add_watch(fd, path.constData(), events) < 0) {
            close(fd);
            fd = -1;
        }
    }
    explicit path_watch(const QString &path, uint32_t events = IN_OPEN) : path_watch(QFile::encodeName(path), events) {}
    ~path_watch()
    {
        if (fd >= 0)
            close(fd);
    }
    path_watch(const path_watch &) = delete;
    path_watch &operator=(const path_watch &) = delete;
    bool valid() const { return fd >= 0; }
    bool seen()
    {
        alignas(inotify_event) char events[4096];
        while (read(fd, events, sizeof events) > 0)
            happened = true;
        return happened;
    }

private:
    int fd;
    std::atomic<bool> happened{false};
};

// A connect request ends the probing of the ports at once, whatever step
// the probe of a port is at: raised before the run, during the walk for the
// port's holders (the lock file named after the port, a FIFO here, holds the
// walk until the request is raised), as the port opens, or once the first
// of two ports has been asked. Each port has a lock file of no live holder,
// which its walk reads. A port the request found unprobed is not walked for
// nor opened, one it found in its walk is not opened, one it found opening
// is closed with nothing written, and no port after it is walked for.
TEST(device_manager_usb, a_connect_request_ends_the_probing_at_once_at_every_step_of_a_port_probe)
{
    enum step { before_the_run, during_the_holder_walk, as_the_port_opens, after_the_first_port };
    const struct {
        const char *name;
        step at;
        bool first_walked, first_opened, first_asked;
    } cases[] = {
        {"before the run", before_the_run, false, false, false},
        {"during the holder walk", during_the_holder_walk, true, false, false},
        {"as the port opens", as_the_port_opens, true, true, false},
        {"after the first of two ports", after_the_first_port, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = scripted_peer::on_pty(instrument_handler(identity));
        auto second = scripted_peer::on_pty(instrument_handler(identity));
        ASSERT_TRUE(first && second);
        const QTemporaryDir lock_folder;
        ASSERT_TRUE(lock_folder.isValid());
        const lock_folders_for_test restored({lock_folder.path()});
        const auto lock_of = [&](const scripted_peer &port) {
            return QFile::encodeName(
                lock_folder.filePath(QStringLiteral("LCK..") + QFileInfo(port.slave_path()).fileName()));
        };
        if (c.at == during_the_holder_walk) {
            ASSERT_EQ(mkfifo(lock_of(*first).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QFile(lock_of(*first)).open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile(lock_of(*second)).open(QIODevice::WriteOnly));
        path_watch first_walks(lock_of(*first));
        path_watch second_walks(lock_of(*second));
        path_watch first_opens(first->slave_path());
        path_watch second_opens(second->slave_path());
        ASSERT_TRUE(first_walks.valid() && second_walks.valid() && first_opens.valid() && second_opens.valid());

        endpoints_scope scope(loopback_endpoints(9));
        communication_device_manager manager;
        manager.transport().serial_driver().add_listed_port_for_tests(first->slave_path());
        manager.transport().serial_driver().add_listed_port_for_tests(second->slave_path());
        std::atomic<bool> requested{c.at == before_the_run};
        const auto give_way = [&] {
            if ((c.at == as_the_port_opens && first_opens.seen())
                || (c.at == after_the_first_port && first->received().contains("*IDN?")))
                requested = true;
            return requested.load();
        };
        auto run = std::async(std::launch::async, [&] { return manager.enumerate_devices(give_way); });
        if (c.at == during_the_holder_walk) {
            // A writer opens once the walk has the lock file open for reading;
            // the walk then reads until the writer closes.
            int writer = -1;
            EXPECT_TRUE(wait_until(
                [&] { return (writer = open(lock_of(*first).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                watchdog_ms));
            requested = true;
            if (writer >= 0)
                close(writer);
        }
        ASSERT_TRUE(wait_until([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                               watchdog_ms));
        EXPECT_FALSE(run.get().has_value());
        EXPECT_EQ(first_walks.seen(), c.first_walked);
        EXPECT_EQ(first_opens.seen(), c.first_opened);
        EXPECT_EQ(first->received(), c.first_asked ? QByteArray("*IDN?\r") : QByteArray());
        EXPECT_FALSE(second_walks.seen());
        EXPECT_FALSE(second_opens.seen());
        EXPECT_TRUE(second->received().isEmpty()) << second->received().toStdString();
    }
}

// A connect request that comes in the pause after a probe, once the port
// has answered and been closed again, ends the run; the reply read is kept:
// the next run lists the instrument without asking it again.
TEST(device_manager_usb, a_reply_read_before_a_connect_request_ends_the_run_is_kept)
{
    auto instrument = scripted_peer::on_pty(instrument_handler(identity));
    ASSERT_TRUE(instrument);
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(instrument->slave_path());
    path_watch closes(instrument->slave_path(), IN_CLOSE);
    ASSERT_TRUE(closes.valid());
    std::atomic<bool> requested{false};
    const auto give_way = [&] {
        if (instrument->received().contains("*IDN?") && closes.seen())
            requested = true;
        return requested.load();
    };
    auto cut = std::async(std::launch::async, [&] { return manager.enumerate_devices(give_way); });
    ASSERT_TRUE(wait_until([&] { return cut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                           watchdog_ms));
    EXPECT_FALSE(cut.get().has_value());
    ASSERT_TRUE(requested);

    const std::optional<QList<QStringList>> next = run_in_link_thread([&] { return manager.enumerate_devices(); });
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, (QList<QStringList>{{"usb", instrument->slave_path(), QString::fromLatin1(identity)}}));
    EXPECT_EQ(instrument->received(), QByteArray("*IDN?\r"));
}

// An address whose discovery answer differs every time (a counter in it)
// looks like another instrument at each batch; a run still ends, having
// probed it once.
TEST(device_manager_enumeration, a_run_probes_an_address_once_however_its_answer_changes)
{
    auto silent = scripted_peer::on_tcp("127.0.0.1", 0, [](const QByteArray &) { return std::vector<peer_action>{}; });
    ASSERT_NE(silent, nullptr);
    discovery_counter discovery;
    discovery.numbered = true;
    endpoints_scope scope(loopback_endpoints(silent->port(), discovery.port()));
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 1; }, watchdog_ms));

    hang_watchdog watchdog("a run of probes");
    run_in_link_thread([&] { return manager.enumerate_devices(); });
    EXPECT_EQ(silent->connection_count(), 1);
    EXPECT_GT(discovery.finds, 1);
}

// Another program holds the port: one that has it open (a terminal program
// on a board that is no instrument), or one that announced it in a lock
// file. The probe neither opens it nor writes to it; the port is listed
// without a reply and probed once the holder has let go.
struct holder_case {
    const char *name;
    bool lock_file;
};

class device_manager_held_port_test : public ::testing::TestWithParam<holder_case> {};

TEST_P(device_manager_held_port_test, a_port_another_program_holds_is_listed_unprobed_until_it_is_let_go)
{
    auto instrument = scripted_peer::on_pty(instrument_handler(identity));
    ASSERT_NE(instrument, nullptr);
    const QString path = instrument->slave_path();
    // The lock file goes with the test's own folder however the test ends,
    // a kill included: none is left to hold the number for the next
    // pseudo-terminal that gets it.
    const QTemporaryDir lock_folder;
    ASSERT_TRUE(lock_folder.isValid());
    const lock_folders_for_test restored({lock_folder.path()});
    const QString lock_path = lock_folder.filePath(QStringLiteral("LCK..") + QFileInfo(path).fileName());
    parent_bound_process holder;
    if (GetParam().lock_file) {
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(holder.waitForStarted());
        QFile lock(lock_path);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(qint64(holder.processId())).rightJustified(10, ' ') + '\n');
    } else {
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec sleep 60 < \"$0\""), path});
        ASSERT_TRUE(holder.waitForStarted());
        const QString held = QStringLiteral("/proc/%1/fd/0").arg(holder.processId());
        ASSERT_TRUE(wait_until([&] { return QFile::symLinkTarget(held) == path; }, watchdog_ms));
    }
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(path);
    const auto listed_reply = [&] {
        const QList<QStringList> entries = run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries);
        for (const QStringList &entry : entries) {
            if (entry.value(1) == path)
                return std::optional<QString>(entry.value(2));
        }
        return std::optional<QString>();
    };

    EXPECT_EQ(listed_reply(), QString());
    for (int run = 1; run < 8; ++run)
        listed_reply();
    EXPECT_TRUE(instrument->received().isEmpty()) << instrument->received().toStdString();

    holder.kill();
    holder.waitForFinished();
    QFile::remove(lock_path);
    // Free now, it is probed and listed. On a loaded machine the reply may
    // come after the probe has stopped reading; a later probe takes it.
    std::optional<QString> reply;
    for (int run = 0; run < 16 && reply != QString::fromUtf8(identity); ++run) {
        if (const std::optional<QString> listed = listed_reply())
            reply = listed;
    }
    EXPECT_EQ(reply, QString::fromUtf8(identity));
    EXPECT_TRUE(instrument->received().startsWith("*IDN?\r")) << instrument->received().toStdString();
}

INSTANTIATE_TEST_SUITE_P(holders, device_manager_held_port_test,
                         ::testing::Values(holder_case{"open_in_another_program", false},
                                           holder_case{"named_in_a_lock_file", true}),
                         [](const ::testing::TestParamInfo<holder_case> &info) { return std::string(info.param.name); });

// On a server of thousands of processes the walk for the holders of the
// port a probe is about to open takes seconds. A connect request that comes
// during it ends the walk before the next process, and the port is neither
// opened nor asked.
TEST(device_manager_usb, a_connect_request_during_the_walk_through_the_processes_ends_it_at_once)
{
    auto instrument = scripted_peer::on_pty(instrument_handler(identity));
    ASSERT_NE(instrument, nullptr);
    const QTemporaryDir no_lock_files;
    ASSERT_TRUE(no_lock_files.isValid());
    const lock_folders_for_test restored({no_lock_files.path()});
    fake_process_table table(1000);
    ASSERT_TRUE(table.valid());
    process_walk_watch walk(table);
    path_watch opens(instrument->slave_path());
    ASSERT_TRUE(walk.valid() && opens.valid());
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(instrument->slave_path());

    // The request comes as the walk looks into its 101st process.
    constexpr int request_at = 100;
    bool requested = false;
    const auto give_way = [&] {
        const std::vector<int> &visited = walk.visited();
        requested = requested || std::find(visited.begin(), visited.end(), request_at) != visited.end();
        return requested;
    };
    auto run = std::async(std::launch::async, [&] { return manager.enumerate_devices(give_way); });
    ASSERT_TRUE(
        wait_until([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, watchdog_ms));
    EXPECT_FALSE(run.get().has_value());
    EXPECT_TRUE(requested);
    EXPECT_EQ(walk.visited_after(request_at), 0);
    EXPECT_FALSE(opens.seen());
    EXPECT_TRUE(instrument->received().isEmpty()) << instrument->received().toStdString();
}

// A probe costs seconds: an address whose discovery answer stays the same
// keeps the reply of its probe, also when the port list changes; a changed
// answer is probed again (here the instrument gives the same identity, so
// the list stays as it was).
TEST(device_manager_enumeration, a_known_address_is_probed_again_only_when_its_answer_changes)
{
    const QByteArray network_identity = "Lockin VA2041 Ver:2.0 SN:VA20410007\r";
    auto network = scripted_peer::on_tcp("127.0.0.1", 0, instrument_handler(network_identity));
    auto silent = scripted_peer::on_pty([](const QByteArray &) { return std::vector<peer_action>{}; });
    ASSERT_TRUE(network && silent);
    discovery_counter discovery;
    discovery.answer = network_identity;
    endpoints_scope scope(loopback_endpoints(network->port(), discovery.port()));
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return !manager.transport().list_devices(1).isEmpty(); }, watchdog_ms));
    const QStringList entry{QStringLiteral("ethernet"), QStringLiteral("127.0.0.1"), QString::fromUtf8(network_identity)};
    EXPECT_TRUE(run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries).contains(entry));
    EXPECT_EQ(network->connection_count(), 1);

    manager.transport().serial_driver().add_listed_port_for_tests(silent->slave_path());
    EXPECT_TRUE(run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries).contains(entry));
    EXPECT_EQ(network->connection_count(), 1);

    discovery.answer = "Lockin VA2041 Ver:2.1 SN:VA20410007\r";
    const int finds = discovery.finds;
    ASSERT_TRUE(wait_until([&] { return discovery.finds > finds + 1; }, watchdog_ms));
    EXPECT_FALSE(run_in_link_thread([&] { return manager.enumerate_devices(); }).has_value());
    EXPECT_EQ(network->connection_count(), 2);
}

// Instruments at 127.0.0.2..4 answer discovery and take the probe's
// connection but never answer it; the one at 127.0.0.1 is the user's
// choice. A connect requested while the first of them is probed reaches the
// chosen instrument before any further probe starts.
TEST(device_manager_enumeration, a_connect_request_does_not_wait_behind_probing)
{
    std::mutex order_lock;
    QStringList order;
    const auto note = [&](const QString &what) {
        std::lock_guard<std::mutex> locker(order_lock);
        order.append(what);
    };
    auto chosen = scripted_peer::on_tcp("127.0.0.1", 0, [&](const QByteArray &command) {
        note(QString::fromLatin1("127.0.0.1 " + command));
        return std::vector<peer_action>{};
    });
    ASSERT_NE(chosen, nullptr);
    std::vector<std::unique_ptr<scripted_peer>> others;
    std::vector<std::unique_ptr<QUdpSocket>> answerers;
    for (const char *address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        others.push_back(scripted_peer::on_tcp(address, chosen->port(), [&, address](const QByteArray &command) {
            note(QLatin1String(address) + QLatin1Char(' ') + QString::fromLatin1(command));
            return std::vector<peer_action>{};
        }));
        ASSERT_NE(others.back(), nullptr);
        answerers.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(answerers.back()->bind(QHostAddress(QLatin1String(address)), 0));
    }
    // The hub answers every "FIND" from each address, 127.0.0.1 last.
    QUdpSocket hub;
    ASSERT_TRUE(hub.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QObject::connect(&hub, &QUdpSocket::readyRead, [&] {
        while (hub.hasPendingDatagrams()) {
            const QNetworkDatagram find = hub.receiveDatagram();
            const quint16 port = static_cast<quint16>(find.senderPort());
            for (const auto &answerer : answerers)
                answerer->writeDatagram(identity, find.senderAddress(), port);
            hub.writeDatagram(identity, find.senderAddress(), port);
        }
    });
    endpoints_scope scope(loopback_endpoints(chosen->port(), hub.localPort()));

    communication_app app;
    communication_response_thread response(nullptr, communication_response_thread::default_sleep_interval_ms, &app);
    response.start();
    ASSERT_TRUE(wait_until([&] { return others[0]->connection_count() > 0; }, watchdog_ms));
    app.communication_app_connect_device_set_slot(QStringLiteral("127.0.0.1"), 1);
    ASSERT_TRUE(wait_until([&] { return chosen->received().contains("HSBI1\r"); }, watchdog_ms));

    QStringList before_connect;
    {
        std::lock_guard<std::mutex> locker(order_lock);
        before_connect = order.mid(0, order.indexOf(QStringLiteral("127.0.0.1 HSBI1")));
    }
    EXPECT_TRUE(before_connect.filter(QStringLiteral("127.0.0.3")).isEmpty()) << before_connect.join(", ").toStdString();
    EXPECT_TRUE(before_connect.filter(QStringLiteral("127.0.0.4")).isEmpty()) << before_connect.join(", ").toStdString();
}

// Answers every "FIND" with `identity` from the instrument's address,
// 127.0.0.1, and from `crowd` more addresses, 127.0.0.2 and up, that take no
// TCP connection: each of them fails its probe. The instrument answers
// first or last.
class discovery_crowd {
public:
    discovery_crowd(int crowd, bool instrument_first)
    {
        hub.bind(QHostAddress(QHostAddress::LocalHost), 0);
        for (int host = 2; host < 2 + crowd; ++host) {
            answerers.push_back(std::make_unique<QUdpSocket>());
            answerers.back()->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), 0);
        }
        QObject::connect(&hub, &QUdpSocket::readyRead, [this, instrument_first] {
            while (hub.hasPendingDatagrams()) {
                const QNetworkDatagram find = hub.receiveDatagram();
                const quint16 port = static_cast<quint16>(find.senderPort());
                if (instrument_first)
                    hub.writeDatagram(identity, find.senderAddress(), port);
                for (const auto &answerer : answerers)
                    answerer->writeDatagram(identity, find.senderAddress(), port);
                if (!instrument_first)
                    hub.writeDatagram(identity, find.senderAddress(), port);
            }
        });
    }
    quint16 port() const { return hub.localPort(); }

private:
    QUdpSocket hub;
    std::vector<std::unique_ptr<QUdpSocket>> answerers;
};

QList<QStringList> ethernet_only(QList<QStringList> entries)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QStringList &e) { return e.value(0) != QLatin1String("ethernet"); }),
                  entries.end());
    return entries;
}

const QStringList listed_instrument{QStringLiteral("ethernet"), QStringLiteral("127.0.0.1"), QString::fromUtf8(identity)};

// Answerers that name an instrument fill the address list before the
// instrument is heard. As they fail their probes they make room, and the
// same run probes and lists the instrument.
TEST(device_manager_enumeration, an_instrument_behind_a_crowd_that_fills_the_list_is_found)
{
    auto instrument = scripted_peer::on_tcp("127.0.0.1", 0, instrument_handler(identity));
    ASSERT_NE(instrument, nullptr);
    constexpr int list_limit = 4;
    discovery_crowd crowd(list_limit + 2, false);
    ethernet_driver::endpoints values = loopback_endpoints(instrument->port(), crowd.port());
    values.discovery_address_limit = list_limit;
    // The real pace: a probe closes its link sooner than a broadcast is due.
    values.discovery_interval_ms = ethernet_driver::discovery_interval_ms;
    endpoints_scope scope(values);
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == list_limit; }, watchdog_ms));
    ASSERT_FALSE(manager.transport().list_devices(1).contains(QStringLiteral("127.0.0.1")));

    const QList<QStringList> entries =
        ethernet_only(run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries));
    EXPECT_TRUE(entries.contains(listed_instrument)) << entries.size();
    EXPECT_EQ(entries.size(), list_limit);
}

// The same over Ethernet: a connect request that comes in the pause after
// the probe, once the instrument has answered and its connection was closed
// again, ends the run; the reply read is kept: the next run lists the
// instrument without connecting to it again.
TEST(device_manager_enumeration, a_reply_read_before_a_connect_request_ends_the_run_is_kept)
{
    auto instrument = scripted_peer::on_tcp("127.0.0.1", 0, instrument_handler(identity));
    ASSERT_NE(instrument, nullptr);
    discovery_counter discovery;
    endpoints_scope scope(loopback_endpoints(instrument->port(), discovery.port()));
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 1; }, watchdog_ms));
    std::atomic<bool> requested{false};
    const auto give_way = [&] {
        if (instrument->received().contains("*IDN?") && instrument->closed_by_other_end() == 1)
            requested = true;
        return requested.load();
    };
    auto cut = std::async(std::launch::async, [&] { return manager.enumerate_devices(give_way); });
    ASSERT_TRUE(wait_until([&] { return cut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                           watchdog_ms));
    EXPECT_FALSE(cut.get().has_value());
    ASSERT_TRUE(requested);

    const QList<QStringList> entries =
        ethernet_only(run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries));
    EXPECT_EQ(entries, QList<QStringList>{listed_instrument});
    EXPECT_EQ(instrument->connection_count(), 1);
    EXPECT_EQ(instrument->received(), QByteArray("*IDN?\r"));
}

// The instrument answers first and the rest refuse their probes: it is
// listed as soon as its own probe ends, before the others are probed.
TEST(device_manager_enumeration, a_found_instrument_is_listed_before_the_rest_are_probed)
{
    auto instrument = scripted_peer::on_tcp("127.0.0.1", 0, instrument_handler(identity));
    ASSERT_NE(instrument, nullptr);
    discovery_crowd crowd(3, true);
    endpoints_scope scope(loopback_endpoints(instrument->port(), crowd.port()));
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 4; }, watchdog_ms));

    QList<QList<QStringList>> shown;
    const QList<QStringList> entries = run_in_link_thread([&] {
        return manager.enumerate_devices({}, [&](const QList<QStringList> &listed) { shown.append(ethernet_only(listed)); });
    }).value_or(no_entries);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QList<QStringList>{listed_instrument});
    EXPECT_EQ(shown.last(), ethernet_only(entries));
    EXPECT_EQ(ethernet_only(entries).size(), 4);
}

// The probe reads past the stream of an instrument nobody is connected to.
TEST(device_manager_enumeration, a_streaming_instrument_is_probed_through_its_stream)
{
    auto streaming = scripted_peer::on_pty(streaming_instrument_handler());
    ASSERT_NE(streaming, nullptr);
    endpoints_scope scope(loopback_endpoints(9));
    communication_device_manager manager;
    manager.transport().serial_driver().add_listed_port_for_tests(streaming->slave_path());
    const QList<QStringList> entries =
        run_in_link_thread([&] { return manager.enumerate_devices(); }).value_or(no_entries);
    const QStringList expected{QStringLiteral("usb"), streaming->slave_path(), QString::fromUtf8(identity)};
    EXPECT_TRUE(entries.contains(expected)) << entries.size();
}

// When the last instrument has gone the enumeration says so with an empty
// list, unlike a run that found nothing changed.
TEST(device_manager_enumeration, the_last_instrument_gone_gives_an_empty_list)
{
    auto network = scripted_peer::on_tcp("127.0.0.1", 0, instrument_handler(identity));
    ASSERT_NE(network, nullptr);
    auto discovery = std::make_unique<discovery_counter>();
    endpoints_scope scope(loopback_endpoints(network->port(), discovery->port()));
    communication_device_manager manager;
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).size() == 1; }, watchdog_ms));
    const auto ethernet_entries = [&manager]() {
        std::optional<QList<QStringList>> entries = run_in_link_thread([&] { return manager.enumerate_devices(); });
        if (entries) {
            // Real USB serial devices of the machine, if any, are left out.
            entries->erase(std::remove_if(entries->begin(), entries->end(),
                                          [](const QStringList &e) { return e.value(0) != QLatin1String("ethernet"); }),
                           entries->end());
        }
        return entries;
    };
    ASSERT_EQ(ethernet_entries().value_or(no_entries).size(), 1);

    discovery.reset();
    ASSERT_TRUE(wait_until([&] { return manager.transport().list_devices(1).isEmpty(); }, watchdog_ms));
    const std::optional<QList<QStringList>> gone = ethernet_entries();
    ASSERT_TRUE(gone.has_value());
    EXPECT_TRUE(gone->isEmpty());
}

struct cut_case {
    const char *name;
    QByteArray text;
    QByteArray value;
};

TEST(json_value_cut, the_value_ends_at_its_matching_close_outside_strings)
{
    const cut_case cases[] = {
        {"object then stream", "{\"a\":1}00000004\r\n", "{\"a\":1}"},
        {"prefix dropped", "success\r{\"a\":[1,{}]}", "{\"a\":[1,{}]}"},
        {"braces inside strings", "{\"a\":\"}\",\"b\":\"\\\"}\"}x", "{\"a\":\"}\",\"b\":\"\\\"}\"}"},
        {"escaped backslash before quote", "{\"a\":\"\\\\\"}tail", "{\"a\":\"\\\\\"}"},
        {"top-level array", "[{\"a\":[]}]]", "[{\"a\":[]}]"},
        {"incomplete", "{\"a\":{\"b\":1}", ""},
        {"unterminated string", "{\"a\":\"}", ""},
        {"no value", "success\r", ""},
        {"empty", "", ""},
    };
    for (const cut_case &c : cases)
        EXPECT_EQ(cut_json_value(c.text), c.value) << c.name;
}

} // namespace
