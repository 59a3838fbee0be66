#pragma once

// The instrument's USB interface is a virtual serial port (ttyACM/ttyUSB).
// usb_driver opens it exclusively in raw 8N1 mode, writes command lines and
// firmware bytes, and reads through one 2 MiB receive buffer with poll()
// time-outs: a read ends 10 ms after the last byte of a burst, when the
// buffer is full, or when its wait runs out. Every wait also watches a wake
// descriptor, so closing the port or interrupting the driver ends a read
// that is blocked at once.

#include "link/port_holders.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

#include <termios.h>

class usb_driver : public QObject {
    Q_OBJECT
public:
    static constexpr int receive_buffer_size = 2 * 1024 * 1024;
    // A read completes this long after the last byte of a burst.
    static constexpr int inter_byte_timeout_ms = 10;
    // A sample read waits this long for the first byte...
    static constexpr int sample_wait_ms = 10000;
    // ...and once data flows hands it on within this time.
    static constexpr int sample_flow_ms = 50;
    // A write gives up when the port takes no byte for this long.
    static constexpr int write_timeout_ms = 100;

    explicit usb_driver(QObject *parent = nullptr);
    ~usb_driver() override;

    // name is a device name ("ttyACM0", opened under /dev) or a full path.
    bool port_connect(const QString &name);
    void port_close();
    // Whether another program holds the port (see port_holders): a probe
    // leaves such a port alone. Said once in the log for each port. The
    // walk ends, `unknown`, once `stop` holds.
    port_holders::answer port_held_elsewhere(const QString &name, const std::function<bool()> &stop);
    // The same test, silent, for a user's connect to ask first.
    static bool port_held_by_another_program(const QString &name);
    bool port_is_open() const;
    // True once the device hung up or failed under a read or a write;
    // cleared by a connect.
    bool port_is_lost() const;

    // False when the port is closed or did not take every byte in time.
    bool port_write_text(const QString &text);
    // The last port_write_text sent some of its bytes, not all.
    bool last_text_write_cut() const { return text_write_cut; }
    bool port_write_bytes(const QByteArray &bytes);
    // One byte, bounded by the write time-out like every other write.
    bool port_write_byte(char byte);
    // The silence that ends a burst and the longest wait of a sample read for
    // its first byte; a connect or a clear brings back the defaults.
    void port_set_timeouts(int read_interval_ms, int read_total_ms);

    // Blocks until data flows (then hands on what arrived within about
    // sample_flow_ms) or sample_wait_ms pass; out is left alone when no port is open.
    void port_read_samples(QByteArray &out);
    // Reads for at most wait_ms.
    QByteArray port_read_all(int wait_ms);
    // As port_read_all, but the result is exactly limit bytes: the bytes read,
    // zero-padded when fewer came, cut at limit when more came; then discards
    // what the input queue still holds.
    QByteArray port_read_limited(int limit, int wait_ms);
    // Drains what the instrument is still sending, then purges the input queue.
    void port_clear();
    // Closes and reopens the port by its last name; synchronous selects the
    // blocking-write mode of the firmware transfer. Always true.
    bool port_reopen(bool synchronous);

    // Device names of the USB serial ports, then the ports added for tests.
    // Called from one thread at a time (the instrument poll).
    QStringList port_list() const;
    // What tells the device on a listed port from another that later takes
    // its name: the port's name with the vendor, product and serial number
    // it reports, the name alone when it reports none. From the thread that
    // lists the ports.
    QString port_identity(const QString &name) const;
    // Test seam: a pseudo-terminal path listed after the USB serial ports,
    // and taken out of the list again (a device that goes away), from any
    // thread. `device` stands for what a USB port reports of its device.
    void add_listed_port_for_tests(const QString &path, const QString &device = QString());
    void remove_listed_port_for_tests(const QString &path);

    // Wakes every read in progress and makes every later wait return at
    // once; used before the link threads are joined at shut-down.
    void port_interrupt();

public slots:
    void usb_read_handle_slot();

private:
    struct read_result {
        int count = 0;
        bool hung_up = false;
    };
    // The line settings and modem lines a port had when it was opened: they
    // belong to whoever uses it next, or to the program that holds it too.
    struct found_line_state {
        termios settings{};
        bool settings_read = false;
        int modem_lines = 0;
        bool modem_lines_read = false;
    };

    int port_open(const QString &name);
    void take_line(int fd);
    void close_locked();
    read_result read_burst(int first_byte_wait_ms, int burst_limit_ms);
    bool wait_readable(int fd, int timeout_ms, bool &hung_up) const;
    void wait_woken(int timeout_ms) const;
    void purge_input();
    qint64 write_with_timeout(const QByteArray &bytes, int &error);
    void signal_wake();
    void clear_wake();
    void restore_timeouts();
    void report_once(const QString &name, const QString &message);

    bool port_open_flag = false;
    std::atomic<int> port_handle{-1};
    std::atomic<bool> port_lost{false};
    // Written and read by the thread that writes commands.
    bool text_write_cut = false;
    std::atomic<bool> interrupted{false};
    std::atomic<int> read_interval_ms{inter_byte_timeout_ms};
    std::atomic<int> read_total_ms{sample_wait_ms};
    QString port_name;
    found_line_state found_line;
    std::vector<char> receive_buffer;
    QMutex read_lock;
    // eventfd that wakes blocked waits.
    int wake_handle = -1;
    mutable QMutex listed_test_ports_lock;
    QStringList listed_test_ports;
    QHash<QString, QString> listed_test_devices;
    // The last trouble logged for each port, until it opens.
    QHash<QString, QString> reported_ports;
    // The ttyACM and ttyUSB nodes in /dev at the last port enumeration, each
    // with its inode and change time, and the instrument ports it found.
    mutable QStringList seen_device_nodes;
    mutable QStringList instrument_ports;
    // The vendor, product and serial number of each of them that has any.
    mutable QHash<QString, QString> instrument_port_devices;
};
