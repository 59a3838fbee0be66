// End to end: the application connects to the simulated DA2011 over its
// pseudo-terminal, docks the lock-in window, and the window's show and close
// switch the demodulator-record stream at the instrument.

#include "lockin/lock_in_interface_app.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "tests/common/connect_over_usb.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

constexpr int discovery_wait_ms = 20000;
constexpr int connect_wait_ms = 20000;
constexpr int command_wait_ms = 20000;

const char *const section_widgets[] = {
    "signal_inputs_all_list_page_widget", "ref_inputs_all_list_page_widget",   "oscillators_all_list_page_widget",
    "osc_multi_freq_all_list_page_widget", "demodulators_all_list_page_widget", "sample_all_list_page_widget",
    "sine_out_all_list_page_widget",
};

TEST(lock_in_sim, connecting_docks_lock_in_whose_show_and_close_switch_the_demodulator_stream)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
    auto window = std::make_unique<main_window>();
    window->initializations()->link_controller()->device_manager()->transport().serial_driver()
        .add_listed_port_for_tests(da2011.pty_path);
    window->show();
    auto *upper = window->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
    auto *lower = window->findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));
    ASSERT_TRUE(upper && lower);

    ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    ASSERT_EQ(upper->tabText(0), QStringLiteral("Lock_in"));
    auto *lock_in = qobject_cast<lock_in_interface_app *>(upper->widget(0));
    ASSERT_NE(lock_in, nullptr);

    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));
    EXPECT_TRUE(lock_in->isVisible());
    EXPECT_TRUE(lock_in->findChild<QWidget *>(QStringLiteral("lock_in_channel_widget"))->isVisible());
    EXPECT_EQ(lock_in->findChild<QTabWidget *>(QStringLiteral("tab_widget"))->currentIndex(), 5);
    for (const char *name : section_widgets)
        EXPECT_TRUE(lock_in->findChild<QWidget *>(QString::fromLatin1(name))->isVisible()) << name;

    // The numeric monitor may hold the stream too; with its tab closed first,
    // closing Lock_in is what ends the stream.
    ASSERT_EQ(lower->tabText(0), QStringLiteral("Numeric"));
    emit lower->tabCloseRequested(0);
    emit upper->tabCloseRequested(0);
    EXPECT_EQ(upper->count() + lower->count(), 0);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
}

} // namespace
