/*
 * Routes each link operation by its type number to the serial driver or to the Ethernet driver,
 * which works in an event loop of its own. Replies arrive as raw bytes and become text in one
 * place, reply_text. A link is opened with open_link, then written and read, and ended with
 * close_link; for either type these two also switch the Ethernet broadcasts off and on again. The
 * Ethernet pointer is tested before each call through it, because the driver can be gone before
 * this object is.
 */
#include "link/communication.h"

#include "link/eth_thread.h"
#include "link/ethernet_driver.h"

communication::communication(QObject *parent)
    : QObject(parent)
    , usb(this)
{
    ethernet_thread = new eth_thread(this);
    // The driver, its sockets and timers are served by the Ethernet thread's
    // event loop: a GUI thread busy drawing does not hold up the receive path.
    ethernet = new ethernet_driver;
    // The driver was created without a parent because Qt does not move an object that has one to
    // another thread. Its deletion is therefore settled in the destructor and not by the object
    // tree.
    ethernet->moveToThread(ethernet_thread);
    ethernet_thread->start(QThread::InheritPriority);
}

communication::~communication()
{
    // The driver's sockets are torn down in their own thread: the thread
    // deletes what is left to delete before it ends (eth_thread's destructor
    // quits and joins it). A driver still there (the thread never ran) goes here.
    if (ethernet)
        ethernet->deleteLater();
    delete ethernet_thread;
    // The QPointer reads null once the thread has deleted the driver, so this cannot delete it a
    // second time.
    delete ethernet.data();
}

ethernet_driver *communication::network_driver() const
{
    return ethernet;
}

QString communication::reply_text(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QString();
    const int nul = bytes.indexOf('\0');
    // Bytes "ok", NUL, "x" give "ok"; without a NUL the whole array is converted.
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

bool communication::link_ready(int type) const
{
    if (type == link_usb)
        return usb.port_is_open();
    // Ethernet counts as ready in every TCP state but connecting, so true does not mean that a
    // connection exists.
    if (type == link_ethernet && ethernet)
        return ethernet->tcp_state() != ethernet_driver::tcp_connecting;
    return false;
}

bool communication::open_link(const QStringList &texts, int type)
{
    if ((type != link_usb && type != link_ethernet) || texts.isEmpty() || !ethernet)
        return false;
    ethernet->request_broadcast(false);
    if (type == link_usb)
        return usb.port_connect(texts.first());
    return ethernet->request_connect(texts.first(), 0);
}

void communication::close_link(int type)
{
    if ((type != link_usb && type != link_ethernet) || !ethernet)
        return;
    // Asked for whichever link closes, since open_link stopped the broadcasts for both types.
    ethernet->request_broadcast(true);
    if (type == link_usb)
        usb.port_close();
    else
        ethernet->request_disconnect();
}

bool communication::send_text(const QString &text, int type)
{
    if (type == link_usb)
        return usb.port_write_text(text);
    if (type == link_ethernet && ethernet)
        return ethernet->queue_text(text);
    return false;
}

bool communication::last_write_partly_sent(int type) const
{
    return type == link_usb && usb.last_text_write_cut();
}

bool communication::send_bytes(const QByteArray &bytes, int type)
{
    if (type == link_usb)
        return usb.port_write_bytes(bytes);
    if (type == link_ethernet && ethernet)
        return ethernet->queue_bytes(bytes);
    return false;
}

QString communication::receive_all(int type)
{
    return reply_text(receive_all_bytes(type));
}

QByteArray communication::receive_all_bytes(int type)
{
    if (type == link_usb)
        return usb.port_read_all(serial_read_wait_ms);
    if (type == link_ethernet && ethernet)
        return ethernet->take_received(serial_read_wait_ms);
    return QByteArray();
}

QString communication::receive_limited(int limit, int type)
{
    if (type == link_usb)
        return reply_text(usb.port_read_limited(limit, serial_read_wait_ms));
    // The limit holds for serial reads alone; an Ethernet reply can be longer than the limit.
    return receive_all(type);
}

bool communication::receive_samples(QByteArray &out, int type)
{
    if (type == link_usb) {
        usb.port_read_samples(out);
        return true;
    }
    if (type == link_ethernet && ethernet) {
        out = ethernet->take_received(serial_read_wait_ms);
        // True says that the type was served, not that data came: after a quiet wait the array can
        // be empty.
        return true;
    }
    return false;
}

void communication::clear_input(int type)
{
    if (type == link_usb)
        usb.port_clear();
    else if (type == link_ethernet && ethernet)
        ethernet->take_received();
}

void communication::reopen_serial(bool synchronous)
{
    usb.port_reopen(synchronous);
}

QStringList communication::list_devices(int type) const
{
    if (type == link_usb)
        return usb.port_list();
    if (type == link_ethernet && ethernet)
        return ethernet->discovered_list();
    return QStringList();
}

QList<ethernet_driver::discovery_answer> communication::discovery_answers() const
{
    return ethernet ? ethernet->discovered_answers() : QList<ethernet_driver::discovery_answer>();
}

void communication::note_discovery_probe(const ethernet_driver::discovery_answer &answer, bool passed)
{
    if (ethernet)
        ethernet->note_probe(answer, passed);
}

bool communication::link_lost(int type) const
{
    if (type == link_usb)
        return usb.port_is_lost();
    if (type == link_ethernet && ethernet)
        return ethernet->connection_lost();
    return false;
}

void communication::interrupt_reads()
{
    // Both links are woken, so the caller need not know which one a thread is reading.
    usb.port_interrupt();
    if (ethernet)
        ethernet->interrupt_waits();
}
