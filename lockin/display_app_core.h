#pragma once

// The shared part of every display app. A tool window is three classes:
//
//   the window class (<tool>_hs_manager or the tool's own name): a QWidget
//       with the form, the model and the tool's logic. It talks only through
//       its own signals (command texts, recording requests) and slots
//       (rebuild from the instrument description, run page events) and
//       never sees the link, the packet analysis or the recorder.
//   the display app (<tool>_app): derives from the window class and is what
//       the start-up wiring creates and the tool-window area docks. It
//       declares the tool's own named signals and slots and forwards to one
//       display_app_core member.
//   display_app_core: this class, the state and logic every app shares,
//       configured by the tool's row of tool_window_table.
//
// Adding a tool window:
//   1. Its row in tool_window_table.cpp: tick, sender type, pages, ...
//   2. tools/<tool>/: the window class and its panels, linking
//      display_app_lib; a buffer append for its records and a tick function.
//   3. The app class, as lock_in_interface_app does it: construct the core
//      with the tool's kind, the app and the window tick, and let attach()
//      make the connections (page_events_signal -> to_manager_event_signal
//      -> the window's interface_event_run_slot, stream_open/close_signal ->
//      the tool's stream signals, event_record_signal ->
//      app_event_signal_send, the rebuild signal -> interface_rebuild_slot,
//      the window's command signal -> forward_command(), its recording
//      signal -> converter().make_save_request() ->
//      app_sample_data_save_signal_send, its file creation failures ->
//      tell_create_failure()); showEvent -> show(), closeEvent ->
//      close(), the event slot -> receive_events(), the batch slot ->
//      accept_batch() and batch_records<record>() into the window. A tool
//      that records also gives its app a slot for the recorder's
//      save_load_file_app_write_fail_signal, passed on to the window; when
//      the file was the window's, tell_write_failure() tells the user.
//   4. Create the app in its slot in shell/system_initializations.cpp and
//      link the tool's library in shell/CMakeLists.txt; wire its signals
//      there as the other tools' are.
// Panels use the shared helpers: read_back_filter and line_edit_commit
// (toolkit/), option_index_map and page_value_rule (model/).

#include "lockin/app_signal_converter.h"
#include "lockin/tool_window_table.h"

#include "link/app_config_signal_info_t.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QMessageBox;
class QWidget;

class display_app_core : public QObject
{
    Q_OBJECT

public:
    // app: the display app widget; window_tick: the window's periodic step,
    // run on every tick after the queued events have been handed over. The
    // tick runs while it can have work: while the app is visible, and for a
    // tool that ticks while hidden also while the app is docked in a tab
    // pane or events or a batch wait. Otherwise it sleeps, so a window tick
    // must have nothing to do for an app that is neither on screen nor
    // docked but what came since the last tick; an event, a batch, a show or
    // a docking wakes it.
    display_app_core(tool_window_kind kind, QWidget *app, std::function<void()> window_tick);

    const tool_window_figures &figures() const { return tool; }
    const app_signal_converter &converter() const { return signal_converter; }
    bool is_shown() const { return shown; }
    // Whether a measurement batch arriving now goes to the window.
    bool takes_batches() const { return shown || tool.batches_while_hidden; }
    // The app's batch slot: whether the batch arriving now goes to the
    // window; if so, the tick wakes to take it.
    bool accept_batch();

    // The app's showEvent: a window shown again without a close between
    // changes nothing. Otherwise the settings pages of the page user are
    // loaded at once (the user is "last" again afterwards) and the data
    // stream gains a user.
    void show();
    // The app's closeEvent: pages saved as "last" at once; the stream loses a
    // user only when this window's show added one.
    void close();
    // The app's event slot: a load event names the page user of the next
    // show; every other event waits for the next tick.
    void receive_events(const app_config_signal_info_t &record);
    // Sends an event record of this tool's sender type.
    void send_events(const app_event_list &events);

    // The connections of an app whose window has settings pages, sends
    // commands and records samples of record_type: the app declares
    // to_manager_event_signal, to_manager_interface_rebuild_signal,
    // app_event_signal_send and app_sample_data_save_signal_send; its window
    // interface_event_run_slot, interface_rebuild_slot,
    // to_app_config_command_signal, to_app_save_sample_data_signal and
    // save_file_create_failed_signal.
    // `open` and `close` are the app's stream signals (HTON or OSON).
    template <typename record_type, typename app_type>
    void attach(app_type *app, void (app_type::*open)(), void (app_type::*close)())
    {
        connect(this, &display_app_core::page_events_signal, app, &app_type::to_manager_event_signal);
        connect(this, &display_app_core::stream_open_signal, app, open);
        connect(this, &display_app_core::stream_close_signal, app, close);
        connect(this, &display_app_core::event_record_signal, app, &app_type::app_event_signal_send);
        connect(app, &app_type::to_manager_event_signal, app, &app_type::interface_event_run_slot);
        connect(app, &app_type::to_manager_interface_rebuild_signal, app, &app_type::interface_rebuild_slot);
        connect(app, &app_type::to_app_config_command_signal, this, &display_app_core::forward_command);
        connect(app, &app_type::save_file_create_failed_signal, this, &display_app_core::tell_create_failure);
        connect(app, &app_type::to_app_save_sample_data_signal, this,
                [this, app](const save_sample_t<record_type> &save) {
                    emit app->app_sample_data_save_signal_send(signal_converter.make_save_request(save));
                });
    }

    // A warning box over the window names the window's file, with its
    // folder, and why it failed: the recorder could not write it (the
    // recording has stopped, and its rows are kept unless the file was
    // deleted; or the export is incomplete), or it could not be created
    // (nothing is recorded or exported). What the file was for is the tool's
    // saved_files. A second failure while the box is open updates its text.
    void tell_write_failure(const QString &file_path, const QString &reason);

public slots:
    void tell_create_failure(const QString &file_path, const QString &reason);
    // A window's command text as one command event; an empty text is dropped.
    void forward_command(const QString &text);
    // The same with the window's id for the text, which the link gives back
    // when it writes or drops it.
    void forward_identified_command(const QString &text, quint64 id);

signals:
    // Page events for the window's interface_event_run_slot, in order.
    void page_events_signal(app_event_list events);
    void stream_open_signal();
    void stream_close_signal();
    void event_record_signal(app_config_signal_info_t record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void run_tick();
    void tell_file_failure(const QString &title, const QString &text);
    bool tick_has_work() const;
    void wake_tick();

    const tool_window_figures &tool;
    const app_signal_converter signal_converter;
    QWidget *const app;
    const std::function<void()> window_tick;
    bool shown = false;
    QString page_user_name;
    app_event_list event_queue;
    bool batch_waiting = false;
    QTimer tick_timer;
    QPointer<QMessageBox> write_failure_box;
};
