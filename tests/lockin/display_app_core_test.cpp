// The state and logic every display app shares, for tools whose rows in the
// tool table differ: settings pages or none, events taken only while shown,
// batches taken while hidden, a tick only while on screen, a guarded tick.

#include "lockin/display_app_core.h"

#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

QString describe(const app_event_list &events)
{
    QStringList parts;
    for (const auto &event : events)
        parts.append(QStringLiteral("%1 %2").arg(int(event.first)).arg(event.second));
    return parts.join(QStringLiteral(", "));
}

app_config_signal_info_t device_record(const app_event_list &events)
{
    app_config_signal_info_t record;
    record.type = app_config_signal_info_t::sender_device_window;
    record.events = events;
    return record;
}

// One tool's core on a plain widget, with everything it emits written down
// in order.
class tool_core
{
public:
    explicit tool_core(tool_window_kind kind, std::function<void()> window_tick = [] {})
        : core(kind, &app, [this, window_tick] {
              ++ticks;
              window_tick();
          })
    {
        QObject::connect(&core, &display_app_core::page_events_signal,
                         [this](const app_event_list &events) { log.append("pages " + describe(events)); });
        QObject::connect(&core, &display_app_core::stream_open_signal, [this] { log.append("stream open"); });
        QObject::connect(&core, &display_app_core::stream_close_signal, [this] { log.append("stream close"); });
        QObject::connect(&core, &display_app_core::event_record_signal, [this](const app_config_signal_info_t &r) {
            log.append(QStringLiteral("record %1: %2").arg(r.type).arg(describe(r.events)));
        });
    }

    QStringList take_log()
    {
        const QStringList taken = log;
        log.clear();
        return taken;
    }
    bool wait_for_ticks(int count)
    {
        const int target = ticks + count;
        return QTest::qWaitFor([&] { return ticks >= target; }, 5000);
    }

    QWidget app;
    display_app_core core;
    QStringList log;
    int ticks = 0;
};

struct show_close_case {
    tool_window_kind kind;
    const char *tool;
    QStringList first_show, second_show, close, second_close;
};

TEST(display_app_core, show_and_close_balance_pages_and_stream_users)
{
    const show_close_case cases[] = {
        {tool_window_kind::lock_in, "lock-in", {"pages 2 last", "stream open"}, {}, {"pages 1 last", "stream close"},
         {"pages 1 last"}},
        {tool_window_kind::plotter, "plotter", {"stream open"}, {}, {"stream close"}, {}},
    };
    for (const show_close_case &c : cases) {
        tool_core tool(c.kind);
        tool.core.show();
        EXPECT_EQ(tool.take_log(), c.first_show) << c.tool;
        tool.core.show();
        EXPECT_EQ(tool.take_log(), c.second_show) << c.tool;
        tool.core.close();
        EXPECT_EQ(tool.take_log(), c.close) << c.tool;
        // A close without a show of its own takes no stream user away.
        tool.core.close();
        EXPECT_EQ(tool.take_log(), c.second_close) << c.tool;
    }
}

TEST(display_app_core, load_events_name_the_next_page_user_and_the_rest_wait_for_the_tick)
{
    tool_core tool(tool_window_kind::lock_in);
    tool.core.receive_events(device_record({{app_event_config_load, "first"},
                                            {app_event_config_save, "p1"},
                                            {app_event_config_load, "p2"},
                                            {app_event_command, "PHAS1,10"}}));
    EXPECT_TRUE(tool.take_log().isEmpty());
    ASSERT_TRUE(tool.wait_for_ticks(1));
    EXPECT_EQ(tool.take_log(), QStringList({"pages 1 p1, 3 PHAS1,10"}));
    tool.app.show(); // keeps the tick running
    ASSERT_TRUE(tool.wait_for_ticks(1));
    EXPECT_TRUE(tool.take_log().isEmpty());

    tool.core.show();
    EXPECT_EQ(tool.take_log(), QStringList({"pages 2 p2", "stream open"}));
    tool.core.close();
    tool.take_log();
    tool.core.show();
    EXPECT_EQ(tool.take_log(), QStringList({"pages 2 last", "stream open"}));
}

TEST(display_app_core, a_tool_without_pages_queues_every_event)
{
    tool_core tool(tool_window_kind::status_bar);
    tool.app.show();
    tool.core.receive_events(device_record({{app_event_config_load, "p1"}, {app_event_data_lose, "1"}}));
    ASSERT_TRUE(tool.wait_for_ticks(1));
    EXPECT_EQ(tool.take_log(), QStringList({"pages 2 p1, 4 1"}));
}

// The status bar ticks only while it is on screen; its events wait meanwhile.
TEST(display_app_core, a_tool_that_ticks_only_on_screen_keeps_its_queue_while_hidden)
{
    tool_core status(tool_window_kind::status_bar);
    tool_core lock_in(tool_window_kind::lock_in);
    lock_in.app.show(); // the clock
    status.core.receive_events(device_record({{app_event_command, "HTON1"}}));
    ASSERT_TRUE(lock_in.wait_for_ticks(6)); // more than one status period
    EXPECT_EQ(status.ticks, 0);
    EXPECT_TRUE(status.take_log().isEmpty());

    status.app.show();
    ASSERT_TRUE(status.wait_for_ticks(1));
    EXPECT_EQ(status.take_log(), QStringList({"pages 3 HTON1"}));
}

// A tool that is neither on screen nor docked has nothing to tick for: its
// timer sleeps until an event, a show or a docking into a tab pane, where a
// hidden background tab still ticks.
TEST(display_app_core, the_tick_sleeps_while_an_undocked_hidden_tool_has_no_work)
{
    const auto ticks_stay = [](tool_core &tool) {
        const int before = tool.ticks;
        QTest::qWait(3 * tool.core.figures().tick_period_ms);
        return tool.ticks == before;
    };
    tool_core lock_in(tool_window_kind::lock_in);
    ASSERT_TRUE(lock_in.wait_for_ticks(1));
    EXPECT_TRUE(ticks_stay(lock_in));

    lock_in.core.receive_events(device_record({{app_event_command, "PHAS1,10"}}));
    ASSERT_TRUE(lock_in.wait_for_ticks(1));
    EXPECT_EQ(lock_in.take_log(), QStringList({"pages 3 PHAS1,10"}));
    EXPECT_TRUE(ticks_stay(lock_in));

    // Shown (a stream user), it ticks until it is closed again.
    lock_in.core.show();
    lock_in.take_log();
    EXPECT_TRUE(lock_in.wait_for_ticks(3));
    lock_in.core.close();
    ASSERT_TRUE(lock_in.wait_for_ticks(1));
    EXPECT_TRUE(ticks_stay(lock_in));

    QTabWidget panes;
    panes.addTab(new QWidget, QStringLiteral("front"));
    panes.addTab(&lock_in.app, QStringLiteral("Lock_in"));
    panes.show();
    EXPECT_FALSE(lock_in.app.isVisible());
    EXPECT_TRUE(lock_in.wait_for_ticks(3));
    panes.removeTab(1);
    lock_in.app.setParent(nullptr);
    ASSERT_TRUE(lock_in.wait_for_ticks(1));
    EXPECT_TRUE(ticks_stay(lock_in));

    lock_in.app.show();
    EXPECT_TRUE(lock_in.wait_for_ticks(3));
    lock_in.app.hide();
}

// Tools that take batches while hidden tick once per batch there (to drop
// it), not on every period; one that does not take them is not woken.
TEST(display_app_core, a_batch_wakes_the_tick_of_an_undocked_hidden_tool_once)
{
    const struct {
        tool_window_kind kind;
        bool accepted;
    } cases[] = {{tool_window_kind::fft, true}, {tool_window_kind::sweeper, true}, {tool_window_kind::lock_in, false}};
    for (const auto &c : cases) {
        tool_core tool(c.kind);
        const int period = tool.core.figures().tick_period_ms;
        ASSERT_TRUE(tool.wait_for_ticks(1));
        QTest::qWait(3 * period);
        const int asleep = tool.ticks;
        EXPECT_EQ(tool.core.accept_batch(), c.accepted);
        if (c.accepted) {
            ASSERT_TRUE(tool.wait_for_ticks(1));
        }
        QTest::qWait(3 * period);
        EXPECT_EQ(tool.ticks, asleep + (c.accepted ? 1 : 0)) << tool.core.figures().app_class;
    }
}

TEST(display_app_core, events_and_batches_follow_the_tool_row)
{
    tool_core fft(tool_window_kind::fft);
    tool_core lock_in(tool_window_kind::lock_in);
    EXPECT_TRUE(fft.core.takes_batches());
    EXPECT_FALSE(lock_in.core.takes_batches());

    // The FFT takes a preset record while it is not shown, like every tool:
    // the load names the next show's page, the save waits for the tick.
    fft.core.receive_events(device_record({{app_event_config_load, "p1"}, {app_event_config_save, "p1"}}));
    ASSERT_TRUE(fft.wait_for_ticks(1));
    EXPECT_EQ(fft.take_log(), QStringList({"pages 1 p1"}));
    fft.core.show();
    EXPECT_EQ(fft.take_log(), QStringList({"pages 2 p1", "stream open"}));
    fft.core.receive_events(device_record({{app_event_config_save, "p2"}}));
    ASSERT_TRUE(fft.wait_for_ticks(1));
    EXPECT_EQ(fft.take_log(), QStringList({"pages 1 p2"}));

    lock_in.core.show();
    EXPECT_TRUE(lock_in.core.takes_batches());
    lock_in.core.close();
    EXPECT_FALSE(lock_in.core.takes_batches());
}

TEST(display_app_core, commands_leave_as_one_event_of_the_tool_sender)
{
    const struct {
        tool_window_kind kind;
        qint32 sender;
    } tools[] = {{tool_window_kind::lock_in, 6}, {tool_window_kind::fft, 7}, {tool_window_kind::pid, 3}};
    for (const auto &t : tools) {
        tool_core tool(t.kind);
        tool.core.forward_command(QString());
        tool.core.forward_command(QStringLiteral("FREQ1,1000;RALL?"));
        EXPECT_EQ(tool.take_log(), QStringList({QStringLiteral("record %1: 3 FREQ1,1000;RALL?").arg(t.sender)}));
    }
}

QStringList debug_lines;

void capture_debug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debug_lines.append(message);
}

TEST(display_app_core, a_guarded_tick_writes_the_exception_and_goes_on)
{
    debug_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture_debug);
    {
        tool_core sweeper(tool_window_kind::sweeper, [] { throw std::runtime_error("no sweep source"); });
        sweeper.app.show(); // on screen, so it ticks every period
        EXPECT_TRUE(sweeper.wait_for_ticks(2));
    }
    qInstallMessageHandler(previous);
    ASSERT_GE(debug_lines.size(), 2);
    EXPECT_EQ(debug_lines.at(0), QStringLiteral("sweeper display app exception: no sweep source"));
    EXPECT_EQ(debug_lines.at(1), debug_lines.at(0));
}

} // namespace
