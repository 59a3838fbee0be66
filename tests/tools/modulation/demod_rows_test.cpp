// The demodulator rows and the PM demodulation page, which share one row
// engine: entries, the time-constant display, auto buttons, mode presets,
// missing demodulators and read-back.

#include "tests/tools/modulation/modulation_fixture.h"
#include "tools/modulation/demod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

namespace fixture = modulation_fixture;
using engine = demod_row_engine;

// Upper bound for waiting on a button to release itself. The QTRY macro returns as soon as its
// condition holds, so a passing run doesn't wait this long.
constexpr int hang_guard_ms = 5000;

// Looks a widget up by its object name. The result is nullptr when name or type doesn't match, and
// the tests use it directly, so the strings here must stay in step with the panels' object names.
template <typename widget_type> widget_type *child(QWidget &panel, const QString &name)
{
    return panel.findChild<widget_type *>(name);
}

// Text of the newest emission, taken from its first argument. The empty case is handled first
// because last() needs a non-empty list, so a command that was not sent shows up as a failed
// comparison.
QString last_command(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last()[0].toString();
}

TEST(demod_rows, entries_are_clamped_refuse_fractional_harmonics_and_are_sent_once_in_the_instrument_units)
{
    demod_list rows(nullptr, fixture::demod_rows(), 0, false);
    rows.set_modulation_channel(1);
    // Channel lists count from zero while commands count from one: index 4 is addressed as 5, so
    // row 2 sends to 6 and row 3 to 7.
    rows.set_demod_channels({4, 5, 6});
    QSignalSpy commands(&rows, &demod_list::command_signal);
    // The entries run in order on the same panel, so each depends on the value left by the one
    // before. A null command means nothing may be sent: 2.9 is refused and the 1 stays, and the
    // second "2" equals the value already set. Out-of-range entries are clamped and sent, as with
    // 200 becoming 180, while text that is no number restores the last phase.
    const fixture::typed_entry entries[] = {
        {"demod_harmonic_edit_2", "0", "HARM6,1", "1"},
        {"demod_harmonic_edit_2", "2.9", nullptr, "1"},
        {"demod_harmonic_edit_2", "2", "HARM6,2", "2"},
        {"demod_harmonic_edit_2", "2", nullptr, "2"},
        {"demod_phase_edit_1", "200", "PHAS5,180", "+180.00°"},
        {"demod_phase_edit_1", "-12.5°", "PHAS5,-12.5", "-12.50°"},
        {"demod_phase_edit_1", "east", nullptr, "-12.50°"},
        {"demod_time_const_value_edit_3", "30 ms", "OFLT7,0.03", "30.000ms"},
        {"demod_time_const_value_edit_3", "1 ks", "OFLT7,1000", "1.000ks"},
    };
    ASSERT_NO_FATAL_FAILURE(fixture::check_typed_entries(rows, commands, std::begin(entries), std::end(entries)));
}

TEST(demod_rows, a_bandwidth_display_converts_both_ways_when_the_filter_order_is_known)
{
    demod_list rows(nullptr, fixture::demod_rows(), 0, false);
    QSignalSpy commands(&rows, &demod_list::command_signal);
    QSignalSpy display(&rows, &demod_list::tc_display_mode_signal);
    auto *type = child<QComboBox>(rows, "time_constant_type_combobox");
    auto *tc = child<QLineEdit>(rows, "demod_time_const_value_edit_1");
    // Changing the display type announces itself once through the signal. From here on, typed text
    // is read as a bandwidth and converted before it is sent.
    type->setCurrentIndex(engine::noise_bandwidth_display);
    EXPECT_EQ(display.count(), 1);
    // Filter order index 0: the noise bandwidth is 0.25 / time constant.
    fixture::type_and_return(tc, "10 Hz");
    // 0.25 / 10 Hz = 0.025 s. The command carries the time constant whatever the display shows, so
    // switching back below shows 25 ms.
    EXPECT_EQ(last_command(commands), "OFLT1,0.025");
    EXPECT_EQ(tc->text(), "10.000Hz");
    type->setCurrentIndex(engine::time_constant_display);
    EXPECT_EQ(tc->text(), "25.000ms");

    // A filter order without a factor shows and takes the time constant itself.
    type->setCurrentIndex(engine::minus_3db_display);
    rows.set_parameter_value(9, engine::slope_kind, 0);
    rows.set_parameter_value(0.5, engine::time_constant_kind, 0);
    EXPECT_EQ(tc->text(), "500.000ms");
    fixture::type_and_return(tc, "2 s");
    EXPECT_EQ(last_command(commands), "OFLT1,2");
    // Order index 7 has a -3 dB factor again, so the display returns to a bandwidth: 0.0479 / 2 s
    // = 23.950 mHz.
    rows.set_parameter_value(7, engine::slope_kind, 0);
    rows.set_parameter_value(2, engine::time_constant_kind, 0);
    EXPECT_EQ(tc->text(), "23.950mHz");
}

TEST(demod_rows, auto_buttons_light_for_a_moment_and_address_their_demodulators)
{
    demod_list rows(nullptr, fixture::demod_rows(), 0, false);
    rows.set_modulation_channel(1);
    rows.set_demod_channels({4, 5, 6});
    QSignalSpy commands(&rows, &demod_list::command_signal);
    auto *phase_2 = child<QPushButton>(rows, "demod_phase_button_2");
    phase_2->click();
    EXPECT_EQ(last_command(commands), "APHS6");
    EXPECT_TRUE(phase_2->isChecked());
    // The button releases itself after a while, so the test has to keep the event loop running
    // until then instead of checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(!phase_2->isChecked(), hang_guard_ms);
    child<QPushButton>(rows, "demod_filter_button_3")->click();
    EXPECT_EQ(last_command(commands), "AFLT7");
    // The buttons for all rows send demodulator number 0 instead of one command per row.
    child<QPushButton>(rows, "demod_phase_button_all")->click();
    EXPECT_EQ(last_command(commands), "APHS0");
    child<QPushButton>(rows, "demod_filter_button_all")->click();
    EXPECT_EQ(last_command(commands), "AFLT0");
    // Unlike the auto buttons, sync is a lasting toggle: each click sends the new state, first 1
    // and then 0.
    auto *sync_1 = child<QPushButton>(rows, "demod_sync_button_1");
    sync_1->click();
    EXPECT_EQ(last_command(commands), "SYNC5,1");
    sync_1->click();
    EXPECT_EQ(last_command(commands), "SYNC5,0");
    child<QComboBox>(rows, "demod_filter_combobox_2")->setCurrentIndex(3);
    EXPECT_EQ(last_command(commands), "OFSL6,3");
    // One command for each of the seven actions above. The automatic release of the phase button
    // must not add an eighth.
    EXPECT_EQ(commands.count(), 7);
}

// Each preset goes out as one joined command. With an empty list the rows fall back to the
// channel's own demodulators, 1 to 3 for CH-1 and 5 to 7 for CH-2, and parts that can't be worked
// out or addressed are left out.
TEST(demod_rows, the_mode_preset_readies_the_channels_three_demodulators)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *what;
        unsigned channel;
        QVector<quint16> demodulators;
        int demodulator_count;
        bool dual_input;
        // Read only by the PM preset, which derives the first time constant from it: 100 gives
        // 0.0004, and 1e-9 would give a huge value that is held at 3000. Zero and not-a-number
        // leave that OFLT part out.
        double first_frequency;
        uint mode;
        // Compared as a whole, so the order of the parts and the trailing semicolon of the PM
        // texts count too.
        const char *text;
    } cases[] = {
        {"AM on CH-1 of a one-input instrument",
         0,
         {},
         8,
         false,
         100,
         0,
         "DSRC1,0;DSRC2,0;DSRC3,0;DMOD1,3;DMOD2,0;DMOD3,4"},
        {"FM on CH-2 of a two-input instrument",
         1,
         {},
         8,
         true,
         100,
         1,
         "DSRC5,1;DSRC6,1;DSRC7,1;DMOD5,5;DMOD6,0;DMOD7,6"},
        {"PM on CH-1",
         0,
         {},
         8,
         false,
         100,
         2,
         "OFLT1,0.0004;OFLT2,0.1;OFLT3,0.1;OFSL1,7;OFSL2,2;OFSL3,2;DSRC1,0;DSRC3,0;DSRC2,3;"},
        {"PM on CH-2 takes the theta of its first demodulator; no first frequency, no first time constant",
         1,
         {},
         8,
         true,
         0,
         2,
         "OFLT6,0.1;OFLT7,0.1;OFSL5,7;OFSL6,2;OFSL7,2;DSRC5,1;DSRC7,1;DSRC6,5;"},
        {"PM without the first demodulator's theta in the list",
         0,
         {1, 2, 3},
         8,
         false,
         nan,
         2,
         "OFLT3,0.1;OFLT4,0.1;OFSL2,7;OFSL3,2;OFSL4,2;DSRC2,0;DSRC4,0;"},
        {"PM clamps the first time constant to its range",
         0,
         {},
         8,
         false,
         1e-9,
         2,
         "OFLT1,3000;OFLT2,0.1;OFLT3,0.1;OFSL1,7;OFSL2,2;OFSL3,2;DSRC1,0;DSRC3,0;DSRC2,3;"},
        {"AM with two demodulators", 0, {}, 2, false, 100, 0, "DSRC1,0;DSRC2,0;DMOD1,3;DMOD2,0"},
    };
    for (const auto &c : cases) {
        demod_list rows(nullptr, fixture::demod_rows(c.demodulator_count), 0, c.dual_input);
        rows.set_modulation_channel(c.channel);
        rows.set_demod_channels(c.demodulators);
        rows.set_parameter_value(c.first_frequency, engine::frequency_kind, 0);
        // The spy starts after the setup, so only what the preset itself sends is counted.
        QSignalSpy commands(&rows, &demod_list::command_signal);
        rows.modem_demod_configure_slot(c.mode);
        // An assertion rather than an expectation, because the next line indexes the first
        // emission. A failure ends the whole test, leaving later cases unrun.
        ASSERT_EQ(commands.count(), 1) << c.what;
        EXPECT_EQ(commands[0][0].toString(), c.text) << c.what;
    }
}

TEST(demod_rows, rows_without_a_demodulator_are_hidden_and_send_nothing)
{
    demod_list rows(nullptr, fixture::demod_rows(6), 0, false);
    // isVisible() is true only when the parents are shown as well, so without this the check on
    // row 2 would fail.
    rows.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows));
    rows.set_modulation_channel(1);
    // CH-2 starts at demodulator 5, so with six demodulators the rows would be 5, 6 and 7, and the
    // third has nothing to address.
    rows.set_demod_channels({});
    QSignalSpy commands(&rows, &demod_list::command_signal);
    EXPECT_EQ(child<QLabel>(rows, "demod_channe_label_2")->text(), "6");
    EXPECT_EQ(child<QLabel>(rows, "demod_channe_label_3")->text(), "-");
    EXPECT_TRUE(child<QWidget>(rows, "demod_widget_2")->isVisible());
    EXPECT_FALSE(child<QWidget>(rows, "demod_widget_3")->isVisible());
    // click() also works on a hidden button, so hiding the row would not be enough to keep these
    // from sending.
    child<QPushButton>(rows, "demod_sync_button_3")->click();
    child<QPushButton>(rows, "demod_phase_button_3")->click();
    EXPECT_TRUE(commands.isEmpty());

    // A row the description leaves out stays hidden and empty.
    demod_list two(nullptr, fixture::demod_rows(2), 0, false);
    two.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&two));
    EXPECT_FALSE(child<QWidget>(two, "demod_widget_3")->isVisible());
    EXPECT_EQ(child<QComboBox>(two, "demod_filter_combobox_3")->count(), 0);
    EXPECT_EQ(child<QComboBox>(two, "demod_filter_combobox_2")->count(), 8);
}

TEST(demod_rows, read_back_counts_belong_to_each_panel_and_restart_on_a_channel_switch)
{
    demod_list first(nullptr, fixture::demod_rows(), 0, false);
    demod_list second(nullptr, fixture::demod_rows(), 0, false);
    auto *first_phase = child<QLineEdit>(first, "demod_phase_edit_1");
    auto *second_phase = child<QLineEdit>(second, "demod_phase_edit_1");
    for (int report = 0; report < 5; ++report)
        first.readback_parameter_value(45, engine::phase_kind, 0);
    // The first panel already has five differing reports. If the count were shared, this one would
    // be the sixth and would change the second panel's text.
    second.readback_parameter_value(45, engine::phase_kind, 0);
    EXPECT_EQ(second_phase->text(), "+0.00°");
    // Sixth differing report in a row for this panel, so the shown phase gives way to the
    // instrument's.
    first.readback_parameter_value(45, engine::phase_kind, 0);
    EXPECT_EQ(first_phase->text(), "+45.00°");

    // Five reports, an equal one, five more: nothing; a channel switch also restarts the count.
    for (int report = 0; report < 5; ++report)
        first.readback_parameter_value(30, engine::phase_kind, 0);
    // Equal to the shown value, so the count goes back to zero. Otherwise the next five reports
    // would reach ten and the text would change.
    first.readback_parameter_value(45, engine::phase_kind, 0);
    for (int report = 0; report < 5; ++report)
        first.readback_parameter_value(30, engine::phase_kind, 0);
    first.set_modulation_channel(0);
    // Without the restart this would be the sixth report of 30. It counts as the first instead,
    // and the five that follow complete the six.
    first.readback_parameter_value(30, engine::phase_kind, 0);
    EXPECT_EQ(first_phase->text(), "+45.00°");
    for (int report = 0; report < 5; ++report)
        first.readback_parameter_value(30, engine::phase_kind, 0);
    EXPECT_EQ(first_phase->text(), "+30.00°");

    // A report that is not a number differs from every shown value: it is shown on its sixth report.
    auto *frequency = child<QLineEdit>(first, "demod_frequency_edit_2");
    const QString before = frequency->text();
    for (int report = 0; report < 5; ++report)
        first.readback_parameter_value(std::numeric_limits<double>::quiet_NaN(), engine::frequency_kind, 1);
    EXPECT_EQ(frequency->text(), before);
    first.readback_parameter_value(std::numeric_limits<double>::quiet_NaN(), engine::frequency_kind, 1);
    EXPECT_NE(frequency->text(), before);
}

TEST(pm_demod_rows, blocks_follow_the_channel_and_send_for_their_own_demodulators)
{
    mod_pm_demod_process page(nullptr, fixture::pm_rows(), 0);
    page.set_modulation_channel(1);
    page.set_demod_channels({});
    // The title labels are numbered one higher than the edits of the same block: label 2 belongs
    // to the edits ending in 1, label 3 to those ending in 2.
    EXPECT_EQ(child<QLabel>(page, "mod_pm_demod_title_label_2")->text(), "Demodulator 5");
    EXPECT_EQ(child<QLabel>(page, "mod_pm_demod_title_label_3")->text(), "Demodulator 6");
    QSignalSpy commands(&page, &mod_pm_demod_process::command_signal);
    fixture::type_and_return(child<QLineEdit>(page, "demod_harmonic_edit_2"), "2");
    EXPECT_EQ(last_command(commands), "HARM6,2");
    // A fractional harmonic is refused and the shown one returns.
    fixture::type_and_return(child<QLineEdit>(page, "demod_harmonic_edit_2"), "2.9");
    EXPECT_EQ(commands.count(), 1);
    EXPECT_EQ(child<QLineEdit>(page, "demod_harmonic_edit_2")->text(), "2");
    auto *filter_1 = child<QPushButton>(page, "demod_filter_button_1");
    filter_1->click();
    EXPECT_EQ(last_command(commands), "AFLT5");
    EXPECT_TRUE(filter_1->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!filter_1->isChecked(), hang_guard_ms);

    page.set_modulation_channel(0);
    // One entry is enough: the second block takes the demodulator after the first, so index 2
    // gives 3 and 4.
    page.set_demod_channels({2});
    EXPECT_EQ(child<QLabel>(page, "mod_pm_demod_title_label_2")->text(), "Demodulator 3");
    EXPECT_EQ(child<QLabel>(page, "mod_pm_demod_title_label_3")->text(), "Demodulator 4");
    fixture::type_and_return(child<QLineEdit>(page, "demod_phase_edit_2"), "90");
    EXPECT_EQ(last_command(commands), "PHAS4,90");

    // The third row has no block: its setters change nothing.
    page.set_parameter_value(7, engine::harmonic_kind, 2);
    // Six reports would be enough to replace a shown value, so a row index landing on the wrong
    // block would show here.
    for (int report = 0; report < 6; ++report)
        page.readback_parameter_value(7, engine::harmonic_kind, 2);
    EXPECT_EQ(child<QLineEdit>(page, "demod_harmonic_edit_2")->text(), "2");

    // A block whose demodulator the instrument lacks takes no input.
    page.set_demod_channels({7});
    EXPECT_EQ(child<QLabel>(page, "mod_pm_demod_title_label_3")->text(), "Demodulator -");
    EXPECT_FALSE(child<QLineEdit>(page, "demod_harmonic_edit_2")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(page, "demod_harmonic_edit_1")->isEnabled());
}

TEST(pm_demod_rows, the_display_type_chosen_on_the_page_carries_over_to_the_demodulator_rows)
{
    mod_pm_demod_process page(nullptr, fixture::pm_rows(), 0);
    demod_list rows(nullptr, fixture::demod_rows(), 0, false);
    // Connected in one direction only, from the page to the rows.
    QObject::connect(&page, &mod_pm_demod_process::tc_display_mode_signal, &rows,
                     &demod_list::time_constant_type_change_slot);
    QSignalSpy page_commands(&page, &mod_pm_demod_process::command_signal);
    QSignalSpy row_display(&rows, &demod_list::tc_display_mode_signal);
    // Both panels need the same time constant, since the connection passes on the display type and
    // not the value.
    page.set_parameter_value(0.1, engine::time_constant_kind, 0);
    rows.set_parameter_value(0.1, engine::time_constant_kind, 0);

    // Chosen in the second block on purpose: the first block's box has to follow it, and so does
    // the one on the other panel.
    child<QComboBox>(page, "time_constant_type_combobox_2")->setCurrentIndex(engine::minus_3db_display);
    EXPECT_EQ(child<QComboBox>(page, "time_constant_type_combobox_1")->currentIndex(), engine::minus_3db_display);
    EXPECT_EQ(child<QComboBox>(rows, "time_constant_type_combobox")->currentIndex(), engine::minus_3db_display);
    // -3 dB factor of filter order 0 over 0.1 s.
    EXPECT_EQ(child<QLineEdit>(page, "demod_time_const_value_edit_1")->text(), "1.592Hz");
    EXPECT_EQ(child<QLineEdit>(rows, "demod_time_const_value_edit_1")->text(), "1.592Hz");
    // A display change is local and sends nothing to the instrument. The rows also don't announce
    // the type they were given, so two panels connected both ways would not keep triggering each
    // other.
    EXPECT_TRUE(page_commands.isEmpty());
    EXPECT_TRUE(row_display.isEmpty());
}

} // namespace
