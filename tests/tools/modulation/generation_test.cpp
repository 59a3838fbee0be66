// The generation list and the generation page: switching generation, the
// mode, the amplitude and offset shown at a 50 ohm load, depth and
// deviation, pages, sources and read-back.

#include "tests/tools/modulation/modulation_fixture.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_generation_process.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

namespace fixture = modulation_fixture;
using gen = generation_engine;

// Searches the panel's whole object tree. A name with no match gives null, so the strings in these
// tests have to change together with the panels' object names.
template <typename widget_type> widget_type *child(QWidget &panel, const char *name)
{
    return panel.findChild<widget_type *>(QString::fromLatin1(name));
}

// Takes the first argument of each recorded emission, in order. Comparing the whole list therefore
// also checks how many signals came; commands joined with semicolons in one emission count as one
// entry.
QStringList texts(const QSignalSpy &spy)
{
    QStringList all;
    for (const QList<QVariant> &call : spy)
        all << call[0].toString();
    return all;
}

// With the channel index, the first number is the channel plus one and the second the mode plus
// one: channel 1 in mode 1 gives SMOD2,2. Without it the mode stands alone, as in SMOD2. Switching
// off sends 0 in the mode's place and no SIGO part.
TEST(generation_list, switching_generation_sends_the_mode_and_the_output_with_or_without_the_channel)
{
    const struct {
        bool indexed;
        unsigned channel;
        int mode;
        const char *on;
        const char *off;
    } cases[] = {
        {true, 1, 1, "SMOD2,2;SIGO2,1", "SMOD2,0"},
        {false, 1, 1, "SMOD2;SIGO1", "SMOD0"},
        {true, 0, 0, "SMOD1,1;SIGO1,1", "SMOD1,0"},
        {false, 0, 2, "SMOD3;SIGO1", "SMOD0"},
    };
    for (const auto &c : cases) {
        generation_list panel(nullptr, fixture::generation_rows(), 0, c.indexed);
        panel.set_channel(c.channel);
        panel.set_parameter_value(c.mode, gen::mode_kind);
        EXPECT_EQ(panel.current_mode_index(), c.mode);
        QSignalSpy commands(&panel, &generation_list::command_signal);
        auto *enable = child<QPushButton>(panel, "generation_enable_button");
        enable->click();
        enable->click();
        EXPECT_EQ(texts(commands), (QStringList{c.on, c.off})) << c.on;
    }
}

// The panel holds the voltage as the instrument knows it and halves it for display while the load
// is 50 ohm, which is how it starts here. A typed value is doubled, then clamped, then sent if it
// differs from the held one; the text is rebuilt from the held value.
TEST(generation_list, amplitude_and_offset_shown_halved_at_50_ohm_are_converted_back_before_they_are_sent)
{
    generation_list panel(nullptr, fixture::generation_rows(), 0, false);
    QSignalSpy commands(&panel, &generation_list::command_signal);
    QSignalSpy impedance(&panel, &generation_list::impedance_signal);
    auto *amplitude = child<QLineEdit>(panel, "sine_out_voltage_value_edit");
    const struct {
        const char *typed;
        const char *sent; // null: nothing is sent
        const char *shown;
    } entries[] = {
        // 1 V across 50 ohm needs 2 V from the instrument.
        {"1 V", "SLVL2", "1.000V"},
        // The shown value committed again changes nothing: a re-commit never halves the output.
        {"1 V", nullptr, "1.000V"},
        {"0.75", "SLVL1.5", "750.000mV"},
        // Converted back before the clamp: 1.5 V shown is 3 V, above the 2 V maximum.
        {"1.5", "SLVL2", "1.000V"},
        {"volts", nullptr, "1.000V"},
    };
    for (const auto &e : entries) {
        commands.clear();
        fixture::type_and_return(amplitude, QString::fromLatin1(e.typed));
        // Runs the commit a second time on the text just rewritten. After 0.75 the edit reads
        // 750.000mV, which doubles to the held 1.5 V, so the list compared below still has a
        // single entry.
        emit amplitude->editingFinished(); // leaving the edit after Return
        EXPECT_EQ(texts(commands), e.sent ? QStringList{e.sent} : QStringList()) << e.typed;
        EXPECT_EQ(amplitude->text(), e.shown) << e.typed;
    }
    fixture::type_and_return(child<QLineEdit>(panel, "sine_out_offset_value_edit"), "-0.3");
    EXPECT_EQ(commands.last()[0].toString(), "SOFF-0.6");

    commands.clear();
    // Changing the load alters how the voltages are shown, not what was sent, so there is no
    // command, just impedance_signal with 1. The held 2 V and -0.6 V now appear undivided.
    child<QPushButton>(panel, "sine_out_high_impedance_button")->click();
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(impedance.count(), 1);
    EXPECT_EQ(impedance.last()[0].toInt(), 1);
    EXPECT_EQ(amplitude->text(), "2.000V");
    EXPECT_EQ(child<QLineEdit>(panel, "sine_out_offset_value_edit")->text(), "-600.000mV");
    EXPECT_TRUE(child<QPushButton>(panel, "sine_out_high_impedance_button")->isChecked());
    EXPECT_FALSE(child<QPushButton>(panel, "sine_out_low_impedance_button")->isChecked());

    // The instrument reporting the value it was sent changes nothing.
    for (int report = 0; report < 6; ++report)
        panel.readback_parameter_value(2, gen::amplitude_kind);
    EXPECT_EQ(amplitude->text(), "2.000V");
    for (int report = 0; report < 6; ++report)
        panel.readback_parameter_value(0, gen::load_kind);
    EXPECT_EQ(amplitude->text(), "1.000V");
    EXPECT_TRUE(child<QPushButton>(panel, "sine_out_low_impedance_button")->isChecked());
}

// Each mode has its own held depth or deviation, with its own unit, limit and command, and the one
// edit shows whichever belongs to the current mode. The mode command waits until generation is on,
// but depth entries are sent in either state.
TEST(generation_list, the_depth_edit_follows_the_mode_and_a_mode_change_is_announced)
{
    generation_list panel(nullptr, fixture::generation_rows(), 0, true);
    QSignalSpy commands(&panel, &generation_list::command_signal);
    QSignalSpy modes(&panel, &generation_list::modem_mode_signal);
    auto *depth = child<QLineEdit>(panel, "modulator_depth_edit");
    auto *depth_label = child<QLabel>(panel, "modulator_depth_label");
    EXPECT_EQ(depth_label->text(), "AM Depth");
    EXPECT_EQ(child<QLabel>(panel, "modulator_source_label")->text(), "AM Freq Source");
    // Depth is typed in percent and sent as a fraction: 50 becomes 0.5, and 150 % is clamped to
    // 100 % and sent as 1. The 1 before the comma is the channel number.
    fixture::type_and_return(depth, "50");
    fixture::type_and_return(depth, "150 %");
    EXPECT_EQ(texts(commands), (QStringList{"AMDP1,0.5", "AMDP1,1"}));
    EXPECT_EQ(depth->text(), "+100.00 %");

    // Generation off: the mode relabels, shows the held deviation, is announced, sends nothing.
    commands.clear();
    child<QComboBox>(panel, "mod_mode_combobox")->setCurrentIndex(2);
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes[0][0].toUInt(), 2u);
    EXPECT_EQ(depth_label->text(), "Phase Dev");
    EXPECT_EQ(child<QLabel>(panel, "modulator_source_label")->text(), "PM Freq Source");
    EXPECT_EQ(depth->text(), "+0.00°");
    fixture::type_and_return(depth, "200");
    EXPECT_EQ(texts(commands), QStringList{"PMDV1,180"});

    // Generation on: another panel's mode is shown and sent, not announced again.
    child<QPushButton>(panel, "generation_enable_button")->click();
    commands.clear();
    // The slot takes a mode chosen elsewhere. It must not emit modem_mode_signal, or panels
    // connected to each other would keep passing the mode round; the count of 1 from the combo box
    // change above has to stand.
    panel.modem_mode_display_set_slot(1);
    EXPECT_EQ(texts(commands), QStringList{"SMOD1,2"});
    EXPECT_EQ(depth_label->text(), "Freq Dev");
    EXPECT_EQ(modes.count(), 1);
    fixture::type_and_return(depth, "2.5 kHz");
    EXPECT_EQ(commands.last()[0].toString(), "FMDV1,2500");
    EXPECT_EQ(depth->text(), "2.500kHz");
}

// The frequency edit depends on the source the instrument confirms, not on the one just chosen.
// Choosing index 2 sends AMSR2 and leaves the edit hidden; five reports of 2 are still too few,
// and the sixth brings it up.
TEST(generation_list, a_manual_source_shows_its_frequency_once_the_instrument_reports_it)
{
    generation_list panel(nullptr, fixture::generation_rows(), 0, false);
    QSignalSpy commands(&panel, &generation_list::command_signal);
    auto *frequency = child<QLineEdit>(panel, "modulator_frequency_edit");
    EXPECT_TRUE(frequency->isHidden());
    child<QComboBox>(panel, "modulator_freq_source_combobox")->setCurrentIndex(2);
    EXPECT_EQ(texts(commands), QStringList{"AMSR2"});
    EXPECT_TRUE(frequency->isHidden());
    for (int report = 0; report < 5; ++report)
        panel.readback_parameter_value(2, gen::frequency_source_kind);
    EXPECT_TRUE(frequency->isHidden());
    panel.readback_parameter_value(2, gen::frequency_source_kind);
    EXPECT_FALSE(frequency->isHidden());
    // The fraction has to survive in a number of eight digits: written with six significant digits
    // the command would carry 1.23457e+06 instead.
    fixture::type_and_return(frequency, "1234567.8 Hz");
    EXPECT_EQ(commands.last()[0].toString(), "SMFR1234567.8");

    // Kind 3 means nothing; the carrier source follows its sixth report.
    for (int report = 0; report < 6; ++report) {
        panel.readback_parameter_value(1, gen::unused_kind);
        panel.readback_parameter_value(1, gen::carrier_source_kind);
    }
    EXPECT_EQ(child<QComboBox>(panel, "carrier_freq_source_combobox")->currentIndex(), 1);
    // The box has to stand at 1 first: setting a combo box to the index it already has emits no
    // change, and SSRC0 would not be sent.
    child<QComboBox>(panel, "carrier_freq_source_combobox")->setCurrentIndex(0);
    EXPECT_EQ(commands.last()[0].toString(), "SSRC0");
}

// The first page is for channel 1 while channel 0 is shown. Its commands carry channel number 2
// and leave as one emission, but no mode is announced. The stored AM depth is already a fraction,
// so 0.25 is sent unchanged.
TEST(generation_list, a_page_sends_its_channels_generation_commands_from_valid_values_only)
{
    generation_list panel(nullptr, fixture::generation_rows(), 0, true);
    QSignalSpy commands(&panel, &generation_list::command_signal);
    QSignalSpy modes(&panel, &generation_list::modem_mode_signal);
    QMap<QString, QString> page{
        {"gen_enable", "2"},    {"mod_am_dev", "0.25"},      {"mod_am_source", "1"}, {"mod_fm_dev", "1234567.8"},
        {"mod_fm_source", "2"}, {"mod_frequency", "1000"},   {"mod_mode", "1"},      {"mod_pm_dev", "45"},
        {"mod_pm_source", "0"}, {"mod_carrier_source", "3"},
    };
    panel.apply_page_settings(page, 1);
    EXPECT_EQ(texts(commands),
              QStringList{"SMOD2,2;SIGO2,1;AMDP2,0.25;AMSR2,1;FMDV2,1234567.8;FMSR2,2;SMFR2,1000;PMDV2,45;PMSR2,0;"});
    EXPECT_TRUE(modes.isEmpty());

    commands.clear();
    // Each bad value is dropped on its own and the rest of the page still applies. 0.25;SMOD0 is
    // not cut to 0.25, since the whole text has to be a number; source 7, a deviation of 1e300 and
    // a frequency of nan are refused too. That leaves the switch-off command and mode 2.
    page = {{"gen_enable", "0"}, {"mod_am_dev", "0.25;SMOD0"}, {"mod_fm_source", "7"}, {"mod_pm_dev", "1e300"},
            {"mod_mode", "2"},   {"mod_frequency", "nan"}};
    panel.apply_page_settings(page, 0);
    EXPECT_EQ(texts(commands), QStringList{"SMOD1,0;"});
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes[0][0].toUInt(), 2u);
    EXPECT_EQ(child<QLabel>(panel, "modulator_depth_label")->text(), "Phase Dev");
}

// The store keeps generation on (1) or off (0) apart from the mode: a page
// saved with generation on in FM or PM switches it on in that mode.
TEST(generation_list, a_page_with_generation_on_switches_it_on_in_the_pages_own_mode)
{
    generation_list panel(nullptr, fixture::generation_rows(), 0, false);
    QSignalSpy commands(&panel, &generation_list::command_signal);
    const struct {
        const char *enable;
        const char *mode;
        const char *sent;
    } cases[] = {
        {"1", "0", "SMOD1;SIGO1;"}, {"1", "1", "SMOD2;SIGO1;"}, {"1", "2", "SMOD3;SIGO1;"}, {"0", "1", "SMOD0;"},
    };
    // One panel takes the four pages in turn, so a page's mode has to replace the one before: the
    // second sends SMOD2 although AM was on. Keys absent from the page add no commands.
    for (const auto &c : cases) {
        commands.clear();
        panel.apply_page_settings({{"gen_enable", c.enable}, {"mod_mode", c.mode}}, 0);
        EXPECT_EQ(texts(commands), QStringList{c.sent}) << c.enable << " " << c.mode;
    }
}

// Reports count for the channel that is shown. Five reports of 2 before the switch and one after
// it make six in total, yet the mode stays at 0; five more complete six for the new channel and
// move the box to 2.
TEST(generation_list, showing_a_channel_refills_its_lists_and_restarts_the_read_back_count)
{
    generation_list panel(nullptr, fixture::generation_rows(), 0, false);
    auto *mode_box = child<QComboBox>(panel, "mod_mode_combobox");
    for (int report = 0; report < 5; ++report)
        panel.readback_parameter_value(2, gen::mode_kind);
    panel.set_channel(1);
    EXPECT_EQ(child<QLineEdit>(panel, "sine_out_channel_edit")->text(), "sineout 2");
    panel.readback_parameter_value(2, gen::mode_kind);
    EXPECT_EQ(mode_box->currentIndex(), 0);
    for (int report = 0; report < 5; ++report)
        panel.readback_parameter_value(2, gen::mode_kind);
    EXPECT_EQ(mode_box->currentIndex(), 2);
}

TEST(mod_generation_process, starts_in_fm_and_titles_itself_with_the_shown_channel)
{
    mod_generation_process page(nullptr, fixture::generation_page(), 0, false);
    QSignalSpy commands(&page, &mod_generation_process::command_signal);
    EXPECT_TRUE(child<QWidget>(page, "mod_generation_layout_widget")->styleSheet().contains("fm_generation.png"));
    EXPECT_EQ(child<QLabel>(page, "modulator_depth_label")->text(), "Freq Dev");
    EXPECT_EQ(child<QLabel>(page, "generation_title_label")->text(), "Mod Signal Generation1");
    EXPECT_EQ(child<QLineEdit>(page, "sine_out_phase_value_edit")->text(), "+0.00°");
    EXPECT_EQ(child<QComboBox>(page, "carrier_freq_source_combobox")->currentText(), "Osc1");

    page.set_channel(1);
    EXPECT_EQ(child<QLabel>(page, "generation_title_label")->text(), "Mod Signal Generation2");
    EXPECT_EQ(child<QLineEdit>(page, "sine_out_channel_edit")->text(), "sineout 2");
    page.modem_mode_display_set_slot(0);
    EXPECT_TRUE(child<QWidget>(page, "mod_generation_layout_widget")->styleSheet().contains("am_generation.png"));
    auto *depth = child<QLineEdit>(page, "modulator_depth_edit");
    fixture::type_and_return(depth, "150");
    EXPECT_EQ(depth->text(), "+100.00 %");
    fixture::type_and_return(child<QLineEdit>(page, "sine_out_voltage_value_edit"), "1 V");
    // The page was built without the channel index, so the 1 in AMDP1 is the clamped depth of 100
    // % and not a channel, although channel 1 is shown.
    EXPECT_EQ(texts(commands), (QStringList{"AMDP1", "SLVL2"}));
    EXPECT_EQ(child<QLineEdit>(page, "sine_out_voltage_value_edit")->text(), "1.000V");
    // The load reaches the page only through the read-back.
    page.set_parameter_value(1, gen::load_kind);
    EXPECT_EQ(child<QLineEdit>(page, "sine_out_voltage_value_edit")->text(), "1.000V");
    for (int report = 0; report < 6; ++report)
        page.readback_parameter_value(1, gen::load_kind);
    EXPECT_EQ(child<QLineEdit>(page, "sine_out_voltage_value_edit")->text(), "2.000V");
}

TEST(mod_generation_process, a_single_carrier_source_is_neither_set_nor_read_back)
{
    mod_generation_process::panel_description description = fixture::generation_page();
    // Changes a copy of the fixture's description so that the carrier has one oscillator to choose
    // from. Index 1 then names nothing, and setting it directly or by read-back has to be ignored:
    // passed on to the combo box, it would clear the selection and currentIndex would no longer be
    // 0.
    description.entries[gen::carrier_source_entry].description.values = {{"Osc1"}, {"Osc1"}};
    mod_generation_process page(nullptr, description, 0, true);
    auto *carrier = child<QComboBox>(page, "carrier_freq_source_combobox");
    page.set_parameter_value(1, gen::carrier_source_kind);
    for (int report = 0; report < 6; ++report)
        page.readback_parameter_value(1, gen::carrier_source_kind);
    EXPECT_EQ(carrier->currentIndex(), 0);
    QSignalSpy commands(&page, &mod_generation_process::command_signal);
    child<QComboBox>(page, "modulator_freq_source_combobox")->setCurrentIndex(1);
    EXPECT_EQ(texts(commands), QStringList{"FMSR1,1"});
}

} // namespace
