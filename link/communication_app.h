#pragma once

// The process-wide link controller. Its slots take the requests of the GUI
// (connect, disconnect, stream switches, command texts, firmware image,
// reset) under request_lock; two link threads carry them out: the response
// thread calls state_machine_step() every few milliseconds, the sample thread
// calls sample_step(), which reads the measurement stream while a link is up.
// Link I/O never runs under request_lock.

#include "link/app_config_signal_info_t.h"
#include "link/link_device_operations.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWaitCondition>

#include <memory>
#include <optional>

class communication_device_manager;

class communication_app : public QObject {
    Q_OBJECT
public:
    // Values of link_state.
    enum : qint32 {
        link_idle_poll = 0,
        link_connect_pending = 1,
        link_disconnect_pending = 2,
        link_connected_idle = 3,
        link_send_pending = 4,
        link_burning = 5,
    };
    // Values of communication_app_connect_result_signal.
    enum : uchar { connect_started = 30, connect_described = 100, connect_finished = 101 };

    // The idle state enumerates the instruments on every this many passes.
    static constexpr int device_poll_passes = 200;
    static constexpr int sample_read_reserve_bytes = 2 * 1024 * 1024;
    static constexpr int burn_piece_bytes = 512;
    // The largest firmware image a transfer carries; the update dialog
    // refuses a larger file before reading it.
    static constexpr int burn_image_max_bytes = 64 * 1024 * 1024;
    // A progress report comes with every this many full pieces (3072 bytes).
    static constexpr int burn_pieces_per_report = 6;
    // The drain after switching the streams off ends after this long even
    // when the instrument keeps sending.
    static constexpr int burn_drain_limit_ms = 3000;
    // Passes in which the reopened port still brings data before the image
    // is announced anyway.
    static constexpr int burn_busy_pass_limit = 10;
    // A burn step that waits for an answer fails after this long.
    static constexpr int default_burn_reply_timeout_ms = 30000;
    // After a reset the instrument is given this long before the streams are
    // asked for again.
    static constexpr int reset_settle_ms = 1000;
    // Streams asked for again after a reset or a transfer must bring data
    // within this long, or the user is told.
    static constexpr int stream_return_limit_ms = 5000;

    // Creates the device manager (and with it the transport) as a child.
    explicit communication_app(QObject *parent = nullptr);
    // Drives `operations` (not owned) instead of a device manager of its own.
    explicit communication_app(link_device_operations *operations, QObject *parent = nullptr);
    ~communication_app() override;

    // One pass of the link state machine (response thread).
    void state_machine_step();
    // The response thread's pause after a pass of pass_ms. While work is
    // under way that is pass_ms; in the quiet states the thread sleeps until
    // a request arrives: connected with nothing to send, or, while polling
    // for instruments, up to the pass that enumerates them (the passes it
    // slept through count towards it).
    void wait_for_next_pass(int pass_ms);
    // One read of the measurement stream (sample thread): true when a link is
    // up and a read was made, false when the caller should back off.
    bool sample_step();
    // The sample thread's pause after a step that made no read: with no link
    // (and none being burnt) until a link comes up, else pass_ms.
    void wait_for_link(int pass_ms);
    // One step of the firmware transfer; the state machine calls it in state 5.
    void firmware_transfer_step();
    // Ends every link wait in progress and every later one; called before
    // the link threads are joined at shut-down.
    void interrupt_link_operations();

    qint32 current_link_state() const;
    // Null when the controller drives operations given to it.
    communication_device_manager *device_manager() const;
    // Test seam: how long the burn waits for each answer of the instrument.
    void set_burn_reply_timeout_for_tests(int timeout_ms);
    // Test seam: how long streams asked for again may take to bring data.
    void set_stream_return_limit_for_tests(int limit_ms);

signals:
    // Entries ["usb" or "ethernet", port or address, identity reply]; sent
    // whenever the instruments found changed, empty when none is left.
    void communication_app_device_list_signal(QList<QStringList> device_list);
    // 30 (started, empty text), 100 (described, identity), 101 (final:
    // identity, or an empty text on failure).
    void communication_app_connect_result_signal(uchar result, QString identity);
    void communication_app_instrument_info_signal(QString json_text);
    // The instrument answered its identity but its description was missing,
    // cut short or unreadable; the failed final result follows.
    void communication_app_description_unreadable_signal();
    void communication_app_sample_data_signal(QByteArray data);
    // The command texts just written to the link, in the order written, as
    // they were queued, each with the id of the message that brought it
    // (ids[i] is texts[i]'s): a window that times what it commands counts
    // from here, not from handing the text over (under load a line may wait
    // for the link thread's next pass, which then writes all queued texts at
    // once), and knows its own texts by their id, not by their wording.
    // began_ns: when the write began, in nanoseconds of the steady clock
    // (std::chrono::steady_clock): no text reached the instrument sooner,
    // however late the receiver hears of it. line: the line's number on its
    // connection in the ledger of the link's lines (command_ledger).
    void communication_app_commands_written_signal(QStringList texts, QVector<quint64> ids, qint64 began_ns,
                                                   quint64 line);
    // Command texts that will never be written, with their ids: a reset
    // took their place, a disconnect cleared them, the link refused their
    // line, or no link was open when they came.
    void communication_app_commands_dropped_signal(QStringList texts, QVector<quint64> ids);
    // Bytes sent so far (multiples of 3072), the image size when the flash
    // was written, or -1 on failure.
    void communication_app_burn_signal(int set_value);
    // The open link broke; sent once per connection.
    void communication_app_transfer_anomaly_send();
    // A transfer start was not taken: with no link open (`link_open` false),
    // or while the link was busy (a transfer still ending, a connect).
    void communication_app_burn_refused_signal(bool link_open);
    // The streams asked for again after a reset or a transfer brought no
    // data in time: what the windows show is no longer the instrument's.
    void communication_app_streams_not_restored_signal();

public slots:
    void communication_app_connect_device_set_slot(QString value, uchar set_value);
    void communication_app_disconnect_device_set_slot();
    void communication_app_xy_tranfser_start_slot();
    void communication_app_xy_tranfser_stop_slot();
    void communication_app_adc_tranfser_start_slot();
    void communication_app_adc_tranfser_stop_slot();
    void communication_app_tranfser_write_slot(app_config_signal_info_t set_value);
    void communication_app_burn_flash_start_slot(QByteArray set_value);
    void communication_app_burn_flash_close_slot();
    void communication_app_reset_instrument_slot();
    // The user asked for the list of instruments (opened the connect
    // dialog): the next pass of the idle poll lists them, and each port
    // listed without a reply is probed once more.
    void communication_app_device_list_request_slot();
    // A connect is on its way (the user clicked; the connect request follows
    // once the port is found free): from now no port is opened or asked by
    // the device-list poll, a run under way ends at once. The connect
    // request takes the hold over, or ends it when the link cannot take the
    // connect; a disconnect ends it too, and the release when the user
    // gives the connect up before it was requested.
    void communication_app_device_poll_hold_slot();
    void communication_app_device_poll_release_slot();

private:
    // Steps of the state machine.
    void device_list_poll();
    bool connect_step();
    void send_step();
    void disconnect_step();
    // Starts the connect asked for while the disconnect was pending.
    void connect_when_idle();
    void report_link_lost();

    // link_state changed: wakes the link threads that wait for it; the
    // caller holds request_lock.
    void wake_link_threads_locked();

    // Takes a connect request; the caller holds request_lock.
    void start_connect_locked(const QString &address, qint32 type);
    // The device-list poll must not use the link: a request or a hold came.
    bool poll_gives_way() const;

    // Queuing rules; the caller holds request_lock.
    void request_send_locked();
    void append_command_locked(const QString &text, quint64 id = 0);
    void stream_start_locked(quint16 &users, const QString &text);
    void stream_stop_locked(quint16 &users, const QString &text);
    // Asks for the streams the windows use, no more, after the instrument
    // stopped them (a reset, a transfer), and watches that they come.
    void streams_again_locked();
    // True once when streams asked for again brought no data in time.
    bool streams_overdue(bool data_arrived);

    // Firmware transfer steps 0 to 6.
    void burn_streams_off(int type);
    void burn_announce_image(int type);
    void burn_wait_flash_open(int type);
    void burn_send_piece(int type);
    void burn_wait_receipt(int type);
    void burn_wait_flash_written(int type);
    void burn_finish(int type);
    // Moves burn_step on unless an abort changed it meanwhile.
    bool advance_burn(qint32 from, qint32 to);
    void burn_reply_timed_out(qint32 step);
    // Reports -1 and ends the transfer: the instrument did not get it all.
    // A write that failed because the link went away is the lost link.
    void burn_write_failed(qint32 step, int type);
    // The link went away during the transfer: reported as the lost link,
    // which the user reads as the disconnect it is, not as a failed burn;
    // the transfer ends. False while the link is up.
    bool burn_link_lost(qint32 step, int type);
    void restart_burn_deadline();

    QPointer<communication_device_manager> manager;
    std::unique_ptr<link_device_operations> owned_operations;
    link_device_operations *operations = nullptr;

    // Guarded by request_lock.
    qint32 link_state = link_idle_poll;
    qint32 link_type = 0;
    QString device_address;
    struct waiting_connect {
        QString address;
        qint32 type;
    };
    std::optional<waiting_connect> connect_after_disconnect;
    // Command texts waiting to be written, first in first out, each ended by
    // ";" (the reset excepted), with the id of their message. The send step
    // takes them all at once, so a text queued is written exactly once, in
    // order.
    struct queued_command {
        QString text;
        quint64 id = 0;
    };
    QVector<queued_command> pending_commands;
    static QStringList texts_of(const QVector<queued_command> &commands);
    static QVector<quint64> ids_of(const QVector<queued_command> &commands);
    void tell_written(const QVector<queued_command> &commands, qint64 began_ns, quint64 line);
    void tell_dropped(const QVector<queued_command> &commands);
    quint16 xy_stream_users = 0;
    quint16 adc_stream_users = 0;
    // The reset is in the text waiting to be sent.
    bool reset_waiting = false;
    // Streams were asked for again and have not brought data yet.
    bool streams_watched = false;
    QDeadlineTimer streams_deadline;
    qint32 burn_step = 0;
    QByteArray burn_image;
    qint32 burn_image_size = 0;
    bool link_lost_reported = false;
    int burn_reply_timeout_ms = default_burn_reply_timeout_ms;
    int stream_return_ms = stream_return_limit_ms;
    bool waits_interrupted = false;
    bool device_list_asked = false;
    bool device_poll_held = false;
    mutable QMutex request_lock;
    QWaitCondition state_changed; // with request_lock

    // Response thread only.
    quint16 device_poll_countdown = device_poll_passes;
    QString burn_reply;
    qint32 burn_pause = 0;
    qint32 burn_offset = 0;
    qint32 burn_reported = 0;
    int burn_busy_passes = 0;
    QDeadlineTimer burn_deadline;
};

// The one controller of the process, created with `parent` on the first call.
communication_app *communication_app_instance(QObject *parent = nullptr);
