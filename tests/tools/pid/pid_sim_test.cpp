// End to end: the application connects to the simulated DA2011 over its
// pseudo-terminal and the user opens the PID tool from the menu bar. What
// the window shows comes from the instrument's configuration blocks; what it
// does reaches the instrument as command lines, which the simulated
// instrument echoes.

#include "tools/pid/pid_display_app.h"

#include "shell/display_application_manager.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/sqlite.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "tests/tools/pid/pid_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int command_wait_ms = watchdog_ms;
// A report reaches the window within a configuration block, then six read-backs.
constexpr int report_wait_ms = watchdog_ms;

class pid_sim_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts from the factory's "last" pages.
        ASSERT_TRUE(write_pid_pages(QStringLiteral("last"), 0.1, 0));
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
        window = main_window_listing(da2011.pty_path);
        window->show();
        QApplication::setActiveWindow(window.get());
        upper = upper_pane(*window);
        lower = lower_pane(*window);
        ASSERT_TRUE(upper && lower);
        ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
        pid = qobject_cast<pid_display_app *>(
            window->initializations()->window_table()[display_application_manager::pid_slot]);
        ASSERT_NE(pid, nullptr);
    }

    // Opens the tool from the menu bar; its pages go out as it is shown, the
    // switch last.
    void open_pid_and_wait_for_its_pages(QString *line)
    {
        // The menu bar offers the tool once the instrument's description says it has PIDs.
        auto *open = window->menu_bar()->findChild<QToolButton *>(QStringLiteral("pid_tool_button"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return open->isVisible(); }, connect_wait_ms));
        open->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pid->isVisible(); }, command_wait_ms));
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("*PID1,1,0"), command_wait_ms, line));
    }

    void close_pid_tab()
    {
        const int tab = upper->indexOf(pid);
        ASSERT_GE(tab, 0);
        emit upper->tabCloseRequested(tab);
        ASSERT_FALSE(pid->isVisible());
    }

    void type_and_confirm(const char *name, const QString &text)
    {
        auto *edit = pid->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    bool shows(const char *name, const QString &text, int timeout_ms = report_wait_ms) const
    {
        return QTest::qWaitFor(
            [&] {
                if (auto *edit = pid->findChild<QLineEdit *>(QString::fromLatin1(name)))
                    return edit->text() == text;
                return pid->findChild<QLabel *>(QString::fromLatin1(name))->text() == text;
            },
            timeout_ms);
    }

    void send_preset_event(app_event_type_t kind, const QString &user)
    {
        app_config_signal_info_t record;
        record.type = app_config_signal_info_t::sender_device_window;
        record.events = {{kind, user}};
        QWidget *device = window->initializations()->window_table()[display_application_manager::device_slot];
        ASSERT_TRUE(QMetaObject::invokeMethod(device, "app_event_signal_send", Qt::DirectConnection,
                                              Q_ARG(app_config_signal_info_t, record)));
    }

    static QString saved_p(const QString &user)
    {
        return sqlite_instance()->page_load("DA2011", "0", "pid", "pid", user).value("pid_p");
    }

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
    pid_display_app *pid = nullptr;
};

TEST_F(pid_sim_test, a_user_enables_a_loop_and_watches_its_live_input_and_output)
{
    QString line;
    open_pid_and_wait_for_its_pages(&line);
    // The factory page: AUX input 1 (position 32) drives AUX output 1 (position 1).
    EXPECT_TRUE(line.contains("*PID1,2,32;*PID1,3,1;")) << line.toStdString();
    // The stream starts after the pages, in the same line or a later one.
    EXPECT_TRUE(line.mid(line.indexOf("*PID4,1,0")).contains("HTON1") ||
                da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));

    // Changed at the instrument: the window follows.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply *PID1,6,0.5")));
    EXPECT_TRUE(shows("p_value", QStringLiteral("500.000 m")));
    EXPECT_EQ(pid->findChild<QLineEdit *>(QStringLiteral("p_value_tab"))->text(), QStringLiteral("500.000 m"));

    // AUX input 1 reads what AUX output 1 is set to.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply AXDC1,0.4")));
    pid->findChild<QPushButton *>(QStringLiteral("pid_output_switch_button"))->click();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("*PID1,1,1"), command_wait_ms, &line));
    EXPECT_TRUE(line.contains("*PID1,2,32;*PID1,3,1;*PID1,4,0;*PID1,6,0.5;*PID1,7,0.01;")) << line.toStdString();
    EXPECT_TRUE(line.contains("*PID1,15,-2;*PID1,1,1")) << line.toStdString();

    // Output: offset 0 plus P 0.5 times (set point 1 V - input 0.4 V).
    EXPECT_TRUE(shows("input_value", QStringLiteral("400.000mV")));
    EXPECT_TRUE(shows("output_value", QStringLiteral("300.000mV")));
    // Reports sent before the instrument took the switch may still be on
    // their way and turn it off for a while; the switch follows the
    // instrument's own report once that has come often enough.
    auto *tab_switch = pid->findChild<QPushButton *>(QStringLiteral("pid_output_switch_button_tab"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab_switch->isChecked(); }, report_wait_ms));

    // The output drives an oscillator's frequency: shown in Hz.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply *PID1,3,5")));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply *PID1,13,1000")));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply *PID1,10,2000")));
    EXPECT_TRUE(shows("output_value", QStringLiteral("1.000 kHz")));
}

TEST_F(pid_sim_test, closing_and_reopening_restores_the_settings_and_presets_keep_their_own)
{
    open_pid_and_wait_for_its_pages(nullptr);
    type_and_confirm("p_value_tab", QStringLiteral("0.25"));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("*PID1,6,0.25"), command_wait_ms));
    type_and_confirm("i_value", QStringLiteral("20m"));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("*PID1,7,0.02"), command_wait_ms));
    // Once a later change at the instrument shows, the instrument has
    // reported the typed values too, so "last" holds them.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply *PID1,7,0.03")));
    ASSERT_TRUE(shows("i_value", QStringLiteral("30.000 m")));

    close_pid_tab();
    EXPECT_EQ(saved_p(QStringLiteral("last")), QStringLiteral("0.25"));
    QString line;
    open_pid_and_wait_for_its_pages(&line);
    EXPECT_TRUE(line.contains("*PID1,7,0.03;*PID1,6,0.25;")) << line.toStdString();

    // A preset saved from the device window holds what the instrument reports.
    send_preset_event(app_event_config_save, QStringLiteral("bench"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved_p(QStringLiteral("bench")) == QLatin1String("0.25"); },
                                command_wait_ms));

    ASSERT_TRUE(da2011.control(QStringLiteral("apply *PID1,6,0.75")));
    ASSERT_TRUE(shows("p_value", QStringLiteral("750.000 m")));
    // Loading the preset closes the tool windows (the PID tool saves "last"
    // as it closes); its next show applies the preset, not "last".
    send_preset_event(app_event_config_load, QStringLiteral("bench"));
    EXPECT_FALSE(pid->isVisible());
    EXPECT_EQ(saved_p(QStringLiteral("last")), QStringLiteral("0.75"));
    open_pid_and_wait_for_its_pages(&line);
    EXPECT_TRUE(line.contains("*PID1,7,0.03;*PID1,6,0.25;")) << line.toStdString();
}

} // namespace
