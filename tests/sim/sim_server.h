#pragma once

// Serves the simulated instrument on a pseudo-terminal, TCP and UDP
// discovery, and takes fault requests as lines on standard input.

#include "tests/sim/sim_profile.h"
#include "tests/sim/sim_session.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

struct sim_server_options {
    QHostAddress bind_address = QHostAddress::LocalHost;
    quint16 tcp_port = 10001;
    quint16 udp_port = 10000;
    bool pty = true;
    bool second_instrument = false; // a second peer answers "FIND" from 127.0.0.2
    // Another instrument of the model (the second's serial number) has taken
    // the first one's place on the network: discovery and new TCP links answer as it.
    bool swapped = false;
    bool echo_commands = false;     // prints "received <line>" for every command line
};

class sim_server : public QObject {
    Q_OBJECT
public:
    sim_server(const sim_profile& profile, const sim_server_options& options,
               const sim_session_options& session_options, const sim_session_faults& faults);
    ~sim_server() override;

    // Prints "pty <path>", "tcp <address> <port>", "udp <address> <port>" and
    // "ready"; false when a transport cannot be opened.
    bool start();
    // Applies one control line ("close", "stall 500", "apply *PID1,6,0.5",
    // ...); false when unknown or when a session refuses the command.
    bool control(const QString& line);

private:
    void accept_tcp();
    void answer_discovery();
    bool open_pty();
    void close_pty();
    void read_pty();
    void flush_pty();
    void read_control();
    void tick();
    // Demodulator records the open links have dropped so far.
    qint64 dropped_records();
    // Of those, the ones a reader of the time stamps can count for sure.
    qint64 countable_drops();
    // "drop 49 49": the gaps of the records each open link drops next.
    bool drop_pattern(const QStringList& gap_words);
    template <typename F>
    void for_each_session(F f);
    // The session's report of received lines, empty unless they are echoed.
    std::function<void(const QByteArray&)> line_echo() const;

    const sim_profile& profile_;
    sim_server_options options_;
    sim_session_options session_options_;
    sim_session_faults faults_;

    std::vector<std::unique_ptr<QTcpServer>> tcp_servers_;
    std::map<QTcpSocket*, std::unique_ptr<sim_session>> tcp_sessions_;
    QUdpSocket* udp_socket_ = nullptr;
    QUdpSocket* second_udp_socket_ = nullptr;

    int pty_master_ = -1;
    int pty_slave_ = -1; // held open so the terminal outlives each client
    QByteArray pty_pending_;
    QSocketNotifier* pty_read_notifier_ = nullptr;
    QSocketNotifier* pty_write_notifier_ = nullptr;
    std::unique_ptr<sim_session> pty_session_;

    QSocketNotifier* control_notifier_ = nullptr;
    QByteArray control_input_;
    QTimer tick_timer_;
    QElapsedTimer clock_;
    qint64 last_tick_ms_ = 0;
};
