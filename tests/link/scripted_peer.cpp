/*
 * A worker thread plays the instrument's end of a pseudo-terminal or TCP link: it logs incoming
 * bytes, cuts them into commands at carriage returns and carries out the actions the handler
 * returns. Test threads may send, hang up or read the log meanwhile, so the connection descriptor
 * and the log are used under one mutex once the worker runs. A TCP peer serves one connection at a
 * time and then accepts the next, while a pseudo-terminal peer has a single master for its whole
 * life. An eventfd wakes the worker's polls when the peer is destroyed.
 */
#include "scripted_peer.h"

#include "tests/common/hang_watchdog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

peer_handler instrument_handler(const QByteArray &identity, const QByteArray &json)
{
    // The texts are captured by value because the handler outlives this call. Commands arrive
    // without their carriage return and must match exactly; others get an empty list and so no
    // reply.
    return [identity, json](const QByteArray &command) -> std::vector<peer_action> {
        if (command == "*IDN?")
            return {{0, identity, false}};
        if (command == "JSON")
            return {{0, json, false}};
        return {};
    };
}

std::unique_ptr<scripted_peer> scripted_peer::on_pty(peer_handler handler)
{
    std::unique_ptr<scripted_peer> peer(new scripted_peer);
    peer->handler = std::move(handler);
    peer->is_pty = true;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return nullptr;
    // ptsname() returns a static buffer that a later call may overwrite, so the path is copied at
    // once.
    peer->pty_path = QString::fromLocal8Bit(ptsname(master));
    peer->connection_fd = master;
    peer->start();
    return peer;
}

std::unique_ptr<scripted_peer> scripted_peer::on_tcp(const char *address, quint16 port, peer_handler handler)
{
    std::unique_ptr<scripted_peer> peer(new scripted_peer);
    peer->handler = std::move(handler);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // Lets a test bind a fixed port again soon after an earlier peer used it, while old
    // connections linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, address, &where.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 || listen(fd, 4) != 0) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    socklen_t length = sizeof where;
    // With port 0 the kernel picks a free port, and only this call tells which one.
    getsockname(fd, reinterpret_cast<sockaddr *>(&where), &length);
    peer->listen_port = ntohs(where.sin_port);
    peer->listen_fd = fd;
    peer->start();
    return peer;
}

scripted_peer::~scripted_peer()
{
    // Set the flag before the wake-up, so that the woken worker sees it. The eventfd is never read
    // and stays readable, which ends later polls at once too. The descriptors are closed only
    // after the join, since the worker still polls them until then.
    stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stop_fd, &one, sizeof one);
    if (worker.joinable())
        worker.join();
    close_connection();
    if (listen_fd >= 0)
        close(listen_fd);
    close(stop_fd);
}

void scripted_peer::start()
{
    // The eventfd must exist before the thread starts, because the worker polls it.
    stop_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    worker = std::thread([this] { serve(); });
}

QByteArray scripted_peer::received() const
{
    std::lock_guard<std::mutex> guard(lock);
    return log;
}

// Both callers hold the mutex, so a full buffer also blocks received() and close_connection()
// while this waits. The descriptor is non-blocking and may take only part: if 65536 of 100000
// bytes go out, the loop continues at offset 65536. A descriptor of -1 gives false.
bool scripted_peer::write_all(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // A reader may be starved for seconds on a loaded machine: wait for
        // room as long as only a hang would take, or until the test stops.
        pollfd watch[2] = {{fd, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
        if (poll(watch, 2, watchdog_ms) <= 0 || (watch[1].revents & POLLIN))
            return false;
    }
    return fd >= 0;
}

void scripted_peer::send(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> guard(lock);
    write_all(connection_fd, bytes);
}

void scripted_peer::close_connection()
{
    std::lock_guard<std::mutex> guard(lock);
    if (connection_fd >= 0)
        close(connection_fd);
    // The value -1 tells the worker that the connection is gone: serve_connection() returns, and a
    // TCP peer goes back to accepting.
    connection_fd = -1;
}

void scripted_peer::hang_up()
{
    close_connection();
}

void scripted_peer::serve()
{
    while (!stopping) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> guard(lock);
            fd = connection_fd;
        }
        // A closed master is not reopened, so the worker just idles until the peer is destroyed.
        if (fd < 0 && is_pty) {
            pollfd watch{stop_fd, POLLIN, 0};
            poll(&watch, 1, 50);
            continue;
        }
        if (fd < 0) {
            pollfd watch[2] = {{listen_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
            if (poll(watch, 2, 50) > 0 && (watch[0].revents & POLLIN)) {
                const int accepted = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (accepted >= 0) {
                    std::lock_guard<std::mutex> guard(lock);
                    connection_fd = accepted;
                    ++connections;
                }
            }
            continue;
        }
        serve_connection(fd);
    }
}

// Serves one connection until it ends, the peer hangs up or the test stops.
void scripted_peer::serve_connection(int fd)
{
    // Local to the connection, so half a command left at its end does not run into the first
    // command of the next.
    QByteArray pending;
    while (!stopping) {
        pollfd watch[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        if (poll(watch, 2, 50) <= 0)
            continue;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Another thread may have hung up during the poll. Polling a closed descriptor returns
            // at once with POLLNVAL, so control gets here without waiting for data.
            if (connection_fd != fd)
                return;
        }
        // Input is tested before hang-up, so bytes that arrived ahead of a hang-up are still read.
        // The short sleep keeps the loop from spinning, as poll() returns immediately while the
        // hang-up lasts.
        if (!(watch[0].revents & POLLIN)) {
            // A pseudo-terminal master reports a hang-up while no slave is open.
            if (watch[0].revents & (POLLHUP | POLLERR))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            // Zero bytes on TCP mean the other side closed in an orderly way. A pseudo-terminal
            // keeps its master, since a slave may be opened again.
            if (n == 0 && !is_pty) {
                ++closed_by_peer;
                close_connection();
                return;
            }
            continue;
        }
        pending.append(buffer, static_cast<int>(n));
        {
            std::lock_guard<std::mutex> guard(lock);
            log.append(buffer, static_cast<int>(n));
        }
        int end = 0;
        // One read may hold several commands or part of one: after "*IDN?\rJS" the first is
        // handled and "JS" waits for its carriage return.
        while ((end = pending.indexOf('\r')) >= 0) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            // The handler runs on the worker thread without the mutex, so it may call received()
            // itself. The delay also passes unlocked; if the connection is closed meanwhile, the
            // write finds -1 and sends nothing.
            for (const peer_action &action : handler(command)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(action.delay_ms));
                std::lock_guard<std::mutex> guard(lock);
                write_all(connection_fd, action.bytes);
                if (action.hang_up) {
                    // Closed in place because the mutex is already held; close_connection() would
                    // lock it a second time and deadlock.
                    close(connection_fd);
                    connection_fd = -1;
                }
            }
        }
    }
}
