// End to end: the application connects to the simulated DA2011 over its
// pseudo-terminal; the status bar names the model, logs a command the
// lock-in window sends, turns its COM light red while the instrument's
// stream carries garbage, and its off button disconnects.

#include "tools/status_bar/api_log.h"
#include "tools/status_bar/monitor_display_app.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "lockin/lock_in_interface_app.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int command_wait_ms = watchdog_ms;
constexpr int status_wait_ms = watchdog_ms;

const QString red = QStringLiteral("rgb(230, 30, 30)");
const QString grey = QStringLiteral("rgb(217, 217, 217)");
const QString green = QStringLiteral("rgb(81, 132, 99)");

bool logged(const monitor_manager &bar, const QString &command)
{
    const QStringList lines = bar.api_log_lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString &line) { return line.endsWith(QStringLiteral("   ") + command); });
}

TEST(status_bar_sim, names_the_model_logs_commands_shows_data_loss_and_disconnects)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
    auto window = main_window_listing(da2011.pty_path);
    window->show();
    monitor_display_app *bar = window->initializations()->status_bar();
    ASSERT_NE(bar, nullptr);
    auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("function_work_space_windows_widget"));
    auto *upper = upper_pane(*window);
    ASSERT_TRUE(pages && upper);

    ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() == 1; }, connect_wait_ms));
    ASSERT_TRUE(bar->isVisible());

    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("device_name_label"))->text(), QStringLiteral("DA2011"));
    // The DA2011 has one signal input: its one overload light stays, the
    // second goes once the bar is rebuilt for it.
    QWidget *second_light = bar->findChild<QWidget *>(QStringLiteral("channel_ovld_widget_2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second_light->isHidden(); }, status_wait_ms));
    EXPECT_FALSE(bar->findChild<QWidget *>(QStringLiteral("channel_ovld_widget_1"))->isHidden());

    // A command of the lock-in window reaches the instrument and the API log.
    auto *lock_in = qobject_cast<lock_in_interface_app *>(upper->widget(0));
    ASSERT_NE(lock_in, nullptr);
    emit lock_in->to_app_config_command_signal(QStringLiteral("PHAS1,12.5"));
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("PHAS1,12.5"), command_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(*bar, QStringLiteral("PHAS1,12.5")); }, status_wait_ms));
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("apl_log_button")), Qt::LeftButton);
    auto *dialog = window->findChild<api_log *>();
    ASSERT_NE(dialog, nullptr);
    const QAbstractItemModel *rows = dialog->table()->model();
    ASSERT_GE(rows->rowCount(), 1);
    EXPECT_TRUE(rows->index(rows->rowCount() - 1, 0).data().toString().endsWith(QStringLiteral("   PHAS1,12.5")));
    dialog->close();

    // Garbage in the stream makes the parser report a loss; clean records
    // clear it again.
    QWidget *com = bar->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_TRUE(da2011.control(QStringLiteral("garbage on")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(red); }, status_wait_ms))
        << com->styleSheet().toStdString();
    ASSERT_TRUE(da2011.control(QStringLiteral("garbage off")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(grey); }, status_wait_ms))
        << com->styleSheet().toStdString();

    // The off button disconnects as the menu bar's disconnect does.
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("off_button")), Qt::LeftButton);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("device_name_label"))->text(), QStringLiteral("DA2011"));
}

// A "corrupt" record costs the parser about ten records and it reports the
// loss and its end within moments: the COM light still shows it. The REC
// light is green while the lock-in window records.
TEST(status_bar_sim, com_light_shows_a_short_loss_and_rec_light_follows_the_recording)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    auto window = main_window_listing(da2011.pty_path);
    window->show();
    monitor_display_app *bar = window->initializations()->status_bar();
    auto *upper = upper_pane(*window);
    ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() == 1 && bar->isVisible(); }, connect_wait_ms));
    auto *lock_in = qobject_cast<lock_in_interface_app *>(upper->widget(0));
    ASSERT_NE(lock_in, nullptr);

    QWidget *com = bar->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_FALSE(com->styleSheet().contains(red));
    ASSERT_TRUE(da2011.control(QStringLiteral("corrupt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(red); }, status_wait_ms))
        << com->styleSheet().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(grey); }, status_wait_ms))
        << com->styleSheet().toStdString();

    QWidget *rec = bar->findChild<QWidget *>(QStringLiteral("rec_light_widget"));
    EXPECT_FALSE(rec->styleSheet().contains(green));
    lock_in->set_recording(true);
    ASSERT_TRUE(lock_in->is_recording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec->styleSheet().contains(green); }, status_wait_ms))
        << rec->styleSheet().toStdString();
    lock_in->set_recording(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec->styleSheet().contains(grey); }, status_wait_ms))
        << rec->styleSheet().toStdString();
}

} // namespace
