/*
 * Queues incoming events and batch notices for the window and delivers them on a timer tick that
 * stops itself when no work is left. receive_events() and accept_batch() note the work and wake
 * the timer; run_tick() then emits the queued events before it calls window_tick. show() and
 * close() bypass the queue: they emit page events at once and use the shown flag to pair the
 * stream's open and close. Commands leave as event records, and file failures share one message
 * box.
 */
#include "lockin/display_app_core.h"

#include "link/measurement_file_writer.h"
#include "toolkit/lock_in_component_tools.h"

#include <QDebug>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include <exception>

namespace {

// The page user that close() saves under, and that show() loads unless a load event named another.
const QString last_user = QStringLiteral("last");

} // namespace

display_app_core::display_app_core(tool_window_kind kind, QWidget *app, std::function<void()> window_tick)
    : tool(tool_window_figures_of(kind)),
      signal_converter(tool.sender_type),
      app(app),
      window_tick(std::move(window_tick)),
      page_user_name(last_user)
{
    connect(&tick_timer, &QTimer::timeout, this, &display_app_core::tick);
    tick_timer.setInterval(tool.tick_period_ms);
    // Lets eventFilter() see shows and docking, which restart a stopped tick.
    app->installEventFilter(this);
    // The first tick finds out whether there is work.
    tick_timer.start();
}

bool display_app_core::eventFilter(QObject *watched, QEvent *event)
{
    // Spontaneous shows and hides are the window system's (minimising); the
    // app stays visible to the tick through them.
    if (watched == app && !event->spontaneous()
        && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        wake_tick();
    // The event is never consumed, so the app still handles it.
    return false;
}

void display_app_core::show()
{
    if (shown)
        return;
    shown = true;
    wake_tick();
    if (tool.has_settings_pages) {
        emit page_events_signal({{app_event_config_load, page_user_name}});
        page_user_name = last_user;
    }
    emit stream_open_signal();
}

void display_app_core::close()
{
    // Read before the flag drops: a second close in a row saves the pages again but emits no
    // second stream_close_signal.
    const bool stream_user = shown;
    shown = false;
    if (tool.has_settings_pages)
        emit page_events_signal({{app_event_config_save, last_user}});
    if (stream_user)
        emit stream_close_signal();
}

void display_app_core::receive_events(const app_config_signal_info_t &record)
{
    if (!shown && !tool.events_while_hidden)
        return;
    for (const auto &event : signal_converter.extract_events(record)) {
        // Of several load events the last one wins. They add nothing to the queue, so on their own
        // they do not wake the tick.
        if (tool.has_settings_pages && event.first == app_event_config_load)
            page_user_name = event.second;
        else
            event_queue.append(event);
    }
    if (!event_queue.isEmpty())
        wake_tick();
}

bool display_app_core::accept_batch()
{
    if (!takes_batches())
        return false;
    batch_waiting = true;
    wake_tick();
    return true;
}

void display_app_core::send_events(const app_event_list &events)
{
    emit event_record_signal(signal_converter.make_event_record(events));
}

void display_app_core::forward_command(const QString &text)
{
    forward_identified_command(text, 0);
}

void display_app_core::forward_identified_command(const QString &text, quint64 id)
{
    if (text.isEmpty())
        return;
    app_config_signal_info_t record = signal_converter.make_event_record({{app_event_command, text}});
    record.id = id;
    emit event_record_signal(record);
}

void display_app_core::tick()
{
    if (tool.ticks_while_hidden || app->isVisible()) {
        if (!tool.tick_guard) {
            run_tick();
        } else {
            // A std::exception from the window's step is logged and the timer carries on; events
            // already taken from the queue are not delivered again.
            try {
                run_tick();
            } catch (const std::exception &error) {
                qDebug().noquote() << QString::fromLatin1(tool.tick_guard) + QString::fromLocal8Bit(error.what());
            }
        }
    }
    // Checked after the run, so work that arrived during it can keep the timer going.
    if (!tick_has_work())
        tick_timer.stop();
}

// Window ticks act only for a window on screen or docked (a docked window in
// a background tab still refreshes and records); undocked, they drop what
// came and need not run again until something more does. A stream user
// (shown, though perhaps minimised) ticks on.
bool display_app_core::tick_has_work() const
{
    if (app->isVisible())
        return true;
    // tick() skips run_tick() for such a tool while it is hidden, so what is queued stays until a
    // show wakes the timer.
    if (!tool.ticks_while_hidden)
        return false;
    return shown || !event_queue.isEmpty() || batch_waiting || lock_in_component_tools::is_in_tab_widget(app);
}

void display_app_core::wake_tick()
{
    // Starting a running timer resets its interval, so events arriving faster than the tick period
    // could put the tick off indefinitely.
    if (!tick_timer.isActive())
        tick_timer.start();
}

void display_app_core::run_tick()
{
    // Cleared before the window runs, so that a batch accepted during this tick still counts as
    // waiting.
    batch_waiting = false;
    if (!event_queue.isEmpty()) {
        // Copied and cleared before the emit, so events that a slot queues in response wait for
        // the next tick instead of being wiped here.
        const app_event_list events = event_queue;
        event_queue.clear();
        emit page_events_signal(events);
    }
    window_tick();
}

void display_app_core::tell_write_failure(const QString &file_path, const QString &reason)
{
    // A file deleted under the recording took its rows with it.
    const QString rows = reason == measurement_file_writer::deleted_reason()
                             ? tr("The rows written before are lost with it.")
                             : tr("The rows written before are kept in the file.");
    if (tool.files == saved_files::recording)
        tell_file_failure(tr("Recording Stopped"),
                          tr("The file %1 could not be written (%2), so the recording has stopped. %3")
                              .arg(file_path, reason, rows));
    else
        tell_file_failure(tr("Export Failed"),
                          tr("The file %1 could not be written (%2), so the export is incomplete.")
                              .arg(file_path, reason));
}

void display_app_core::tell_create_failure(const QString &file_path, const QString &reason)
{
    if (tool.files == saved_files::recording)
        tell_file_failure(tr("Recording Not Started"),
                          tr("The file %1 could not be created (%2), so nothing is recorded.").arg(file_path, reason));
    else
        tell_file_failure(tr("Export Failed"),
                          tr("The file %1 could not be created (%2), so nothing was exported.").arg(file_path, reason));
}

void display_app_core::tell_file_failure(const QString &title, const QString &text)
{
    // The pointer turns null once a closed box is deleted, so a later failure builds a new one.
    if (!write_failure_box) {
        write_failure_box = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, app);
        write_failure_box->setObjectName(QStringLiteral("write_failure_box"));
        write_failure_box->setAttribute(Qt::WA_DeleteOnClose);
    }
    write_failure_box->setWindowTitle(title);
    write_failure_box->setText(text);
    // Shown without blocking: the window goes on as the box tells.
    write_failure_box->open();
}
