#include "link/ethernet_driver.h"

#include "model/app_log.h"
#include "model/instrument_identity.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <exception>

namespace {

QMutex &endpoints_lock()
{
    static QMutex lock;
    return lock;
}

ethernet_driver::endpoints &shared_endpoints()
{
    static ethernet_driver::endpoints values;
    return values;
}

} // namespace

void ethernet_driver::set_endpoints_for_tests(const endpoints &overrides)
{
    QMutexLocker locker(&endpoints_lock());
    shared_endpoints() = overrides;
}

ethernet_driver::endpoints ethernet_driver::current_endpoints()
{
    QMutexLocker locker(&endpoints_lock());
    return shared_endpoints();
}

ethernet_driver::ethernet_driver(QObject *parent)
    : QObject(parent)
    , tcp_socket(new QTcpSocket(this))
    , udp_socket(new QUdpSocket(this))
    , discovery_timer(this)
    , targets(current_endpoints())
    , connect_timer(this)
    , drain_timer(this)
{
    tcp_socket->setPauseMode(QAbstractSocket::PauseNever);
    tcp_socket->setProxy(QNetworkProxy::NoProxy);

    connect(this, &ethernet_driver::broadcast_switch_singal, this, &ethernet_driver::broadcast_switch_slot);
    connect(this, &ethernet_driver::connect_signal, this, &ethernet_driver::ethernet_connect_slot);
    connect(this, &ethernet_driver::disconnect_signal, this, &ethernet_driver::ethernet_disconnect_slot);
    connect(this, &ethernet_driver::send_data_signal, this, &ethernet_driver::ethernet_send_slot);
    connect(udp_socket, &QUdpSocket::readyRead, this, &ethernet_driver::udp_discover_recv_slot);

    connect(tcp_socket, &QTcpSocket::connected, this, &ethernet_driver::socket_connected);
    connect(tcp_socket, &QTcpSocket::errorOccurred, this, &ethernet_driver::socket_failed);
    connect(tcp_socket, &QTcpSocket::disconnected, this, &ethernet_driver::socket_failed);
    connect(tcp_socket, &QTcpSocket::readyRead, this, &ethernet_driver::ethernet_read_slot);

    connect_timer.setSingleShot(true);
    connect(&connect_timer, &QTimer::timeout, this, &ethernet_driver::socket_failed);
    drain_timer.setSingleShot(true);
    connect(&drain_timer, &QTimer::timeout, this, &ethernet_driver::drain_finished);

    discovery_timer.setInterval(targets.discovery_interval_ms);
    since_last_tick.start();
    connect(&discovery_timer, &QTimer::timeout, this, &ethernet_driver::discovery_tick);
    // Started by the thread that serves the driver (the transport moves it
    // to its own): a timer running while the driver moves would be
    // re-registered through an event that a thread ending at once never sees.
    QMetaObject::invokeMethod(this, [this] { discovery_timer.start(); }, Qt::QueuedConnection);
}

ethernet_driver::~ethernet_driver()
{
    qDebug() << "delete ethernet_driver";
    // No state change may reach the link threads from a socket being torn down.
    tcp_socket->disconnect(this);
}

void ethernet_driver::request_broadcast(bool on)
{
    emit broadcast_switch_singal(on);
}

qint32 ethernet_driver::tcp_state() const
{
    QMutexLocker locker(&receive_lock);
    return tcp_link_state;
}

bool ethernet_driver::request_connect(const QString &address, uint buffer_size)
{
    {
        QMutexLocker locker(&receive_lock);
        tcp_link_state = tcp_connecting;
        ++pending_connects;
        lost = false;
        clear_received();
    }
    emit connect_signal(address, buffer_size);
    return true;
}

void ethernet_driver::request_disconnect()
{
    emit disconnect_signal();
}

bool ethernet_driver::queue_text(const QString &text)
{
    const int nul = text.indexOf(QChar(0));
    return queue_bytes((nul < 0 ? text : text.left(nul)).toUtf8());
}

bool ethernet_driver::queue_bytes(const QByteArray &bytes)
{
    if (tcp_state() == tcp_unconnected)
        return false;
    emit send_data_signal(bytes);
    return true;
}

QByteArray ethernet_driver::take_received(int first_byte_wait_ms)
{
    {
        QMutexLocker locker(&receive_lock);
        const QDeadlineTimer deadline(qMax(0, first_byte_wait_ms));
        while (receive_data.isEmpty() && tcp_link_state == tcp_connected && !waits_interrupted
               && !deadline.hasExpired())
            receive_change.wait(&receive_lock, deadline);
    }
    QThread::msleep(take_pause_ms);
    QByteArray taken;
    {
        QMutexLocker locker(&receive_lock);
        if (tcp_link_state == tcp_unconnected && !lost)
            return QByteArray();
        if (drop_offset == 0)
            taken.swap(receive_data);
        else
            taken = receive_data.mid(drop_offset);
        clear_received();
        receive_loss.note_read();
    }
    // The buffer grew in steps as reads came, up to twice its bytes. What is
    // taken waits in the queues behind, which count bytes, so it keeps only
    // its bytes (shrinking in place costs no copy).
    taken.squeeze();
    return taken;
}

int ethernet_driver::pending_bytes() const
{
    QMutexLocker locker(&receive_lock);
    return receive_data.size() - drop_offset;
}

qint64 ethernet_driver::dropped_bytes() const
{
    QMutexLocker locker(&receive_lock);
    return receive_loss.dropped_total();
}

void ethernet_driver::clear_received()
{
    receive_data.clear();
    drop_offset = 0;
}

void ethernet_driver::drop_oldest_for(int incoming)
{
    const int pending = receive_data.size() - drop_offset;
    const qint64 excess = qint64(pending) + incoming - receive_bound;
    if (excess <= 0)
        return;
    if (receive_loss.note_drop(excess))
        log_warn(QStringLiteral("ethernet receive buffer full: oldest bytes dropped"));
    if (excess >= pending) {
        clear_received();
        return;
    }
    drop_offset += int(excess);
    if (drop_offset > receive_data.size() / 2) {
        receive_data.remove(0, drop_offset);
        drop_offset = 0;
    }
}

void ethernet_driver::interrupt_waits()
{
    QMutexLocker locker(&receive_lock);
    waits_interrupted = true;
    receive_change.wakeAll();
}

QStringList ethernet_driver::discovered_list() const
{
    QStringList addresses;
    for (const discovery_answer &answer : discovered_answers())
        addresses.append(answer.address);
    return addresses;
}

QList<ethernet_driver::discovery_answer> ethernet_driver::discovered_answers() const
{
    QMutexLocker locker(&receive_lock);
    return discovered_addresses;
}

bool ethernet_driver::is_discovery_answer(const QByteArray &datagram)
{
    if (datagram.isEmpty() || datagram.size() > discovery_answer_max_bytes)
        return false;
    // One line of printable text, with or without its line end.
    QByteArray line = datagram;
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    for (const char c : qAsConst(line)) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return names_an_instrument(QString::fromLatin1(line));
}

bool ethernet_driver::connection_lost() const
{
    QMutexLocker locker(&receive_lock);
    return lost;
}

// Probing opens and closes a link every second or so: resumed with a whole
// interval each time, the timer would never fire while the list is probed,
// and no new answerer could take the room that failed probes make. So the
// interval counts from the last broadcast, not from the resume.
void ethernet_driver::broadcast_switch_slot(bool on)
{
    if (!on) {
        discovery_timer.stop();
        return;
    }
    const qint64 due_ms = targets.discovery_interval_ms - since_last_tick.elapsed();
    discovery_timer.start(int(qBound<qint64>(0, due_ms, targets.discovery_interval_ms)));
}

void ethernet_driver::discovery_tick()
{
    since_last_tick.start();
    if (discovery_timer.interval() != targets.discovery_interval_ms)
        discovery_timer.start(targets.discovery_interval_ms);
    // Every broadcast that an address leaves unanswered counts against it, so
    // an instrument that stops answering drops out after a few seconds,
    // while answers spread over separate batches do not make it flicker.
    for (discovered_entry &entry : discovered)
        ++entry.missed;
    const auto stale = std::remove_if(discovered.begin(), discovered.end(),
                                      [](const discovered_entry &e) { return e.missed > discovery_missed_limit; });
    if (stale != discovered.end()) {
        discovered.erase(stale, discovered.end());
        publish_addresses();
    }
    for (auto failed = failed_answerers.begin(); failed != failed_answerers.end();) {
        if (++failed->missed > discovery_missed_limit)
            failed = failed_answerers.erase(failed);
        else
            ++failed;
    }
    if (tcp_state() != tcp_connected)
        send_find();
}

void ethernet_driver::send_find()
{
    udp_socket->writeDatagram(QByteArrayLiteral("FIND"), targets.discovery_address, targets.discovery_port);
}

void ethernet_driver::udp_discover_recv_slot()
{
    bool changed = false;
    while (udp_socket->hasPendingDatagrams()) {
        // One byte more than an answer may have shows an oversized datagram.
        const QNetworkDatagram datagram = udp_socket->receiveDatagram(discovery_answer_max_bytes + 1);
        bool is_ipv4 = false;
        const quint32 ipv4 = datagram.senderAddress().toIPv4Address(&is_ipv4);
        if (!is_ipv4 || !is_discovery_answer(datagram.data()))
            continue;
        const QString address = QHostAddress(ipv4).toString();
        qDebug() << "IP:" << address;
        qDebug() << "PORT:" << datagram.senderPort();
        qDebug() << "DATA:" << datagram.data();
        changed = take_answer(address, datagram.data()) || changed;
    }
    if (changed)
        publish_addresses();
}

bool ethernet_driver::take_answer(const QString &address, const QByteArray &answer)
{
    const auto failed = failed_answerers.find(address);
    const bool failed_before = failed != failed_answerers.end() && failed->answer == answer;
    if (failed_before)
        failed->missed = 0;
    else if (failed != failed_answerers.end())
        failed_answerers.erase(failed);
    const auto known = std::find_if(discovered.begin(), discovered.end(),
                                     [&](const discovered_entry &e) { return e.answer.address == address; });
    if (known != discovered.end()) {
        known->missed = 0;
        if (known->answer.answer != answer) {
            // Another instrument at the same address: not probed yet.
            known->answer.answer = answer;
            known->probe = probe_outcome::unprobed;
            return true;
        }
        return false;
    }
    const discovered_entry entry{{address, answer}, 0, failed_before ? probe_outcome::failed : probe_outcome::unprobed};
    if (int(discovered.size()) < targets.discovery_address_limit) {
        discovered.push_back(entry);
        return true;
    }
    // An answerer known to fail its probe takes free room only: pushing out
    // another such one would gain nothing.
    if (failed_before)
        return false;
    const auto giving_way = entry_giving_way();
    if (giving_way == discovered.end())
        return false;
    *giving_way = entry;
    return true;
}

// Entries that failed their probe first, then unprobed ones that left a
// whole broadcast unanswered (every entry misses one between a broadcast and
// its answer); the longest silent of them. A passed instrument never gives
// way: it leaves only once it stops answering.
std::vector<ethernet_driver::discovered_entry>::iterator ethernet_driver::entry_giving_way()
{
    const auto rank = [](const discovered_entry &e) {
        if (e.probe == probe_outcome::failed)
            return 2;
        return e.probe == probe_outcome::unprobed && e.missed > 1 ? 1 : 0;
    };
    const auto candidate = std::max_element(discovered.begin(), discovered.end(),
                                            [&](const discovered_entry &a, const discovered_entry &b) {
                                                return std::make_pair(rank(a), a.missed) < std::make_pair(rank(b), b.missed);
                                            });
    return candidate != discovered.end() && rank(*candidate) > 0 ? candidate : discovered.end();
}

void ethernet_driver::note_probe(const discovery_answer &answer, bool passed)
{
    QMetaObject::invokeMethod(this, [this, answer, passed] { apply_probe(answer, passed); }, Qt::QueuedConnection);
}

void ethernet_driver::apply_probe(const discovery_answer &answer, bool passed)
{
    const auto known = std::find_if(discovered.begin(), discovered.end(),
                                     [&](const discovered_entry &e) { return e.answer == answer; });
    if (known != discovered.end())
        known->probe = passed ? probe_outcome::passed : probe_outcome::failed;
    if (passed)
        failed_answerers.remove(answer.address);
    else if (failed_answerers.contains(answer.address) || failed_answerers.size() < discovery_failed_memory_limit)
        failed_answerers.insert(answer.address, {answer.answer, known != discovered.end() ? known->missed : 0});
}

void ethernet_driver::publish_addresses()
{
    QList<discovery_answer> answers;
    for (const discovered_entry &entry : discovered)
        answers.append(entry.answer);
    QMutexLocker locker(&receive_lock);
    discovered_addresses = answers;
}

void ethernet_driver::set_settled_state(qint32 state, bool keep_received)
{
    QMutexLocker locker(&receive_lock);
    if (pending_connects == 0)
        tcp_link_state = state;
    if (state == tcp_unconnected && !keep_received)
        clear_received();
    receive_change.wakeAll();
}

void ethernet_driver::ethernet_connect_slot(QString ip_address, uint ethernet_buffer_size)
{
    {
        QMutexLocker locker(&receive_lock);
        if (pending_connects > 0)
            --pending_connects;
        tcp_link_state = tcp_connecting;
        clear_received();
    }
    phase = socket_phase::idle;
    connect_timer.stop();
    drain_timer.stop();
    tcp_socket->abort();

    // Only a literal address: a device text never starts a name look-up.
    const QHostAddress address(ip_address);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        set_settled_state(tcp_unconnected);
        return;
    }
    requested_buffer_size = ethernet_buffer_size;
    phase = socket_phase::connecting;
    connect_timer.start(connect_timeout_ms);
    tcp_socket->connectToHost(address, targets.link_port, QIODevice::ReadWrite);
}

void ethernet_driver::socket_connected()
{
    if (phase != socket_phase::connecting)
        return;
    connect_timer.stop();
    // A size of 0 leaves the system's socket buffers alone: 0 would throttle
    // TCP. The socket's own read buffer is then unlimited.
    if (requested_buffer_size != 0) {
        const int size = static_cast<int>(qMin<uint>(requested_buffer_size, INT32_MAX));
        tcp_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, size);
        tcp_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, size);
    }
    tcp_socket->setReadBufferSize(requested_buffer_size);
    phase = socket_phase::draining;
    drain_timer.start(drain_after_connect_ms);
}

void ethernet_driver::drain_finished()
{
    if (phase != socket_phase::draining)
        return;
    tcp_socket->readAll();
    phase = socket_phase::connected;
    set_settled_state(tcp_connected);
}

// A refused or timed-out connect, or a link that the peer closed or broke.
void ethernet_driver::socket_failed()
{
    if (phase == socket_phase::idle)
        return;
    const bool was_connected = phase == socket_phase::connected;
    // Bytes still in the socket's buffer are the peer's last words.
    if (was_connected)
        ethernet_read_slot();
    phase = socket_phase::idle;
    connect_timer.stop();
    drain_timer.stop();
    tcp_socket->abort();
    bool keep_received = false;
    if (was_connected) {
        qDebug() << "ethernet link lost";
        QMutexLocker locker(&receive_lock);
        lost = pending_connects == 0;
        // What the peer sent before it closed still reaches the reader: a
        // description cut short is counted as far as it came.
        keep_received = lost;
    }
    set_settled_state(tcp_unconnected, keep_received);
}

void ethernet_driver::ethernet_disconnect_slot()
{
    phase = socket_phase::idle;
    connect_timer.stop();
    drain_timer.stop();
    tcp_socket->abort();
    // Bytes of the closed connection are dropped, never handed to the next one.
    set_settled_state(tcp_unconnected);
}

void ethernet_driver::ethernet_send_slot(QByteArray send_data)
{
    if (tcp_socket->state() != QAbstractSocket::ConnectedState)
        return;
    tcp_socket->write(send_data);
    tcp_socket->flush();
}

// Reads straight into the receive buffer: no byte array per arrival and no
// second copy. Past the bound only the oldest bytes that the new ones need
// room for go, in one step.
void ethernet_driver::ethernet_read_slot()
{
    try {
        if (phase != socket_phase::draining && phase != socket_phase::connected)
            return;
        qint64 available;
        while ((available = std::min<qint64>(tcp_socket->bytesAvailable(), receive_bound)) > 0) {
            QMutexLocker locker(&receive_lock);
            drop_oldest_for(int(available));
            const int old_size = receive_data.size();
            receive_data.resize(old_size + int(available));
            const qint64 read = tcp_socket->read(receive_data.data() + old_size, available);
            receive_data.resize(old_size + int(std::max<qint64>(read, 0)));
            receive_change.wakeAll();
            if (read <= 0)
                break;
        }
    } catch (const std::exception &error) {
        qDebug() << "error information: " << error.what();
    }
}
