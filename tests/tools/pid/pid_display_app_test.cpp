// The PID display app between its window and the real link controller, which
// drives scripted link operations: what reaches the wire when the tool is
// shown, closed and handed preset events, and what the app stamps on the
// window's commands.

#include "tools/pid/pid_display_app.h"

#include "link/communication_app.h"
#include "model/sqlite.h"
#include "tests/common/edited_instrument.h"
#include "tests/common/fake_link_test.h"
#include "tests/tools/pid/pid_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

using c = pid_control;

// Upper limit only: the waits that use it return as soon as their condition is met.
constexpr int tick_wait_ms = 5000;

// The commands one page turns into, in the order they are sent and with the switch, number 1,
// last. Only the PID number and P vary; the other values are those of the pages the tests write.
QByteArray page_commands(int pid, double p)
{
    return QStringLiteral("*PID%1,2,32;*PID%1,3,1;*PID%1,11,-2;*PID%1,9,0;*PID%1,15,-2;*PID%1,14,2;*PID%1,13,0;"
                          "*PID%1,8,0;*PID%1,7,0.01;*PID%1,6,%2;*PID%1,4,0;*PID%1,12,1;*PID%1,10,2;*PID%1,1,0;")
        .arg(pid)
        .arg(p)
        .toLatin1();
}

app_config_signal_info_t preset_event(app_event_type_t kind, const QString &user)
{
    app_config_signal_info_t record;
    record.type = app_config_signal_info_t::sender_device_window;
    record.events = {{kind, user}};
    return record;
}

// Gives each test an app built from the DA2011 description, with its signals connected to a link
// that is already up. The app is declared last, so it is destroyed before the description object.
class pid_display_app_test : public fake_link_test
{
protected:
    void SetUp() override
    {
        clear_pid_store();
        register_app_message_metatypes();
        fake.json = restore_description.text;
        ASSERT_FALSE(fake.json.isEmpty());
        app = std::make_unique<pid_display_app>(nullptr, QStringLiteral("/pid_display.ini"));
        // As the start-up wiring connects it.
        QObject::connect(app.get(), &pid_display_app::hton_open_signal_sned, &link,
                         &communication_app::communication_app_xy_tranfser_start_slot);
        QObject::connect(app.get(), &pid_display_app::hton_close_signal_sned, &link,
                         &communication_app::communication_app_xy_tranfser_stop_slot);
        QObject::connect(app.get(), &pid_display_app::app_event_signal_send, &link,
                         &communication_app::communication_app_tranfser_write_slot);
        // A failed ASSERT inside a helper leaves only that helper; the macro carries the failure
        // over, so SetUp stops too.
        ASSERT_NO_FATAL_FAILURE(connect_link());
        app->interface_build_slot(fake.json);
        ASSERT_TRUE(app->is_built());
    }

    edited_instrument restore_description{"da2011_capability.json"};
    std::unique_ptr<pid_display_app> app;
};

TEST_F(pid_display_app_test, a_show_applies_the_pages_of_every_pid_before_it_starts_the_stream)
{
    // P starts at 0.1 for the first PID and rises by 1 for each further one, so a page sent to the
    // wrong PID shows in the text.
    ASSERT_TRUE(write_pid_pages(QStringLiteral("last"), 0.1, 1));
    app->show();
    // All four pages and the start command go out as one transmission: the single carriage return
    // comes after HTON1, so the settings precede the stream.
    EXPECT_EQ(wire_after_a_pass(), page_commands(1, 0.1) + page_commands(2, 1.1) + page_commands(3, 2.1) +
                                       page_commands(4, 3.1) + "HTON1;\r");
    // Shown again without a close between: nothing.
    app->hide();
    app->show();
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
}

TEST_F(pid_display_app_test, a_close_saves_last_from_the_reported_values_and_a_reopen_sends_them)
{
    ASSERT_TRUE(write_pid_pages(QStringLiteral("last"), 0.1, 1));
    app->show();
    wire_after_a_pass();
    // The instrument reports its PID settings.
    store_pid(c::input_source, 33, 0);
    store_pid(c::output_source, 1, 0);
    store_pid(c::p, 0.4375, 0);
    store_pid(c::filter_bw, 10, 0);
    store_pid(c::up_limit, 5, 0);
    // Marks the settings as reported by the instrument. Without a counted block the pages are not
    // saved, and "last" would keep its P of 0.1.
    device_state_store().count_config_block();

    app->close();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON0;\r"));
    // Pages are filed under the PID counted from 0, while the commands count from 1: page "0"
    // belongs to *PID1.
    EXPECT_EQ(sqlite_instance()->page_load("DA2011", "0", "pid", "pid", "last").value("pid_p"),
              QStringLiteral("0.4375"));

    app->show();
    const QByteArray wire = wire_after_a_pass();
    // The settings the instrument did not report are 0 in the store and are sent as 0, in place of
    // the values first written to "last".
    EXPECT_TRUE(wire.startsWith("*PID1,2,33;*PID1,3,1;*PID1,11,0;*PID1,9,10;*PID1,15,0;*PID1,14,0;*PID1,13,0;"
                                "*PID1,8,0;*PID1,7,0;*PID1,6,0.4375;*PID1,4,0;*PID1,12,0;*PID1,10,5;*PID1,1,0;*PID2,"))
        << wire.toStdString();
    EXPECT_TRUE(wire.endsWith("HTON1;\r"));
}

TEST_F(pid_display_app_test, window_commands_reach_the_wire_stamped_with_sender_3)
{
    QSignalSpy records(app.get(), &pid_display_app::app_event_signal_send);
    // The first text is empty and must produce no record, which is why exactly one is expected
    // below.
    emit app->to_app_config_command_signal(QString());
    emit app->to_app_config_command_signal(QStringLiteral("*PID1,2,0;*PID1,1,1"));
    // The text is sent without a closing semicolon; the semicolon and the carriage return are
    // added on the way to the wire.
    EXPECT_EQ(wire_after_a_pass(), QByteArray("*PID1,2,0;*PID1,1,1;\r"));
    ASSERT_EQ(records.size(), 1);
    const auto record = records.at(0).at(0).value<app_config_signal_info_t>();
    EXPECT_EQ(record.type, 3);
    EXPECT_EQ(record.events, app_event_list({{app_event_command, "*PID1,2,0;*PID1,1,1"}}));
}

TEST_F(pid_display_app_test, a_preset_load_received_while_closed_applies_its_pages_at_the_next_show)
{
    ASSERT_TRUE(write_pid_pages(QStringLiteral("last"), 0.1, 1));
    ASSERT_TRUE(write_pid_pages(QStringLiteral("bench B"), 0.25, 1));
    app->app_event_signal_receive_slot(preset_event(app_event_config_load, QStringLiteral("bench B")));
    EXPECT_EQ(wire_after_a_pass(), QByteArray()) << "loaded only when shown";

    app->show();
    QByteArray wire = wire_after_a_pass();
    EXPECT_TRUE(wire.startsWith(page_commands(1, 0.25))) << wire.toStdString();
    // This test counts no config block, so the close leaves "last" as written. The preset serves
    // one show only, and the next one is back at P = 0.1.
    app->close();
    wire_after_a_pass();
    app->show();
    wire = wire_after_a_pass();
    EXPECT_TRUE(wire.startsWith(page_commands(1, 0.1))) << "back to last: " << wire.toStdString();
}

TEST_F(pid_display_app_test, a_preset_save_writes_the_pages_on_the_next_tick)
{
    device_state_store().count_config_block();
    store_pid(c::d, 0.003, 1);
    // Connected before the event is handed over, so the tick that does the save cannot be missed.
    QSignalSpy to_window(app.get(), &pid_display_app::to_manager_event_signal);
    app->app_event_signal_receive_slot(preset_event(app_event_config_save, QStringLiteral("bench C")));
    ASSERT_TRUE(to_window.wait(tick_wait_ms));
    EXPECT_EQ(sqlite_instance()->page_load("DA2011", "1", "pid", "pid", "bench C").value("pid_d"),
              QStringLiteral("0.003"));
}

TEST_F(pid_display_app_test, the_read_out_follows_the_store_only_while_the_window_is_docked)
{
    store_pid(c::input_source, 32, 0); // AUXIN1
    store_live_pid(0.125, 0, 0);
    auto *input = app->findChild<QLabel *>(QStringLiteral("input_value"));
    QSignalSpy updates(app.get(), &pid_display_app::to_manager_interface_update_signal);
    // Long enough for updates to arrive if they ran; none may, and the label keeps the text it has
    // before any live value is shown.
    QTest::qWait(300);
    EXPECT_EQ(updates.size(), 0);
    EXPECT_EQ(input->text(), QStringLiteral("1.000 V"));

    QTabWidget pane;
    pane.addTab(app.get(), QStringLiteral("Pid"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input->text() == QLatin1String("125.000mV"); }, tick_wait_ms));
    // removeTab() takes the page out of the tabs but does not delete it or give it back. Clearing
    // the parent keeps the pane from deleting a widget that the unique_ptr owns.
    pane.removeTab(0);
    app->setParent(nullptr);
}

} // namespace
