#include "link/usb_driver.h"

#include "link/port_holders.h"
#include "model/app_log.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSerialPortInfo>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A drain goes on while the instrument keeps sending; this bounds it for an
// instrument that streams without pause.
constexpr int drain_limit_ms = 1000;
// With nothing waiting, a drain read gives up after this long.
constexpr int drain_idle_ms = 1;

void report_clear_failure(int error)
{
    qDebug() << "Failed to clear serial port buffers. Error:" << error;
    log_warn(QStringLiteral("Failed to clear serial port buffers, err = %1").arg(error));
}

int remaining_ms(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, INT32_MAX));
}

QString device_path(const QString &name)
{
    return name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

// The ttyACM and ttyUSB nodes in /dev, each with the inode and change time
// of its node: a device that takes the name of one that left between two
// enumerations gets a node of its own.
QStringList device_nodes()
{
    QStringList nodes = QDir(QStringLiteral("/dev"))
                            .entryList({QStringLiteral("ttyACM*"), QStringLiteral("ttyUSB*")},
                                       QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (QString &node : nodes) {
        struct stat status {};
        if (stat(QFile::encodeName(QStringLiteral("/dev/") + node).constData(), &status) == 0)
            node += QStringLiteral(" %1 %2.%3").arg(status.st_ino).arg(status.st_ctim.tv_sec).arg(status.st_ctim.tv_nsec);
    }
    return nodes;
}

// "vid:pid:serial" in hexadecimal, each part empty when the port does not
// report it; empty when it reports none of them.
QString usb_device_of(const QSerialPortInfo &port)
{
    if (!port.hasVendorIdentifier() && !port.hasProductIdentifier() && port.serialNumber().isEmpty())
        return QString();
    const auto hex = [](bool has, quint16 value) { return has ? QString::number(value, 16) : QString(); };
    return hex(port.hasVendorIdentifier(), port.vendorIdentifier()) + QLatin1Char(':')
        + hex(port.hasProductIdentifier(), port.productIdentifier()) + QLatin1Char(':') + port.serialNumber();
}

} // namespace

usb_driver::usb_driver(QObject *parent)
    : QObject(parent)
    , receive_buffer(receive_buffer_size)
    , wake_handle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

usb_driver::~usb_driver()
{
    port_close();
    if (wake_handle >= 0)
        ::close(wake_handle);
}

int usb_driver::port_open(const QString &name)
{
    const QByteArray path = device_path(name).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Only a terminal is a port: commands are never written into a file.
    // TIOCEXCL keeps other programs out while it is open, but not root; the
    // lock also holds against a second opener that takes it the same way.
    // Root gets through another program's exclusive mode: that program's
    // port is left as it is, settings and mode alike.
    int exclusive = 0;
    if (fd < 0 || !isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0
        || (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)) {
        if (fd >= 0)
            ::close(fd);
        report_once(name, QStringLiteral("Failed to open port %1").arg(name));
        return -1;
    }
    reported_ports.remove(name);
    ioctl(fd, TIOCEXCL);
    take_line(fd);
    return fd;
}

// Raw 8N1 with DTR and RTS raised, after noting what the port had. The line
// rate stays as read: a USB CDC port ignores it.
void usb_driver::take_line(int fd)
{
    found_line = found_line_state();
    found_line.settings_read = tcgetattr(fd, &found_line.settings) == 0;
    // Pseudo-terminals have no modem lines; a failure here is expected there.
    found_line.modem_lines_read = ioctl(fd, TIOCMGET, &found_line.modem_lines) == 0;
    if (!found_line.settings_read)
        return;
    termios settings = found_line.settings;
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD | CS8;
    settings.c_cflag &= ~(PARENB | CSTOPB | CRTSCTS);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &settings);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
}

bool usb_driver::port_connect(const QString &name)
{
    QMutexLocker locker(&read_lock);
    close_locked();
    port_name = name;
    port_handle = port_open(name);
    port_lost = false;
    port_open_flag = port_handle >= 0;
    restore_timeouts();
    return port_open_flag;
}

void usb_driver::port_close()
{
    signal_wake();
    QMutexLocker locker(&read_lock);
    close_locked();
    port_open_flag = false;
    clear_wake();
}

void usb_driver::close_locked()
{
    const int fd = port_handle.exchange(-1);
    if (fd < 0)
        return;
    // The exclusive mode belongs to the terminal, not to this descriptor:
    // while another program holds the port open it would outlast the close
    // and refuse every later open but root's, the connect after a probe too.
    ioctl(fd, TIOCNXCL);
    // So do the line settings: the next user of the port, or the program
    // that holds it too, finds them as they were.
    if (found_line.settings_read)
        tcsetattr(fd, TCSANOW, &found_line.settings);
    if (found_line.modem_lines_read) {
        int lowered = (TIOCM_DTR | TIOCM_RTS) & ~found_line.modem_lines;
        if (lowered != 0)
            ioctl(fd, TIOCMBIC, &lowered);
    }
    found_line = found_line_state();
    ::close(fd);
}

bool usb_driver::port_is_open() const
{
    return port_open_flag;
}

bool usb_driver::port_is_lost() const
{
    return port_lost;
}

bool usb_driver::port_reopen(bool /*synchronous*/)
{
    // Both modes are the same here: every write is bounded by poll(), so the
    // firmware transfer's blocking writes need no other handle.
    signal_wake();
    QMutexLocker locker(&read_lock);
    close_locked();
    clear_wake();
    QThread::msleep(100);
    port_handle = port_open(port_name);
    port_lost = false;
    return true;
}

void usb_driver::port_interrupt()
{
    interrupted = true;
    signal_wake();
}

void usb_driver::signal_wake()
{
    if (wake_handle < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_handle, &one, sizeof one);
}

void usb_driver::clear_wake()
{
    if (wake_handle < 0 || interrupted)
        return;
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(wake_handle, &value, sizeof value);
}

qint64 usb_driver::write_with_timeout(const QByteArray &bytes, int &error)
{
    error = 0;
    const int fd = port_handle;
    qint64 done = 0;
    const QDeadlineTimer deadline(write_timeout_ms);
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            error = errno;
            break;
        }
        const int left = remaining_ms(deadline);
        pollfd watch{fd, POLLOUT, 0};
        if (left <= 0 || interrupted || ::poll(&watch, 1, left) <= 0 || !(watch.revents & POLLOUT)) {
            error = (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) ? EIO : ETIMEDOUT;
            break;
        }
    }
    // A device that went away fails writes as it fails reads; a time-out
    // says only that it is slow.
    if (error == EIO || error == ENXIO || error == ENODEV || error == EPIPE)
        port_lost = true;
    return done;
}

bool usb_driver::port_write_byte(char byte)
{
    return port_write_bytes(QByteArray(1, byte));
}

void usb_driver::port_set_timeouts(int read_interval, int read_total)
{
    read_interval_ms = qMax(0, read_interval);
    read_total_ms = qMax(0, read_total);
}

void usb_driver::restore_timeouts()
{
    port_set_timeouts(inter_byte_timeout_ms, sample_wait_ms);
}

void usb_driver::usb_read_handle_slot()
{
}

bool usb_driver::port_write_text(const QString &text)
{
    text_write_cut = false;
    if (port_handle < 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    int error = 0;
    const qint64 written = write_with_timeout(bytes, error);
    text_write_cut = written > 0 && written < bytes.size();
    return written == bytes.size();
}

bool usb_driver::port_write_bytes(const QByteArray &bytes)
{
    const int fd = port_handle;
    if (fd < 0)
        return false;
    if (bytes.isEmpty())
        return true;
    if (fcntl(fd, F_GETFD) == -1) {
        const int handle_error = errno;
        qCritical().noquote() << "USB handle invalid before sync write! err =" << handle_error;
        log_error(QStringLiteral("USB handle invalid before sync write, err = %1").arg(handle_error));
        return false;
    }
    int error = 0;
    const qint64 written = write_with_timeout(bytes, error);
    if (written == bytes.size())
        return true;
    if (written > 0) {
        qWarning().noquote() << QStringLiteral("Partial write: %1/%2").arg(written).arg(bytes.size());
    } else {
        qWarning().noquote() << "USB WriteFile failed, err =" << error;
        if (error == ETIMEDOUT)
            qWarning().noquote() << QStringLiteral("  → 设备响应超时");
        else if (error == EIO || error == EBADF || error == ENXIO || error == ENODEV)
            qCritical().noquote() << QStringLiteral("  → 句柄失效");
    }
    log_error(QStringLiteral("USB write failed: %1 of %2 bytes written, err = %3")
                  .arg(written).arg(bytes.size()).arg(error));
    return false;
}

bool usb_driver::wait_readable(int fd, int timeout_ms, bool &hung_up) const
{
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        pollfd watch[2] = {{fd, POLLIN, 0}, {wake_handle, POLLIN, 0}};
        const int n = ::poll(watch, wake_handle >= 0 ? 2 : 1, remaining_ms(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (watch[1].revents & POLLIN))
            return false;
        // A hung-up device may still hold bytes to read: report both.
        if (watch[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            hung_up = true;
        return (watch[0].revents & POLLIN) != 0;
    }
}

void usb_driver::wait_woken(int timeout_ms) const
{
    if (wake_handle < 0)
        return;
    pollfd watch{wake_handle, POLLIN, 0};
    const QDeadlineTimer deadline(timeout_ms);
    while (::poll(&watch, 1, remaining_ms(deadline)) < 0 && errno == EINTR) {
    }
}

// Reads into receive_buffer: waits up to first_byte_wait_ms for data, then
// goes on until the line is silent for inter_byte_timeout_ms, the buffer is
// full, burst_limit_ms have passed since the first byte, or the first
// wait's deadline is reached. Called with read_lock held.
usb_driver::read_result usb_driver::read_burst(int first_byte_wait_ms, int burst_limit_ms)
{
    read_result result;
    const int fd = port_handle;
    if (fd < 0)
        return result;
    first_byte_wait_ms = qMax(0, first_byte_wait_ms);
    burst_limit_ms = qMax(0, burst_limit_ms);
    if (port_lost || interrupted) {
        // A device that hung up reports it on every poll; waiting here keeps
        // the sample loop from spinning until the port is closed.
        wait_woken(first_byte_wait_ms);
        return result;
    }
    QDeadlineTimer deadline(first_byte_wait_ms);
    if (!wait_readable(fd, remaining_ms(deadline), result.hung_up)) {
        port_lost = port_lost || result.hung_up;
        return result;
    }
    const QDeadlineTimer burst_end(burst_limit_ms);
    if (burst_end < deadline)
        deadline = burst_end;
    while (result.count < receive_buffer_size) {
        const ssize_t n = ::read(fd, receive_buffer.data() + result.count,
                                 static_cast<size_t>(receive_buffer_size - result.count));
        if (n > 0) {
            result.count += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            result.hung_up = true;
            break;
        }
        // Nothing more for now (with VMIN 0 a terminal reads 0 bytes then).
        const int left = remaining_ms(deadline);
        if (result.hung_up || left == 0
            || !wait_readable(fd, qMin(left, int(read_interval_ms)), result.hung_up))
            break;
    }
    port_lost = port_lost || result.hung_up;
    return result;
}

void usb_driver::purge_input()
{
    const int fd = port_handle;
    if (fd >= 0)
        tcflush(fd, TCIFLUSH);
}

void usb_driver::port_read_samples(QByteArray &out)
{
    QMutexLocker locker(&read_lock);
    if (port_handle < 0)
        return;
    const read_result result = read_burst(read_total_ms, sample_flow_ms);
    out = QByteArray(receive_buffer.data(), result.count);
}

QByteArray usb_driver::port_read_all(int wait_ms)
{
    QMutexLocker locker(&read_lock);
    if (port_handle < 0)
        return QByteArray();
    // No purge here: a read that ends on a pause inside a long reply (the
    // capability JSON) would throw away the reply's rest.
    const read_result result = read_burst(wait_ms, wait_ms);
    return QByteArray(receive_buffer.data(), result.count);
}

QByteArray usb_driver::port_read_limited(int limit, int wait_ms)
{
    QMutexLocker locker(&read_lock);
    if (port_handle < 0)
        return QByteArray();
    limit = qBound(0, limit, receive_buffer_size);
    std::memset(receive_buffer.data(), 0, static_cast<size_t>(limit));
    read_burst(wait_ms, wait_ms);
    // What came beyond the limit is dropped with the rest of the queue.
    purge_input();
    return QByteArray(receive_buffer.data(), limit);
}

void usb_driver::port_clear()
{
    QMutexLocker locker(&read_lock);
    const int fd = port_handle;
    if (fd < 0)
        return;
    const QDeadlineTimer deadline(drain_limit_ms);
    bool hung_up = false;
    while (!hung_up && !deadline.hasExpired() && wait_readable(fd, drain_idle_ms, hung_up)) {
        const ssize_t n = ::read(fd, receive_buffer.data(), receive_buffer.size());
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            hung_up = true;
    }
    port_lost = port_lost || hung_up;
    // Only the input side: flushing the output could drop a command that was
    // just written and not yet sent on.
    if (tcflush(fd, TCIFLUSH) == 0)
        qDebug() << "Serial port buffers cleared successfully.";
    else
        report_clear_failure(errno);
    restore_timeouts();
}

// The port enumeration walks every tty in sysfs, some milliseconds of
// system calls on each pass of the instrument poll; it runs again only when
// the USB serial device nodes change.
QStringList usb_driver::port_list() const
{
    const QStringList nodes = device_nodes();
    if (nodes != seen_device_nodes) {
        seen_device_nodes = nodes;
        instrument_ports.clear();
        instrument_port_devices.clear();
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &port : ports) {
            const QString name = port.portName();
            // Built-in UARTs (ttyS*) are listed too; an instrument is only
            // ever on a USB serial device.
            if (!name.startsWith(QLatin1String("ttyACM")) && !name.startsWith(QLatin1String("ttyUSB")))
                continue;
            instrument_ports.append(name);
            const QString device = usb_device_of(port);
            if (!device.isEmpty())
                instrument_port_devices.insert(name, device);
        }
    }
    QMutexLocker locker(&listed_test_ports_lock);
    return instrument_ports + listed_test_ports;
}

QString usb_driver::port_identity(const QString &name) const
{
    QString device = instrument_port_devices.value(name);
    if (device.isEmpty()) {
        QMutexLocker locker(&listed_test_ports_lock);
        device = listed_test_devices.value(name);
    }
    return device.isEmpty() ? name : name + QLatin1Char(' ') + device;
}

// Uncut, the walk never answers `unknown`; were it to, the port is not
// known to be free.
bool usb_driver::port_held_by_another_program(const QString &name)
{
    return port_holders::held_by_another_program(device_path(name)) != port_holders::answer::free;
}

port_holders::answer usb_driver::port_held_elsewhere(const QString &name, const std::function<bool()> &stop)
{
    const port_holders::answer found = port_holders::held_by_another_program(device_path(name), stop);
    if (found == port_holders::answer::held)
        report_once(name, QStringLiteral("Port %1 is held by another program: not probed").arg(name));
    return found;
}

// A port that stays unusable would otherwise add a line at every attempt.
void usb_driver::report_once(const QString &name, const QString &message)
{
    if (reported_ports.value(name) == message)
        return;
    reported_ports.insert(name, message);
    qWarning().noquote() << message;
    log_warn(message);
}

void usb_driver::add_listed_port_for_tests(const QString &path, const QString &device)
{
    QMutexLocker locker(&listed_test_ports_lock);
    listed_test_ports.append(path);
    listed_test_devices.insert(path, device);
}

void usb_driver::remove_listed_port_for_tests(const QString &path)
{
    QMutexLocker locker(&listed_test_ports_lock);
    listed_test_ports.removeAll(path);
    listed_test_devices.remove(path);
}
