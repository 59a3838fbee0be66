// The sweeper's display app: its stream user, page events, commands and
// recording requests as the start-up wiring receives them.

#include "tools/sweeper/sweeper_display_app.h"

#include "tests/common/edited_instrument.h"
#include "tests/common/fake_link_test.h"
#include "tests/tools/sweeper/sweep_test_instrument.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

TEST(sweeper_display_app, shows_add_one_stream_user_and_commands_leave_as_sender_six)
{
    edited_instrument da2011("da2011_capability.json");
    ASSERT_TRUE(da2011.parsed_ok);
    sweeper_display_app app(nullptr, 0.05, QString());
    app.interface_build_slot(da2011.text);
    QSignalSpy opens(&app, &sweeper_display_app::hton_open_signal_sned);
    QSignalSpy closes(&app, &sweeper_display_app::hton_close_signal_sned);
    QSignalSpy pages(&app, &sweeper_display_app::to_manager_event_signal);
    QSignalSpy events(&app, &sweeper_display_app::app_event_signal_send);

    // Closed before any show: the page is saved, no stream user goes.
    app.close();
    EXPECT_EQ(closes.size(), 0);
    app.show();
    app.show();
    EXPECT_EQ(opens.size(), 1);
    app.close();
    EXPECT_EQ(closes.size(), 1);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0][0].value<app_event_list>(), (app_event_list{{app_event_config_save, "last"}}));
    EXPECT_EQ(pages[1][0].value<app_event_list>(), (app_event_list{{app_event_config_load, "last"}}));

    sweep_setup{}.store();
    app.findChild<QPushButton *>(QStringLiteral("sweeper_singal_button"))->click();
    ASSERT_EQ(events.size(), 1);
    const auto record = events[0][0].value<app_config_signal_info_t>();
    EXPECT_EQ(record.type, app_config_signal_info_t::sender_display);
    ASSERT_EQ(record.events.size(), 1);
    EXPECT_EQ(record.events[0].first, app_event_command);
    EXPECT_EQ(record.events[0].second.toStdString(), "FREQ1,100;");
}

// The link controller queues the texts the windows hand over and writes
// them all as one line at the link thread's next pass, which on a loaded
// machine comes late. The sweeper's settle and each step time count from the
// write of its set command, so texts held back never pile up into one line
// of queries without their step times: the link thread gets no pass here
// until the test runs one.
class sweeper_on_a_held_link : public fake_link_test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(da2011.parsed_ok);
        fake.json = da2011.text;
        ASSERT_NO_FATAL_FAILURE(connect_link());
        app = new sweeper_display_app(nullptr, 0.05, QString());
        app->set_clock_for_tests([this] { return clock_ns; });
        tabs.addTab(app, QStringLiteral("Sweeper"));
        app->interface_build_slot(da2011.text);
        // As the start-up wiring connects them.
        QObject::connect(app, &sweeper_display_app::app_event_signal_send, &link,
                         &communication_app::communication_app_tranfser_write_slot);
        QObject::connect(&link, &communication_app::communication_app_commands_written_signal, app,
                         &sweeper_display_app::commands_written_slot);
        QObject::connect(&link, &communication_app::communication_app_commands_dropped_signal, app,
                         &sweeper_display_app::commands_dropped_slot);
    }

    QPushButton *button(const char *name) { return app->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // Ticks 50 ms apart.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock_ns += tick_ns;
            app->display_refresh_tick();
        }
    }

    // The link thread's pass `after_ns` into a tick period.
    QByteArray wire_after_a_pass_at(qint64 after_ns)
    {
        clock_ns += after_ns;
        const QByteArray wire = wire_after_a_pass();
        clock_ns -= after_ns;
        return wire;
    }

    static constexpr qint64 tick_ns = 50000000;
    qint64 clock_ns = 0;

    edited_instrument da2011{"da2011_capability.json"};
    QTabWidget tabs;
    sweeper_display_app *app = nullptr;
};

TEST_F(sweeper_on_a_held_link, a_query_goes_out_a_step_time_after_the_write_of_its_value)
{
    sweep_setup{0, 100, 400, 100, 10, 0, 0.1}.store();
    button("sweeper_singal_button")->click();
    // Five seconds of ticks before the link thread's pass.
    ticks(100);
    EXPECT_EQ(wire_after_a_pass(), QByteArray("FREQ1,100;\r"));
    // The settle (50 ticks) and one step time (2 ticks) after the write,
    // then two seconds more without a pass: the query waits for the link.
    ticks(50 + 1);
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
    ticks(1 + 40);
    EXPECT_EQ(wire_after_a_pass(), QByteArray("RALL?;\r"));
    // No answer comes: the next value goes out once the query's wait from
    // its write is over, 10 s while no answer has come yet.
    ticks(199);
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
    ticks(1);
    EXPECT_EQ(wire_after_a_pass(), QByteArray("FREQ1,200;\r"));
    // The next value was written just now: its step time starts here.
    ticks(1);
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
    ticks(1);
    EXPECT_EQ(wire_after_a_pass_at(30000000), QByteArray("RALL?;\r"));
    // Written 30 ms into a tick period, the query's wait ends 30 ms into
    // the 201st tick period: the next value goes at the tick after.
    ticks(200);
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
    ticks(1);
    EXPECT_EQ(wire_after_a_pass_at(30000000), QByteArray("FREQ1,300;\r"));
    // Written 30 ms into a tick period, the value stands 20 ms and 70 ms at
    // the next two ticks: the query waits for the third, 120 ms after.
    ticks(2);
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
    ticks(1);
    EXPECT_EQ(wire_after_a_pass(), QByteArray("RALL?;\r"));
}

TEST_F(sweeper_on_a_held_link, a_reset_that_drops_the_next_value_stops_the_run)
{
    sweep_setup{0, 100, 400, 100, 10, 0, 0.1}.store();
    button("sweeper_singal_button")->click();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("FREQ1,100;\r"));
    ticks(50 + 2);
    EXPECT_EQ(wire_after_a_pass(), QByteArray("RALL?;\r"));
    // Unanswered for its wait: the next value is handed over, and the reset
    // takes its place.
    ticks(200);
    link.communication_app_reset_instrument_slot();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("*RST\r"));
    EXPECT_TRUE(button("sweeper_stop_button")->isChecked());
    ticks(100);
    EXPECT_EQ(wire_after_a_pass(), QByteArray());

    button("sweeper_singal_button")->click();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("FREQ1,100;\r"));
    ticks(50 + 2);
    EXPECT_EQ(wire_after_a_pass(), QByteArray("RALL?;\r"));
    EXPECT_EQ(app->missing_points(0), 1);
}

} // namespace
