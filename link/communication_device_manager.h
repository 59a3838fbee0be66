#pragma once

// Protocol-level link operations for the link controller: connect and
// identify an instrument, read its capability JSON, write commands and raw
// bytes, read, reopen the serial port, disconnect, and list the instruments
// on both links. Every operation blocks the calling link thread; every wait
// ends early once interrupt_operations() has been called.

#include "link/communication.h"
#include "link/probe_replies.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <optional>

class communication_device_manager : public QObject {
    Q_OBJECT
public:
    static constexpr int ready_polls = 50;
    static constexpr int identity_attempts = 30;
    static constexpr int identity_read_limit = 1000;
    static constexpr int probe_ready_polls = 20;
    // A probe reads past stream bytes for the identity this long at most.
    static constexpr int probe_read_limit_ms = 2000;
    // The capability JSON read gives up after this many empty reads in a
    // row, after this long, or past this many bytes.
    static constexpr int json_empty_read_limit = 10;
    static constexpr int json_read_limit_ms = 10000;
    static constexpr int json_max_bytes = 4 * 1024 * 1024;

    explicit communication_device_manager(QObject *parent = nullptr);
    ~communication_device_manager() override;

    // The identity line (ended by its carriage return), or an empty text.
    // Both streams are switched off first: an instrument left streaming
    // would bury the answers to come.
    QString connect_and_identify(const QString &device_text, int type);
    // The capability JSON value, cut at its end; empty when none came.
    QString read_instrument_json(int type);
    // False when the link did not take every byte.
    bool write_command(const QString &text, int type);
    bool last_write_partly_sent(int type) const;
    bool write_bytes(const QByteArray &bytes, int type);
    QString read_all(int type);
    QString read_limited(int limit, int type);
    bool read_samples(QByteArray &out, int type);
    void reopen_port(bool synchronous, int type);
    void disconnect_device(int type);
    bool link_lost(int type) const;
    // Entries ["usb", port, reply] and ["ethernet", address, reply], the
    // reply empty when no identity came; none when the list is the same as
    // the last run's, an empty list when the last instrument has gone. A
    // port or address that answered keeps the reply of its last probe while
    // it stays listed (a port, while the device behind it stays the same;
    // an address, while its discovery answer stays the
    // same: a changed answer is another instrument there); one that did not
    // answer is probed again a few times (probe_replies). A port that
    // another program holds is listed unprobed. An address that comes into the
    // list while the run goes on is probed in it too. After a probe that
    // changed the list, `on_probed` gets the list as far as it is known:
    // what this run probed so far and the earlier replies of what it has
    // not probed again yet. As soon as `give_way` holds, the run ends (none)
    // so that the link is free for the caller; what it had not probed is
    // probed by a later run.
    std::optional<QList<QStringList>> enumerate_devices(
        const std::function<bool()> &give_way = {},
        const std::function<void(const QList<QStringList> &)> &on_probed = {});

    // The user asked for the list: each serial port listed without a reply
    // gets one probe more at the next run (probe_replies). From the thread
    // that runs enumerate_devices.
    void probe_silent_ports_again();

    // Ends every wait in progress and every later one at once (shut-down,
    // before the link threads are joined).
    void interrupt_operations();

    communication &transport() { return link; }

private:
    // Sleeps ms; false when interrupted.
    bool pause_ms(int ms);
    // Polls every 100 ms, waiting with `pause`.
    bool wait_until_ready(int type, int polls,
                          bool (communication_device_manager::*pause)(int) = &communication_device_manager::pause_ms);
    // The waits of a probe: in short steps, false once the run must end.
    bool probe_pause(int ms);
    bool enumeration_ends() const;
    // None when another program holds the port (it is not opened), or when
    // the run had to end before the reply was read.
    std::optional<QString> probe_serial(const QString &port);
    // None when the run had to end before the reply was read.
    std::optional<QString> probe_ethernet(const QString &address);
    // The identity line of a probed instrument, read until it comes, the
    // link falls silent or the probe's time is up (an empty text then);
    // none when the run had to end first.
    std::optional<QString> read_probe_identity(int type);

    // `identities` are those of `ports`, in the same order.
    QList<QStringList> listed_entries(const QStringList &ports, const QStringList &identities,
                                      const QList<ethernet_driver::discovery_answer> &answers) const;

    communication link;
    probe_replies serial_probes;
    probe_replies address_probes;
    // The list as its receivers last got it, by `on_probed` or as a result.
    QList<QStringList> listed;
    std::function<bool()> give_way;
    std::atomic<bool> interrupted{false};
    QMutex pause_lock;
    QWaitCondition pause_wake;
};
