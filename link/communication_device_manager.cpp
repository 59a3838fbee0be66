#include "link/communication_device_manager.h"

#include "link/json_value_cut.h"
#include "model/app_log.h"
#include "model/instrument_identity.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace {

const QString usb_kind = QStringLiteral("usb");
const QString ethernet_kind = QStringLiteral("ethernet");
const QString streams_off_text = QStringLiteral("HTON0;OSON0;\r");

bool is_text_byte(char byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

// Takes the lines that `pending` ends and returns the first identity line,
// with its "\r": the printable text before a carriage return that names an
// instrument. A streaming instrument sends its answer between stream bytes,
// which hold carriage returns and text of their own. What is left is kept
// for the next read, at most one identity's worth.
QString take_identity_line(QByteArray &pending)
{
    QString identity;
    int from = 0;
    int end;
    while (identity.isEmpty() && (end = pending.indexOf('\r', from)) >= 0) {
        int start = end;
        while (start > from && is_text_byte(pending.at(start - 1)))
            --start;
        const QString line = QString::fromLatin1(pending.constData() + start, end - start);
        if (!line.isEmpty() && names_an_instrument(line))
            identity = line + QLatin1Char('\r');
        from = end + 1;
    }
    // One cut for a whole read of stream bytes, never one per line.
    const int limit = communication_device_manager::identity_read_limit;
    pending.remove(0, identity.isEmpty() ? qMax(from, pending.size() - limit) : from);
    return identity;
}

} // namespace

communication_device_manager::communication_device_manager(QObject *parent)
    : QObject(parent)
    , link(this)
{
}

communication_device_manager::~communication_device_manager() = default;

bool communication_device_manager::pause_ms(int ms)
{
    QMutexLocker locker(&pause_lock);
    const QDeadlineTimer deadline(qMax(0, ms));
    while (!interrupted && !deadline.hasExpired())
        pause_wake.wait(&pause_lock, deadline);
    return !interrupted;
}

void communication_device_manager::interrupt_operations()
{
    {
        QMutexLocker locker(&pause_lock);
        interrupted = true;
    }
    pause_wake.wakeAll();
    link.interrupt_reads();
}

bool communication_device_manager::wait_until_ready(int type, int polls,
                                                    bool (communication_device_manager::*pause)(int))
{
    for (int i = 0; i < polls; ++i) {
        if (!(this->*pause)(100))
            return false;
        if (link.link_ready(type))
            return true;
    }
    return false;
}

QString communication_device_manager::connect_and_identify(const QString &device_text, int type)
{
    const QString name = type == communication::link_usb ? extract_port_name(device_text) : device_text;
    // A link that did not open or become ready is closed again, so that
    // discovery broadcasts resume.
    if (!link.open_link({name}, type) || !wait_until_ready(type, ready_polls)) {
        link.close_link(type);
        return QString();
    }
    link.send_text(QStringLiteral("HSBI%1\r").arg(type), type);
    link.send_text(streams_off_text, type);
    link.clear_input(type);
    link.send_text(QStringLiteral("*IDN?\r"), type);
    // Stream bytes sent before the streams stopped may still come first.
    QByteArray pending;
    for (int attempt = 0; attempt < identity_attempts && pause_ms(100); ++attempt) {
        pending += link.receive_all_bytes(type);
        const QString reply = take_identity_line(pending);
        if (!reply.isEmpty()) {
            qDebug() << reply;
            return reply;
        }
    }
    link.close_link(type);
    pause_ms(500);
    return QString();
}

QString communication_device_manager::read_instrument_json(int type)
{
    link.clear_input(type);
    link.send_text(QStringLiteral("JSON\r"), type);
    // Unlimited reads: a description longer than one read's limit must not
    // lose its middle. Bytes, not text, until the value is whole: a character
    // may be split between two reads. Whatever follows the value is cut off.
    QByteArray text;
    qint64 received = 0;
    const QDeadlineTimer deadline(json_read_limit_ms);
    int empty_reads = 0;
    while (empty_reads < json_empty_read_limit && !deadline.hasExpired() && pause_ms(100)) {
        QByteArray piece = link.receive_all_bytes(type);
        received += piece.size();
        const int nul = piece.indexOf('\0');
        if (nul >= 0)
            piece.truncate(nul);
        if (piece.isEmpty()) {
            ++empty_reads;
            continue;
        }
        empty_reads = 0;
        text += piece;
        const QByteArray value = cut_json_value(text);
        if (!value.isEmpty())
            return QString::fromUtf8(value);
        if (text.size() > json_max_bytes)
            break;
    }
    qDebug() << "instrument JSON incomplete after" << received << "bytes";
    log_warn(QStringLiteral("instrument JSON incomplete after %1 bytes").arg(received));
    return QString();
}

bool communication_device_manager::write_command(const QString &text, int type)
{
    return link.send_text(text + QLatin1Char('\r'), type);
}

bool communication_device_manager::last_write_partly_sent(int type) const
{
    return link.last_write_partly_sent(type);
}

bool communication_device_manager::write_bytes(const QByteArray &bytes, int type)
{
    return link.send_bytes(bytes, type);
}

QString communication_device_manager::read_all(int type)
{
    return link.receive_all(type);
}

QString communication_device_manager::read_limited(int limit, int type)
{
    return link.receive_limited(limit, type);
}

bool communication_device_manager::read_samples(QByteArray &out, int type)
{
    return link.receive_samples(out, type);
}

void communication_device_manager::reopen_port(bool synchronous, int type)
{
    if (type == communication::link_usb)
        link.reopen_serial(synchronous);
}

void communication_device_manager::disconnect_device(int type)
{
    link.close_link(type);
    pause_ms(500);
}

bool communication_device_manager::link_lost(int type) const
{
    return link.link_lost(type);
}

void communication_device_manager::probe_silent_ports_again()
{
    serial_probes.allow_one_more_probe();
}

bool communication_device_manager::enumeration_ends() const
{
    return interrupted || (give_way && give_way());
}

bool communication_device_manager::probe_pause(int ms)
{
    constexpr int step_ms = 20;
    for (int left = ms; left > 0; left -= step_ms) {
        if (enumeration_ends() || !pause_ms(qMin(left, step_ms)))
            return false;
    }
    return !enumeration_ends();
}

// A request that came during the holder walk or the opening finds the
// port unopened, or opened and closed again with nothing written: a port
// the user is about to connect to is the caller's at once. The walk itself
// ends at the next process.
std::optional<QString> communication_device_manager::probe_serial(const QString &port)
{
    // Its line settings, modem lines and data belong to that program; a
    // walk cut short leaves the port unknown, so it is not opened either.
    const port_holders::answer holding =
        link.serial_driver().port_held_elsewhere(port, [this] { return enumeration_ends(); });
    if (holding != port_holders::answer::free || enumeration_ends())
        return std::nullopt;
    if (!link.open_link({port}, communication::link_usb))
        return QString();
    if (enumeration_ends()) {
        link.close_link(communication::link_usb);
        return std::nullopt;
    }
    link.clear_input(communication::link_usb);
    link.send_text(QStringLiteral("*IDN?\r"), communication::link_usb);
    std::optional<QString> reply;
    if (probe_pause(10)) {
        reply = read_probe_identity(communication::link_usb);
        qDebug() << reply.value_or(QString());
    }
    link.close_link(communication::link_usb);
    probe_pause(500);
    return reply;
}

std::optional<QString> communication_device_manager::probe_ethernet(const QString &address)
{
    link.open_link({address}, communication::link_ethernet);
    if (!wait_until_ready(communication::link_ethernet, probe_ready_polls, &communication_device_manager::probe_pause)) {
        link.close_link(communication::link_ethernet);
        if (enumeration_ends())
            return std::nullopt;
        qDebug() << "broadcast eth connect fail\r";
        log_warn(QStringLiteral("instrument at %1 answered discovery but did not connect").arg(address));
        return QString();
    }
    link.clear_input(communication::link_ethernet);
    link.send_text(QStringLiteral("*IDN?\r"), communication::link_ethernet);
    std::optional<QString> reply;
    if (probe_pause(500)) {
        reply = read_probe_identity(communication::link_ethernet);
        qDebug() << reply.value_or(QString());
    }
    link.close_link(communication::link_ethernet);
    probe_pause(500);
    return reply;
}

std::optional<QString> communication_device_manager::read_probe_identity(int type)
{
    QByteArray pending;
    const QDeadlineTimer deadline(probe_read_limit_ms);
    while (!enumeration_ends()) {
        const QByteArray piece = link.receive_all_bytes(type);
        pending += piece;
        const QString reply = take_identity_line(pending);
        if (!reply.isEmpty())
            return reply;
        if (piece.isEmpty() || deadline.hasExpired())
            return QString();
    }
    return std::nullopt;
}

std::optional<QList<QStringList>> communication_device_manager::enumerate_devices(
    const std::function<bool()> &give_way_to, const std::function<void(const QList<QStringList> &)> &on_probed)
{
    give_way = give_way_to;
    const QList<QStringList> listed_before = listed;
    const QStringList ports = link.list_devices(communication::link_usb);
    QStringList identities;
    for (const QString &port : ports)
        identities.append(link.serial_driver().port_identity(port));
    serial_probes.begin_enumeration(identities);
    address_probes.begin_enumeration(link.list_devices(communication::link_ethernet));
    const auto report = [&] {
        const QList<QStringList> entries = listed_entries(ports, identities, link.discovery_answers());
        if (on_probed && entries != listed) {
            listed = entries;
            on_probed(entries);
        }
    };
    for (int i = 0; i < ports.size(); ++i) {
        if (!serial_probes.due(identities.at(i)))
            continue;
        if (enumeration_ends())
            return std::nullopt;
        const std::optional<QString> reply = probe_serial(ports.at(i));
        // A reply read is kept even when the run ends in the pause after
        // it: the port is not asked again.
        if (reply)
            serial_probes.note(identities.at(i), QByteArray(), *reply);
        if (enumeration_ends())
            return std::nullopt;
        if (!reply)
            serial_probes.note_passed_over(identities.at(i));
        report();
    }
    // The list is read again after every probe: a failed probe makes room
    // in it for an answerer that found none so far. Each address is probed
    // once a run at most, so a run ends however the list and the answers
    // change under it.
    QList<ethernet_driver::discovery_answer> answers;
    QSet<QString> probed_addresses;
    for (;;) {
        answers = link.discovery_answers();
        const auto next = std::find_if(answers.cbegin(), answers.cend(), [&](const auto &answer) {
            return !probed_addresses.contains(answer.address) && address_probes.due(answer.address, answer.answer);
        });
        if (next == answers.cend())
            break;
        probed_addresses.insert(next->address);
        const std::optional<QString> reply = probe_ethernet(next->address);
        // Kept at once, so a run that ends early does not probe it again.
        if (reply) {
            address_probes.note(next->address, next->answer, *reply);
            link.note_discovery_probe(*next, !reply->isEmpty());
        }
        if (enumeration_ends())
            return std::nullopt;
        report();
    }
    listed = listed_entries(ports, identities, answers);
    if (listed == listed_before)
        return std::nullopt;
    return listed;
}

QList<QStringList> communication_device_manager::listed_entries(
    const QStringList &ports, const QStringList &identities,
    const QList<ethernet_driver::discovery_answer> &answers) const
{
    QList<QStringList> entries;
    for (int i = 0; i < ports.size(); ++i) {
        if (const std::optional<QString> reply = serial_probes.reply(identities.at(i)))
            entries.append({usb_kind, ports.at(i), *reply});
    }
    for (const ethernet_driver::discovery_answer &answer : answers) {
        if (const std::optional<QString> reply = address_probes.reply(answer.address, answer.answer))
            entries.append({ethernet_kind, answer.address, *reply});
    }
    return entries;
}
