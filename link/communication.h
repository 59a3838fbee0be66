#pragma once

// The transport: every link operation names its link type (0 USB, 1
// Ethernet) and goes to the serial driver or to the Ethernet driver. For any
// other type an operation does nothing and returns an empty text or false.
// Operations block the calling link thread; the Ethernet driver's own work
// runs in the transport's Ethernet thread.

#include "link/ethernet_driver.h"
#include "link/usb_driver.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class eth_thread;

class communication : public QObject {
    Q_OBJECT
public:
    enum : int { link_usb = 0, link_ethernet = 1 };
    // The wait for the first byte of a serial read that is not a sample
    // read, and of every Ethernet read: both links give an answer as long.
    static constexpr int serial_read_wait_ms = 500;

    explicit communication(QObject *parent = nullptr);
    // Stops the Ethernet thread (quit, then a join of at most 500 ms).
    ~communication() override;

    bool link_ready(int type) const;
    bool open_link(const QStringList &texts, int type);
    void close_link(int type);
    // False when the link did not take every byte (for Ethernet: no
    // connection to queue them on).
    bool send_text(const QString &text, int type);
    // The last send_text that failed sent part of its text. A TCP link
    // takes a text whole or, unconnected, not at all.
    bool last_write_partly_sent(int type) const;
    bool send_bytes(const QByteArray &bytes, int type);
    QString receive_all(int type);
    // The bytes of receive_all before they become text, for replies that
    // span reads (a multi-byte character may be split between two).
    QByteArray receive_all_bytes(int type);
    QString receive_limited(int limit, int type);
    bool receive_samples(QByteArray &out, int type);
    void clear_input(int type);
    void reopen_serial(bool synchronous);
    QStringList list_devices(int type) const;
    // The addresses that answered discovery, each with its answer.
    QList<ethernet_driver::discovery_answer> discovery_answers() const;
    // Tells discovery whether the answerer passed its identity probe.
    void note_discovery_probe(const ethernet_driver::discovery_answer &answer, bool passed);
    // The open link broke under it: the device hung up or the peer closed.
    bool link_lost(int type) const;
    // Wakes a read in progress on either link and ends later waits at once.
    void interrupt_reads();

    // A reply as text: UTF-8 up to the first NUL; a null array gives a null text.
    static QString reply_text(const QByteArray &bytes);

    usb_driver &serial_driver() { return usb; }
    ethernet_driver *network_driver() const;

private:
    usb_driver usb;
    QPointer<ethernet_driver> ethernet;
    QPointer<eth_thread> ethernet_thread;
};
