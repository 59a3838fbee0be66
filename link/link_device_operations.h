#pragma once

// The blocking link operations the link controller drives: what the device
// manager offers, plus an interruptible pause. Every call blocks the calling
// link thread and returns early once interrupt_operations() has been called.
// Link types: 0 USB (virtual serial port), 1 Ethernet.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class link_device_operations {
public:
    virtual ~link_device_operations() = default;

    // The identity reply, or an empty text when no instrument answered.
    virtual QString connect_and_identify(const QString &device_text, int type) = 0;
    // The capability JSON text, or an empty text.
    virtual QString read_instrument_json(int type) = 0;
    // Writes text followed by "\r". Both writes are false when the link did
    // not take every byte.
    virtual bool write_command(const QString &text, int type) = 0;
    virtual bool write_bytes(const QByteArray &bytes, int type) = 0;
    // After a write_command that was false: whether part of the text went
    // out (a serial write that timed out part way), which the instrument may
    // take together with the next line.
    virtual bool last_write_partly_sent(int type) = 0;
    virtual QString read_all(int type) = 0;
    virtual QString read_limited(int limit, int type) = 0;
    // Blocks until stream bytes arrive or the link's read time-out passes.
    virtual bool read_samples(QByteArray &out, int type) = 0;
    virtual void reopen_port(bool synchronous, int type) = 0;
    // Closes the link, then pauses 500 ms.
    virtual void disconnect_device(int type) = 0;
    // The open link broke under it (read error, hang-up, peer closed).
    virtual bool link_lost(int type) = 0;
    // Lists the instruments; none when no instrument came, went or changed
    // since the last run (an empty list when the last one has gone), and
    // none as well when the run ends early because `give_way` holds. Each
    // probe that ends hands `on_probed` the list as far as it is known.
    virtual std::optional<QList<QStringList>> enumerate_devices(
        const std::function<bool()> &give_way, const std::function<void(const QList<QStringList> &)> &on_probed) = 0;
    // The user asked for the list: each port listed without a reply is
    // probed once more at the next enumeration.
    virtual void probe_silent_ports_again() = 0;
    // Sleeps ms; false (at once) when interrupted.
    virtual bool pause_ms(int ms) = 0;
    // Ends every wait in progress and every later one (shut-down).
    virtual void interrupt_operations() = 0;
};
