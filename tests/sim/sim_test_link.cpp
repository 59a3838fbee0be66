/*
 * Carries a test's bytes over a TCP socket or a terminal device. A non-negative pty_fd_ selects
 * the terminal in both directions, so one of the open calls comes first. ask() writes and then
 * collects through read_for(), which repeats read_some() until its condition, its deadline or a
 * closed link ends it.
 */
#include "tests/sim/sim_test_link.h"

#include "tests/common/hang_watchdog.h"

#include <QDeadlineTimer>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

sim_test_link::~sim_test_link()
{
    if (pty_fd_ >= 0)
        ::close(pty_fd_);
}

bool sim_test_link::open_tcp(const QString& address, quint16 port)
{
    socket_.connectToHost(address, port);
    return socket_.waitForConnected(watchdog_ms);
}

bool sim_test_link::open_pty(const QString& path)
{
    pty_fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (pty_fd_ < 0)
        return false;
    termios tio{};
    tcgetattr(pty_fd_, &tio);
    // Raw mode keeps the terminal from echoing, translating CR and LF, or holding input back until
    // a line ends.
    cfmakeraw(&tio);
    return tcsetattr(pty_fd_, TCSANOW, &tio) == 0;
}

void sim_test_link::write(const QByteArray& bytes)
{
    if (pty_fd_ >= 0) {
        ssize_t done = 0;
        // One write may accept only part of the bytes, so the rest is offered again.
        while (done < bytes.size()) {
            const ssize_t n = ::write(pty_fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
        return;
    }
    socket_.write(bytes);
    socket_.waitForBytesWritten(watchdog_ms);
}

QByteArray sim_test_link::read_some(int timeout_ms)
{
    if (pty_fd_ >= 0) {
        pollfd p{pty_fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0)
            return {};
        char buffer[65536];
        const ssize_t n = ::read(pty_fd_, buffer, sizeof buffer);
        // poll has reported an event, so no data here means the link has ended; a mere timeout
        // returns above and leaves closed_ alone.
        if (n <= 0) {
            closed_ = true;
            return {};
        }
        return QByteArray(buffer, int(n));
    }
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(timeout_ms)) {
        if (socket_.state() != QAbstractSocket::ConnectedState)
            closed_ = true;
    }
    return socket_.readAll();
}

QByteArray sim_test_link::read_for(int ms, const std::function<bool(const QByteArray&)>& done)
{
    QByteArray out;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !closed_) {
        // Waits in slices of 1 to 50 ms, so `done` is tested regularly.
        out += read_some(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 50))));
        if (done && done(out))
            break;
    }
    return out;
}

QByteArray sim_test_link::ask(const QByteArray& line, const QByteArray& until, int timeout_ms)
{
    write(line);
    return read_for(timeout_ms, [&until](const QByteArray& b) { return b.contains(until); });
}
