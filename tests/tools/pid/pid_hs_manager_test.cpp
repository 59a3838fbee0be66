// The PID window offscreen, built from the DA2011 description (four PID
// controllers): what its controls send, what they show and write into the
// store, how the instrument's reports come back, and its rebuilds.

#include "tools/pid/pid_hs_manager.h"

#include "tests/common/edited_instrument.h"
#include "tests/tools/pid/pid_test_support.h"

#include "model/sqlite.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using c = pid_control;

// Positions in the DA2011's lists.
constexpr int theta_demod_1 = 24;
constexpr int x_demod_5 = 4;
constexpr int aux_in_1 = 32;
// Counts the "empty" entry at position 0, which the combo box leaves out, so this source is row 4
// there. The input list has no such entry: row and position are the same.
constexpr int osc_1_freq = 5;

// Keeps one window for the whole test and rebuilds it in place, so a rebuild has to cope with
// whatever the build and the edits before it left behind.
class pid_window_test : public ::testing::Test
{
protected:
    void SetUp() override { rebuild_with("da2011_capability.json"); }

    void rebuild_with(const char *fixture)
    {
        // Cleared first, so every build starts from settings of 0 and with no report counted.
        clear_pid_store();
        // The spy is attached once, together with the window, and goes on collecting through later
        // rebuilds until take_sent() empties it.
        if (!window) {
            window = std::make_unique<pid_hs_manager>(nullptr);
            sent = std::make_unique<QSignalSpy>(window.get(), &pid_hs_manager::to_app_config_command_signal);
        }
        // Has to come before the slot call and stay in scope through it: the window gets the
        // fixture's description by way of this object, not as an argument.
        edited_instrument instrument(fixture);
        window->interface_rebuild_slot(QString());
    }

    // Finds a widget by object name and type. A miss is reported with the name, but the null
    // pointer is still returned, since EXPECT does not stop the test.
    template <typename widget_type = QWidget>
    widget_type *child(const QString &name) const
    {
        auto *widget = window->findChild<widget_type *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }
    QComboBox *combo(const QString &name) const { return child<QComboBox>(name); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }

    // Returns the command texts sent since the last call and forgets them, so each check sees only
    // what its own step caused. The order is that of sending.
    QStringList take_sent()
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : *sent)
            texts.append(arguments.at(0).toString());
        sent->clear();
        return texts;
    }

    // Types into a field as a user does and confirms with Return; the field
    // then gives up the focus, which finishes the edit a second time.
    void type_and_confirm(QLineEdit *edit, const QString &text)
    {
        // A widget gets the keyboard focus only in the active window, so the window is shown and
        // activated first.
        show_active();
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        // The keys replace the selected text. With an empty text no key is pressed at all, the old
        // text stays, and Return confirms an unchanged field.
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void show_active()
    {
        if (window->isActiveWindow())
            return;
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // One read-back of the current channel, as every second update runs it.
    void update_twice()
    {
        window->interface_update_slot();
        window->interface_update_slot();
    }

    std::unique_ptr<pid_hs_manager> window;
    std::unique_ptr<QSignalSpy> sent;
};

TEST_F(pid_window_test, a_typed_value_in_either_copy_is_sent_once_stored_and_shown_in_both)
{
    for (const char *name : {"p_value", "p_value_tab"}) {
        SCOPED_TRACE(name);
        // Differs from the value about to be typed, so finding 0.0025 in the store later proves
        // that the edit wrote it.
        store_pid(c::p, 0.1, 0);
        type_and_confirm(field(QString::fromLatin1(name)), QStringLiteral("2.5m"));
        // 2.5m is read as 2.5 * 0.001. Exactly one command is expected although both Return and
        // the loss of focus finish the edit.
        EXPECT_EQ(take_sent(), QStringList({"*PID1,6,0.0025"}));
        EXPECT_EQ(field("p_value")->text(), QStringLiteral("2.500 m"));
        EXPECT_EQ(field("p_value_tab")->text(), QStringLiteral("2.500 m"));
        EXPECT_EQ(stored_pid(c::p, 0), 0.0025);
        // Typed again: the value is the shown one, so nothing goes out.
        type_and_confirm(field(QString::fromLatin1(name)), QStringLiteral("2.5m"));
        EXPECT_EQ(take_sent(), QStringList());
        // The same window serves both passes. Without the reset the second copy would already show
        // 2.500 m, and typing 2.5m there would count as no change.
        rebuild_with("da2011_capability.json");
        button("lock_in_channel_1_option_button")->click(); // shows the stored 0 again
    }
}

// One edit and its outcome. The command keeps the digits as typed while the field rounds to three
// decimals with a prefix: 1234567.8 is sent in full and shown as 1.235 M. A value that needs no
// prefix still ends in a space.
struct typed_case {
    const char *field;
    const char *typed;
    const char *sent; // "" when nothing is sent
    const char *shown;
};

// P is unbounded, the set point -10..10 V, the filter bandwidth from 0 (no filter).
const typed_case typed_cases[] = {
    {"p_value", ".5", "*PID1,6,0.5", "500.000 m"},
    {"i_value_tab", "1e-3", "*PID1,7,0.001", "1.000 m"},
    {"p_value", "1234567.8", "*PID1,6,1234567.8", "1.235 M"},
    {"set_point_value", "250 mV", "*PID1,12,0.25", "250.000 m"},
    {"set_point_value", "5 kV", "*PID1,12,10", "10.000 "},
    {"set_point_value_tab", "-12", "*PID1,12,-10", "-10.000 "},
    {"pid_filter_value", "2.5", "*PID1,9,2.5", "2.500 "},
    {"pid_filter_value", "-5", "", "0.000 "},
    {"d_value", "abc", "", "0.000 "},
    {"d_value_tab", "3 parsec", "", "0.000 "},
    // A unit is read only where it is the field's: P is in 1/V, I in Hz.
    {"p_value", "3 mV", "", "0.000 "},
    {"p_value_tab", "3 m", "*PID1,6,0.003", "3.000 m"},
    {"i_value", "2 kHz", "*PID1,7,2000", "2.000 k"},
    {"i_value", "2 V", "", "0.000 "},
    {"pid_center_value", "", "", "0.000 "},
};

TEST_F(pid_window_test, typed_values_are_read_with_their_unit_and_clamped_or_refused)
{
    // Out-of-range values end at the nearest limit: 5 kV is 5000 V and becomes 10. A filter
    // bandwidth of -5 ends at 0, which the field already holds, so nothing is sent.
    for (const typed_case &t : typed_cases) {
        SCOPED_TRACE(std::string(t.field) + " <- \"" + t.typed + "\"");
        rebuild_with("da2011_capability.json");
        child<QPushButton>("lock_in_channel_1_option_button")->click(); // every field shows the store's 0
        // Drops anything the rebuild and the click may have sent, so the check below covers the
        // edit alone.
        take_sent();
        QLineEdit *edit = field(QString::fromLatin1(t.field));
        type_and_confirm(edit, QString::fromLatin1(t.typed));
        // An empty text stands for no signal at all, not for one signal with an empty command.
        const QStringList expected = *t.sent ? QStringList({QString::fromLatin1(t.sent)}) : QStringList();
        EXPECT_EQ(take_sent(), expected);
        EXPECT_EQ(edit->text(), QString::fromLatin1(t.shown));
        // Some neighbouring cases use the same field, such as pid_filter_value, and setFocus()
        // does nothing on a widget that already has the focus. Moving it away makes the next case
        // enter its field anew.
        window->findChild<QPushButton *>(QStringLiteral("pid_output_switch_button"))->setFocus();
    }
}

// The reader gives a range the description leaves out as 0 to 0: such a
// field holds nothing back, so the typed value goes out, not 0.
TEST_F(pid_window_test, a_field_without_a_range_in_the_description_takes_the_typed_value)
{
    clear_pid_store();
    {
        edited_instrument instrument("da2011_capability.json", [](QJsonObject &json) {
            QJsonObject pid = json.value(QStringLiteral("PID")).toObject();
            QJsonObject setting = pid.value(QStringLiteral("PID Setting")).toObject();
            setting.remove(QStringLiteral("I"));
            setting.remove(QStringLiteral("Set Point Value"));
            // toObject() returns a copy, so the edited setting has to be put back into its parent,
            // and the parent into the description, for the removals to take effect.
            pid.insert(QStringLiteral("PID Setting"), setting);
            json.insert(QStringLiteral("PID"), pid);
        });
        window->interface_rebuild_slot(QString());
    }
    button("lock_in_channel_1_option_button")->click();
    take_sent();
    type_and_confirm(field("i_value"), QStringLiteral("2.5"));
    EXPECT_EQ(take_sent(), QStringList({"*PID1,7,2.5"}));
    // With the DA2011's own range of -10 to 10 this would go out as -10; without a range it stays
    // -12.
    type_and_confirm(field("set_point_value"), QStringLiteral("-12"));
    EXPECT_EQ(take_sent(), QStringList({"*PID1,12,-12"}));
}

// The fields show three decimals: read back, "123.457 m" is not the stored
// 0.1234567, so an edit that acted on its text alone would send it.
TEST_F(pid_window_test, entering_and_leaving_a_field_sends_nothing)
{
    store_pid(c::set_point, 0.1234567, 0);
    button("lock_in_channel_1_option_button")->click();
    ASSERT_EQ(field("set_point_value_tab")->text(), QStringLiteral("123.457 m"));
    show_active();
    // No character is typed from here on. The steps cover both ways an edit finishes, loss of
    // focus and Return, and pass through both copies of the field.
    field("set_point_value_tab")->setFocus(Qt::MouseFocusReason);
    field("set_point_value")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field("set_point_value"), Qt::Key_Return);
    field("d_value_tab")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(take_sent(), QStringList());
    // The store keeps all its digits; an edit read back from the shown text would have left
    // 0.123457.
    EXPECT_EQ(stored_pid(c::set_point, 0), 0.1234567);
}

TEST_F(pid_window_test, enabling_sends_the_parameter_set_then_the_switch_and_disabling_only_the_switch)
{
    store_pid(c::input_source, aux_in_1, 0);
    store_pid(c::output_source, 1, 0);
    store_pid(c::sample_interval, 2, 0);
    store_pid(c::p, 0.1, 0);
    store_pid(c::i, 0.01, 0);
    store_pid(c::d, 1.5e-7, 0);
    store_pid(c::filter_bw, 1000, 0);
    // The output limits of 2 and -2 differ from the integral limits of 3 and -3, so a mix-up of
    // commands 10 and 11 with 14 and 15 would show.
    store_pid(c::up_limit, 2, 0);
    store_pid(c::down_limit, -2, 0);
    store_pid(c::set_point, 0.123456789012, 0);
    store_pid(c::offset, 0.5, 0);
    store_pid(c::integral_up_limit, 3, 0);
    store_pid(c::integral_down_limit, -3, 0);

    button("pid_output_switch_button_tab")->click();
    // This is one text in one signal, not a list of commands. The switch comes last, so the
    // instrument has the whole parameter set before the loop starts, and small or long values keep
    // their digits.
    EXPECT_EQ(take_sent(),
              QStringList({"*PID1,2,32;*PID1,3,1;*PID1,4,2;*PID1,6,0.1;*PID1,7,0.01;*PID1,8,1.5e-07;*PID1,9,1000;"
                           "*PID1,10,2;*PID1,11,-2;*PID1,12,0.123456789012;*PID1,13,0.5;*PID1,14,3;*PID1,15,-3;"
                           "*PID1,1,1"}));
    EXPECT_TRUE(button("pid_output_switch_button")->isChecked());
    EXPECT_TRUE(button("pid_output_switch_button_tab")->isChecked());
    EXPECT_EQ(stored_pid(c::enable, 0), 1);

    button("pid_output_switch_button")->click();
    EXPECT_EQ(take_sent(), QStringList({"*PID1,1,0"}));
    EXPECT_FALSE(button("pid_output_switch_button_tab")->isChecked());

    // The instrument says the loop runs while the switch still shows it off:
    // the click turns it off.
    store_pid(c::enable, 1, 0);
    // The click flips the button from off to on, so going by the button would send 1. The stored
    // state decides: 1 there means the loop is running, and 0 is sent.
    button("pid_output_switch_button")->click();
    EXPECT_EQ(take_sent(), QStringList({"*PID1,1,0"}));
}

TEST_F(pid_window_test, option_lists_send_the_instruments_index_and_keep_both_copies_in_step)
{
    // The DA2011's output list starts with an "empty" placeholder.
    ASSERT_EQ(combo("output_source_combox")->itemText(0), QStringLiteral("AUXOUT1"));
    // The placeholder is not shown, so the row is one less than the instrument's index: row 1
    // sends 2, and row 4 below sends 5.
    combo("output_source_combox")->setCurrentIndex(1);
    // One command only: bringing the other copy into step must not send the choice a second time.
    EXPECT_EQ(take_sent(), QStringList({"*PID1,3,2"}));
    EXPECT_EQ(combo("output_source_combox_tab")->currentText(), QStringLiteral("AUXOUT2"));
    combo("output_source_combox_tab")->setCurrentIndex(4);
    EXPECT_EQ(take_sent(), QStringList({"*PID1,3,5"}));
    EXPECT_EQ(combo("output_source_combox")->currentText(), QStringLiteral("Osc1 Freq"));
    EXPECT_EQ(stored_pid(c::output_source, 0), 5);

    button("lock_in_channel_2_option_button")->click();
    // The intervals and the input sources have no hidden entry, so here the row is sent as it is.
    combo("pid_sample_interval_value_combox_tab")->setCurrentIndex(3);
    EXPECT_EQ(take_sent(), QStringList({"*PID2,4,3"}));
    EXPECT_EQ(combo("pid_sample_interval_value_combox")->currentIndex(), 3);
    combo("pid_input_source_combox")->setCurrentIndex(aux_in_1);
    EXPECT_EQ(take_sent(), QStringList({"*PID2,2,32"}));
    EXPECT_EQ(combo("pid_input_source_combox_tab")->currentText(), QStringLiteral("AUXIN1"));
    // The store counts channels from 0, so what went out as *PID2 is found under 1.
    EXPECT_EQ(stored_pid(c::input_source, 1), aux_in_1);
}

TEST_F(pid_window_test, a_reported_value_shows_on_its_sixth_report_in_a_row)
{
    store_pid(c::p, 0.5, 0);
    for (int report = 1; report <= 5; ++report)
        window->pid_control_status_parameter_flush_slot(0);
    // The build leaves the fields empty; they are filled by a channel click, an edit or enough
    // reports.
    EXPECT_EQ(field("p_value")->text(), QString()) << "five reports are not enough";
    // One report of the shown value starts the count again.
    store_pid(c::p, 0, 0);
    window->pid_control_status_parameter_flush_slot(0);
    store_pid(c::p, 0.5, 0);
    for (int report = 1; report <= 5; ++report)
        window->pid_control_status_parameter_flush_slot(0);
    // Ten reports of 0.5 have come in by now, but only five since the 0 broke the row, so the next
    // one is the sixth.
    EXPECT_EQ(field("p_value_tab")->text(), QString());
    window->pid_control_status_parameter_flush_slot(0);
    EXPECT_EQ(field("p_value")->text(), QStringLiteral("500.000 m"));
    EXPECT_EQ(field("p_value_tab")->text(), QStringLiteral("500.000 m"));
    EXPECT_EQ(take_sent(), QStringList()) << "showing a report sends nothing";
}

// An output-source index the description does not list is shown nowhere,
// and the settings after it are still refreshed and read back.
TEST_F(pid_window_test, an_output_source_outside_the_list_skips_only_that_step)
{
    // Far beyond the end of the output list, so there is no row for it and both combo boxes stay
    // where they are.
    store_pid(c::output_source, 99, 0);
    store_pid(c::set_point, 2, 0);
    store_pid(c::p, 0.25, 0);
    button("lock_in_channel_1_option_button")->click();
    EXPECT_EQ(field("set_point_value")->text(), QStringLiteral("2.000 "));
    EXPECT_EQ(field("p_value_tab")->text(), QStringLiteral("250.000 m"));
    EXPECT_EQ(combo("output_source_combox")->currentIndex(), 0);

    // The click above has just shown an offset of 0, so this value can reach the field only
    // through the reports. That checks the second path past the bad index.
    store_pid(c::offset, -1.5, 0);
    for (int report = 1; report <= 6; ++report)
        window->pid_control_status_parameter_flush_slot(0);
    EXPECT_EQ(field("pid_center_value")->text(), QStringLiteral("-1.500 "));
    EXPECT_EQ(combo("output_source_combox_tab")->currentIndex(), 0);
}

TEST_F(pid_window_test, a_channel_switch_shows_the_channels_stored_values_at_once)
{
    store_pid(c::i, 0.02, 2);
    store_pid(c::enable, 1, 2);
    store_pid(c::sample_interval, 7, 2);
    // No update and no report runs between this click and the checks, so what is shown must come
    // straight from the store.
    button("lock_in_channel_3_option_button")->click();
    EXPECT_EQ(window->current_channel(), 2);
    EXPECT_EQ(field("i_value")->text(), QStringLiteral("20.000 m"));
    EXPECT_TRUE(button("pid_output_switch_button_tab")->isChecked());
    EXPECT_EQ(combo("pid_sample_interval_value_combox_tab")->currentIndex(), 7);
    EXPECT_TRUE(button("lock_in_channel_3_option_button")->isChecked());
    EXPECT_FALSE(button("lock_in_channel_1_option_button")->isChecked());
    type_and_confirm(field("i_value"), QStringLiteral("30m"));
    // Edits go to the channel on show: index 2 is sent as *PID3.
    EXPECT_EQ(take_sent(), QStringList({"*PID3,7,0.03"}));
}

TEST_F(pid_window_test, a_rebuild_for_two_pids_hides_the_others_and_leaves_no_channel_beyond_them)
{
    // Picks the last of four channels, so that the rebuild for two would leave the current channel
    // out of range if it were kept.
    button("lock_in_channel_4_option_button")->click();
    ASSERT_EQ(window->current_channel(), 3);

    rebuild_with("va2041_capability.json");
    EXPECT_TRUE(window->is_built());
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for all
    // four here, because the window has not been shown.
    EXPECT_FALSE(button("lock_in_channel_1_option_button")->isHidden());
    EXPECT_FALSE(button("lock_in_channel_2_option_button")->isHidden());
    EXPECT_TRUE(button("lock_in_channel_3_option_button")->isHidden());
    EXPECT_TRUE(button("lock_in_channel_4_option_button")->isHidden());
    // Index 3 does not exist with two PIDs, so the window falls back to the first, and the next
    // edit goes to *PID1.
    EXPECT_EQ(window->current_channel(), 0);
    EXPECT_TRUE(button("lock_in_channel_1_option_button")->isChecked());
    EXPECT_FALSE(button("lock_in_channel_4_option_button")->isChecked());
    EXPECT_EQ(combo("pid_input_source_combox")->count(), 28);
    type_and_confirm(field("p_value"), QStringLiteral("0.3"));
    EXPECT_EQ(take_sent(), QStringList({"*PID1,6,0.3"}));

    rebuild_with("da2011_capability.json");
    EXPECT_FALSE(button("lock_in_channel_4_option_button")->isHidden());
    // Back to 36 entries, not 28 + 36 = 64: a rebuild replaces the lists and does not add to them.
    EXPECT_EQ(combo("pid_input_source_combox_tab")->count(), 36);
}

TEST_F(pid_window_test, a_description_without_pid_controllers_leaves_the_window_unbuilt)
{
    // SetUp has already built the window, so this also checks that a failed rebuild takes the
    // built state back.
    rebuild_with("no_such_capability.json");
    EXPECT_FALSE(window->is_built());
    store_live_pid(0.5, 0.5, 0);
    update_twice();
    // The live 0.5 is in the store, yet the labels keep their first text: updates of an unbuilt
    // window show nothing.
    EXPECT_EQ(child<QLabel>("input_value")->text(), QStringLiteral("1.000 V"));
    EXPECT_EQ(child<QLabel>("output_value")->text(), QStringLiteral("1.000 V"));
}

// One pair of sources and the texts it leads to. The input text also names the case in a failure
// message.
struct live_case {
    int input_source;
    int signal_input_mode; // lock-in input source of both signal inputs: 2 is the current input
    int output_source;
    const char *input_text;
    const char *output_text;
};

// The last two rows differ only in the signal input mode: the same live 0.25 reads 250.000mA with
// mode 2 and 250.000mV with mode 0. The angle gets a sign and two decimals instead of a prefix.
const live_case live_cases[] = {
    {aux_in_1, 0, 1, "250.000mV", "-1.500V"},
    {theta_demod_1, 0, 1, "+0.25°", "-1.500V"},
    {x_demod_5, 2, osc_1_freq, "250.000mA", "0.000 Hz"},
    {x_demod_5, 0, osc_1_freq, "250.000mV", "0.000 Hz"},
};

TEST_F(pid_window_test, live_values_are_shown_in_the_units_of_their_sources)
{
    for (const live_case &live : live_cases) {
        SCOPED_TRACE(live.input_text);
        rebuild_with("da2011_capability.json");
        device_state_store store;
        // Both inputs get the same mode, so the result does not depend on which of them the source
        // belongs to.
        for (int input = 0; input < 2; ++input)
            store.set_lock_in_parameter(&live.signal_input_mode, cfg_lock_in_input_source, 0, input);
        store_pid(c::input_source, live.input_source, 0);
        store_pid(c::output_source, live.output_source, 0);
        store_live_pid(0.25, live.output_source == osc_1_freq ? 0 : -1.5, 0);
        button("lock_in_channel_1_option_button")->click();
        // The input's kind changes on the fourth read-back that gives it and
        // shows on the update after it.
        for (int cycle = 0; cycle < 5; ++cycle)
            update_twice();
        EXPECT_EQ(child<QLabel>("input_value")->text(), QString::fromUtf8(live.input_text));
        EXPECT_EQ(child<QLabel>("output_value")->text(), QString::fromLatin1(live.output_text));
    }
}

TEST_F(pid_window_test, the_input_unit_follows_a_source_change_only_on_the_fourth_read_back)
{
    store_pid(c::input_source, aux_in_1, 0);
    store_live_pid(0.25, 0, 0);
    update_twice();
    // One cycle is enough here. A single read-back cannot have changed the kind yet, so volts are
    // what a fresh window starts with.
    ASSERT_EQ(child<QLabel>("input_value")->text(), QStringLiteral("250.000mV"));
    store_pid(c::input_source, theta_demod_1, 0);
    // Each update shows the live values before it reads back, so the kind
    // taken on the fourth read-back shows on the fifth update.
    for (int cycle = 1; cycle <= 4; ++cycle) {
        // The value is shown in the old unit up to here, so a source that changes only briefly
        // does not make the unit flicker.
        update_twice();
        EXPECT_EQ(child<QLabel>("input_value")->text(), QStringLiteral("250.000mV")) << cycle;
    }
    update_twice();
    EXPECT_EQ(child<QLabel>("input_value")->text(), QString::fromUtf8("+0.25°"));
}

// Until the instrument reports after a rebuild, the store holds nothing of
// this instrument, and a page saved from it would hold made-up values.
TEST_F(pid_window_test, pages_are_saved_only_after_the_instrument_has_reported)
{
    const QString user = QStringLiteral("saved after a report");
    // Reads P back from the first PID's page for this user; the result is empty while there is no
    // such page.
    const auto saved_p = [&] {
        return sqlite_instance()->page_load("DA2011", "0", "pid", "pid", user).value("pid_p");
    };
    // The store does hold a value, so the refusal below is due to the missing report and not to an
    // empty store.
    store_pid(c::p, 0.75, 0);
    EXPECT_FALSE(window->save_pages(user));
    EXPECT_EQ(saved_p(), QString());
    EXPECT_TRUE(log_text().contains("not saved: the instrument has not reported its PID settings yet"));

    // A temporary object will do: the objects share one state, so the window sees the block
    // counted here.
    device_state_store().count_config_block();
    EXPECT_TRUE(window->save_pages(user));
    EXPECT_EQ(saved_p(), QStringLiteral("0.75"));

    // A new connection: nothing reported yet again.
    rebuild_with("da2011_capability.json");
    store_pid(c::p, 0.5, 0);
    EXPECT_FALSE(window->save_pages(user));
    // The refused save leaves the earlier page as it was: still 0.75, not the 0.5 now in the
    // store.
    EXPECT_EQ(saved_p(), QStringLiteral("0.75"));
}

TEST_F(pid_window_test, a_wider_window_widens_neither_the_tool_bar_nor_the_picture)
{
    QWidget *tool_bar = child("tool_bar_widget");
    QWidget *picture = child("pid_layout_widget");
    // Extra width must go neither to the tool bar nor to the picture, so both widths are held
    // against the same fixed numbers.
    for (int width : {1317, 1800}) {
        SCOPED_TRACE(width);
        window->resize(width, 335);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(tool_bar->width(), 250);
        // right() is x + width - 1, so the tool bar ends exactly at the window's last pixel
        // column.
        EXPECT_EQ(tool_bar->geometry().right(), window->width() - 1);
        EXPECT_EQ(picture->geometry(), QRect(0, -40, 990, 341));
        EXPECT_EQ(field("p_value")->geometry(), QRect(370, 65, 80, 25));
        // The viewport is what the frame and a vertical scroll bar leave of the scroll area.
        // Contents of exactly that width need no scrolling sideways.
        EXPECT_EQ(child("pid_scroll_area_widget")->width(),
                  child("tool_bar_pid_function_scroll_area")->findChild<QWidget *>("qt_scrollarea_viewport")->width());
    }
}

// Pressing the handle on the tool bar's strip folds the tool bar away and
// shows a handle at the window's edge, which brings it back.
TEST_F(pid_window_test, the_side_handles_fold_the_tool_bar_away_and_back)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *tool_bar = child("tool_bar_widget");
    auto *menu_handle = child("tool_bar_separate_widget")->findChild<QPushButton *>();
    QPushButton *edge_handle = nullptr;
    // Buttons inside the tool bar and the picture are deeper in the tree, so looking at direct
    // children alone leaves the edge handle. The last match is used.
    for (QPushButton *b : window->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        edge_handle = b;
    ASSERT_TRUE(menu_handle && edge_handle);
    EXPECT_TRUE(edge_handle->isHidden());

    // A press without a release is enough, because the handles act when the button goes down.
    QTest::mousePress(menu_handle, Qt::LeftButton);
    // The folded tool bar is not hidden but narrowed to a strip of 2 pixels.
    EXPECT_EQ(tool_bar->width(), 2);
    EXPECT_FALSE(edge_handle->isHidden());
    EXPECT_TRUE(menu_handle->isHidden());
    // The strip takes the last two columns, width - 2 and width - 1, so the edge handle ends just
    // before it. In a window 1317 wide that is column 1314.
    EXPECT_EQ(edge_handle->geometry().right(), window->width() - 3);

    QTest::mousePress(edge_handle, Qt::LeftButton);
    EXPECT_EQ(tool_bar->width(), 250);
    EXPECT_TRUE(edge_handle->isHidden());
    EXPECT_FALSE(menu_handle->isHidden());
}

TEST_F(pid_window_test, help_notes_are_the_tool_tips_of_both_copies)
{
    // The tool tips hold more than the bare note, so the checks look for the text inside them.
    const QString enable_note = QStringLiteral("PID控制器输出使能设置。");
    EXPECT_TRUE(button("pid_output_switch_button")->toolTip().contains(enable_note));
    EXPECT_TRUE(button("pid_output_switch_button_tab")->toolTip().contains(enable_note));
    EXPECT_TRUE(child<QLabel>("output_value")->toolTip().contains(QStringLiteral("PID控制器输出信号源设置。")));
    EXPECT_TRUE(field("pid_down_limit_integral_value_tab")->toolTip().contains(QStringLiteral("PID控制器积分下限设置。")));
    // The output source's note sits on the output_value label, and the combo box itself carries
    // none.
    EXPECT_EQ(combo("output_source_combox_tab")->toolTip(), QString());
}

} // namespace
