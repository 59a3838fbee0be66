/*
 * Runs the instrument link as a state machine: slots record requests under request_lock and wake
 * the link threads, and state_machine_step carries out one step per call for the state it finds.
 * Connecting leads to a send, a send to connected idle, where sample_step reads data; a firmware
 * transfer has its own steps inside one state and returns to connected idle. Commands queue up and
 * leave as one line, and the command ledger is told of each line and each dropped text. Blocking
 * link work runs with the lock released, so each step must expect the state to have changed when
 * it takes the lock again.
 */
#include "link/communication_app.h"

#include "link/command_ledger.h"
#include "link/communication_device_manager.h"
#include "link/device_manager_operations.h"
#include "model/app_log.h"
#include "model/instrument_description.h"
#include "model/instrument_description_reader.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

const QString xy_stream_on = QStringLiteral("HTON1;");
const QString xy_stream_off = QStringLiteral("HTON0;");
const QString adc_stream_on = QStringLiteral("OSON1;");
const QString adc_stream_off = QStringLiteral("OSON0;");
const QString streams_off_on_disconnect = QStringLiteral("HTON0;OSON0;");
const QString reset_text = QStringLiteral("*RST\r");

// Firmware texts; write_command appends "\r". The streams-off text of the
// burn has no final ";", unlike the disconnect's.
const QString burn_streams_off_text = QStringLiteral("HTON0;OSON0");
const QString burn_announce_text = QStringLiteral("OPUP");
const QString burn_write_flash_text = QStringLiteral("STUP");
const QString burn_end_text = QStringLiteral("ABUP");

// These answers are searched for in the text gathered over several reads, so other output before
// or after them does no harm.
const QString answer_flash_open = QStringLiteral("open flash burn\r");
const QString answer_data_complete = QStringLiteral("input burn data complete!\r");
const QString answer_data_overload = QStringLiteral("input burn data overload!\r");
const QString answer_burn_finish = QStringLiteral("burn finish\r");
const QString answer_burn_fail = QStringLiteral("fail!\r");

constexpr int connect_pause_ms = 500;
constexpr int burn_piece_pause_ms = 5;
constexpr int burn_end_pause_ms = 1000;
constexpr int burn_flash_open_read_limit = 100;
constexpr int burn_answer_read_limit = 1000;
constexpr qint32 burn_quiet_passes = 5;

// The ledger compares these times with one another when it looks up a text, so each stamp given to
// it has to come from this same steady clock.
qint64 steady_now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

communication_app::communication_app(QObject *parent)
    : QObject(parent)
    , manager(new communication_device_manager(this))
    , owned_operations(std::make_unique<device_manager_operations>(manager))
    , operations(owned_operations.get())
{
    register_app_message_metatypes();
    // Qt needs the type registered by name to carry it through a queued connection between
    // threads.
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
}

// Works on operations handed in by the caller. They are not put into owned_operations, so they
// must outlive this object's use of them.
communication_app::communication_app(link_device_operations *operations, QObject *parent)
    : QObject(parent)
    , operations(operations)
{
    register_app_message_metatypes();
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
}

// Defaulted here, where device_manager_operations is a complete type, as the unique_ptr needs for
// deleting it.
communication_app::~communication_app() = default;

communication_app *communication_app_instance(QObject *parent)
{
    static QPointer<communication_app> instance;
    // The QPointer turns null when the instance is deleted, so the next call creates a new one.
    // While an instance lives, the parent passed in is ignored.
    if (!instance)
        instance = new communication_app(parent);
    return instance;
}

communication_device_manager *communication_app::device_manager() const
{
    return manager;
}

qint32 communication_app::current_link_state() const
{
    QMutexLocker locker(&request_lock);
    return link_state;
}

void communication_app::set_burn_reply_timeout_for_tests(int timeout_ms)
{
    QMutexLocker locker(&request_lock);
    burn_reply_timeout_ms = timeout_ms;
}

void communication_app::set_stream_return_limit_for_tests(int limit_ms)
{
    QMutexLocker locker(&request_lock);
    stream_return_ms = limit_ms;
}

void communication_app::interrupt_link_operations()
{
    operations->interrupt_operations();
    QMutexLocker locker(&request_lock);
    // Set under the lock, so a thread cannot test the flag, miss this wake and then sleep. The
    // flag stays set: later waits return at once.
    waits_interrupted = true;
    state_changed.wakeAll();
}

// Methods ending in _locked expect the caller to hold request_lock and do not take it themselves.
// Every change that a sleeping link thread must act on has to be followed by this wake, as some
// waits have no time limit.
void communication_app::wake_link_threads_locked()
{
    state_changed.wakeAll();
}

// Sleeps without a limit while no link is open or one is being opened or closed, otherwise for one
// pass at most. It returns on the first wake whatever the state is by then, so the caller has to
// look at the state again.
void communication_app::wait_for_link(int pass_ms)
{
    QMutexLocker locker(&request_lock);
    if (waits_interrupted)
        return;
    if (link_state == link_idle_poll || link_state == link_connect_pending || link_state == link_disconnect_pending)
        state_changed.wait(&request_lock);
    else
        state_changed.wait(&request_lock, QDeadlineTimer(qMax(0, pass_ms)));
}

void communication_app::wait_for_next_pass(int pass_ms)
{
    QMutexLocker locker(&request_lock);
    if (waits_interrupted)
        return;
    // Connected and idle, the state machine has no work until a request changes the state, and
    // those requests wake this wait.
    if (link_state == link_connected_idle) {
        state_changed.wait(&request_lock);
        return;
    }
    // Held, the poll has nothing to do until the hold ends or a request comes.
    if (link_state == link_idle_poll && device_poll_held) {
        state_changed.wait(&request_lock);
        return;
    }
    // No sleep here: the next poll sets its countdown to 1 and probes in that same pass.
    if (link_state == link_idle_poll && device_list_asked)
        return;
    if (link_state == link_idle_poll && device_poll_countdown > 1 && pass_ms > 0) {
        QElapsedTimer slept;
        slept.start();
        // Sleeps through several poll passes at once instead of waking for each. With a countdown
        // of 10 and passes of 20 ms it sleeps up to 180 ms.
        state_changed.wait(&request_lock, QDeadlineTimer((device_poll_countdown - 1) * pass_ms));
        const qint64 passes = slept.elapsed() / pass_ms;
        // Takes off the passes really slept: woken after 70 ms of 20 ms passes, a countdown of 10
        // becomes 7. The cap leaves at least 1, because it is the poll's own decrement that has to
        // reach 0 and start the probing.
        device_poll_countdown = quint16(device_poll_countdown - std::min<qint64>(passes, device_poll_countdown - 1));
        return;
    }
    state_changed.wait(&request_lock, QDeadlineTimer(qMax(0, pass_ms)));
}

// ---- slots -----------------------------------------------------------------

void communication_app::communication_app_connect_device_set_slot(QString value, uchar set_value)
{
    QMutexLocker locker(&request_lock);
    // The disconnect still waiting for its pass closes the link first; the
    // connect follows it.
    if (link_state == link_disconnect_pending) {
        // A later connect replaces one already waiting here, so at most one follows the
        // disconnect.
        connect_after_disconnect = waiting_connect{value, set_value};
        return;
    }
    // A second connect over an open link would reopen it without closing it.
    // The hold its click took ends with it: nothing else would end it.
    if (link_state != link_idle_poll) {
        device_poll_held = false;
        wake_link_threads_locked();
        return;
    }
    start_connect_locked(value, set_value);
}

void communication_app::start_connect_locked(const QString &address, qint32 type)
{
    device_address = address;
    link_type = type;
    // Each connection reports its loss once; without this a second link could break unreported.
    link_lost_reported = false;
    link_state = link_connect_pending;
    // The state holds the poll from here; it resumes when the connect fails.
    device_poll_held = false;
    wake_link_threads_locked();
}

void communication_app::communication_app_disconnect_device_set_slot()
{
    QMutexLocker locker(&request_lock);
    // The last request stands: a connect on its way is given up, and the
    // hold its click took with it.
    connect_after_disconnect.reset();
    device_poll_held = false;
    // Set from any state, a firmware transfer included. The steps that finish later check for it
    // and leave it standing.
    link_state = link_disconnect_pending;
    wake_link_threads_locked();
}

void communication_app::communication_app_device_list_request_slot()
{
    QMutexLocker locker(&request_lock);
    // Stays set until a poll takes it, so a request made while a link is open is answered after
    // the link has closed.
    device_list_asked = true;
    wake_link_threads_locked();
}

void communication_app::communication_app_device_poll_hold_slot()
{
    QMutexLocker locker(&request_lock);
    // Needs no wake: a sleeping poll does nothing anyway, and one that is probing asks
    // poll_gives_way.
    device_poll_held = true;
}

void communication_app::communication_app_device_poll_release_slot()
{
    QMutexLocker locker(&request_lock);
    device_poll_held = false;
    wake_link_threads_locked();
}

// Handed to the device enumeration as its stop test. It takes the lock itself, so it must not be
// called with request_lock held.
bool communication_app::poll_gives_way() const
{
    QMutexLocker locker(&request_lock);
    return link_state != link_idle_poll || device_poll_held;
}

void communication_app::communication_app_xy_tranfser_start_slot()
{
    QMutexLocker locker(&request_lock);
    stream_start_locked(xy_stream_users, xy_stream_on);
}

void communication_app::communication_app_xy_tranfser_stop_slot()
{
    QMutexLocker locker(&request_lock);
    stream_stop_locked(xy_stream_users, xy_stream_off);
}

void communication_app::communication_app_adc_tranfser_start_slot()
{
    QMutexLocker locker(&request_lock);
    stream_start_locked(adc_stream_users, adc_stream_on);
}

void communication_app::communication_app_adc_tranfser_stop_slot()
{
    QMutexLocker locker(&request_lock);
    stream_stop_locked(adc_stream_users, adc_stream_off);
}

void communication_app::communication_app_tranfser_write_slot(app_config_signal_info_t set_value)
{
    // The device window's messages carry settings-page events for the
    // display apps, never commands for the link.
    if (set_value.type == app_config_signal_info_t::sender_device_window)
        return;
    // Gathered under the lock but told after its release, since a directly connected receiver of
    // the dropped signal may call a slot here that takes the lock.
    QVector<queued_command> refused;
    {
        QMutexLocker locker(&request_lock);
        for (const auto &event : qAsConst(set_value.events)) {
            if (event.first != app_event_command || event.second.isEmpty())
                continue;
            // With no link open the text is never written: its sender must
            // not wait for it.
            if (link_state == link_idle_poll)
                refused.append({event.second, set_value.id});
            else
                append_command_locked(event.second, set_value.id);
        }
        // A message without any command then starts no send of its own, while texts queued earlier
        // still go out.
        if (!pending_commands.isEmpty() && link_state != link_idle_poll)
            request_send_locked();
    }
    tell_dropped(refused);
}

void communication_app::communication_app_burn_flash_start_slot(QByteArray set_value)
{
    bool link_open = true;
    {
        QMutexLocker locker(&request_lock);
        // The transfer runs over an open link and ends in state 4; started from
        // any other state it would take the link out of a connect or disconnect,
        // or into a transfer that is still ending. The dialog hears of it.
        if (link_state == link_connected_idle || link_state == link_send_pending) {
            // The whole transfer is set up before the state changes, all under one lock, so the
            // link thread cannot see the burning state with an old step or image.
            burn_step = 0;
            burn_image = set_value;
            burn_image_size = set_value.size();
            link_state = link_burning;
            wake_link_threads_locked();
            return;
        }
        // Tells the two refusals apart: connecting or already transferring counts as a busy link,
        // idle or disconnecting as no link.
        link_open = link_state != link_idle_poll && link_state != link_disconnect_pending;
    }
    log_warn(QStringLiteral("firmware update: start refused, %1")
                 .arg(link_open ? QStringLiteral("the link is busy") : QStringLiteral("no link is open")));
    emit communication_app_burn_refused_signal(link_open);
}

void communication_app::communication_app_burn_flash_close_slot()
{
    QMutexLocker locker(&request_lock);
    // Step 6 ends the transfer. A step still running cannot undo this, because advance_burn moves
    // on only from the step it expects. With no transfer running the value has no effect, as a
    // start sets it to 0 again.
    burn_step = 6;
}

void communication_app::communication_app_reset_instrument_slot()
{
    QVector<queued_command> dropped;
    {
        QMutexLocker locker(&request_lock);
        if (link_state == link_idle_poll)
            return;
        // The reset takes the place of everything queued; those texts are reported as dropped, so
        // that their senders stop waiting.
        dropped = std::exchange(pending_commands, {{reset_text, 0}});
        // Tells send_step to let the instrument settle after the write and then ask for the
        // streams again.
        reset_waiting = true;
        request_send_locked();
    }
    tell_dropped(dropped);
}

// ---- queuing rules ---------------------------------------------------------

void communication_app::request_send_locked()
{
    // A pending connect, disconnect or burn keeps its state; the text goes
    // out with the send that follows it.
    if (link_state == link_connected_idle || link_state == link_send_pending) {
        // Also set when a send is pending already, which merely repeats the wake. Texts queued
        // during a connect go out because a successful connect ends in the send state, those
        // queued during a transfer because streams_again_locked asks for a send.
        link_state = link_send_pending;
        wake_link_threads_locked();
    }
}

void communication_app::append_command_locked(const QString &text, quint64 id)
{
    // An empty text or a second separator would put an empty command on the wire.
    if (text.isEmpty())
        return;
    // "OSON1" is queued as "OSON1;" and "OSON1;" stays as it is, so queued texts can be joined
    // without a separator.
    pending_commands.append({text.endsWith(QLatin1Char(';')) ? text : text + QLatin1Char(';'), id});
}

QStringList communication_app::texts_of(const QVector<queued_command> &commands)
{
    QStringList texts;
    for (const queued_command &command : commands)
        texts << command.text;
    return texts;
}

QVector<quint64> communication_app::ids_of(const QVector<queued_command> &commands)
{
    QVector<quint64> ids;
    for (const queued_command &command : commands)
        ids << command.id;
    return ids;
}

// Passes on the start time and the ledger's line number, by which a receiver can find the same
// line in the ledger.
void communication_app::tell_written(const QVector<queued_command> &commands, qint64 began_ns, quint64 line)
{
    if (!commands.isEmpty())
        emit communication_app_commands_written_signal(texts_of(commands), ids_of(commands), began_ns, line);
}

void communication_app::tell_dropped(const QVector<queued_command> &commands)
{
    if (commands.isEmpty())
        return;
    // The ledger is told first, so that a receiver of the signal that looks a text up there
    // already finds its drop.
    command_ledger::of_link().dropped(texts_of(commands), steady_now_ns());
    emit communication_app_commands_dropped_signal(texts_of(commands), ids_of(commands));
}

void communication_app::stream_start_locked(quint16 &users, const QString &text)
{
    if (link_state == link_idle_poll)
        return;
    // Stops at the largest value: wrapping round to 0 would make the following stops look like
    // stops without a user, and the stream would never be switched off.
    if (users < std::numeric_limits<quint16>::max())
        ++users;
    append_command_locked(text);
    request_send_locked();
}

// Queues the on-text once for each stream that has users, however many there are, and starts
// watching for data to return.
void communication_app::streams_again_locked()
{
    if (xy_stream_users > 0)
        append_command_locked(xy_stream_on);
    if (adc_stream_users > 0)
        append_command_locked(adc_stream_on);
    streams_watched = xy_stream_users > 0 || adc_stream_users > 0;
    // Counted from the queuing, not from the write, so the limit has to cover the send as well.
    streams_deadline.setRemainingTime(stream_return_ms);
    if (!pending_commands.isEmpty())
        request_send_locked();
}

// Ends the watch either when data arrives (false) or when the time runs out (true), so a missing
// stream is reported once per restart. Data that comes just after the deadline still counts as a
// return.
bool communication_app::streams_overdue(bool data_arrived)
{
    QMutexLocker locker(&request_lock);
    if (!streams_watched || (!data_arrived && !streams_deadline.hasExpired()))
        return false;
    streams_watched = false;
    return !data_arrived;
}

void communication_app::stream_stop_locked(quint16 &users, const QString &text)
{
    // With no user left the stream is off already: nothing to send.
    if (link_state == link_idle_poll || users == 0)
        return;
    // The stream goes off with its last user: after two starts the first stop sends nothing and
    // the second sends the off-text.
    if (--users != 0)
        return;
    append_command_locked(text);
    request_send_locked();
}

// ---- state machine ---------------------------------------------------------

void communication_app::state_machine_step()
{
    qint32 state;
    {
        QMutexLocker locker(&request_lock);
        // Copied so that the lock is free during the step, which may block on the link for long;
        // slots can then still record requests.
        state = link_state;
    }
    switch (state) {
    case link_idle_poll:
        device_list_poll();
        break;
    case link_connect_pending: {
        const bool connected = connect_step();
        {
            QMutexLocker locker(&request_lock);
            // A disconnect requested meanwhile stands.
            if (link_state == link_connect_pending) {
                // A successful connect goes to the send state and not to idle, so that commands
                // queued while it ran are written on the next pass.
                link_state = connected ? link_send_pending : link_idle_poll;
                wake_link_threads_locked();
            }
        }
        operations->pause_ms(connect_pause_ms);
        break;
    }
    case link_disconnect_pending:
        {
            QMutexLocker locker(&request_lock);
            // Set before the step, so that a connect asked for while the link closes is recorded
            // at once instead of being overwritten afterwards.
            link_state = link_idle_poll;
        }
        disconnect_step();
        connect_when_idle();
        break;
    case link_send_pending:
        {
            QMutexLocker locker(&request_lock);
            // Cleared before the send: a command queued during the write then sets the send state
            // again and gets its own pass. Cleared afterwards, it would lie in the queue without a
            // send.
            link_state = link_connected_idle;
        }
        send_step();
        break;
    case link_burning:
        firmware_transfer_step();
        break;
    default:
        break;
    }
}

void communication_app::device_list_poll()
{
    bool asked = false;
    {
        QMutexLocker locker(&request_lock);
        // A list asked for while held comes once the hold ends.
        if (device_poll_held)
            return;
        asked = std::exchange(device_list_asked, false);
    }
    if (asked) {
        operations->probe_silent_ports_again();
        // Makes the decrement below reach 0 in this pass.
        device_poll_countdown = 1;
    }
    if (--device_poll_countdown != 0)
        return;
    // Restarted before the probing, so an enumeration that gave way to a request also waits the
    // full count before the next try.
    device_poll_countdown = device_poll_passes;
    // Any request (a connect above all) or a hold ends the probing at once.
    // An empty list goes out too: the last instrument has gone and its card
    // with it. Each probe that ends shows its result at once; the whole list
    // follows unless the last probe showed it already.
    std::optional<QList<QStringList>> shown;
    const std::optional<QList<QStringList>> devices = operations->enumerate_devices(
        [this] { return poll_gives_way(); },
        [this, &shown](const QList<QStringList> &listed) {
            // Until a list has been shown, the optional is empty and differs even from an empty
            // list, so a first empty list is sent too.
            if (listed == shown)
                return;
            shown = listed;
            emit communication_app_device_list_signal(listed);
        });
    if (devices && devices != shown)
        emit communication_app_device_list_signal(*devices);
}

bool communication_app::connect_step()
{
    // Comes before anything is written on the new link, because the ledger counts lines from 1 for
    // each connection.
    command_ledger::of_link().begin_connection();
    // Receivers see started, then described followed by the instrument information when all goes
    // well, and finished in either case. An empty reply with finished means that no link was
    // opened.
    emit communication_app_connect_result_signal(connect_started, QString());
    operations->pause_ms(connect_pause_ms);
    QString address;
    qint32 type;
    {
        QMutexLocker locker(&request_lock);
        address = device_address;
        type = link_type;
    }
    QString reply = operations->connect_and_identify(address, type);
    bool connected = false;
    if (!reply.isEmpty()) {
        const QString json = operations->read_instrument_json(type);
        bool described = false;
        if (!json.isEmpty()) {
            // Held for the parse alone and released before the signals, so a receiver that reads
            // the description cannot block on it.
            QMutexLocker description_locker(&instrument_description_mutex());
            described = instrument_description_parse_json(instrument_description_instance(), json.toUtf8());
        }
        if (described) {
            emit communication_app_connect_result_signal(connect_described, reply);
            operations->pause_ms(connect_pause_ms);
            emit communication_app_instrument_info_signal(json);
            connected = true;
        } else {
            qDebug() << "instrument description unreadable; closing the link";
            log_warn(QStringLiteral("instrument description unreadable; closing the link"));
            emit communication_app_description_unreadable_signal();
            // Emptied so that the finished signal reports failure, although the instrument did
            // identify itself.
            reply.clear();
            operations->disconnect_device(type);
        }
    }
    emit communication_app_connect_result_signal(connect_finished, reply);
    return connected;
}

void communication_app::send_step()
{
    QVector<queued_command> commands;
    qint32 type;
    bool reset = false;
    {
        QMutexLocker locker(&request_lock);
        // Everything queued goes out as one line; with nothing queued (the
        // send that follows a connect) nothing goes out, not an empty line.
        commands.swap(pending_commands);
        type = link_type;
        // Takes the flag and clears it in one move, so one reset brings the streams back once.
        std::swap(reset, reset_waiting);
    }
    // Each queued text ends its own command, so joining is enough: "HTON1;" and "OSON1;" become
    // "HTON1;OSON1;".
    QString text = texts_of(commands).join(QString());
    if (text.isEmpty())
        return;
    // The reset carries its own line end; a second one would be an empty
    // command line.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // Told before the write: the status line may come before the write returns.
    const qint64 began_ns = steady_now_ns();
    const quint64 line = command_ledger::of_link().writing(texts_of(commands), began_ns);
    if (operations->write_command(text, type)) {
        tell_written(commands, began_ns, line);
    } else {
        qWarning().noquote() << "command write failed:" << text;
        log_error(QStringLiteral("command write failed: %1").arg(text));
        // A failed line is not queued again. The ledger first learns whether part of it went out,
        // since the instrument may join that part to the next line; then the senders are told that
        // their texts were dropped.
        command_ledger::of_link().write_failed(line, operations->last_write_partly_sent(type));
        tell_dropped(commands);
    }
    if (!reset)
        return;
    // The reset stopped the streams with the rest of the instrument's state;
    // the open windows still want theirs.
    operations->pause_ms(reset_settle_ms);
    QMutexLocker locker(&request_lock);
    // The state may have changed during the pause. A disconnect must not get stream-on texts in
    // its queue, and a transfer asks for the streams itself when it ends.
    if (link_state == link_connected_idle || link_state == link_send_pending)
        streams_again_locked();
}

void communication_app::disconnect_step()
{
    qint32 type;
    QVector<queued_command> dropped;
    {
        QMutexLocker locker(&request_lock);
        // Waiting commands give way to the streams-off text, which send_step below writes as the
        // last line.
        dropped = std::exchange(pending_commands, {{streams_off_on_disconnect, 0}});
        // With the counts at 0, stops that windows send after the disconnect are ignored and put
        // nothing on a later link.
        xy_stream_users = 0;
        adc_stream_users = 0;
        // Otherwise send_step would take up an overtaken reset here and wait for the instrument to
        // settle.
        reset_waiting = false;
        streams_watched = false;
        type = link_type;
    }
    tell_dropped(dropped);
    send_step();
    // Takes in what the instrument still had under way before the link closes.
    operations->read_all(type);
    operations->disconnect_device(type);
}

void communication_app::connect_when_idle()
{
    QMutexLocker locker(&request_lock);
    // Taken out even when it is not used: if a newer connect arrived during the disconnect step,
    // that one stands and the older is discarded.
    const std::optional<waiting_connect> request = std::exchange(connect_after_disconnect, std::nullopt);
    // A connect asked for during the disconnect step was taken at once.
    if (request && link_state == link_idle_poll)
        start_connect_locked(request->address, request->type);
}

// False means that no read was made, and the caller should wait before the next try. A read that
// brought no data still returns true.
bool communication_app::sample_step()
{
    qint32 state;
    qint32 type;
    {
        QMutexLocker locker(&request_lock);
        state = link_state;
        type = link_type;
    }
    if (state != link_connected_idle && state != link_send_pending)
        return false;
    // A broken link answers every read at once: back off instead of spinning.
    if (operations->link_lost(type)) {
        report_link_lost();
        return false;
    }
    QByteArray data;
    data.reserve(sample_read_reserve_bytes);
    operations->read_samples(data, type);
    if (!data.isEmpty())
        emit communication_app_sample_data_signal(data);
    if (streams_overdue(!data.isEmpty())) {
        qWarning() << "the instrument's streams did not come back";
        log_warn(QStringLiteral("the instrument's streams did not come back"));
        emit communication_app_streams_not_restored_signal();
    }
    return true;
}

void communication_app::report_link_lost()
{
    {
        QMutexLocker locker(&request_lock);
        if (link_lost_reported)
            return;
        // Set under the lock before the signal, so that sample_step and the firmware steps cannot
        // both report the same loss.
        link_lost_reported = true;
    }
    qDebug() << "instrument link lost";
    log_warn(QStringLiteral("instrument link lost"));
    emit communication_app_transfer_anomaly_send();
}

// ---- firmware transfer -----------------------------------------------------

void communication_app::firmware_transfer_step()
{
    qint32 step;
    qint32 type;
    {
        QMutexLocker locker(&request_lock);
        // Each pass runs one step on copies of the step and the type, so a close request between
        // passes takes effect at the next pass. The finishing step runs even on a lost link,
        // because it is what leaves the burning state.
        step = burn_step;
        type = link_type;
    }
    // A read or write of the pass before found the instrument gone.
    if (step < 6 && burn_link_lost(step, type))
        return;
    switch (step) {
    case 0:
        burn_streams_off(type);
        break;
    case 1:
        burn_announce_image(type);
        break;
    case 2:
        burn_wait_flash_open(type);
        break;
    case 3:
        burn_send_piece(type);
        break;
    case 4:
        burn_wait_receipt(type);
        break;
    case 5:
        burn_wait_flash_written(type);
        break;
    default:
        burn_finish(type);
        break;
    }
}

// Moves on only if the step is still the one the caller worked in. If a close request sets 6 while
// step 2 waits for its answer, advance_burn(2, 3) returns false and the transfer ends as asked.
bool communication_app::advance_burn(qint32 from, qint32 to)
{
    QMutexLocker locker(&request_lock);
    if (burn_step != from)
        return false;
    burn_step = to;
    return true;
}

void communication_app::restart_burn_deadline()
{
    QMutexLocker locker(&request_lock);
    burn_deadline.setRemainingTime(burn_reply_timeout_ms);
}

void communication_app::burn_reply_timed_out(qint32 step)
{
    qDebug() << "burn: no answer from the instrument in step" << step;
    log_error(QStringLiteral("firmware update: no answer from the instrument in step %1").arg(step));
    // Receivers get -1 for a failed transfer and byte counts otherwise.
    emit communication_app_burn_signal(-1);
    advance_burn(step, 6);
}

bool communication_app::burn_link_lost(qint32 step, int type)
{
    if (!operations->link_lost(type))
        return false;
    qWarning() << "burn: the link was lost in step" << step;
    log_error(QStringLiteral("firmware update: the link was lost in step %1").arg(step));
    report_link_lost();
    advance_burn(step, 6);
    return true;
}

void communication_app::burn_write_failed(qint32 step, int type)
{
    // A lost link explains the failed write and has its own report, so -1 is sent only while the
    // link still stands.
    if (burn_link_lost(step, type))
        return;
    qWarning() << "burn: write failed in step" << step;
    log_error(QStringLiteral("firmware update: write failed in step %1").arg(step));
    emit communication_app_burn_signal(-1);
    advance_burn(step, 6);
}

void communication_app::burn_streams_off(int type)
{
    if (!operations->write_command(burn_streams_off_text, type)) {
        burn_write_failed(0, type);
        return;
    }
    // Reads until nothing more comes, with a time limit in case the instrument keeps sending. The
    // limit is tested between reads, so one last read may run past it.
    const QDeadlineTimer drain_deadline(burn_drain_limit_ms);
    while (!operations->read_all(type).isEmpty() && !drain_deadline.hasExpired()) {
    }
    // The status lines thrown away above would otherwise leave their command lines waiting in the
    // ledger.
    command_ledger::of_link().drained();
    burn_pause = burn_quiet_passes;
    burn_busy_passes = 0;
    advance_burn(0, 1);
}

void communication_app::burn_announce_image(int type)
{
    // Lets the link rest before the announcement: from 5, five passes only count down and the
    // sixth goes on.
    if (burn_pause != 0) {
        --burn_pause;
        return;
    }
    operations->reopen_port(true, type);
    // Leftovers of the stream: read again on the next pass, but only so
    // often, so that a chatty instrument cannot hold the burn here.
    if (!operations->read_all(type).isEmpty() && ++burn_busy_passes < burn_busy_pass_limit)
        return;
    qint32 size;
    {
        QMutexLocker locker(&request_lock);
        size = burn_image_size;
    }
    // The size follows the command directly: an image of 4096 bytes is announced as "OPUP4096".
    if (!operations->write_command(burn_announce_text + QString::number(size), type)) {
        burn_write_failed(1, type);
        return;
    }
    // If the transfer was closed during the write, the reply text and the deadline are left alone.
    if (advance_burn(1, 2)) {
        burn_reply.clear();
        restart_burn_deadline();
    }
}

void communication_app::burn_wait_flash_open(int type)
{
    // Reads are gathered because an answer may be split between two of them, and neither part
    // would match alone.
    burn_reply += operations->read_limited(burn_flash_open_read_limit, type);
    if (burn_reply.contains(answer_flash_open)) {
        if (advance_burn(2, 3)) {
            burn_reported = 0;
            burn_offset = 0;
            burn_reply.clear();
            // Gives one progress report for every burn_pieces_per_report full pieces. Were that 4,
            // the count would go 3, 2, 1, 0 over three pieces and the fourth would report.
            burn_pause = burn_pieces_per_report - 1;
        }
        return;
    }
    if (burn_deadline.hasExpired())
        burn_reply_timed_out(2);
}

void communication_app::burn_send_piece(int type)
{
    QByteArray piece;
    int report = -1;
    {
        QMutexLocker locker(&request_lock);
        // Checked again under the lock, since a close request may have come after the step was
        // read.
        if (burn_step != 3)
            return;
        // Also true at once for an empty image, and after the last piece, when the image has been
        // emptied. Only then does the wait for the receipt begin.
        if (burn_offset >= burn_image.size()) {
            burn_step = 4;
            burn_deadline.setRemainingTime(burn_reply_timeout_ms);
            return;
        }
        const int rest = burn_image.size() - burn_offset;
        // A rest of exactly one full piece counts as the last one and takes the other branch, so
        // no empty piece is sent after it.
        if (rest > burn_piece_bytes) {
            piece = burn_image.mid(burn_offset, burn_piece_bytes);
            burn_offset += burn_piece_bytes;
            burn_reported += burn_piece_bytes;
            if (burn_pause == 0) {
                burn_pause = burn_pieces_per_report - 1;
                report = burn_reported;
            } else {
                --burn_pause;
            }
        } else {
            piece = burn_image.mid(burn_offset);
            burn_offset += rest;
            // Frees the image; its size of 0 makes the next pass find the sending done.
            burn_image = QByteArray();
        }
    }
    if (report >= 0)
        emit communication_app_burn_signal(report);
    // The pause before a full piece gives the instrument time to store the last one.
    if (piece.size() == burn_piece_bytes)
        operations->pause_ms(burn_piece_pause_ms);
    if (!operations->write_bytes(piece, type))
        burn_write_failed(3, type);
}

void communication_app::burn_wait_receipt(int type)
{
    burn_reply += operations->read_limited(burn_answer_read_limit, type);
    if (burn_reply.contains(answer_data_complete)) {
        qDebug() << "start burn flash!";
        // The step changes before the write command goes out, so a failure of that write belongs
        // to step 5 and moves on from there.
        if (advance_burn(4, 5)) {
            burn_reply.clear();
            restart_burn_deadline();
            if (!operations->write_command(burn_write_flash_text, type))
                burn_write_failed(5, type);
        }
        return;
    }
    if (burn_reply.contains(answer_data_overload)) {
        // The instrument holds more than the image: nothing to write to flash.
        qDebug() << "input burn data overload!";
        log_error(QStringLiteral("firmware update: input burn data overload!"));
        // Goes straight to the finishing step, which still sends the end text so that the
        // instrument leaves its update mode.
        emit communication_app_burn_signal(-1);
        advance_burn(4, 6);
        return;
    }
    if (burn_deadline.hasExpired())
        burn_reply_timed_out(4);
}

void communication_app::burn_wait_flash_written(int type)
{
    burn_reply += operations->read_limited(burn_answer_read_limit, type);
    if (burn_reply.contains(answer_burn_finish)) {
        qDebug() << "burn finish!";
        qint32 size;
        {
            QMutexLocker locker(&request_lock);
            size = burn_image_size;
        }
        // The full image size marks success; the reports during sending count full pieces, without
        // the last one.
        emit communication_app_burn_signal(size);
        advance_burn(5, 6);
        return;
    }
    if (burn_reply.contains(answer_burn_fail)) {
        qDebug() << "burn fail!";
        log_error(QStringLiteral("firmware update: burn fail!"));
        emit communication_app_burn_signal(-1);
        advance_burn(5, 6);
        return;
    }
    if (burn_deadline.hasExpired())
        burn_reply_timed_out(5);
}

void communication_app::burn_finish(int type)
{
    // The outcome is reported already; a lost end text only leaves the
    // instrument waiting in its update mode.
    if (!operations->write_command(burn_end_text, type)) {
        qWarning() << "burn: end of update could not be written";
        log_error(QStringLiteral("firmware update: end of update could not be written"));
    }
    operations->pause_ms(burn_end_pause_ms);
    // Undoes the reopening with true that came before the announcement, and must follow the pause
    // after the end text.
    operations->reopen_port(false, type);
    QMutexLocker locker(&request_lock);
    // A connect or disconnect requested during the transfer stands.
    if (link_state != link_burning)
        return;
    // The streams went off for the transfer; the open windows still want theirs.
    link_state = link_connected_idle;
    // Needs the idle state set just before it, because request_send_locked starts a send only from
    // idle or from a send already pending. Commands queued during the transfer go out with the
    // same line.
    streams_again_locked();
}
