// The sweeper's display app: its stream user, page events, commands and
// recording requests as the start-up wiring receives them.

#include "tools/sweeper/sweeper_display_app.h"

#include "tests/common/edited_instrument.h"
#include "tests/tools/sweeper/sweep_test_instrument.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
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

} // namespace
