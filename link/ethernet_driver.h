#pragma once

// Ethernet side of the link. Finds instruments by broadcasting "FIND" to UDP
// port 10000 once a second while no link is open, connects to one over TCP
// port 10001, collects what it sends and sends command lines and firmware
// bytes. The driver and its sockets live in one thread with an event loop
// (the transport gives it a thread of its own, so a busy GUI thread does not
// hold up the receive path); the link threads reach it only through the
// request operations below (queued signals) and through its state and
// buffers under receive_lock.

#include "model/loss_episode.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWaitCondition>

#include <vector>

class QTcpSocket;
class QUdpSocket;

class ethernet_driver : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 discovery_port = 10000;
    static constexpr quint16 link_port = 10001;
    static constexpr int discovery_interval_ms = 1000;
    static constexpr int connect_timeout_ms = 3000;
    // After connecting, bytes that arrive within this time are still taken.
    static constexpr int drain_after_connect_ms = 100;
    // An address is dropped after this many broadcasts without its answer.
    static constexpr int discovery_missed_limit = 3;
    // Any sender on the network can answer: only a short line of text that
    // names an instrument model counts, and at most this many addresses are
    // listed. When the list is full, an address that failed its identity
    // probe or stopped answering gives way to a new answerer; an instrument
    // that passed its probe never does.
    static constexpr int discovery_answer_max_bytes = 256;
    static constexpr int discovery_address_limit = 32;
    // Answerers that failed their probe are remembered (at most this many)
    // while they keep answering, so that one pushed out of the list does
    // not come back as a new answerer and take the room again.
    static constexpr int discovery_failed_memory_limit = 1024;
    // Past this many untaken bytes the oldest are dropped, only as many as
    // the new ones need: the newest receive_bound bytes stay.
    static constexpr int receive_bound = 32 * 1024 * 1024;
    // Takes in a row that found nothing dropped end a loss episode (about
    // half a second at the sample thread's pace).
    static constexpr int loss_clean_takes = 25;
    // take_received waits this long so that a take gathers what arrives
    // meanwhile rather than a few bytes at a time.
    static constexpr int take_pause_ms = 20;

    // An address that answered discovery, and what it answered.
    struct discovery_answer {
        QString address;
        QByteArray answer;
        bool operator==(const discovery_answer &other) const
        {
            return address == other.address && answer == other.answer;
        }
    };

    // Values of tcp_state().
    enum : qint32 { tcp_connecting = 0, tcp_unconnected = 1, tcp_connected = 2 };

    // Test seam: where discovery and the link go, read by every driver made
    // afterwards. Tests point it at loopback so no packet leaves the host;
    // a smaller address list lets a few answerers crowd it.
    struct endpoints {
        QHostAddress discovery_address{QHostAddress::Broadcast};
        quint16 discovery_port = ethernet_driver::discovery_port;
        quint16 link_port = ethernet_driver::link_port;
        int discovery_interval_ms = ethernet_driver::discovery_interval_ms;
        int discovery_address_limit = ethernet_driver::discovery_address_limit;
    };
    static void set_endpoints_for_tests(const endpoints &overrides);
    static endpoints current_endpoints();

    explicit ethernet_driver(QObject *parent = nullptr);
    ~ethernet_driver() override;

    // Called from the link threads; none of them waits on the network.
    void request_broadcast(bool on);
    qint32 tcp_state() const;
    bool request_connect(const QString &address, uint buffer_size);
    void request_disconnect();
    // False when no connection is there (or being made) to send on.
    bool queue_text(const QString &text);
    bool queue_bytes(const QByteArray &bytes);
    // Everything received and not taken yet; after the peer closed the
    // link, what it sent before. With nothing received yet on a connected
    // link it first waits up to first_byte_wait_ms for the first bytes, as a
    // serial read does.
    QByteArray take_received(int first_byte_wait_ms = 0);
    // Bytes received and not taken yet.
    int pending_bytes() const;
    // Bytes dropped past the bound since the driver was made.
    qint64 dropped_bytes() const;
    // Ends every first-byte wait in progress and every later one at once
    // (shut-down).
    void interrupt_waits();
    QStringList discovered_list() const;
    // The same addresses with their latest answers, in the same order: a
    // changed answer is another instrument at the same address.
    QList<discovery_answer> discovered_answers() const;
    // True for a datagram that looks like an instrument's discovery answer.
    static bool is_discovery_answer(const QByteArray &datagram);
    // The outcome of the identity probe of an address that gave `answer`:
    // decides which entries give way when the list is full.
    void note_probe(const discovery_answer &answer, bool passed);
    // True once the peer closed or broke the connected link; cleared by the
    // next connect request.
    bool connection_lost() const;

signals:
    void broadcast_switch_singal(bool on);
    void connect_signal(QString ip_address, uint ethernet_buffer_size);
    void disconnect_signal();
    void send_data_signal(QByteArray send_data);

private slots:
    void broadcast_switch_slot(bool on);
    void ethernet_connect_slot(QString ip_address, uint ethernet_buffer_size);
    void ethernet_disconnect_slot();
    void ethernet_send_slot(QByteArray send_data);
    void udp_discover_recv_slot();
    void ethernet_read_slot();

private:
    // What the GUI thread knows of the socket's attempt; tcp_link_state is
    // what the link threads see.
    enum class socket_phase { idle, connecting, draining, connected };

    enum class probe_outcome { unprobed, passed, failed };

    struct discovered_entry {
        discovery_answer answer;
        int missed = 0;
        probe_outcome probe = probe_outcome::unprobed;
    };

    // An answerer that failed its probe, listed or not.
    struct failed_answerer {
        QByteArray answer;
        int missed = 0;
    };

    void discovery_tick();
    void send_find();
    // True when the list changed.
    bool take_answer(const QString &address, const QByteArray &answer);
    // The entry a new answerer may replace in a full list, or end().
    std::vector<discovered_entry>::iterator entry_giving_way();
    void apply_probe(const discovery_answer &answer, bool passed);
    void publish_addresses();
    void socket_connected();
    void socket_failed();
    void drain_finished();
    // A settled "unconnected" drops the untaken bytes unless told to keep them.
    void set_settled_state(qint32 state, bool keep_received = false);
    // Under receive_lock: empties the receive buffer.
    void clear_received();
    // Under receive_lock: makes room for `incoming` new bytes within the bound.
    void drop_oldest_for(int incoming);

    mutable QMutex receive_lock;
    // Woken when bytes arrive, the link settles or the waits are interrupted.
    QWaitCondition receive_change;
    bool waits_interrupted = false;
    qint32 tcp_link_state = tcp_unconnected;
    // Connect requests emitted and not yet handled: while one is pending, the
    // state stays "connecting" whatever an earlier connection reports.
    int pending_connects = 0;
    bool lost = false;
    QTcpSocket *tcp_socket = nullptr;
    // The untaken bytes are receive_data from drop_offset on: the oldest
    // leave by moving the offset, and the array is compacted only once the
    // dropped part is the larger, so a drop never moves the whole buffer.
    QByteArray receive_data;
    int drop_offset = 0;
    // Drops past the bound: logged once per episode, not once per take.
    loss_episode receive_loss{loss_clean_takes};
    QUdpSocket *udp_socket = nullptr;
    QTimer discovery_timer;
    QList<discovery_answer> discovered_addresses;

    // GUI thread only.
    endpoints targets;
    QElapsedTimer since_last_tick;
    socket_phase phase = socket_phase::idle;
    uint requested_buffer_size = 0;
    QTimer connect_timer;
    QTimer drain_timer;
    std::vector<discovered_entry> discovered;
    QHash<QString, failed_answerer> failed_answerers;
};
