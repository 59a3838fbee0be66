/*
 * Drives the lock-in menu bar manager through its slots, buttons and menu entries, and checks the
 * outcome in widget positions, emitted signals, child dialogs and the strings of the device state
 * store. A shared fixture builds the manager under a shown top widget and starts it in bar state
 * 0; a test that needs the tool bar moves it to state 1 itself. The layout tests first write the
 * process-wide instrument description and then call the layout slot, which arranges the buttons
 * from it. That description outlives a single test, so a test that depends on it writes it again.
 * Dialogs that close are destroyed through the event loop, so the tests wait for or flush the
 * deletion before they look again.
 */
#include "shell/lock_in_menu_bar_manager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <functional>

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "shell/about_window.h"
#include "shell/device_connect_dialog.h"
#include "shell/update_upgrade_window.h"
#include "tests/common/hang_watchdog.h"

namespace {

// The connect test expects this reply to split into the model "DA2011", the version "1.3.4" after
// "Ver:" and the serial number "DA11000042" after "SN:".
const QString da2011_reply = QStringLiteral("Simulated DA2011 Ver:1.3.4 SN:DA11000042");

// Which sections the process-wide description holds.
struct sections
{
    // Everything defaults to true, so an empty initializer {} describes an instrument with every
    // section.
    bool pid_and_aux = true;
    bool scope = true;
    // Covers the plotter, sweeper and spectrum sources together; clearing it hides those three
    // buttons.
    bool others = true;
};

// Replaces the whole description while holding its mutex. One signal input, one demodulator and
// one modulation channel are filled in whatever the flags say, which is why the lock-in, numeric
// and modem buttons stay visible in the barest layout case.
void describe(const sections &s)
{
    QMutexLocker lock(&instrument_description_mutex());
    instrument_description &d = instrument_description_instance();
    // Starting from a default description drops what an earlier case or test left behind; without
    // it a section switched off now could still be present.
    d = instrument_description();
    d.model = QStringLiteral("DA2011");
    d.lock_in.signal_inputs.insert(instrument_channel_key(0), {});
    d.lock_in.demodulators.insert(instrument_channel_key(0), {});
    d.modulation_channels.append(modulation_channel_description());
    if (s.others) {
        d.plotter_wave_sources = QStringList{"X1"};
        d.sweeper.sweep_source = QStringList{"Freq"};
        d.spectrum.wave_source = QStringList{"In1"};
    }
    if (s.pid_and_aux) {
        d.pid.channels = 2;
        d.aux.channels = 4;
    }
    // The trigger sources decide two buttons: the layout case without them expects both the scope
    // and the FFT button to be hidden.
    if (s.scope)
        d.scope.trigger_source = QStringList{"In1"};
}

// Records the URLs the desktop would open, instead of starting a browser.
class url_recorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this through the meta-object by the name "open", so it has to stay a
    // slot that takes one QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// Members are constructed in declaration order, so top has to stay ahead of bar, whose initializer
// takes its address.
class menu_bar : public ::testing::Test
{
protected:
    // The top widget must be shown, since isVisible() on a child is false as long as an ancestor
    // is hidden, and the visibility checks would then prove nothing.
    void SetUp() override
    {
        top.resize(1200, 700);
        top.show();
        bar->menu_bar_state_set(0);
    }

    // URL handlers are registered for the whole process. Unsetting it here also covers a test that
    // an ASSERT ended early.
    void TearDown() override { QDesktopServices::unsetUrlHandler("https"); }

    // Searches the manager's children at any depth by exact object name, so irregular spellings
    // such as "config_tool_Button" matter. The result is null when nothing matches.
    QToolButton *button(const char *name) { return bar->findChild<QToolButton *>(QString::fromLatin1(name)); }

    QAction *help_action(const QString &text)
    {
        for (QAction *action : button("help_tool_button")->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        // The ASSERT macros need a function returning void, so a miss is recorded with the text
        // that was sought and null is returned.
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    QWidget top;
    lock_in_menu_bar_manager *bar = new lock_in_menu_bar_manager(&top);
    // Never handed to the manager, yet the tests read through it what the manager wrote: the
    // strings are shared beyond this one object.
    device_state_store store;
};

// Hidden buttons leave no gap. Config sits at 0 and the device button at 80, and the visible tools
// follow from 160 in steps of 80.
TEST_F(menu_bar, tool_buttons_follow_the_description)
{
    // Left-to-right order of the tools; x[i] in a case belongs to order[i], so both must change
    // together.
    const char *const order[] = {"lock_in_tool_button", "plotter_tool_function", "numeric_tool_button",
                                 "sweeper_tool_button", "pid_tool_button",       "scope_tool_button",
                                 "fft_tool_button",     "aux_tool_button",       "modem_tool_button",
                                 "spectrum_tool_button"};
    struct layout_case
    {
        const char *name;
        sections described;
        int x[10]; // -1: hidden
        // Help follows the last visible tool: with every section that is 880 + 80 = 960, in the
        // barest case 320 + 80 = 400.
        int help_x;
    };
    const layout_case cases[] = {
        {"every section", {}, {160, 240, 320, 400, 480, 560, 640, 720, 800, 880}, 960},
        {"no PID and AUX", {false, true, true}, {160, 240, 320, 400, -1, 480, 560, -1, 640, 720}, 800},
        {"inputs, demodulators and Modulate Ch1 only",
         {false, false, false},
         {160, -1, 240, -1, -1, -1, -1, -1, 320, -1},
         400},
        {"no trigger sources", {true, false, true}, {160, 240, 320, 400, 480, -1, -1, 560, 640, 720}, 800},
    };
    // In state 0 the tool bar is hidden, and every button in it would report itself invisible
    // whatever the layout did.
    bar->menu_bar_state_set(1);
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.name);
        describe(c.described);
        // The slot works from the description as it stands at the call, so describe() has to come
        // first.
        bar->lock_in_menu_layout_slot(QString());
        EXPECT_EQ(button("device_tool_button")->pos(), QPoint(80, 0));
        for (int i = 0; i < 10; ++i) {
            QToolButton *b = button(order[i]);
            EXPECT_EQ(b->isVisible(), c.x[i] >= 0) << order[i];
            if (c.x[i] >= 0) {
                EXPECT_EQ(b->pos(), QPoint(c.x[i], 0)) << order[i];
            }
        }
        EXPECT_EQ(button("help_tool_button")->pos(), QPoint(c.help_x, 0));
    }
}

TEST_F(menu_bar, bar_states_show_the_tool_bar_and_firmware_entry_only_while_connected)
{
    QWidget *tools = bar->findChild<QWidget *>("new_function_tool_bar");
    QAction *firmware = help_action("Update Firmware");
    EXPECT_FALSE(tools->isVisible());
    EXPECT_FALSE(firmware->isEnabled());

    // Describes every section anew, because the position 960 expected for Help below holds only
    // with all ten tools visible.
    describe({});
    bar->lock_in_menu_layout_slot(QString());
    bar->menu_bar_state_set(1);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(tools->pos(), QPoint(0, 0));
    EXPECT_TRUE(firmware->isEnabled());
    EXPECT_EQ(button("help_tool_button")->pos(), QPoint(960, 0));

    // Going back to state 0 must also move Help from 960 to 80, directly beside Config, and not
    // merely hide the tools.
    bar->menu_bar_state_set(0);
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(button("help_tool_button")->pos(), QPoint(80, 0));
    EXPECT_EQ(button("config_tool_Button")->pos(), QPoint(0, 0));
    EXPECT_FALSE(firmware->isEnabled());

    // A state other than 0 and 1 must not bring up the tool bar.
    bar->menu_bar_state_set(7);
    EXPECT_FALSE(tools->isVisible());
}

// Walks a connect through its progress values: 30 and 100 must leave the store untouched even when
// the reply is already there, and 101 completes the connect.
TEST_F(menu_bar, connect_results_write_the_identity_strings)
{
    struct result_case
    {
        const char *name;
        // Selects the text stored at index 3: 0 gives "USB2.0", 1 gives "ETHERNET".
        ushort link_type;
        QString address;
        QString interface_text;
    };
    const result_case cases[] = {
        {"usb", 0, "ttyACM0", "USB2.0"},
        {"ethernet", 1, "127.0.0.1", "ETHERNET"},
    };
    QSignalSpy success(bar, &lock_in_menu_bar_manager::comm_connect_success_signal);
    QSignalSpy connects(bar, &lock_in_menu_bar_manager::comm_connect_signal);
    // A USB connect goes out once the dialog knows no other program holds the port.
    const auto connect_sent = [&](ushort link_type, const QString &address) {
        // Clearing first makes a count of 1 mean this very request; the wait then runs the event
        // loop until the signal arrives or watchdog_ms has passed.
        connects.clear();
        bar->device_connect_slot(link_type, address);
        return QTest::qWaitFor([&]() { return connects.size() == 1; }, watchdog_ms);
    };
    for (const result_case &c : cases) {
        SCOPED_TRACE(c.name);
        success.clear();
        ASSERT_TRUE(connect_sent(c.link_type, c.address));
        bar->device_connect_process_slot(30, QString());
        EXPECT_EQ(store.get_device_string(0), "No Instrument");
        bar->device_connect_process_slot(100, da2011_reply);
        EXPECT_EQ(store.get_device_string(0), "No Instrument");
        EXPECT_EQ(store.get_device_string(2), "");
        bar->device_connect_process_slot(101, da2011_reply);
        // The spy was cleared at the top of the pass, so a count of 1 also shows that the values
        // 30 and 100 announced no success.
        ASSERT_EQ(success.size(), 1);
        EXPECT_EQ(success.at(0).at(0).toString(), "DA2011");
        EXPECT_EQ(store.get_device_string(0), "DA2011");
        EXPECT_EQ(store.get_device_string(1), "1.3.4");
        EXPECT_EQ(store.get_device_string(2), "DA11000042");
        EXPECT_EQ(store.get_device_string(3), c.interface_text);
        // After a disconnect no window may show the instrument that is gone.
        bar->device_disconnect_slot();
        EXPECT_EQ(store.get_device_string(0), "No Instrument");
        EXPECT_EQ(store.get_device_string(1), "");
        EXPECT_EQ(store.get_device_string(2), "");
        EXPECT_EQ(store.get_device_string(3), "");
    }

    // A connect that completes with an empty reply is no success. The spy is not cleared here, so
    // the expected 1 is the signal left from the ethernet pass.
    ASSERT_TRUE(connect_sent(0, "ttyACM0"));
    bar->device_connect_process_slot(101, QString());
    EXPECT_EQ(success.size(), 1);
    EXPECT_EQ(store.get_device_string(0), "No Instrument");
    EXPECT_EQ(store.get_device_string(1), "");
    EXPECT_EQ(store.get_device_string(3), "");
}

TEST_F(menu_bar, relays_connect_and_disconnect_requests)
{
    QSignalSpy connects(bar, &lock_in_menu_bar_manager::comm_connect_signal);
    QSignalSpy taken(bar, &lock_in_menu_bar_manager::comm_connect_taken_signal);
    QSignalSpy disconnects(bar, &lock_in_menu_bar_manager::comm_disconnect_signal);
    // A request without an address is dropped: neither the connect signal nor the taken signal
    // goes out.
    bar->device_connect_slot(0, QString());
    EXPECT_EQ(connects.size(), 0);
    EXPECT_EQ(taken.size(), 0);

    bar->device_connect_slot(1, "127.0.0.1");
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.at(0).at(0).toString(), "127.0.0.1");
    ASSERT_EQ(connects.size(), 1);
    EXPECT_EQ(connects.at(0).at(0).toString(), "127.0.0.1");
    // The slot takes link type then address, while the signal carries address then link type, the
    // latter as uchar.
    EXPECT_EQ(connects.at(0).at(1).value<uchar>(), 1);

    // A reply naming the model XY1234 makes the manager request a disconnect by itself; the
    // explicit request that follows raises the count to 2.
    bar->device_connect_process_slot(101, "Simulated XY1234 Ver:1 SN:X1");
    EXPECT_EQ(disconnects.size(), 1);
    bar->device_disconnect_slot();
    EXPECT_EQ(disconnects.size(), 2);
}

// An empty list says the last instrument has gone: the dialog lists none.
TEST_F(menu_bar, device_lists_reach_the_connect_dialog_also_when_empty)
{
    auto *devices = bar->connect_dialog_window()->findChild<QComboBox *>("USB_Device");
    // An entry holds the link kind, the port and the reply; the dialog shows the port and the
    // model taken from the reply, here "ttyACM0 -> DA2011".
    bar->device_infomation_update_slot({{"usb", "ttyACM0", da2011_reply}});
    EXPECT_EQ(devices->currentText(), "ttyACM0 -> DA2011");
    bar->device_infomation_update_slot({});
    EXPECT_EQ(devices->count(), 0);
}

TEST_F(menu_bar, buttons_emit_their_open_signals)
{
    using signal_type = void (lock_in_menu_bar_manager::*)();
    // Pairs a button's object name with a pointer to the signal it must emit, which QSignalSpy
    // accepts directly.
    const struct {
        const char *name;
        signal_type signal;
    } cases[] = {
        {"device_tool_button", &lock_in_menu_bar_manager::device_info_app_open_signal},
        {"lock_in_tool_button", &lock_in_menu_bar_manager::lock_in_app_open_signal},
        {"plotter_tool_function", &lock_in_menu_bar_manager::plotter_app_open_signal},
        {"numeric_tool_button", &lock_in_menu_bar_manager::numeric_app_open_signal},
        {"sweeper_tool_button", &lock_in_menu_bar_manager::sweeper_app_open_signal},
        {"pid_tool_button", &lock_in_menu_bar_manager::pid_app_open_signal},
        {"scope_tool_button", &lock_in_menu_bar_manager::scope_app_open_signal},
        {"fft_tool_button", &lock_in_menu_bar_manager::fft_app_open_signal},
        {"aux_tool_button", &lock_in_menu_bar_manager::aux_app_open_signal},
        {"modem_tool_button", &lock_in_menu_bar_manager::modem_app_open_signal},
        {"spectrum_tool_button", &lock_in_menu_bar_manager::spectrum_app_open_signal},
    };
    for (const auto &c : cases) {
        QSignalSpy spy(bar, c.signal);
        // click() works on a hidden button as long as it is enabled, so the tools can be tested
        // here although the bar is in state 0.
        button(c.name)->click();
        EXPECT_EQ(spy.size(), 1) << c.name;
    }
    const QList<QToolButton *> buttons = bar->menu_bar_buttons();
    // Config and Help come first, then the device button and the ten tools: 2 + 1 + 10 = 13, with
    // Spectrum last at index 12.
    ASSERT_EQ(buttons.size(), 13);
    EXPECT_EQ(buttons.at(0)->text(), "&Config");
    EXPECT_EQ(buttons.at(1)->text(), "&Help");
    EXPECT_EQ(buttons.at(12)->text(), "&Spectrum");
    EXPECT_FALSE(buttons.at(12)->icon().isNull());

    button("config_tool_Button")->click();
    EXPECT_TRUE(bar->connect_dialog_window()->isVisible());
}

TEST_F(menu_bar, help_menu_opens_the_web_site_and_the_about_box)
{
    QStringList texts;
    for (QAction *action : button("help_tool_button")->menu()->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, QStringList({"KTX Instruments Website", "Update Firmware", "About"}));

    url_recorder recorder;
    // From here on https URLs go to the recorder's slot; this must precede the trigger, or a real
    // browser would start.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    help_action("KTX Instruments Website")->trigger();
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_TRUE(recorder.urls.at(0).isValid());
    // A documentation address until the maker's own is known: no real site.
    EXPECT_EQ(recorder.urls.at(0).host(), "example.com");

    // Covers both name cases: an empty model is shown as "No Instrument", and a stored one appears
    // unchanged.
    for (const QString &model : {QString(), QStringLiteral("VA2041")}) {
        store.set_device_string(model, 0);
        help_action("About")->trigger();
        auto *about = top.findChild<about_window *>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ(about->findChild<QLabel *>("Instrument_Name_Lable")->text(),
                  model.isEmpty() ? "No Instrument" : model);
        QTest::mouseClick(about->findChild<QPushButton *>("Cancel_Button"), Qt::LeftButton);
        QPointer<about_window> closing(about);
        // The closed window is deleted later by the event loop. Without the wait, findChild() in
        // the next pass could return the old window instead of the new one.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return closing.isNull(); }, watchdog_ms));
    }
}

// The dialog's requests reach the link controller's relays, and the burn
// reports of the link reach only the dialog opened last, while it is open.
TEST_F(menu_bar, update_firmware_opens_the_dialog_and_relays_the_burn)
{
    // The version (index 1) and serial number (index 2) are stored before the dialog opens, as its
    // labels are checked right after opening.
    store.set_device_string(QStringLiteral("2.3.1"), 1);
    store.set_device_string(QStringLiteral("DA20110001"), 2);
    bar->menu_bar_state_set(1);
    QSignalSpy starts(bar, &lock_in_menu_bar_manager::update_data_signal);
    QSignalSpy stops(bar, &lock_in_menu_bar_manager::update_stop_signal);
    QSignalSpy resets(bar, &lock_in_menu_bar_manager::update_reset_signal);

    help_action("Update Firmware")->trigger();
    // A QPointer, since the dialog is destroyed after closing; a plain pointer would then dangle.
    QPointer<update_upgrade_window> first = bar->update_upgrade_dialog();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parent(), &top);
    EXPECT_EQ(first->findChild<QLabel *>("version_value_label")->text(), "2.3.1");
    EXPECT_EQ(first->findChild<QLabel *>("instrument_serial_number_value_label")->text(), "DA20110001");

    // Emitting the dialog's own signals tests the relay alone, without choosing a file or pressing
    // Start.
    emit first->update_data_start_signal_send(QByteArray(6144, 'x'));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.at(0).at(0).toByteArray().size(), 6144);
    emit first->update_data_stop_signal_send();
    // The done signal of the dialog comes out of the manager as the reset request, the stop signal
    // as the stop request.
    emit first->update_data_done_signal_send();
    EXPECT_EQ(stops.size(), 1);
    EXPECT_EQ(resets.size(), 1);

    // A second dialog takes the reports; the first hears nothing more.
    help_action("Update Firmware")->trigger();
    update_upgrade_window *second = bar->update_upgrade_dialog();
    ASSERT_NE(second, first.data());
    auto *progress = second->findChild<QProgressBar *>("update_upgrade_progress_bar");
    auto *first_progress = first->findChild<QProgressBar *>("update_upgrade_progress_bar");
    // No image was chosen in this dialog, so the test sets the range itself: 3072 of 6144 then
    // reads "50.00%", and 6144 completes the bar.
    progress->setRange(0, 6144);
    bar->update_upgrade_status_update_slot(3072);
    EXPECT_EQ(progress->text(), "50.00%");
    EXPECT_EQ(first_progress->text(), "0.00%");
    bar->update_upgrade_status_update_slot(6144);
    EXPECT_EQ(progress->text(), "100.00%");
    EXPECT_EQ(second->findChild<QPushButton *>("update_upgrade_start_button")->text(), "Done");

    // Reports after the dialog closed are dropped.
    second->close();
    // close() leaves the deletion as a posted event; sending the DeferredDelete events by hand
    // destroys the dialog now, so the manager's pointer can be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bar->update_upgrade_dialog(), nullptr);
    // With the latest dialog gone, a failure value and a byte count must both go nowhere, and in
    // particular not fall back to the first dialog, which is still open.
    bar->update_upgrade_status_update_slot(-1);
    bar->update_upgrade_status_update_slot(100);
    EXPECT_EQ(first_progress->text(), "0.00%");
    first->close();
}

// What the link says of a burn reaches the dialog: a start it refused, the
// instrument gone. Streams that did not come back are told once in a box.
TEST_F(menu_bar, refused_starts_disconnects_and_missing_streams_reach_the_user)
{
    QTemporaryDir files;
    const QString image = files.filePath("image.bin");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
    // Closing flushes the 100 bytes to disk before the dialog gets to the file.
    file.close();
    bar->menu_bar_state_set(1);
    help_action("Update Firmware")->trigger();
    QPointer<update_upgrade_window> dialog = bar->update_upgrade_dialog();
    ASSERT_FALSE(dialog.isNull());
    dialog->findChild<QPushButton *>("bin_browse_button")->click();
    auto *chooser = dialog->findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile(image);
    // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(chooser, "accept");
    auto *start = dialog->findChild<QPushButton *>("update_upgrade_start_button");
    auto *tips = dialog->findChild<QLabel *>("update_upgrade_tips_label");
    const struct {
        const char *name;
        // Delivers the report of the link. The refusal slot takes false for no link and true for
        // busy, while the disconnect case emits the connect dialog's signal to cover that
        // connection too.
        std::function<void()> report;
        const char *tips;
    } cases[] = {
        {"no link", [this] { bar->update_upgrade_refused_slot(false); },
         "The Burn Did Not Start: No Instrument Connected"},
        {"busy", [this] { bar->update_upgrade_refused_slot(true); },
         "The Burn Did Not Start: The Instrument Is Busy"},
        {"disconnect", [this] { emit bar->connect_dialog_window()->device_window_disconnet_send(); },
         "The Burn Stopped: The Instrument Was Disconnected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every pass starts a burn again, which works because the previous report put the button
        // back from "Cancel" to "Start".
        start->click();
        ASSERT_EQ(start->text(), "Cancel");
        c.report();
        EXPECT_EQ(tips->text(), c.tips);
        EXPECT_EQ(start->text(), "Start");
    }
    EXPECT_TRUE(dialog->close());

    bar->streams_not_restored_slot();
    // The second report must not add another box; the count of 1 below depends on it.
    bar->streams_not_restored_slot();
    QList<QMessageBox *> boxes;
    for (QMessageBox *box : top.findChildren<QMessageBox *>()) {
        // Filtering by title keeps other message boxes under the top widget out of the count.
        if (box->windowTitle() == QLatin1String("Instrument Data"))
            boxes.append(box);
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->text().contains("connect the instrument again"));
    boxes.first()->close();
}

TEST_F(menu_bar, help_button_draws_no_menu_arrow_box)
{
    QToolButton *help = button("help_tool_button");
    // This popup mode is what makes a style draw a separate arrow section, so in another mode the
    // comparison below would pass without proving anything.
    ASSERT_EQ(help->popupMode(), QToolButton::MenuButtonPopup);
    // The right edge of "&Help" must look like that of "&Config", which has no
    // menu: no framed arrow box of the platform style over the flat button.
    const QRect right_edge(help->width() - 8, 0, 8, help->height());
    const QImage help_edge = help->grab().toImage().copy(right_edge);
    const QImage config_edge = button("config_tool_Button")->grab().toImage().copy(right_edge);
    // Counts differing pixels instead of stopping at the first, so a failure shows how large the
    // difference is.
    int differing = 0;
    for (int y = 0; y < right_edge.height(); ++y) {
        for (int x = 0; x < right_edge.width(); ++x)
            differing += help_edge.pixel(x, y) != config_edge.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

#include "lock_in_menu_bar_manager_test.moc"
