// End to end on a fresh settings database: the application connects to the
// simulated instrument of each settings family and every tool window with
// settings pages is opened, loading its factory "last" pages. What reaches
// the instrument is only what was asked for: no empty command line, and no
// page value that fails its own rule (each would be logged and skipped), so
// the modulation tool's side-band orders are the factory page's.

#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "tools/modulation/mod_list.h"

#include "model/app_log.h"
#include "model/device_state_store.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int connect_wait_ms = watchdog_ms;
constexpr int window_wait_ms = watchdog_ms;

const char *const tool_buttons_with_pages[] = {"sweeper_tool_button", "pid_tool_button",   "scope_tool_button",
                                               "fft_tool_button",     "aux_tool_button",   "modem_tool_button",
                                               "spectrum_tool_button"};

QString log_text()
{
    QFile log(app_log_file_path());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

int docked_tabs(const main_window &window)
{
    return upper_pane(window)->count() + lower_pane(window)->count();
}

TEST(first_connect_sim, a_fresh_database_opens_every_window_without_an_empty_line_or_a_refused_page_value)
{
    for (const char *model : {"DA2011", "VA2041"}) {
        SCOPED_TRACE(model);
        QFile::remove(app_log_file_path());
        keep_link_on_loopback();
        sim_test_peer instrument;
        ASSERT_TRUE(instrument.start(QLatin1String(model), {QStringLiteral("--echo-commands")}));
        auto window = main_window_listing(instrument.pty_path);
        window->resize(1600, 1000);
        window->show();
        ASSERT_TRUE(connect_over_usb(*window, connect_wait_ms));
        // Lock_in and Numeric dock and the instrument reports its settings.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return docked_tabs(*window) == 2 && device_state_store().config_block_count() > 0; },
            connect_wait_ms));
        QStringList handshake;
        ASSERT_TRUE(instrument.lines_before_command(QStringLiteral("HTON1"), connect_wait_ms, handshake));
        EXPECT_TRUE(handshake.contains(QStringLiteral("JSON"))) << handshake.join('|').toStdString();
        EXPECT_FALSE(handshake.contains(QString())) << handshake.join('|').toStdString();

        for (const char *name : tool_buttons_with_pages) {
            const int before = docked_tabs(*window);
            window->menu_bar()->findChild<QToolButton *>(QLatin1String(name))->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return docked_tabs(*window) > before; }, window_wait_ms)) << name;
        }
        // The windows' first ticks have applied what they loaded.
        const quint64 blocks = device_state_store().config_block_count();
        ASSERT_TRUE(QTest::qWaitFor([&] { return device_state_store().config_block_count() > blocks + 1; },
                                    window_wait_ms));
        // The side-band orders the factory page holds: carrier 1, upper 1, lower -1.
        const mod_list *list = window->findChild<mod_list *>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->held_value(mod_list::carrier_order_entry, 0), 1);
        EXPECT_EQ(list->held_value(mod_list::upper_order_entry, 0), 1);
        EXPECT_EQ(list->held_value(mod_list::lower_order_entry, 0), -1);
        const QString log = log_text();
        EXPECT_FALSE(log.contains(QLatin1String("not a valid value"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("WARN"))) << log.toStdString();
    }
}

} // namespace
