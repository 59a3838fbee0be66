#pragma once

// A stand-in instrument for link tests: a pseudo-terminal master or a TCP
// listener on a loopback address, served by its own thread. Each command
// line it receives (ended by "\r") goes to a handler whose answer is written
// back, piece by piece with optional pauses. Everything received is kept.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct peer_action {
    int delay_ms = 0;
    QByteArray bytes;
    // Closes the connection (TCP) or the master side (pseudo-terminal) after
    // the bytes.
    bool hang_up = false;
};

using peer_handler = std::function<std::vector<peer_action>(const QByteArray &command)>;

// Answers "*IDN?" with the given identity line and "JSON" with the text.
peer_handler instrument_handler(const QByteArray &identity, const QByteArray &json = QByteArray());

class scripted_peer {
public:
    // A pseudo-terminal; its slave path is what the driver opens.
    static std::unique_ptr<scripted_peer> on_pty(peer_handler handler);
    // A TCP listener on address:port (port 0: any free port).
    static std::unique_ptr<scripted_peer> on_tcp(const char *address, quint16 port, peer_handler handler);
    ~scripted_peer();

    QString slave_path() const { return pty_path; }
    quint16 port() const { return listen_port; }
    QByteArray received() const;
    int connection_count() const { return connections; }
    // TCP connections the other end closed.
    int closed_by_other_end() const { return closed_by_peer; }
    // Writes unsolicited bytes (a stream) to the current connection.
    void send(const QByteArray &bytes);
    // Pseudo-terminal: closes the master, so the slave side hangs up.
    void hang_up();

private:
    scripted_peer() = default;
    void start();
    void serve();
    void serve_connection(int fd);
    bool write_all(int fd, const QByteArray &bytes);
    void close_connection();

    peer_handler handler;
    QString pty_path;
    quint16 listen_port = 0;
    int listen_fd = -1;
    int stop_fd = -1;
    mutable std::mutex lock;
    int connection_fd = -1;
    bool is_pty = false;
    QByteArray log;
    std::atomic<int> connections{0};
    std::atomic<int> closed_by_peer{0};
    std::atomic<bool> stopping{false};
    std::thread worker;
};
