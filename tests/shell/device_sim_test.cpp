// End to end against the simulated DA2011 over its pseudo-terminal: the
// Device tab shows the instrument's identity until the instrument is gone,
// and the firmware-update dialog of the Help menu burns an image through the
// link controller, cancels a burn and reports a failed one.

#include "shell/about_window.h"
#include "shell/device_connect_dialog.h"
#include "shell/device_information_app.h"
#include "shell/display_application_manager.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "shell/update_upgrade_window.h"
#include "tools/numeric/numeric_display_app.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int burn_wait_ms = 120000;
constexpr int command_wait_ms = watchdog_ms;

class device_sim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
        window = std::make_unique<main_window>();
        link()->device_manager()->transport().serial_driver().add_listed_port_for_tests(da2011.pty_path);
        window->show();
        upper = window->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
        lower = window->findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));
        ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    }

    communication_app *link() const { return window->initializations()->link_controller(); }
    lock_in_menu_bar_manager *bar() const { return window->menu_bar(); }

    QAction *help_action(const char *text) const
    {
        for (QAction *action : bar()->findChild<QToolButton *>(QStringLiteral("help_tool_button"))->menu()->actions()) {
            if (action->text() == QLatin1String(text))
                return action;
        }
        return nullptr;
    }

    // Opens "Update Firmware" and picks an image of `size` bytes in it.
    update_upgrade_window *open_firmware_dialog_with_image(int size)
    {
        const QString path = files.filePath(QStringLiteral("firmware.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, '\x5a')) != size)
            return nullptr;
        file.close();
        help_action("Update Firmware")->trigger();
        update_upgrade_window *dialog = bar()->update_upgrade_dialog();
        if (!dialog)
            return nullptr;
        dialog->findChild<QPushButton *>(QStringLiteral("bin_browse_button"))->click();
        auto *chooser = dialog->findChild<QFileDialog *>();
        if (!chooser)
            return nullptr;
        chooser->selectFile(path);
        QMetaObject::invokeMethod(chooser, "accept");
        return dialog;
    }

    // A burn of `size` bytes run to its "Done" and to the end of the
    // transfer, the open windows' stream asked for again; null when it did
    // not get there.
    update_upgrade_window *burn_to_done(int size)
    {
        update_upgrade_window *dialog = open_firmware_dialog_with_image(size);
        if (!dialog)
            return nullptr;
        start_button(dialog)->click();
        const bool done = QTest::qWaitFor([&] { return start_button(dialog)->text() == QLatin1String("Done"); },
                                          burn_wait_ms) &&
                          da2011.wait_for_command(QStringLiteral("ABUP"), command_wait_ms) &&
                          da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms);
        return done ? dialog : nullptr;
    }

    numeric_display_app *numeric() const
    {
        return qobject_cast<numeric_display_app *>(lower->widget(0));
    }

    // Every value label of the numeric tiles.
    QStringList tile_values() const
    {
        QStringList values;
        for (const numeric_unit_t *unit = numeric()->last_unit(); unit && unit->index >= 0; unit = unit->previous)
            values.prepend(unit->value_label ? unit->value_label->text() : QString());
        return values;
    }

    // The box that says the streams did not come back, when it is on screen.
    QMessageBox *streams_box() const
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
            if (box->isVisible() && box->windowTitle() == QLatin1String("Instrument Data"))
                return box;
        }
        return nullptr;
    }

    static QPushButton *start_button(update_upgrade_window *dialog)
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("update_upgrade_start_button"));
    }
    static QString tips(update_upgrade_window *dialog)
    {
        return dialog->findChild<QLabel *>(QStringLiteral("update_upgrade_tips_label"))->text();
    }

    QTemporaryDir files;
    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
};

TEST_F(device_sim, device_tab_shows_the_identity_until_the_instrument_is_gone)
{
    bar()->findChild<QToolButton *>(QStringLiteral("device_tool_button"))->click();
    ASSERT_EQ(upper->tabText(upper->currentIndex()), "Device");
    QWidget *device = upper->currentWidget();
    EXPECT_EQ(device->findChild<QLineEdit *>(QStringLiteral("instrument_model_edit"))->text(), "DA2011");
    EXPECT_EQ(device->findChild<QLineEdit *>(QStringLiteral("serial_number_edit"))->text(), "DA20110001");
    EXPECT_EQ(device->findChild<QTextEdit *>(QStringLiteral("revision_edit"))->toPlainText(), "2.3.1");

    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    QTest::mouseClick(bar()->connect_dialog_window()->findChild<QPushButton *>(QStringLiteral("USB_Connect_Button")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 0; }, connect_wait_ms));

    // The next show of the window, wherever it is, reads the store again.
    device->show();
    EXPECT_EQ(device->findChild<QLineEdit *>(QStringLiteral("instrument_model_edit"))->text(), "No Instrument");
    EXPECT_EQ(device->findChild<QLineEdit *>(QStringLiteral("serial_number_edit"))->text(), "");
    help_action("About")->trigger();
    auto *about = window->findChild<about_window *>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("Instrument_Name_Lable"))->text(), "No Instrument");
    about->close();
}

TEST_F(device_sim, burn_of_100_kb_reaches_100_percent_and_done_resets_the_instrument)
{
    QSignalSpy reports(link(), &communication_app::communication_app_burn_signal);
    update_upgrade_window *dialog = open_firmware_dialog_with_image(100000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("version_value_label"))->text(), "2.3.1");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("instrument_serial_number_value_label"))->text(),
              "DA20110001");
    start_button(dialog)->click();
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OPUP100000"), command_wait_ms));

    auto *progress = dialog->findChild<QProgressBar *>(QStringLiteral("update_upgrade_progress_bar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->text() == QLatin1String("100.00%"); }, burn_wait_ms));
    EXPECT_EQ(tips(dialog), "Burn Finish,Please click Done to reset the Instrument");
    ASSERT_EQ(start_button(dialog)->text(), "Done");
    // The bar went up in the link's 3072-byte steps before the final report.
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports.at(0).at(0).toInt(), 3072);
    EXPECT_EQ(reports.at(reports.size() - 2).at(0).toInt(), 98304);
    EXPECT_EQ(reports.last().at(0).toInt(), 100000);

    QPointer<update_upgrade_window> watched = dialog;
    start_button(dialog)->click();
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("*RST"), command_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, command_wait_ms));
}

TEST_F(device_sim, cancel_during_a_burn_stops_it_at_the_instrument)
{
    // Large enough that the burn is still running when a busy machine gets
    // round to the click on Cancel.
    constexpr int image_size = 8000000;
    update_upgrade_window *dialog = open_firmware_dialog_with_image(image_size);
    ASSERT_NE(dialog, nullptr);
    QSignalSpy stops(dialog, &update_upgrade_window::update_data_stop_signal_send);
    start_button(dialog)->click();
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OPUP%1").arg(image_size), command_wait_ms));
    auto *progress = dialog->findChild<QProgressBar *>(QStringLiteral("update_upgrade_progress_bar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, burn_wait_ms));
    EXPECT_EQ(start_button(dialog)->text(), "Cancel");

    start_button(dialog)->click();
    EXPECT_EQ(stops.size(), 1);
    EXPECT_EQ(tips(dialog), "The Burn Has Been Cancelled");
    // The link ends the transfer and asks for the demodulator stream again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return link()->current_link_state() != communication_app::link_burning; },
                                command_wait_ms));
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));
    EXPECT_LT(progress->value(), image_size);
    EXPECT_TRUE(dialog->close());
}

TEST_F(device_sim, failed_burn_leaves_a_closable_dialog_that_can_start_again)
{
    ASSERT_TRUE(da2011.control(QStringLiteral("burn-fail on")));
    update_upgrade_window *dialog = open_firmware_dialog_with_image(4000);
    ASSERT_NE(dialog, nullptr);
    QSignalSpy stops(dialog, &update_upgrade_window::update_data_stop_signal_send);
    start_button(dialog)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips(dialog) == QLatin1String("The Burn Has Failed"); }, burn_wait_ms));
    EXPECT_EQ(stops.size(), 1);
    EXPECT_EQ(start_button(dialog)->text(), "Start");
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("bin_browse_button"))->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return link()->current_link_state() != communication_app::link_burning; },
                                command_wait_ms));
    QPointer<update_upgrade_window> watched = dialog;
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, command_wait_ms));
}

// The instrument goes away while the image is sent: the write that fails is
// the disconnect, and the dialog says so rather than that the burn failed.
TEST_F(device_sim, instrument_gone_during_a_burn_reads_as_the_disconnect)
{
    // Long enough that the burn still runs when the link is pulled.
    constexpr int image_size = 2000000;
    update_upgrade_window *dialog = open_firmware_dialog_with_image(image_size);
    ASSERT_NE(dialog, nullptr);
    QSignalSpy reports(link(), &communication_app::communication_app_burn_signal);
    start_button(dialog)->click();
    auto *progress = dialog->findChild<QProgressBar *>(QStringLiteral("update_upgrade_progress_bar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, burn_wait_ms));
    ASSERT_EQ(tips(dialog), "Do Not Disconnect");

    ASSERT_TRUE(da2011.control(QStringLiteral("close")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips(dialog) != QLatin1String("Do Not Disconnect"); }, burn_wait_ms));
    EXPECT_EQ(tips(dialog), "The Burn Stopped: The Instrument Was Disconnected");
    EXPECT_EQ(start_button(dialog)->text(), "Start");
    for (const QList<QVariant> &report : reports)
        EXPECT_NE(report.at(0).toInt(), -1) << "no failed burn is reported";
    EXPECT_TRUE(QTest::qWaitFor([&] { return link()->current_link_state() == communication_app::link_idle_poll; },
                                command_wait_ms));
    QPointer<update_upgrade_window> watched = dialog;
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, command_wait_ms));
}

// The transfer switched the streams off; afterwards the open windows have
// them again, and closing the windows switches the stream off: the transfer
// left no stream user behind.
TEST_F(device_sim, after_a_burn_the_windows_have_their_stream_and_closing_them_ends_it)
{
    update_upgrade_window *dialog = burn_to_done(4000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->close());
    for (QTabWidget *pane : {upper, lower}) {
        while (pane->count() > 0)
            emit pane->tabCloseRequested(0);
    }
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
}

// "Done" resets the instrument, which stops its streams: the open windows
// ask for theirs again and the numeric tiles go on with live values.
TEST_F(device_sim, done_resets_the_instrument_and_the_numeric_window_updates_again)
{
    ASSERT_NE(numeric(), nullptr);
    update_upgrade_window *dialog = burn_to_done(4000);
    ASSERT_NE(dialog, nullptr);
    QSignalSpy overdue(link(), &communication_app::communication_app_streams_not_restored_signal);
    start_button(dialog)->click();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("*RST"), command_wait_ms));
    // No empty command line between the reset and the streams asked for again.
    QStringList between;
    EXPECT_TRUE(da2011.lines_before_command(QStringLiteral("HTON1"), command_wait_ms, between));
    EXPECT_EQ(between, QStringList());
    for (int change = 0; change < 2; ++change) {
        const QStringList shown = tile_values();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tile_values() != shown; }, command_wait_ms)) << change;
    }
    EXPECT_TRUE(overdue.isEmpty());
    EXPECT_EQ(streams_box(), nullptr);
}

// An instrument that stays silent after the reset: the console says that
// what it shows may be out of date.
TEST_F(device_sim, silence_after_the_reset_is_told_in_a_message_box)
{
    update_upgrade_window *dialog = burn_to_done(4000);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(da2011.control(QStringLiteral("stall 600000")));
    start_button(dialog)->click();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("*RST"), command_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return streams_box() != nullptr; }, burn_wait_ms));
    QMessageBox *box = streams_box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("disconnect and connect the instrument again")));
    ASSERT_TRUE(da2011.control(QStringLiteral("stall 0")));
    box->close();
}

// Start pressed while the cancelled transfer still ends: no burn starts,
// the dialog says so and stays closable, and a later Start burns.
TEST_F(device_sim, start_while_a_cancelled_burn_still_ends_is_refused_and_said_so)
{
    constexpr int image_size = 8000000;
    update_upgrade_window *dialog = open_firmware_dialog_with_image(image_size);
    ASSERT_NE(dialog, nullptr);
    start_button(dialog)->click();
    const QString announce = QStringLiteral("OPUP%1").arg(image_size);
    ASSERT_TRUE(da2011.wait_for_command(announce, command_wait_ms));
    auto *progress = dialog->findChild<QProgressBar *>(QStringLiteral("update_upgrade_progress_bar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, burn_wait_ms));

    start_button(dialog)->click(); // Cancel
    start_button(dialog)->click(); // Start at once
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return tips(dialog) == QLatin1String("The Burn Did Not Start: The Instrument Is Busy"); },
        command_wait_ms))
        << tips(dialog).toStdString();
    EXPECT_EQ(start_button(dialog)->text(), "Start");
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("update_upgrade_status_label"))->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return link()->current_link_state() != communication_app::link_burning; },
                                command_wait_ms));
    start_button(dialog)->click();
    EXPECT_TRUE(da2011.wait_for_command(announce, command_wait_ms));
    start_button(dialog)->click(); // Cancel
    EXPECT_TRUE(QTest::qWaitFor([&] { return link()->current_link_state() != communication_app::link_burning; },
                                command_wait_ms));
    EXPECT_TRUE(dialog->close());
}

} // namespace
