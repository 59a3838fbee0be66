// The oscillator panel and page: reference mode, source, internal frequency
// and the instrument's one loop bandwidth mode, their commands and what the
// page tells the window before them.

#include "panels/osci_list.h"
#include "panels/osci_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Fixture for the list panel tests: each test builds its own panels with make() on one parsed
// instrument description. Channels are counted from zero here and from one in captions and
// commands, so make(0) gives "Osc 1" and "FMOD1,...".
class oscillator_panel : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the bodies can use the description
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(fixture.parsed); }

    // The panel has no parent, so the returned pointer alone owns it. It is shown at once because
    // isVisible() is false for every child of a window that is not shown, whatever the child's own
    // state.
    std::unique_ptr<osci_list> make(int channel)
    {
        auto panel = std::make_unique<osci_list>(nullptr, fixture.oscillator(), channel);
        panel->show();
        return panel;
    }

    fixture_panels fixture{"da2011_capability.json"};
};

TEST_F(oscillator_panel, a_new_panel_shows_external_mode_and_no_frequencies_yet)
{
    auto panel = make(0);
    EXPECT_EQ(child<QLabel>(panel.get(), "oscillators_label")->text(), "Osc 1");
    EXPECT_TRUE(child<QPushButton>(panel.get(), "ext_ref_mode_button")->isChecked());
    EXPECT_FALSE(child<QPushButton>(panel.get(), "int_ref_mode_button")->isChecked());
    EXPECT_TRUE(child<QWidget>(panel.get(), "osc_ext_mode_widget")->isVisible());
    EXPECT_FALSE(child<QWidget>(panel.get(), "osc_int_mode_widget")->isVisible());
    // Until a frequency has arrived the edits hold the text "NaN", which the report-counting test
    // below also relies on.
    EXPECT_EQ(child<QLineEdit>(panel.get(), "internal_frequency_value_edit")->text(), "NaN");
    EXPECT_EQ(child<QLineEdit>(panel.get(), "external_frequency_value_edit")->text(), "NaN");
    EXPECT_EQ(child<QComboBox>(panel.get(), "bandwidth_combobox")->currentText(), "Low");
    EXPECT_TRUE(child<QWidget>(panel.get(), "bandwidth_widget")->isVisible());
}

TEST_F(oscillator_panel, every_user_action_sends_its_command_text)
{
    // Two panels for different channels show that each puts its own number into its commands and
    // that neither reacts to the other's widgets.
    auto first = make(0);
    auto second = make(1);
    // The spies start after construction, so the lists hold only what the actions below send.
    QSignalSpy from_first(first.get(), &parameter_panel::command_signal);
    QSignalSpy from_second(second.get(), &parameter_panel::command_signal);

    child<QPushButton>(first.get(), "int_ref_mode_button")->click();
    // The mode shown already: it stays checked and is sent again.
    child<QPushButton>(first.get(), "int_ref_mode_button")->click();
    EXPECT_TRUE(child<QPushButton>(first.get(), "int_ref_mode_button")->isChecked());
    EXPECT_TRUE(child<QWidget>(first.get(), "osc_int_mode_widget")->isVisible());
    // The unit prefix is resolved before sending: "1.5kHz" goes out as 1500 in plain hertz.
    type_and_return(child<QLineEdit>(first.get(), "internal_frequency_value_edit"), "1.5kHz");
    // Above the upper limit: 99MHz is cut to 5 MHz, and both the command and the edit's text carry
    // the limited value.
    type_and_return(child<QLineEdit>(first.get(), "internal_frequency_value_edit"), "99MHz");
    // The digit in "FLBW1" is the chosen index, not the oscillator; index 2 gives "FLBW2" even on
    // the second oscillator's page.
    child<QComboBox>(first.get(), "bandwidth_combobox")->setCurrentIndex(1);
    EXPECT_EQ(sent(from_first), (QStringList{"FMOD1,1", "FMOD1,1", "FREQ1,1500", "FREQ1,5000000", "FLBW1"}));
    EXPECT_EQ(child<QLineEdit>(first.get(), "internal_frequency_value_edit")->text(), "5.000MHz");

    // External mode is what a new panel shows, so this too clicks a button already checked, and
    // the command still goes out.
    child<QPushButton>(second.get(), "ext_ref_mode_button")->click();
    child<QComboBox>(second.get(), "reference_source_combobox")->setCurrentIndex(2);
    EXPECT_EQ(sent(from_second), (QStringList{"FMOD2,0", "RSRC2,2"}));
}

// The instrument keeps its mode: the choice is undone by the read-back.
TEST_F(oscillator_panel, a_loop_bandwidth_mode_the_instrument_refuses_reverts_after_six_reports)
{
    auto panel = make(0);
    QComboBox *modes = child<QComboBox>(panel.get(), "bandwidth_combobox");
    modes->setCurrentIndex(2);
    // The setters take a pointer and the kind tells how to read it: an int for a mode such as kind
    // 5, a double for a frequency such as kind 3.
    const int kept = 0;
    // Five differing reports leave the user's choice standing, which gives the instrument time to
    // take the command before the display falls back.
    for (int report = 1; report <= 5; ++report)
        panel->readback_parameter_value(&kept, 5);
    EXPECT_EQ(modes->currentText(), "High");
    panel->readback_parameter_value(&kept, 5);
    EXPECT_EQ(modes->currentText(), "Low");
}

// The loop bandwidth mode belongs to the whole instrument: the second
// oscillator neither shows it nor restores it.
TEST_F(oscillator_panel, the_second_oscillator_leaves_the_loop_bandwidth_to_the_first)
{
    auto second = make(1);
    EXPECT_FALSE(child<QWidget>(second.get(), "bandwidth_widget")->isVisible());
    QSignalSpy commands(second.get(), &parameter_panel::command_signal);
    // The stored bandwidth is valid, yet no FLBW command appears between RSRC2 and FREQ2, where
    // the first oscillator's panel would put it.
    second->apply_page_settings({{"ref_amode", "1"}, {"ref_asource", "0"}, {"ref_bandwidth", "1"},
                                 {"ref_int_freq", "1000"}},
                                1);
    EXPECT_EQ(sent(commands), QStringList{"FMOD2,1;RSRC2,0;FREQ2,1000;"});
}

TEST_F(oscillator_panel, an_instrument_without_loop_bandwidth_modes_hides_them)
{
    // A local description replaces the fixture's own, which does have loop bandwidth modes.
    fixture_panels va2041("va2041_capability.json");
    auto panel = std::make_unique<osci_list>(nullptr, va2041.oscillator(), 0);
    panel->show();
    EXPECT_FALSE(child<QWidget>(panel.get(), "bandwidth_widget")->isVisible());
    QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
    // This is the first oscillator, so the bandwidth is left out here because the description
    // lists no modes, not because of the channel.
    panel->apply_page_settings({{"ref_bandwidth", "0"}, {"ref_amode", "0"}}, 0);
    EXPECT_EQ(sent(commands), QStringList{"FMOD1,0;"});
    const int mode = 1;
    // Even a value reported often enough to be taken must not add an entry to the empty combobox.
    report_six_times(*panel, mode, 5);
    EXPECT_EQ(child<QComboBox>(panel.get(), "bandwidth_combobox")->count(), 0);
}

TEST_F(oscillator_panel, each_panel_counts_its_own_reports)
{
    auto first = make(0);
    auto second = make(1);
    const double hertz = 440;
    // The reports alternate, so a count shared by both panels would reach six within this loop.
    for (int report = 1; report <= 3; ++report) {
        first->readback_parameter_value(&hertz, 3);
        second->readback_parameter_value(&hertz, 3);
    }
    // Reports four to six reach the first panel only: it arrives at six and shows 440 Hz, while
    // the second stays at three.
    for (int report = 4; report <= 6; ++report)
        first->readback_parameter_value(&hertz, 3);
    EXPECT_EQ(child<QLineEdit>(first.get(), "external_frequency_value_edit")->text(), "440.000Hz");
    EXPECT_EQ(child<QLineEdit>(second.get(), "external_frequency_value_edit")->text(), "NaN");
}

class oscillator_page : public ::testing::Test
{
protected:
    // The connections are made after the page is built and shown, so events holds only what a test
    // causes. Both signals write to the same list, which makes the order between them testable;
    // two separate spies would lose it.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.parsed);
        page = std::make_unique<osci_process>(nullptr, fixture.oscillator(), 1);
        page->show();
        // The channel in this signal counts from zero: the page titled "Osc 2" reports 1, while
        // its commands carry 2.
        QObject::connect(page.get(), &osci_process::ref_area_update_signal, [this](short channel, int mode, int source) {
            events << QStringLiteral("redraw %1 %2 %3").arg(channel).arg(mode).arg(source);
        });
        QObject::connect(page.get(), &parameter_panel::command_signal, [this](const QString &text) { events << text; });
    }

    fixture_panels fixture{"da2011_capability.json"};
    std::unique_ptr<osci_process> page;
    // Window notices and command texts in the order they were emitted.
    QStringList events;
};

TEST_F(oscillator_page, a_new_page_shows_external_mode_until_the_first_refresh)
{
    EXPECT_EQ(child<QLabel>(page.get(), "oscillators_label")->text(), "Osc 2");
    EXPECT_TRUE(child<QPushButton>(page.get(), "ext_ref_mode_button")->isChecked());
    // Unlike the list panel, which starts with "NaN", the page starts with number texts.
    EXPECT_EQ(child<QLineEdit>(page.get(), "internal_frequency_value_edit")->text(), "0.000Hz");
    EXPECT_EQ(child<QLineEdit>(page.get(), "external_frequency_value_edit")->text(), "1.000 khz");
    // Unlike the second oscillator's panel, its page offers the loop bandwidth.
    EXPECT_TRUE(child<QWidget>(page.get(), "bandwidth_widget")->isVisible());
    EXPECT_TRUE(child<QFrame>(page.get(), "ref_in_line")->isVisible());
}

TEST_F(oscillator_page, the_window_hears_of_a_new_mode_or_source_before_its_command)
{
    child<QPushButton>(page.get(), "int_ref_mode_button")->click();
    child<QPushButton>(page.get(), "ext_ref_mode_button")->click();
    QComboBox *sources = child<QComboBox>(page.get(), "reference_source_combobox");
    sources->setCurrentIndex(3);
    // isVisibleTo() asks whether the line would be seen if the page is, so the result depends on
    // the source alone and not on the window's state.
    EXPECT_FALSE(child<QFrame>(page.get(), "ref_in_line")->isVisibleTo(page.get()));
    sources->setCurrentIndex(0);
    EXPECT_TRUE(child<QFrame>(page.get(), "ref_in_line")->isVisibleTo(page.get()));
    child<QComboBox>(page.get(), "bandwidth_combobox")->setCurrentIndex(2);
    // Each notice carries the complete new state: "redraw 1 0 3" is channel 1, external mode,
    // source 3. The bandwidth choice adds no notice, only its command.
    EXPECT_EQ(events, (QStringList{"redraw 1 1 0", "FMOD2,1", "redraw 1 0 0", "FMOD2,0", "redraw 1 0 3", "RSRC2,3",
                                   "redraw 1 0 0", "RSRC2,0", "FLBW2"}));
}

TEST_F(oscillator_page, read_back_reports_a_new_mode_source_or_frequency_only)
{
    const int internal = 3; // any non-zero mode is internal, kept as 1
    const int locked = 1;
    const int mode = 2;
    // Fifteen reports arrive, but no kind gets more than five, so nothing is taken yet.
    for (int report = 1; report <= 5; ++report) {
        EXPECT_FALSE(page->readback_parameter_value(&internal, 0));
        EXPECT_FALSE(page->readback_parameter_value(&locked, 4));
        EXPECT_FALSE(page->readback_parameter_value(&mode, 5));
    }
    // The return value is true only on the report that is taken. The lock state and the bandwidth
    // are taken in this round too, as the checks below show, but they return false.
    EXPECT_TRUE(page->readback_parameter_value(&internal, 0));
    EXPECT_FALSE(page->readback_parameter_value(&locked, 4));
    EXPECT_FALSE(page->readback_parameter_value(&mode, 5));
    EXPECT_TRUE(child<QPushButton>(page.get(), "int_ref_mode_button")->isChecked());
    EXPECT_EQ(child<QComboBox>(page.get(), "bandwidth_combobox")->currentText(), "High");
    EXPECT_EQ(child<QWidget>(page.get(), "pll_status")->styleSheet().contains("81, 132, 99"), true);

    // Stored as 1: reporting 1 is no change.
    const int one = 1;
    for (int report = 1; report <= 6; ++report)
        EXPECT_FALSE(page->readback_parameter_value(&one, 0));
    // A source outside the list is not taken and does not count.
    const int outside = 6;
    // The sixth report would be taken if the index were valid; the combobox has to stay on its
    // first entry.
    for (int report = 1; report <= 6; ++report)
        EXPECT_FALSE(page->readback_parameter_value(&outside, 2));
    EXPECT_EQ(child<QComboBox>(page.get(), "reference_source_combobox")->currentText(), "Refin1");
}

TEST_F(oscillator_page, a_switch_retitles_at_once_and_later_commands_carry_the_new_oscillator)
{
    page->set_channel(0);
    EXPECT_EQ(child<QLabel>(page.get(), "oscillators_label")->text(), "Osc 1");
    const int internal = 1;
    // The immediate setter changes the mode without sending anything, so the list below holds the
    // frequency command alone.
    page->set_parameter_value(&internal, 0);
    // A number without a unit is taken as hertz.
    type_and_return(child<QLineEdit>(page.get(), "internal_frequency_value_edit"), "250");
    EXPECT_EQ(events, QStringList{"FREQ1,250"});
}

} // namespace
