#include "scripted_peer.h"

#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int connect_to_peer(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A stream test's reader can be starved for seconds on a loaded machine: the
// peer still delivers every byte once it reads again, instead of giving up
// on the rest of the stream.
TEST(scripted_peer_test, a_stream_reaches_a_reader_that_stalls_for_seconds_whole)
{
    auto peer = scripted_peer::on_tcp("127.0.0.1", 0, [](const QByteArray &) { return std::vector<peer_action>{}; });
    ASSERT_NE(peer, nullptr);
    const int fd = connect_to_peer(peer->port());
    ASSERT_GE(fd, 0);
    QElapsedTimer clock;
    clock.start();
    while (peer->connection_count() == 0 && clock.elapsed() < watchdog_ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(peer->connection_count(), 1);

    const QByteArray stream(8 * 1024 * 1024, 'x');
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        peer->send(stream);
        sent = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    qint64 received = 0;
    char buffer[65536];
    clock.restart();
    while (received < stream.size() && clock.elapsed() < watchdog_ms) {
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, 100) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received += n;
        } else if (sent) {
            break; // the peer has stopped sending and nothing more is on its way
        }
    }
    sender.join();
    close(fd);
    EXPECT_EQ(received, stream.size());
}
