// The status bar's display app: events queue while the strip is off screen
// and run in their order at the first tick it is on screen; the packet
// analysis reports from its own thread.

#include "tools/status_bar/monitor_display_app.h"

#include "link/app_config_signal_info_t.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// An upper limit, not a delay: the polling macros that use it go on as soon as their condition
// holds.
constexpr int tick_wait_ms = 5000;

app_config_signal_info_t record_of(qint32 sender, const app_event_list &events)
{
    app_config_signal_info_t record;
    record.type = sender;
    record.events = events;
    return record;
}

// Emits a packet-analysis report from a thread of its own, as the analysis does.
class loss_reporter : public QObject
{
    Q_OBJECT

public:
    // Emits in whichever thread calls it, so the tests must reach it through the reporter's event
    // loop, not by a direct call.
    void report(const QString &status)
    {
        emit data_lose_signal(record_of(app_config_signal_info_t::sender_packet_analysis,
                                        {{app_event_data_lose, status}}));
    }

signals:
    void data_lose_signal(app_config_signal_info_t set_value);
};

class monitor_app_test : public ::testing::Test
{
protected:
    // The strip is sized but not shown, so each test starts off screen and decides itself when to
    // call show().
    void SetUp() override
    {
        strip.resize(1345, 25);
        app = new monitor_display_app(&strip, QString());
    }
    void TearDown() override
    {
        // Clears the overload flag so that a value set by one test is not still there for the
        // next.
        const int32_t zero = 0;
        store.set_lock_in_parameter(&zero, cfg_lock_in_input_overload, 0, 0);
    }

    QWidget strip;
    monitor_display_app *app = nullptr;
    device_state_store store;
};

TEST_F(monitor_app_test, events_wait_while_the_strip_is_off_screen_and_then_run_in_order)
{
    // Both spies are attached before the first event goes in, so a signal sent too early would be
    // counted as well.
    QSignalSpy to_manager(app, &monitor_display_app::to_manager_event_signal);
    QSignalSpy changes(app, &monitor_manager::status_display_signal_send);
    app->app_event_signal_receive_slot(record_of(6, {{app_event_config_load, "last"}, {app_event_command, "A1"}}));
    app->app_event_signal_receive_slot(record_of(3, {{app_event_command, "B2"}}));
    app->app_event_signal_receive_slot(record_of(10, {{app_event_data_lose, "1"}}));
    const int32_t overloaded = 1;
    store.set_lock_in_parameter(&overloaded, cfg_lock_in_input_overload, 0, 0);

    // Off screen: neither the store is read nor a line logged.
    QTest::qWait(1200);
    // The wait above keeps the event loop running, so timers could fire; the zeros show that
    // nothing was sent, not that nothing had a chance to run.
    EXPECT_EQ(to_manager.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_TRUE(app->api_log_lines().isEmpty());

    strip.show();
    // Three records holding 2, 1 and 1 events arrive as a single signal with all four, in the
    // order they were received.
    QTRY_COMPARE_WITH_TIMEOUT(to_manager.size(), 1, tick_wait_ms);
    EXPECT_EQ(to_manager.at(0).at(0).value<app_event_list>(),
              app_event_list({{app_event_config_load, "last"},
                              {app_event_command, "A1"},
                              {app_event_command, "B2"},
                              {app_event_data_lose, "1"}}));
    // Only the two command events are logged; the config load and the data loss add no line. The
    // text before each command is left unchecked.
    ASSERT_EQ(app->api_log_lines().size(), 2);
    EXPECT_TRUE(app->api_log_lines()[0].endsWith(QStringLiteral("   A1")));
    EXPECT_TRUE(app->api_log_lines()[1].endsWith(QStringLiteral("   B2")));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(app->findChild<QWidget *>(QStringLiteral("com_status_widget"))->styleSheet().contains(
        QStringLiteral("rgb(230, 30, 30)")));
}

TEST_F(monitor_app_test, packet_analysis_reports_cross_threads_to_the_com_light)
{
    // The record crosses threads in a queued call, which stores a copy of it and so needs its type
    // registered first.
    register_app_message_metatypes();
    QThread analysis_thread;
    loss_reporter reporter;
    reporter.moveToThread(&analysis_thread);
    QObject::connect(&reporter, &loss_reporter::data_lose_signal, app,
                     &monitor_display_app::app_event_signal_receive_slot);
    analysis_thread.start();
    // The reporter lives in the analysis thread, so this lambda is queued and run there.
    QMetaObject::invokeMethod(&reporter, [&reporter] { reporter.report(QStringLiteral("1")); });
    strip.show();
    QWidget *com = app->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    QTRY_VERIFY_WITH_TIMEOUT(com->styleSheet().contains(QStringLiteral("rgb(230, 30, 30)")), tick_wait_ms);
    // Sent only after red has been seen; with both reports waiting for the same tick, "0" could
    // hide the effect of "1".
    QMetaObject::invokeMethod(&reporter, [&reporter] { reporter.report(QStringLiteral("0")); });
    QTRY_VERIFY_WITH_TIMEOUT(com->styleSheet().contains(QStringLiteral("rgb(217, 217, 217)")), tick_wait_ms);
    // The thread must have finished before the local QThread and reporter are destroyed.
    analysis_thread.quit();
    analysis_thread.wait();
}

} // namespace

#include "monitor_display_app_test.moc"
