// The demodulator rows and the demodulator page as a user and the window
// drive them: the command texts of every action, the time-constant display
// types, the modulation lock, choices the instrument refuses and the option
// lists with "empty" placeholders.

#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

QLineEdit *edit(QWidget *panel, const QString &name)
{
    return child<QLineEdit>(panel, name);
}

QComboBox *box(QWidget *panel, const QString &name)
{
    return child<QComboBox>(panel, name);
}

QPushButton *button(QWidget *panel, const QString &name)
{
    return child<QPushButton>(panel, name);
}

// Holds a visible demodulator list built from a capability file, with a spy on its command texts.
// Tests act on the child widgets by object name and then read what the spy collected.
class demodulator_rows : public ::testing::Test
{
protected:
    void SetUp() override { build("da2011_capability.json"); }

    // An empty model name means the one from the capability file. A failed assertion leaves only
    // this function; when it happens during SetUp, the test body is not run.
    void build(const char *fixture_name, const QString &model = QString(), bool fixed_first_source = false)
    {
        fixture = std::make_unique<fixture_panels>(fixture_name);
        ASSERT_TRUE(fixture->parsed);
        make(fixture->demodulator_rows(), model.isEmpty() ? fixture->model() : model, fixed_first_source);
    }

    // Replaces the panel and its spy, so a test can start again with untouched values. The spy is
    // attached last and therefore sees only what happens after construction and setup.
    void make(const demodulator_list::panel_description &description, const QString &model,
              bool fixed_first_source = false)
    {
        rows = std::make_unique<demodulator_list>(nullptr, description, model, fixed_first_source);
        rows->set_modulation_demod_channels(fixture->modulation_demod_channels());
        // A hidden widget cannot take the keyboard focus, which the editing tests rely on.
        rows->show();
        commands = std::make_unique<QSignalSpy>(rows.get(), &parameter_panel::command_signal);
    }

    // Rows count from 0 here, while object names and command texts count from 1: set(6, 1, ...)
    // changes demod_time_const_value_edit_2. The value is handed over by address and lives until
    // the call returns.
    void set(unsigned kind, quint16 row, const offered_value &value)
    {
        rows->set_parameter_value(value.pointer(), kind, row);
    }

    // The controls of one row that a modulation channel holds.
    QList<QWidget *> held_controls(int number) const
    {
        // Takes the number from the object names, starting at 1. The frequency edit is left out
        // because it stays disabled after a release as well.
        QList<QWidget *> controls;
        for (const char *pattern :
             {"demod_input_source_combobox_%1", "demod_reference_source_combobox_%1", "demod_harmonic_edit_%1",
              "demod_phase_edit_%1", "demod_phase_button_%1", "demod_filter_combobox_%1", "demod_filter_button_%1",
              "demod_time_const_value_edit_%1", "demod_sync_button_%1"})
            controls.append(child<QWidget>(rows.get(), QString::fromLatin1(pattern).arg(number)));
        return controls;
    }

    // Members are destroyed in reverse order: the spy goes first, then the panel, and the
    // capability data last.
    std::unique_ptr<fixture_panels> fixture;
    std::unique_ptr<demodulator_list> rows;
    std::unique_ptr<QSignalSpy> commands;
};

TEST_F(demodulator_rows, every_user_action_sends_its_command_text)
{
    // The number after the command name is the row counted from 1, and 0 addresses every
    // demodulator. Typed values arrive in base units, so 10ms becomes 0.01, and a choice is sent
    // as its index in the instrument's list: 36 dB/Oct is the sixth slope and gives 5.
    const struct {
        const char *what;
        std::function<void(QWidget *)> act;
        const char *text;
    } cases[] = {
        {"phase 45 typed in row 3", [](QWidget *p) { type_and_return(edit(p, "demod_phase_edit_3"), "45"); },
         "PHAS3,45"},
        {"harmonic 2 typed in row 1", [](QWidget *p) { type_and_return(edit(p, "demod_harmonic_edit_1"), "2"); },
         "HARM1,2"},
        {"time constant 10ms typed in row 8",
         [](QWidget *p) { type_and_return(edit(p, "demod_time_const_value_edit_8"), "10ms"); }, "OFLT8,0.01"},
        {"a phase of 1234567.8 degrees clamped to the range",
         [](QWidget *p) { type_and_return(edit(p, "demod_phase_edit_2"), "1234567.8"); }, "PHAS2,180"},
        {"auto phase of row 2", [](QWidget *p) { button(p, "demod_phase_button_2")->click(); }, "APHS2"},
        {"auto phase of every demodulator", [](QWidget *p) { button(p, "demod_phase_button_all")->click(); },
         "APHS0"},
        {"auto filter of row 5", [](QWidget *p) { button(p, "demod_filter_button_5")->click(); }, "AFLT5"},
        {"auto filter of every demodulator", [](QWidget *p) { button(p, "demod_filter_button_all")->click(); },
         "AFLT0"},
        {"sync switched on in row 4", [](QWidget *p) { button(p, "demod_sync_button_4")->click(); }, "SYNC4,1"},
        {"signal source Refin1 in row 2", [](QWidget *p) { choose(box(p, "demod_input_source_combobox_2"), "Refin1"); },
         "DSRC2,2"},
        {"reference source FreqComb2 in row 6",
         [](QWidget *p) { choose(box(p, "demod_reference_source_combobox_6"), "FreqComb2"); }, "DMOD6,4"},
        {"filter slope 36 dB/Oct in row 7",
         [](QWidget *p) { choose(box(p, "demod_filter_combobox_7"), "36 dB/Oct"); }, "OFSL7,5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case keeps one action from changing the start values of the next,
        // and makes the expected list exactly one command long.
        make(fixture->demodulator_rows(), fixture->model());
        c.act(rows.get());
        EXPECT_EQ(sent(*commands), QStringList{QString::fromLatin1(c.text)});
    }
}

TEST_F(demodulator_rows, an_edit_sends_once_and_unreadable_text_shows_the_value_again)
{
    QLineEdit *phase = edit(rows.get(), "demod_phase_edit_3");
    type_and_return(phase, "45");
    EXPECT_FALSE(phase->hasFocus());
    // Return has already finished the edit and released the focus. Moving on to another edit must
    // not count as a second confirmation of the same 45.
    edit(rows.get(), "demod_phase_edit_4")->setFocus();
    EXPECT_EQ(sent(*commands), QStringList{"PHAS3,45"});
    EXPECT_EQ(phase->text(), "+45.00°");

    // The value the panel shows, typed again: nothing to send.
    type_and_return(phase, "45°");
    EXPECT_EQ(commands->count(), 1);

    // Leaving the edit without Return confirms it as well, once.
    phase->setFocus();
    ASSERT_TRUE(phase->hasFocus());
    // Selecting first makes the typed keys replace the old text instead of being inserted into it.
    phase->selectAll();
    QTest::keyClicks(phase, "-90");
    edit(rows.get(), "demod_phase_edit_4")->setFocus();
    EXPECT_EQ(sent(*commands), (QStringList{"PHAS3,45", "PHAS3,-90"}));

    // A unit of another quantity is no phase: "5 mV" is not 0.005°.
    for (const char *unreadable : {"abc", "5 parsec", "", "5 mV"}) {
        type_and_return(phase, unreadable);
        // The edit falls back to the last accepted value, -90, so a rejected text neither stays
        // visible nor reaches the instrument.
        EXPECT_EQ(phase->text(), "-90.00°") << unreadable;
    }
    EXPECT_EQ(commands->count(), 2);

    // The harmonic is a whole number without a unit.
    QLineEdit *harmonic = edit(rows.get(), "demod_harmonic_edit_3");
    for (const char *refused : {"3 V", "2.5"})
        type_and_return(harmonic, refused);
    EXPECT_EQ(commands->count(), 2);
    type_and_return(harmonic, "3");
    // Only the plain 3 gets through: "3 V" is refused for its unit, although its number would be
    // valid, and "2.5" for its fraction.
    EXPECT_EQ(sent(*commands).last(), "HARM3,3");
}

// A rebuild deletes the panel while an edit may hold the focus and a typed
// text: its editing ends as the widgets go, after the panel's own parts.
TEST_F(demodulator_rows, a_panel_deleted_while_an_edit_holds_typed_text_sends_nothing)
{
    QLineEdit *phase = edit(rows.get(), "demod_phase_edit_2");
    // Focus events reach a widget only in an active window, so without this step the edit might
    // not be in the middle of editing when the panel goes.
    ASSERT_TRUE(activate(phase));
    phase->setFocus();
    QTest::keyClicks(phase, "12");
    // Declared outside the panel and filled by a lambda, so the list can still be read after the
    // sender is gone.
    QStringList texts;
    QObject::connect(rows.get(), &parameter_panel::command_signal, [&texts](const QString &text) { texts << text; });
    // Deleting the panel takes the focus away from the edit, which can end its editing with the
    // unconfirmed 12. That must not turn into a command.
    rows.reset();
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(demodulator_rows, time_constant_shows_in_the_display_type_for_each_filter_order)
{
    // 0.1 s: the equivalent noise bandwidth and the -3 dB bandwidth are the
    // order's factors divided by it.
    const struct {
        // Index of the slope, one less than the filter order. For order 1 the noise bandwidth is 1
        // / (4 * tc) = 2.5 Hz and the -3 dB bandwidth 1 / (2 * pi * tc) = 1.592 Hz; order 2
        // already needs a different factor, 0.125, for 1.25 Hz. Values below 1 Hz are shown in
        // mHz.
        int slope;
        const char *noise_bandwidth;
        const char *minus_3db;
    } orders[] = {
        {0, "2.500Hz", "1.592Hz"},         {1, "1.250Hz", "1.024Hz"},         {2, "937.000mHz", "811.000mHz"},
        {3, "781.000mHz", "692.000mHz"}, {4, "684.000mHz", "614.000mHz"}, {5, "615.000mHz", "557.000mHz"},
        {6, "564.000mHz", "513.000mHz"}, {7, "524.000mHz", "479.000mHz"},
    };
    QLineEdit *shown = edit(rows.get(), "demod_time_const_value_edit_2");
    set(6, 1, real_value(0.1));
    for (const auto &order : orders) {
        SCOPED_TRACE(order.slope);
        set(5, 1, int_value(order.slope));
        // Type 0 shows the time constant, 1 the noise bandwidth and 2 the -3 dB bandwidth. The
        // stored 0.1 s stays the same throughout; only its presentation changes.
        rows->time_constant_type_change_slot(0);
        EXPECT_EQ(shown->text(), "100.000ms");
        rows->time_constant_type_change_slot(1);
        EXPECT_EQ(shown->text(), order.noise_bandwidth);
        rows->time_constant_type_change_slot(2);
        EXPECT_EQ(shown->text(), order.minus_3db);
    }
    // Neither values set from outside nor a change of the display type may be sent back to the
    // instrument.
    EXPECT_EQ(commands->count(), 0);
}

// An instrument with more slopes than the bandwidth factors know: such a
// filter order shows the time constant itself, and typed text is a time.
TEST_F(demodulator_rows, a_filter_order_without_bandwidth_factors_shows_and_takes_the_time_constant)
{
    // A copy, so that the two added slopes do not reach the fixture's own description. The factors
    // checked above end at index 7, and the additions make index 9 a valid choice.
    demodulator_list::panel_description description = fixture->demodulator_rows();
    QStringList slopes = description.entries[6 * 8].description.values[0];
    slopes << "54 dB/Oct" << "60 dB/Oct";
    description.entries[6 * 8].description.values = {slopes};
    make(description, fixture->model());
    QLineEdit *shown = edit(rows.get(), "demod_time_const_value_edit_1");
    set(6, 0, real_value(0.1));
    set(5, 0, int_value(9));
    rows->time_constant_type_change_slot(1);
    EXPECT_EQ(shown->text(), "100.000ms");

    // Display type 1 is still selected, yet the plain number is taken as 2.5 s. With a known
    // filter order it would have been a bandwidth to convert.
    type_and_return(shown, "2.5");
    EXPECT_EQ(sent(*commands), QStringList{"OFLT1,2.5"});
    EXPECT_EQ(shown->text(), "2.500s");
}

TEST_F(demodulator_rows, a_typed_bandwidth_is_sent_as_its_time_constant)
{
    QLineEdit *shown = edit(rows.get(), "demod_time_const_value_edit_3");
    set(6, 2, real_value(1));
    rows->time_constant_type_change_slot(1);
    // The first-order factor 0.25 divided by 2.5 Hz gives 0.1 s. The command carries that time,
    // while the edit goes on showing the bandwidth.
    type_and_return(shown, "2.5Hz");
    EXPECT_EQ(sent(*commands), QStringList{"OFLT3,0.1"});
    EXPECT_EQ(shown->text(), "2.500Hz");
}

TEST_F(demodulator_rows, a_new_slope_in_a_bandwidth_display_shows_the_new_bandwidth_and_sends_only_the_slope)
{
    QLineEdit *shown = edit(rows.get(), "demod_time_const_value_edit_1");
    set(6, 0, real_value(0.1));
    rows->time_constant_type_change_slot(2);
    EXPECT_EQ(shown->text(), "1.592Hz");
    choose(box(rows.get(), "demod_filter_combobox_1"), "12 dB/Oct");
    // The time constant stays at 0.1 s and only the factor changes, from 0.159 to 0.102.
    // Recomputing the time from the old bandwidth would have sent an OFLT command too.
    EXPECT_EQ(shown->text(), "1.024Hz");
    EXPECT_EQ(sent(*commands), QStringList{"OFSL1,1"});
}

TEST_F(demodulator_rows, rows_and_page_share_the_display_type_without_calling_each_other_back)
{
    // Rows and page are connected in both directions, so a slot that emitted its own signal would
    // bounce the change back. The two spies show that only the panel where the user made the
    // choice announces it.
    demodulator_process page(nullptr, fixture->demodulator_page(), 0, fixture->model(), false);
    // As the window connects them.
    QObject::connect(rows.get(), &demodulator_panel::tc_display_mode_signal, &page,
                     &demodulator_panel::time_constant_type_change_slot);
    QObject::connect(&page, &demodulator_panel::tc_display_mode_signal, rows.get(),
                     &demodulator_panel::time_constant_type_change_slot);
    QSignalSpy from_rows(rows.get(), &demodulator_panel::tc_display_mode_signal);
    QSignalSpy from_page(&page, &demodulator_panel::tc_display_mode_signal);
    // Gives the page a known time constant, so that its text shows the new display type as well:
    // 0.159 / 0.1 s is 1.592 Hz.
    double tc = 0.1;
    page.set_parameter_value(&tc, 6);

    choose(box(rows.get(), "time_constant_type_combobox"), "BW 3dB");
    ASSERT_EQ(from_rows.count(), 1);
    EXPECT_EQ(from_rows.at(0).at(0).value<ushort>(), 2);
    EXPECT_EQ(from_page.count(), 0);
    EXPECT_EQ(box(&page, "time_constant_type_combobox")->currentText(), "BW 3dB");
    EXPECT_EQ(edit(&page, "demod_time_const_value_edit")->text(), "1.592Hz");

    choose(box(&page, "time_constant_type_combobox"), "TC");
    EXPECT_EQ(from_page.count(), 1);
    EXPECT_EQ(from_rows.count(), 1);
    EXPECT_EQ(box(rows.get(), "time_constant_type_combobox")->currentText(), "TC");
}

// The instrument keeps its slope: the choice is undone by the read-back.
TEST_F(demodulator_rows, a_choice_the_instrument_refuses_reverts_after_six_reports)
{
    QComboBox *slope = box(rows.get(), "demod_filter_combobox_1");
    set(5, 0, int_value(2));
    choose(slope, "36 dB/Oct");
    EXPECT_EQ(sent(*commands), QStringList{"OFSL1,5"});
    const int kept = 2;
    // Five reports that contradict the user's choice leave it standing; the sixth one replaces it.
    // A report that is taken over sends no command, so the count stays at the one from the choice
    // itself.
    for (int report = 1; report <= 5; ++report)
        rows->readback_parameter_value(&kept, 5, 0);
    EXPECT_EQ(slope->currentText(), "36 dB/Oct");
    rows->readback_parameter_value(&kept, 5, 0);
    EXPECT_EQ(slope->currentText(), "18 dB/Oct");
    EXPECT_EQ(commands->count(), 1);
}

TEST_F(demodulator_rows, a_modulation_channel_holds_its_demodulators)
{
    // No lists from the description: demodulators 1 to 3 for channel 1.
    rows->set_modulation_demod_channels({});
    set(8, 0, int_value(1));
    // The lock works on whole rows: the controls of demodulators 1 to 3 go grey together, while
    // row 4 stays usable.
    for (int number = 1; number <= 3; ++number) {
        for (QWidget *control : held_controls(number))
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    for (QWidget *control : held_controls(4))
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

    set(8, 0, int_value(0));
    for (int number = 1; number <= 3; ++number) {
        for (QWidget *control : held_controls(number)) {
            // Releasing the channel must not simply enable everything. The signal source of
            // demodulator 1 is fixed on this model with or without the lock.
            const bool fixed = control->objectName() == "demod_input_source_combobox_1";
            EXPECT_EQ(control->isEnabled(), !fixed) << control->objectName().toStdString();
        }
        EXPECT_FALSE(edit(rows.get(), QStringLiteral("demod_frequency_edit_%1").arg(number))->isEnabled());
    }
}

// The harmonic follows the reference source while the row is free; which
// rows a modulation channel holds comes from its list.
TEST_F(demodulator_rows, a_frequency_combination_reference_takes_the_harmonic_away_unless_the_row_is_held)
{
    rows->set_modulation_demod_channels({{3, 4}, {6}});
    set(8, 0, int_value(1));
    // Row 1 is outside the list of the first modulation channel and row 4 inside it, which gives
    // one free and one held harmonic to compare.
    QLineEdit *free_harmonic = edit(rows.get(), "demod_harmonic_edit_1");
    QLineEdit *held_harmonic = edit(rows.get(), "demod_harmonic_edit_4");
    EXPECT_TRUE(free_harmonic->isEnabled());
    EXPECT_FALSE(held_harmonic->isEnabled());

    // The harmonic is editable only when two conditions hold: the row is not held and its
    // reference is no frequency combination. This part changes the reference alone, on the free
    // row.
    choose(box(rows.get(), "demod_reference_source_combobox_1"), "FreqComb1");
    EXPECT_FALSE(free_harmonic->isEnabled());
    choose(box(rows.get(), "demod_reference_source_combobox_1"), "Osc2");
    EXPECT_TRUE(free_harmonic->isEnabled());

    // A held row's new reference does not free its harmonic...
    set(1, 3, int_value(0));
    // The lock stops the user, not the instrument: a new reference still appears in a held row.
    EXPECT_EQ(box(rows.get(), "demod_reference_source_combobox_4")->currentText(), "Osc1");
    EXPECT_FALSE(held_harmonic->isEnabled());
    // ...and a released row on a combination keeps it taken.
    set(1, 3, int_value(6));
    set(8, 0, int_value(0));
    EXPECT_FALSE(held_harmonic->isEnabled());
    // The phase edit is free again, so the lock is gone and the harmonic above is disabled by its
    // reference alone.
    EXPECT_TRUE(edit(rows.get(), "demod_phase_edit_4")->isEnabled());
}

TEST_F(demodulator_rows, fixed_signal_sources_stay_fixed_when_a_modulation_channel_is_released)
{
    // Keeps the capability file but passes another model name and the flag for a fixed first
    // source, since these decide which sources are fixed.
    build("da2011_capability.json", "ZI2012", true);
    rows->set_modulation_demod_channels({});
    set(8, 1, int_value(1));
    set(8, 1, int_value(0));
    // Switching the second modulation channel on and off runs the release path, which has to skip
    // the fixed sources 1 and 5 while 2 and 6 are usable.
    EXPECT_FALSE(box(rows.get(), "demod_input_source_combobox_5")->isEnabled());
    EXPECT_TRUE(box(rows.get(), "demod_input_source_combobox_6")->isEnabled());
    EXPECT_FALSE(box(rows.get(), "demod_input_source_combobox_1")->isEnabled());
    EXPECT_TRUE(box(rows.get(), "demod_input_source_combobox_2")->isEnabled());
}

// The six-demodulator model's lists keep the places of missing options with
// "empty": the rows leave them out, the commands keep the instrument's index.
TEST_F(demodulator_rows, placeholder_options_are_not_shown_and_indexes_stay_the_instruments)
{
    build("va2041_capability.json");
    EXPECT_EQ(rows->channel_count(), 6);
    // The widget for a seventh demodulator exists even here, so the panel has to hide it rather
    // than leave it out.
    EXPECT_FALSE(child<QWidget>(rows.get(), "demod_widget_7")->isVisibleTo(rows.get()));
    QComboBox *source = box(rows.get(), "demod_input_source_combobox_2");
    QComboBox *reference = box(rows.get(), "demod_reference_source_combobox_2");
    EXPECT_EQ(source->findText("empty"), -1);
    EXPECT_EQ(reference->findText("empty"), -1);
    // Refin1 sits at position 1 of the box but at index 2 of the instrument's list, because the
    // placeholder at index 1 is skipped. Sending the box position would select the placeholder,
    // hence DSRC2,2 below.
    EXPECT_EQ(source->itemText(1), "Refin1");

    choose(source, "Refin1");
    choose(reference, "Manual Freq");
    EXPECT_EQ(sent(*commands), (QStringList{"DSRC2,2", "DMOD2,2"}));

    // A reported placeholder index names no shown option: it is not taken
    // and does not count toward the sixth report.
    const int placeholder = 1;
    // Six reports would normally replace a choice. Index 1 is a placeholder in both lists, so both
    // boxes keep what the user picked, and the direct set after the loop is ignored in the same
    // way.
    for (int report = 1; report <= 6; ++report) {
        rows->readback_parameter_value(&placeholder, 0, 1);
        rows->readback_parameter_value(&placeholder, 1, 1);
    }
    rows->set_parameter_value(&placeholder, 0, 1);
    EXPECT_EQ(source->currentText(), "Refin1");
    EXPECT_EQ(reference->currentText(), "Manual Freq");
    const int sigin1 = 0;
    // Index 0 is a real option, so six reports of it do take effect. This shows that the
    // placeholder was ignored for its value and that reading back still works.
    report_six_times(*rows, sigin1, 0, 1);
    EXPECT_EQ(source->currentText(), "Sigin1");
}

TEST_F(demodulator_rows, a_pressed_auto_button_returns_to_its_unchecked_picture)
{
    QPushButton *auto_phase = button(rows.get(), "demod_phase_button_2");
    QPushButton *every_filter = button(rows.get(), "demod_filter_button_all");
    auto_phase->click();
    every_filter->click();
    EXPECT_TRUE(auto_phase->isChecked());
    EXPECT_TRUE(every_filter->isChecked());
    // The buttons are released later, from the event loop, so the test has to keep it running
    // while it waits, for at most 10 seconds. The last check shows that the release sends no
    // second command.
    QTRY_VERIFY_WITH_TIMEOUT(!auto_phase->isChecked() && !every_filter->isChecked(), 10000);
    EXPECT_EQ(sent(*commands), (QStringList{"APHS2", "AFLT0"}));
}

// Same arrangement as for the rows, but with a page that shows one demodulator at a time. Its
// widgets have no number in their names, and the channel is chosen with set_channel.
class demodulator_page : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.parsed);
        build(fixture.model(), false);
    }

    void build(const QString &model, bool fixed_first_source)
    {
        page = std::make_unique<demodulator_process>(nullptr, fixture.demodulator_page(), 0, model, fixed_first_source);
        // With no lists given, the page falls back to its own assignment of demodulators to
        // modulation channels.
        page->set_modulation_demod_channels({});
        page->show();
        commands = std::make_unique<QSignalSpy>(page.get(), &parameter_panel::command_signal);
    }

    // Takes no row: the value applies to the demodulator that the page currently shows.
    void set(unsigned kind, const offered_value &value) { page->set_parameter_value(value.pointer(), kind); }
    QList<QWidget *> controls() const
    {
        QList<QWidget *> all;
        for (const char *name : {"demod_input_source_combobox", "demod_reference_source_combobox",
                                 "demod_harmonic_edit", "demod_phase_edit", "demod_phase_button",
                                 "demod_filter_combobox", "demod_filter_button", "demod_time_const_value_edit",
                                 "demod_sync_button"})
            all.append(child<QWidget>(page.get(), QString::fromLatin1(name)));
        return all;
    }

    // Declared before the page, so the capability data is created first and destroyed last.
    fixture_panels fixture{"da2011_capability.json"};
    std::unique_ptr<demodulator_process> page;
    std::unique_ptr<QSignalSpy> commands;
};

TEST_F(demodulator_page, a_new_page_is_held_until_the_window_reports_the_lock)
{
    EXPECT_EQ(child<QLabel>(page.get(), "demodulator_label")->text(), "Demodulator 1");
    // Until kind 8 arrives with 0 the page treats itself as held. A test that needs usable
    // controls has to send that value first.
    for (QWidget *control : controls())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    set(8, int_value(0));
    for (QWidget *control : controls()) {
        // Demodulator 1 carries modulation channel 1: its source is fixed.
        const bool fixed = control->objectName() == "demod_input_source_combobox";
        EXPECT_EQ(control->isEnabled(), !fixed) << control->objectName().toStdString();
    }
}

TEST_F(demodulator_page, commands_carry_the_shown_demodulator_and_the_reference_redraw_comes_first)
{
    set(8, int_value(0));
    // Channels count from 0, so 3 shows "Demodulator 4" and the commands below carry a 4.
    page->set_channel(3);
    EXPECT_EQ(child<QLabel>(page.get(), "demodulator_label")->text(), "Demodulator 4");
    // Both signals write into one list, because two separate spies would lose the order between
    // the redraw and the command.
    QStringList events;
    QObject::connect(page.get(), &demodulator_process::osc_area_update_signal,
                     [&events](short channel, int source) { events << QStringLiteral("redraw %1 %2").arg(channel).arg(source); });
    QObject::connect(page.get(), &parameter_panel::command_signal, [&events](const QString &text) { events << text; });

    type_and_return(edit(page.get(), "demod_phase_edit"), "45");
    button(page.get(), "demod_phase_button")->click();
    choose(box(page.get(), "demod_reference_source_combobox"), "Osc2");
    // The redraw names the channel from 0 and the command the demodulator from 1, so 3 and 4 mean
    // the same one. Only the reference choice triggers a redraw.
    EXPECT_EQ(events, (QStringList{"PHAS4,45", "APHS4", "redraw 3 1", "DMOD4,1"}));
}

TEST_F(demodulator_page, read_back_reports_what_the_window_redraws)
{
    const int reference = 4;
    const int slope = 3;
    for (int report = 1; report <= 5; ++report) {
        EXPECT_FALSE(page->readback_parameter_value(&reference, 1));
        EXPECT_FALSE(page->readback_parameter_value(&slope, 5));
    }
    // The result is true only for the reference, and only on the report that takes it over. The
    // slope is taken over on its sixth report too, as its box shows, but returns false.
    EXPECT_TRUE(page->readback_parameter_value(&reference, 1));
    EXPECT_FALSE(page->readback_parameter_value(&slope, 5));
    EXPECT_EQ(box(page.get(), "demod_reference_source_combobox")->currentText(), "FreqComb2");
    EXPECT_EQ(box(page.get(), "demod_filter_combobox")->currentText(), "24 dB/Oct");
}

// The count of one demodulator does not finish on the next one.
TEST_F(demodulator_page, a_channel_switch_starts_the_count_again)
{
    QLineEdit *phase = edit(page.get(), "demod_phase_edit");
    const double reported = 30;
    for (int report = 1; report <= 5; ++report)
        page->readback_parameter_value(&reported, 4);
    page->set_channel(1);
    // Would be the sixth report in a row if the count survived the switch, and would put the value
    // of demodulator 1 on demodulator 2. It counts as the first, so the phase still reads zero.
    page->readback_parameter_value(&reported, 4);
    EXPECT_EQ(phase->text(), "+0.00°");
    for (int report = 2; report <= 6; ++report)
        page->readback_parameter_value(&reported, 4);
    EXPECT_EQ(phase->text(), "+30.00°");
}

TEST_F(demodulator_page, the_signal_source_of_a_modulation_carrier_stays_fixed)
{
    const struct {
        const char *model;
        bool fixed_first_source;
        bool enabled_after_release;
    } models[] = {{"ZI2012", true, false}, {"QZ2022", false, true}, {"DA2011", false, true}};
    for (const auto &m : models) {
        SCOPED_TRACE(m.model);
        build(m.model, m.fixed_first_source);
        // Channel 4 is demodulator 5. Its source is fixed only for the first model in the table;
        // the other two let it go once the lock is released.
        page->set_channel(4);
        QComboBox *source = box(page.get(), "demod_input_source_combobox");
        set(8, int_value(0));
        EXPECT_EQ(source->isEnabled(), m.enabled_after_release);
    }
}

TEST_F(demodulator_page, a_held_page_takes_a_new_reference_but_keeps_the_harmonic_taken)
{
    set(1, int_value(1));
    EXPECT_EQ(box(page.get(), "demod_reference_source_combobox")->currentText(), "Osc2");
    // Osc2 is no combination, so it is the lock alone that keeps the harmonic disabled here.
    EXPECT_FALSE(edit(page.get(), "demod_harmonic_edit")->isEnabled());
    set(1, int_value(3));
    set(8, int_value(0));
    // Now the roles are reversed: the lock is released, but reference 3 is a combination and keeps
    // the harmonic taken until the next change to 0.
    EXPECT_FALSE(edit(page.get(), "demod_harmonic_edit")->isEnabled());
    set(1, int_value(0));
    EXPECT_TRUE(edit(page.get(), "demod_harmonic_edit")->isEnabled());
}

} // namespace
