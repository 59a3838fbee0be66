/*
 * Runs the simulated instrument's transports on one Qt event loop and gives each TCP connection
 * and the pseudo-terminal its own sim_session. Bytes from a link go into its session's feed, and
 * the session answers through the link_t callbacks it was built with. A 10 ms timer drives the
 * time-based output of the sessions. Lines on standard input become fault requests passed to the
 * sessions open at that moment; a later session starts from the options and faults given to the
 * constructor. Nothing is served before start, which creates the sockets, terminal and notifiers.
 */
#include "tests/sim/sim_server.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// A second loopback address lets both instruments share one port number while accept_tcp tells
// them apart by the address the client connected to.
const QHostAddress second_address("127.0.0.2");

void announce(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    // Standard output to a pipe is block-buffered, so without the flush a process waiting for a
    // line such as "ready" could wait forever.
    std::fflush(stdout);
}

// The counts N of a word's "N ...": those above 0, the next (1) where none.
std::vector<int> counts_from(const QStringList& words)
{
    std::vector<int> nths;
    // Starts at 1 to skip the request's own name: "lose-answer 2 5" gives {2, 5}, while
    // "lose-answer" alone gives {1}. Words that are not numbers read as 0 and are left out.
    for (int i = 1; i < words.size(); ++i) {
        const int nth = words[i].toInt();
        if (nth > 0)
            nths.push_back(nth);
    }
    if (nths.empty())
        nths.push_back(1);
    return nths;
}

} // namespace

sim_server::sim_server(const sim_profile& profile, const sim_server_options& options,
                       const sim_session_options& session_options, const sim_session_faults& faults)
    : profile_(profile), options_(options), session_options_(session_options), faults_(faults)
{
    connect(&tick_timer_, &QTimer::timeout, this, &sim_server::tick);
}

sim_server::~sim_server()
{
    // The terminal descriptors are plain ints that no member's destructor closes.
    close_pty();
}

bool sim_server::start()
{
    auto add_listener = [this](const QHostAddress& address, quint16 port) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(address, port)) {
            announce("error tcp " + address.toString() + " " + server->errorString());
            return false;
        }
        connect(server.get(), &QTcpServer::newConnection, this, &sim_server::accept_tcp);
        announce(QString("tcp %1 %2").arg(address.toString()).arg(server->serverPort()));
        // The port really bound is written back, so with port 0 the second listener takes the
        // number the system chose for the first and both addresses serve the same port.
        options_.tcp_port = server->serverPort();
        tcp_servers_.push_back(std::move(server));
        return true;
    };
    if (!add_listener(options_.bind_address, options_.tcp_port))
        return false;
    // The second instrument's address, so that a client can connect to what
    // answered its discovery.
    if (options_.bind_address == QHostAddress::LocalHost && !add_listener(second_address, options_.tcp_port))
        return false;

    udp_socket_ = new QUdpSocket(this);
    if (!udp_socket_->bind(options_.bind_address, options_.udp_port)) {
        announce("error udp " + udp_socket_->errorString());
        return false;
    }
    connect(udp_socket_, &QUdpSocket::readyRead, this, &sim_server::answer_discovery);
    announce(QString("udp %1 %2").arg(options_.bind_address.toString()).arg(udp_socket_->localPort()));
    second_udp_socket_ = new QUdpSocket(this);
    // Failure here is a warning and start goes on: this socket is used just to send the second
    // instrument's discovery answer from its own address.
    if (!second_udp_socket_->bind(second_address, 0))
        announce("warning udp " + second_udp_socket_->errorString());

    if (options_.pty && !open_pty())
        return false;

    control_notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(control_notifier_, &QSocketNotifier::activated, this, &sim_server::read_control);
    clock_.start();
    tick_timer_.start(10);
    // Printed last, so whoever reads it already has the port and terminal lines.
    announce("ready");
    return true;
}

void sim_server::accept_tcp()
{
    // The listeners share this slot, so the sender tells which one has connections waiting. One
    // signal may stand for several of them, hence the loop.
    auto* server = qobject_cast<QTcpServer*>(sender());
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Decided once per connection: a later "swap" changes the identity of new links and leaves
        // open ones as they are.
        const bool second = options_.swapped || socket->localAddress() == second_address;
        sim_session::link_t link{
            [socket](const QByteArray& b) { socket->write(b); },
            [socket] { return socket->bytesToWrite(); },
            [socket] {
                socket->flush();
                socket->disconnectFromHost();
            },
            line_echo()};
        tcp_sessions_[socket] =
            std::make_unique<sim_session>(profile_, session_options_, faults_, std::move(link), second);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Looked up by socket instead of capturing the session, because the disconnected
            // handler may have taken it out of the map already.
            const auto it = tcp_sessions_.find(socket);
            if (it != tcp_sessions_.end())
                it->second->feed(socket->readAll());
        });
        // The session may be the caller (a close it asked for), so it goes later.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto it = tcp_sessions_.find(socket);
            if (it != tcp_sessions_.end()) {
                QTimer::singleShot(0, this, [session = it->second.release()] { delete session; });
                // The entry goes at once, so later control lines and ticks no longer reach the
                // session while its deletion is pending.
                tcp_sessions_.erase(it);
            }
            socket->deleteLater();
        });
    }
}

void sim_server::answer_discovery()
{
    while (udp_socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = udp_socket_->receiveDatagram(4096);
        if (d.data() != "FIND")
            continue;
        udp_socket_->writeDatagram(profile_.identity(options_.swapped).toLatin1(), d.senderAddress(), d.senderPort());
        if (options_.second_instrument)
            second_udp_socket_->writeDatagram(profile_.identity(true).toLatin1(), d.senderAddress(),
                                              d.senderPort());
    }
}

bool sim_server::open_pty()
{
    // Non-blocking, so a client that stops reading makes write fail in flush_pty instead of
    // halting the event loop and with it the other links.
    pty_master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pty_master_ < 0 || grantpt(pty_master_) != 0 || unlockpt(pty_master_) != 0) {
        announce(QString("error pty %1").arg(std::strerror(errno)));
        return false;
    }
    const char* path = ptsname(pty_master_);
    pty_slave_ = path ? ::open(path, O_RDWR | O_NOCTTY) : -1;
    if (pty_slave_ < 0) {
        announce(QString("error pty %1").arg(std::strerror(errno)));
        return false;
    }
    // Raw 8-bit bytes both ways: the link carries binary frames.
    termios tio{};
    tcgetattr(pty_slave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(pty_slave_, TCSANOW, &tio);

    sim_session::link_t link{
        [this](const QByteArray& b) {
            // Writes go through the queue even when the terminal is free, which keeps the bytes in
            // order behind those still waiting.
            pty_pending_ += b;
            flush_pty();
        },
        [this] { return qint64(pty_pending_.size()); },
        [this] { QTimer::singleShot(0, this, [this] {
                     // Put off to the event loop, because the request comes from inside the
                     // session and open_pty replaces pty_session_, deleting the caller. The client
                     // loses its terminal and has to open the one named by the new "pty" line.
                     close_pty();
                     open_pty();
                 }); },
        line_echo()};
    pty_session_ = std::make_unique<sim_session>(profile_, session_options_, faults_, std::move(link), false);
    pty_read_notifier_ = new QSocketNotifier(pty_master_, QSocketNotifier::Read, this);
    connect(pty_read_notifier_, &QSocketNotifier::activated, this, &sim_server::read_pty);
    pty_write_notifier_ = new QSocketNotifier(pty_master_, QSocketNotifier::Write, this);
    // A terminal is writable nearly all the time, so this notifier would fire without pause;
    // flush_pty enables it while bytes are left over.
    pty_write_notifier_->setEnabled(false);
    connect(pty_write_notifier_, &QSocketNotifier::activated, this, &sim_server::flush_pty);
    announce(QString("pty %1").arg(path));
    return true;
}

void sim_server::close_pty()
{
    // The notifiers go before the descriptors they watch are closed. The session stays until
    // open_pty replaces it, and queued bytes are discarded.
    delete pty_read_notifier_;
    delete pty_write_notifier_;
    pty_read_notifier_ = pty_write_notifier_ = nullptr;
    if (pty_master_ >= 0)
        ::close(pty_master_);
    if (pty_slave_ >= 0)
        ::close(pty_slave_);
    pty_master_ = pty_slave_ = -1;
    pty_pending_.clear();
}

void sim_server::read_pty()
{
    char buffer[4096];
    const ssize_t n = ::read(pty_master_, buffer, sizeof buffer);
    if (n > 0 && pty_session_)
        pty_session_->feed(QByteArray(buffer, int(n)));
}

void sim_server::flush_pty()
{
    while (!pty_pending_.isEmpty() && pty_master_ >= 0) {
        const ssize_t n = ::write(pty_master_, pty_pending_.constData(), size_t(pty_pending_.size()));
        if (n <= 0)
            break;
        // A write may take part of the queue: with 100 bytes waiting and 60 accepted, 40 stay at
        // the front for the next pass.
        pty_pending_.remove(0, int(n));
    }
    if (pty_write_notifier_)
        pty_write_notifier_->setEnabled(!pty_pending_.isEmpty());
}

template <typename F>
void sim_server::for_each_session(F f)
{
    // Collected first: a close can drop a session from the map mid-loop.
    std::vector<sim_session*> sessions;
    // The collected pointers stay valid through the calls below, because a session that
    // disconnects is deleted from a zero timer and not inside the loop.
    for (auto& entry : tcp_sessions_)
        sessions.push_back(entry.second.get());
    for (sim_session* s : sessions)
        f(*s);
    if (pty_session_)
        f(*pty_session_);
}

std::function<void(const QByteArray&)> sim_server::line_echo() const
{
    if (!options_.echo_commands)
        return {};
    return [](const QByteArray& line) { announce("received " + QString::fromLatin1(line)); };
}

bool sim_server::control(const QString& line)
{
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const QString& what = words[0];
    // Anything but "off" counts as on, a missing word too, so "flood" and "flood on" do the same.
    const bool on = words.value(1) != "off";
    bool ok = true;
    // Parsed once for the branches that need a number. A missing or malformed one leaves ok false,
    // so a branch that requires it does not match and the line ends as unknown.
    const qint64 number = words.value(1).toLongLong(&ok);
    if (what == "close")
        for_each_session([](sim_session& s) { s.request_close(); });
    else if (what == "close-after" && ok && number >= 0)
        for_each_session([number](sim_session& s) { s.close_after(number); });
    else if (what == "corrupt") {
        const qint64 added = ok && number > 0 ? number : 1;
        for_each_session([added](sim_session& s) { s.corrupt_next_record(added); });
    }
    else if (what == "damage-record" && ok && number >= 0 && words.size() <= 3) {
        bool set = true;
        // Base 0 accepts 255 and 0xFF alike. "damage-record 12 0xFF" sets byte 12 of the next
        // record to 255; without the third word the session flips that byte's top bit.
        const int value = words.value(2).toInt(&set, 0);
        if (words.size() == 3 && (!set || value < 0 || value > 255))
            return false;
        const std::optional<uint8_t> to = words.size() == 3 ? std::optional<uint8_t>(uint8_t(value)) : std::nullopt;
        for_each_session([number, to](sim_session& s) { s.damage_next_record(number, to); });
    }
    else if (what == "stall" && ok && number >= 0)
        for_each_session([number](sim_session& s) { s.stall(number); });
    else if (what == "choke" && ok && number >= 0)
        for_each_session([number](sim_session& s) { s.choke(number); });
    else if (what == "delay" && ok && number >= 0)
        for_each_session([number](sim_session& s) { s.delay(number); });
    else if (what == "pass-answer")
        for_each_session([](sim_session& s) { s.pass_answer(); });
    else if (what == "garbage")
        for_each_session([on](sim_session& s) { s.set_garbage(on); });
    else if (what == "flood")
        for_each_session([on](sim_session& s) { s.set_flood(on); });
    else if (what == "burn-fail")
        for_each_session([on](sim_session& s) { s.set_burn_fail(on); });
    else if (what == "lose-answer") {
        const std::vector<int> nths = counts_from(words);
        for_each_session([&nths](sim_session& s) { s.lose_answers(nths); });
    }
    else if (what == "hold-input" && ok && number >= 0)
        for_each_session([number](sim_session& s) { s.hold_input(number); });
    else if (what == "hold-input-after" && words.size() == 3 && words[2].toInt() > 0) {
        const QByteArray after = words[1].toLatin1();
        const int lines = words[2].toInt();
        for_each_session([&after, lines](sim_session& s) { s.hold_input_after(after, lines); });
    }
    else if (what == "damage-answer" && ok && number > 0)
        for_each_session([number](sim_session& s) { s.damage_answer(int(number)); });
    else if (what == "lose-status" || what == "damage-status") {
        const std::vector<int> nths = counts_from(words);
        const bool lose = what == "lose-status";
        for_each_session([&nths, lose](sim_session& s) { lose ? s.lose_status(nths) : s.damage_status(nths); });
    }
    else if (what == "read-spread" && ok && number >= 0)
        for_each_session([number](sim_session& s) { s.read_spread(number); });
    else if (what == "extra-status")
        for_each_session([](sim_session& s) { s.extra_status(); });
    else if (what == "refuse" && words.size() == 2) {
        // "refuse off" passes an empty mnemonic, the value for which handle_command refuses
        // nothing.
        const QString mnemonic = on ? words[1] : QString();
        for_each_session([&mnemonic](sim_session& s) { s.refuse(mnemonic); });
    }
    else if (what == "hold-identity" && on)
        for_each_session([](sim_session& s) { s.hold_next_identity(); });
    else if (what == "hold-identity")
        for_each_session([](sim_session& s) { s.release_identity(); });
    else if (what == "second")
        options_.second_instrument = on;
    else if (what == "swap")
        options_.swapped = on;
    else if (what == "apply" && words.size() == 2) {
        // The call stands left of && so that a refusal by one session or command does not keep the
        // rest from being applied; a single refusal still makes the result false.
        bool applied = true;
        // A list ("ISRC1,2;HARM1,10") changes between two records, as one change.
        for (const QString& command : words[1].split(';', Qt::SkipEmptyParts))
            for_each_session([&](sim_session& s) { applied = s.apply_locally(command) && applied; });
        return applied;
    } else if (what == "drops")
        announce(QStringLiteral("drops %1").arg(dropped_records()));
    else if (what == "countable-drops")
        announce(QStringLiteral("countable-drops %1").arg(countable_drops()));
    else if (what == "running-counter")
        for_each_session([on](sim_session& s) { s.set_running_counter(on); });
    else if (what == "reports")
        for_each_session([on](sim_session& s) { s.set_reports(on); });
    else if (what == "switch-spacing" && ok && number >= 0 && number <= 100)
        for_each_session([number](sim_session& s) { s.set_switch_spacing(int(number)); });
    else if (what == "drop" && words.size() >= 2)
        return drop_pattern(words.mid(1));
    else
        return false;
    return true;
}

bool sim_server::drop_pattern(const QStringList& gap_words)
{
    // All words are checked before a session is touched, so "drop 49 x" changes nothing and is
    // reported as unknown.
    std::deque<qint64> gaps;
    for (const QString& word : gap_words) {
        bool ok = false;
        const qint64 gap = word.toLongLong(&ok);
        if (!ok || gap < 0)
            return false;
        gaps.push_back(gap);
    }
    for_each_session([&gaps](sim_session& s) { s.drop_pattern(gaps); });
    return true;
}

qint64 sim_server::dropped_records()
{
    // Sums over the sessions still in the map, so the count a TCP link had reached leaves the
    // total when it disconnects.
    qint64 dropped = 0;
    for_each_session([&dropped](sim_session& s) { dropped += s.dropped_records(); });
    return dropped;
}

qint64 sim_server::countable_drops()
{
    qint64 countable = 0;
    for_each_session([&countable](sim_session& s) { countable += s.countable_drops(); });
    return countable;
}

void sim_server::read_control()
{
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // Standard input closed: stop listening to it, keep serving.
        control_notifier_->setEnabled(false);
        return;
    }
    control_input_ += QByteArray(buffer, int(n));
    int end;
    while ((end = control_input_.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(control_input_.left(end)).trimmed();
        control_input_.remove(0, end + 1);
        if (!line.isEmpty())
            announce((control(line) ? "ok " : "unknown ") + line);
    }
}

void sim_server::tick()
{
    const qint64 now = clock_.elapsed();
    // Measured instead of assumed to be 10 ms, so that a late tick makes up for the time lost and
    // the average record rate holds.
    const qint64 elapsed = now - last_tick_ms_;
    last_tick_ms_ = now;
    for_each_session([elapsed](sim_session& s) { s.tick(elapsed); });
}
