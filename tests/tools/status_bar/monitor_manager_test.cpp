// The status bar offscreen: its lights driven by the parameter store and by
// link-status events, the API log lines, its buttons and its form.

#include "tools/status_bar/monitor_manager.h"

#include "tools/status_bar/api_log.h"

#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "tests/common/edited_instrument.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

using indicator = monitor_ui_manager::status_display_type;

// The tests drive a monitor_manager that is never shown: they call its slots, click its buttons
// and write values to the parameter store, which status_poll() then reads. The outcome is read
// back from the child widgets' style sheets and tool tips, from signal spies and from the API log
// lines. Where a test picks an instrument, its edited_instrument must stand before
// interface_rebuild_slot() runs, and the poll comes after that. The stored values are shared
// beyond one test, so polled_values puts them back to 0 when it goes.
const QString red = QStringLiteral("rgb(230, 30, 30)");
const QString grey = QStringLiteral("rgb(217, 217, 217)");
const QString green = QStringLiteral("rgb(81, 132, 99)");
// The communication light's own green, which differs from the green of the PLL and REC lights, so
// a check with the wrong one fails.
const QString plain_green = QStringLiteral("rgb(0, 198, 0)");

// The lock-in codes the status bar polls, set for one test and put back to 0.
class polled_values
{
public:
    // The bar is never handed this store object, yet it sees what is written here, so the values
    // outlive the object. Left set, an overload would show up as a change in a later test that
    // counts on readings of 0.
    ~polled_values()
    {
        for (int channel = 0; channel < 2; ++channel) {
            overload(cfg_lock_in_input_overload, channel, 0);
            overload(cfg_lock_in_gain_overload, channel, 0);
            oscillator(channel, 0, 0);
        }
    }
    // The channel goes in the last argument, while oscillator() passes its index in the one before
    // it. Both count from 0, so channel 1 drives the lights whose names end in _2.
    void overload(int code, int channel, int32_t value) { store.set_lock_in_parameter(&value, code, 0, channel); }
    void oscillator(int index, int32_t reference_mode, int32_t locked)
    {
        store.set_lock_in_parameter(&reference_mode, cfg_lock_in_ref_mode, index, 0);
        store.set_lock_in_parameter(&locked, cfg_lock_in_pll_locked, index, 0);
    }

private:
    device_state_store store;
};

// GoogleTest builds a new fixture for each test, so the lights, the log and the readings
// remembered by the bar start afresh every time. Only the parameter store carries over.
class status_bar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(1345, 800);
        // No test deletes the bar: it is handed the parent here, and a Qt parent deletes its
        // children.
        bar = new monitor_manager(&parent);
    }

    // Searches the whole tree below the bar and gives null for an unknown name. sheet() and the
    // casts in the tests use the result unchecked, so a renamed widget in the form must be renamed
    // here too.
    QWidget *widget(const char *name) const { return bar->findChild<QWidget *>(QString::fromLatin1(name)); }
    QString sheet(const char *name) const { return widget(name)->styleSheet(); }
    void run(const app_event_list &events) { bar->interface_event_run_slot(events); }
    api_log *open_log()
    {
        QTest::mouseClick(static_cast<QPushButton *>(widget("apl_log_button")), Qt::LeftButton);
        // The dialogs are children of the bar's parent, not of the bar. One closed earlier may
        // still be listed, so the last one, the newest child, is taken.
        QList<api_log *> dialogs = parent.findChildren<api_log *>();
        return dialogs.isEmpty() ? nullptr : dialogs.last();
    }
    QStringList rows_of(const api_log *dialog) const
    {
        QStringList rows;
        // The model is read anew at each call, so calling this twice on one dialog shows whether
        // its rows changed in between.
        const QAbstractItemModel *model = dialog->table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    QWidget parent;
    monitor_manager *bar = nullptr;
};

TEST_F(status_bar, form_starts_grey_with_red_pll_lights_and_no_device_name)
{
    EXPECT_EQ(bar->objectName(), QStringLiteral("monitor_manager"));
    EXPECT_EQ(bar->minimumHeight(), 25);
    EXPECT_EQ(bar->maximumHeight(), 25);
    EXPECT_EQ(static_cast<QPushButton *>(widget("apl_log_button"))->text(), QStringLiteral("API Log  "));
    EXPECT_EQ(static_cast<QPushButton *>(widget("com_flag_clear_button"))->text(), QStringLiteral("C"));
    for (const char *caption : {"rec_label", "pll_ovi_label", "ovi_label", "ovi_label_3", "com_label"})
        EXPECT_FALSE(static_cast<QLabel *>(widget(caption))->text().isEmpty()) << caption;
    // Red fits stored readings of 0: reference mode 0 is not the internal reference, and lock 0 is
    // unlocked. That is why a first poll of zeros has nothing to change.
    EXPECT_TRUE(sheet("pll_status_1").contains(red));
    EXPECT_TRUE(sheet("pll_status_2").contains(red));
    EXPECT_TRUE(bar->styleSheet().contains(QStringLiteral("QWidget#com_status_widget")));
    // The starting colour comes from the bar's own sheet through the id selector. The light's own
    // sheet stays empty until something sets it, so later checks on it see only what an event or a
    // setter wrote.
    EXPECT_TRUE(sheet("com_status_widget").isEmpty());
    EXPECT_TRUE(static_cast<QLabel *>(widget("device_name_label"))->text().isEmpty());
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for every
    // widget here, since the parent is never shown.
    EXPECT_FALSE(widget("channel_ovld_widget_2")->isHidden());
    // The help notes of the "Status" section.
    EXPECT_TRUE(widget("com_status_widget")->toolTip().contains(QStringLiteral("background-color:white;")));
    EXPECT_TRUE(widget("com_status_widget")->toolTip().contains(QStringLiteral("通信状态。红色表示通讯异常")));
}

// The instrument names itself; its text is shown as it came, never as markup.
TEST_F(status_bar, device_name_is_plain_text)
{
    bar->device_name_set_slot(QStringLiteral("<b>DA2011</b>"));
    auto *name = static_cast<QLabel *>(widget("device_name_label"));
    // text() returns the same string whatever the format, so this check is the one that proves the
    // tags are not rendered.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>DA2011</b>"));
}

TEST_F(status_bar, off_button_asks_for_a_disconnect)
{
    QSignalSpy disconnect(bar, &monitor_manager::device_disconnect_signal_send);
    QTest::mouseClick(static_cast<QPushButton *>(widget("off_button")), Qt::LeftButton);
    // Exactly one also rules out a button connected twice.
    EXPECT_EQ(disconnect.size(), 1);
}

// A one-input instrument hides the CH2 area and never reads input 2; a
// two-input one shows it and polls both.
TEST_F(status_bar, rebuild_decides_whether_input_2_is_shown_and_polled)
{
    polled_values store;
    // Input 2 is overloaded from the start, but on the one-input instrument only the gain overload
    // of channel 0 may be reported. The same stored value then gives the second change once both
    // inputs are polled.
    store.overload(cfg_lock_in_input_overload, 1, 1);
    store.overload(cfg_lock_in_gain_overload, 0, 1);
    QSignalSpy changes(bar, &monitor_manager::status_display_signal_send);
    {
        // The block ends this instrument's edit before the next one is set up.
        edited_instrument va2041("va2041_capability.json");
        bar->interface_rebuild_slot(QString());
        EXPECT_TRUE(widget("channel_ovld_widget_2")->isHidden());
        bar->status_poll();
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes.at(0).at(1).value<indicator>(), monitor_ui_manager::gain_overload_1);
        EXPECT_TRUE(sheet("gain_ovld_widget_1").contains(red));
        // An empty sheet shows that the light was never written, not merely that it is not red.
        EXPECT_TRUE(sheet("input_ovld_widget_2").isEmpty());
    }
    edited_instrument two_inputs("zi2012_capability.json");
    bar->interface_rebuild_slot(QString());
    EXPECT_FALSE(widget("channel_ovld_widget_2")->isHidden());
    bar->status_poll();
    // One more, not two: the gain overload is still set, but its reading has not changed since the
    // last poll.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(1).value<indicator>(), monitor_ui_manager::input_overload_2);
    EXPECT_TRUE(sheet("input_ovld_widget_2").contains(red));
}

// A one-oscillator instrument hides the second PLL light and never reads the
// second oscillator, whose unlocked state would show red; a two-oscillator
// one shows and polls both.
TEST_F(status_bar, rebuild_decides_whether_the_second_pll_light_is_shown_and_polled)
{
    polled_values store;
    store.oscillator(1, 0, 0);
    store.oscillator(0, 0, 1);
    QSignalSpy pll_changes(bar, &monitor_manager::status_display_pll_signal_send);
    {
        edited_instrument va2041("va2041_capability.json");
        bar->interface_rebuild_slot(QString());
        EXPECT_TRUE(widget("pll_status_widget_2")->isHidden());
        bar->status_poll();
        ASSERT_EQ(pll_changes.size(), 1);
        // The light is argument 2 of this signal, but argument 1 of status_display_signal_send.
        EXPECT_EQ(pll_changes.at(0).at(2).value<indicator>(), monitor_ui_manager::pll_status_1);
        EXPECT_TRUE(sheet("pll_status_1").contains(green));
    }
    edited_instrument da2011("da2011_capability.json");
    bar->interface_rebuild_slot(QString());
    EXPECT_FALSE(widget("pll_status_widget_2")->isHidden());
    // Without this the second oscillator would still read 0 and 0, as at the start, and the poll
    // would have no change to report.
    store.oscillator(1, 0, 1);
    bar->status_poll();
    ASSERT_EQ(pll_changes.size(), 2);
    EXPECT_EQ(pll_changes.at(1).at(2).value<indicator>(), monitor_ui_manager::pll_status_2);
    EXPECT_TRUE(sheet("pll_status_2").contains(green));
}

// An overload that stays set is one change; its clearing is one more.
TEST_F(status_bar, lights_change_only_when_their_reading_does)
{
    edited_instrument two_inputs("zi2012_capability.json");
    bar->interface_rebuild_slot(QString());
    polled_values store;
    QSignalSpy changes(bar, &monitor_manager::status_display_signal_send);
    QSignalSpy pll_changes(bar, &monitor_manager::status_display_pll_signal_send);
    bar->status_poll();
    EXPECT_EQ(changes.size() + pll_changes.size(), 0) << "readings of 0 change nothing";

    store.overload(cfg_lock_in_input_overload, 0, 1);
    bar->status_poll();
    // The second poll reads the same 1 again and must stay silent, so the count below is 1.
    bar->status_poll();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(sheet("input_ovld_widget_1").contains(red));
    EXPECT_TRUE(sheet("input_ovld_widget_1").contains(QStringLiteral("border-radius:5px;")));

    store.overload(cfg_lock_in_input_overload, 0, 0);
    bar->status_poll();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(sheet("input_ovld_widget_1").contains(grey));
}

// Grey while an oscillator runs on its internal reference (mode 1), else
// green when its PLL is locked and red when not.
TEST_F(status_bar, pll_light_follows_reference_mode_and_lock)
{
    struct pll_case {
        int32_t mode;
        int32_t locked;
        // A reference, so it may only be bound to the constants above, which outlive the table.
        const QString &colour;
    };
    // Seven cases give six changes, as the last repeats the one before. From {1, 0} to {1, 1} the
    // light stays grey and from {2, 1} to {0, 1} it stays green, yet both count: the signal
    // follows the readings, not the colour.
    const pll_case cases[] = {
        {0, 1, green}, {0, 0, red}, {1, 0, grey}, {1, 1, grey}, {2, 1, green}, {0, 1, green}, {0, 1, green},
    };
    polled_values store;
    QSignalSpy pll_changes(bar, &monitor_manager::status_display_pll_signal_send);
    int expected_changes = 0;
    int32_t previous_mode = 0;
    int32_t previous_locked = 0;
    for (const pll_case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 locked %2").arg(c.mode).arg(c.locked).toStdString());
        store.oscillator(1, c.mode, c.locked);
        bar->status_poll();
        if (c.mode != previous_mode || c.locked != previous_locked)
            ++expected_changes;
        previous_mode = c.mode;
        previous_locked = c.locked;
        // The assertion stops the test before last() is called on an empty list. The first case
        // already differs from 0 and 0, so one change is due by then.
        ASSERT_EQ(pll_changes.size(), expected_changes);
        EXPECT_EQ(pll_changes.last().at(2).value<indicator>(), monitor_ui_manager::pll_status_2);
        EXPECT_TRUE(sheet("pll_status_2").contains(c.colour)) << sheet("pll_status_2").toStdString();
        // Oscillator 0 is left at 0 and 0 throughout, so the first light must keep its starting
        // red.
        EXPECT_TRUE(sheet("pll_status_1").contains(red));
    }
}

TEST_F(status_bar, record_and_communication_indicators_have_their_own_setters)
{
    // Green while recording, as the light's help note says.
    bar->status_bar_status_display_slot(true, monitor_ui_manager::record_status);
    EXPECT_TRUE(sheet("rec_light_widget").contains(green));
    bar->status_bar_status_display_slot(false, monitor_ui_manager::record_status);
    EXPECT_TRUE(sheet("rec_light_widget").contains(grey));
    bar->status_bar_status_display_slot(false, monitor_ui_manager::communication_status);
    EXPECT_EQ(sheet("com_status_widget"), QStringLiteral("background-color:%1;").arg(plain_green));
    // A call that changed this light could alter its sheet; it must keep the red it started with.
    bar->status_bar_status_display_slot(true, monitor_ui_manager::pll_status_1);
    EXPECT_TRUE(sheet("pll_status_1").contains(red)) << "PLL lights are not addressed here";
}

TEST_F(status_bar, link_status_events_drive_the_com_light_and_c_leaves_it)
{
    const struct {
        const char *status;
        // The colours alternate, so each case has to change the light to pass. Text that is no
        // number counts as 0, no loss.
        const QString &colour;
    } cases[] = {{"1", red}, {"0", grey}, {"2", red}, {"no number", grey}};
    for (const auto &c : cases) {
        run({{app_event_data_lose, QString::fromLatin1(c.status)}});
        EXPECT_TRUE(sheet("com_status_widget").contains(c.colour)) << c.status;
    }
    // The last case left the light grey, so it is turned red again before the click. The button
    // empties the API log but does not reset this light.
    run({{app_event_data_lose, "1"}});
    QTest::mouseClick(static_cast<QPushButton *>(widget("com_flag_clear_button")), Qt::LeftButton);
    EXPECT_TRUE(sheet("com_status_widget").contains(red));
}

// The COM light's tool tip tells the instrument's last loss below its help
// note, as text even where it looks like markup.
TEST_F(status_bar, the_com_light_tool_tip_tells_the_last_loss_below_its_note)
{
    bar->com_light_loss_slot(QStringLiteral("The instrument dropped 98 records for want of room on the link from "
                                            "10:01:02 to 10:01:05. <b>"));
    const QString tip = widget("com_status_widget")->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("通信状态。红色表示通讯异常"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("<br/><br/>The instrument dropped 98 records for want of room on the "
                                            "link from 10:01:02 to 10:01:05. &lt;b&gt;")))
        << tip.toStdString();
    // An empty text takes the loss line away again.
    bar->com_light_loss_slot(QString());
    EXPECT_FALSE(widget("com_status_widget")->toolTip().contains(QStringLiteral("dropped")));
}

// The parser reported a loss and its end between two ticks: the light shows
// the loss for a moment before it goes grey. A loss reported again while it
// shows keeps it red, and an end reported in a later run ends it at once.
TEST_F(status_bar, a_loss_that_ended_before_the_tick_still_shows)
{
    const app_event_list loss_and_end = {{app_event_data_lose, "1"}, {app_event_data_lose, "0"}};
    run(loss_and_end);
    EXPECT_TRUE(sheet("com_status_widget").contains(red));
    // The grey comes only with time, so the event loop must turn here. watchdog_ms is just the
    // upper limit of the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet("com_status_widget").contains(grey); }, watchdog_ms));

    run(loss_and_end);
    run({{app_event_data_lose, "2"}});
    EXPECT_TRUE(sheet("com_status_widget").contains(red));
    // No event loop turns between these runs, so the grey checked next comes from this run itself
    // and not from the end of the earlier hold.
    run({{app_event_data_lose, "0"}});
    EXPECT_TRUE(sheet("com_status_widget").contains(grey));
    run({{app_event_command, "PHAS1,1"}});
    EXPECT_TRUE(sheet("com_status_widget").contains(grey));
}

// One line per command event, stamped, text unchanged; page events and
// link-status events log nothing.
TEST_F(status_bar, command_events_become_stamped_api_log_lines)
{
    run({{app_event_config_load, "last"},
         {app_event_command, "PHAS1,45"},
         {app_event_data_lose, "0"},
         {app_event_command, "SENS1,3;  OFFS2,0.5"},
         {app_event_config_save, "last"}});
    const QStringList lines = bar->api_log_lines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamped(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d\\]   (.*)$"));
    // captured(1) is empty when the pattern does not match, so this checks the stamp and its three
    // spaces as well as the text.
    EXPECT_EQ(stamped.match(lines[0]).captured(1), QStringLiteral("PHAS1,45"));
    EXPECT_EQ(stamped.match(lines[1]).captured(1), QStringLiteral("SENS1,3;  OFFS2,0.5"));

    QTest::mouseClick(static_cast<QPushButton *>(widget("com_flag_clear_button")), Qt::LeftButton);
    EXPECT_TRUE(bar->api_log_lines().isEmpty());
}

// An hour of commands must not grow the log without end.
TEST_F(status_bar, api_log_keeps_the_newest_100000_lines)
{
    // 100005 lines numbered 0 to 100004 go in. The oldest five, 0 to 4, must drop out, leaving 5
    // first and 100004 last.
    const int logged = monitor_manager::api_log_line_limit + 5;
    for (int i = 0; i < logged; ++i)
        bar->api_log_line_append(QString::number(i));
    const QStringList lines = bar->api_log_lines();
    ASSERT_EQ(lines.size(), 100000);
    // The spaces belong to the check: without them a line ending in 15 would pass too.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("   5")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("   %1").arg(logged - 1)));
}

// Each dialog holds the lines of the moment it opened.
TEST_F(status_bar, api_log_dialog_shows_a_snapshot_of_the_lines)
{
    run({{app_event_command, "FREQ1,1000"}, {app_event_command, "PHAS1,45"}});
    api_log *first = open_log();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &parent);
    EXPECT_TRUE(first->isVisible());
    ASSERT_EQ(rows_of(first).size(), 2);
    EXPECT_TRUE(rows_of(first)[1].endsWith(QStringLiteral("   PHAS1,45")));

    run({{app_event_command, "OFFS1,0"}});
    // The first dialog is still open when the third command is logged, and it must not gain a row.
    EXPECT_EQ(rows_of(first).size(), 2);
    first->close();

    QTest::mouseClick(static_cast<QPushButton *>(widget("com_flag_clear_button")), Qt::LeftButton);
    api_log *second = open_log();
    ASSERT_NE(second, nullptr);
    // The log was cleared just before, so a dialog opened now has no rows, whatever the first one
    // held.
    EXPECT_TRUE(rows_of(second).isEmpty());
    second->close();
}

} // namespace
