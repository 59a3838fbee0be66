#include "lockin/display_app_core.h"

#include <QDebug>
#include <QWidget>

#include <exception>

namespace {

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
    tick_timer.start(tool.tick_period_ms);
}

void display_app_core::show()
{
    if (shown)
        return;
    shown = true;
    if (tool.has_settings_pages) {
        emit page_events_signal({{app_event_config_load, page_user_name}});
        page_user_name = last_user;
    }
    emit stream_open_signal();
}

void display_app_core::close()
{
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
        if (tool.has_settings_pages && event.first == app_event_config_load)
            page_user_name = event.second;
        else
            event_queue.append(event);
    }
}

void display_app_core::send_events(const app_event_list &events)
{
    emit event_record_signal(signal_converter.make_event_record(events));
}

void display_app_core::forward_command(const QString &text)
{
    if (!text.isEmpty())
        send_events({{app_event_command, text}});
}

void display_app_core::tick()
{
    if (!tool.ticks_while_hidden && !app->isVisible())
        return;
    if (!tool.tick_guard) {
        run_tick();
        return;
    }
    try {
        run_tick();
    } catch (const std::exception &error) {
        qDebug().noquote() << QString::fromLatin1(tool.tick_guard) + QString::fromLocal8Bit(error.what());
    }
}

void display_app_core::run_tick()
{
    if (!event_queue.isEmpty()) {
        const app_event_list events = event_queue;
        event_queue.clear();
        emit page_events_signal(events);
    }
    window_tick();
}
