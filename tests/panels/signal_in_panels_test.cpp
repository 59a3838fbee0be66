// The signal-input panel and page: their commands and channel rule, the
// range list that follows the reported source, the level bar against the
// selected range, the overload lamp, the auto range flash, the page that
// follows a demodulator's signal source, and the order of a loaded page.

#include "panels/signal_in_list.h"
#include "panels/signal_in_process.h"
#include "tests/common/hang_watchdog.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

constexpr int auto_range_wait_ms = watchdog_ms;

// The object names of one panel kind's controls.
struct control_names {
    const char *source;
    const char *range;
    const char *auto_range;
    const char *ground;
    const char *floating;
    const char *low_impedance;
    const char *high_impedance;
    const char *dc;
    const char *ac;
};

const control_names list_names = {
    "input_source_all_list_page_combobox", "input_range_all_list_page_combobox", "auto_range_all_list_page_button",
    "ground_all_list_page_button",         "float_all_list_page_button",         "low_impedance_all_list_page_button",
    "high_impedance_all_list_page_button", "ac_all_list_page_button",            "dc_all_list_page_button",
};

const control_names page_names = {
    "input_source_signal_in_page_combobox", "input_range_signal_in_page_combobox", "auto_range_signal_in_page_button",
    "ground_signal_in_page_button",         "float_signal_in_page_button",         "low_impedance_signal_in_page_button",
    "high_impedance_signal_in_page_button", "ac_signal_in_page_button",            "dc_signal_in_page_button",
};

class signal_input : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.parsed);
        ASSERT_TRUE(working_dir.valid());
    }

    fixture_panels fixture{"da2011_capability.json"};
    scratch_working_dir working_dir;
};

TEST_F(signal_input, a_new_panel_shows_the_first_source_and_range_floating_at_50_ohm_with_ac)
{
    signal_in_list panel(nullptr, fixture.signal_input_rows(), 1, false);
    panel.show();
    EXPECT_EQ(child<QLabel>(&panel, "signal_sign_label")->text(), "Signal 2");
    EXPECT_EQ(child<QComboBox>(&panel, list_names.source)->currentText(), "Voltage SE");
    EXPECT_EQ(child<QComboBox>(&panel, list_names.range)->currentText(), "3 V");
    for (const char *name : {list_names.floating, list_names.low_impedance, list_names.ac})
        EXPECT_TRUE(child<QPushButton>(&panel, name)->isChecked()) << name;
    for (const char *name : {list_names.ground, list_names.high_impedance, list_names.dc})
        EXPECT_FALSE(child<QPushButton>(&panel, name)->isChecked()) << name;
    // No level yet: an empty bar in the middle of its 90 px scale.
    EXPECT_EQ(child<QFrame>(&panel, "range_bar_int_frame")->geometry(), QRect(45, 1, 0, 14));

    signal_in_process page(nullptr, fixture.signal_input_page(false), 0, false);
    EXPECT_EQ(child<QLabel>(&page, "signal_inputs_signal_in_page_frame_label")->text(), "Signal Inputs 1");
    // The page leaves the bar as the form has it until the first level.
    EXPECT_EQ(child<QFrame>(&page, "range_bar_int_frame")->geometry(), QRect(1, 1, 50, 16));
}

// The commands carry the channel only on a ZI2012 (indexed); "ARNG" keeps
// the "," of its empty value then.
TEST_F(signal_input, every_control_sends_its_command_on_panel_and_page)
{
    struct side {
        const char *name;
        const control_names *names;
        std::function<std::unique_ptr<parameter_panel>(bool indexed)> make;
    };
    const side sides[] = {
        {"panel", &list_names,
         [this](bool indexed) -> std::unique_ptr<parameter_panel> {
             return std::make_unique<signal_in_list>(nullptr, fixture.signal_input_rows(), 1, indexed);
         }},
        {"page", &page_names,
         [this](bool indexed) -> std::unique_ptr<parameter_panel> {
             return std::make_unique<signal_in_process>(nullptr, fixture.signal_input_page(false), 1, indexed);
         }},
    };
    for (const side &s : sides) {
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (indexed ? " indexed" : ""));
            std::unique_ptr<parameter_panel> panel = s.make(indexed);
            QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
            const control_names &n = *s.names;
            child<QPushButton>(panel.get(), n.ground)->click();
            child<QPushButton>(panel.get(), n.ground)->click();
            EXPECT_TRUE(child<QPushButton>(panel.get(), n.ground)->isChecked());
            EXPECT_FALSE(child<QPushButton>(panel.get(), n.floating)->isChecked());
            child<QPushButton>(panel.get(), n.floating)->click();
            child<QPushButton>(panel.get(), n.high_impedance)->click();
            child<QPushButton>(panel.get(), n.low_impedance)->click();
            child<QPushButton>(panel.get(), n.dc)->click();
            EXPECT_TRUE(child<QPushButton>(panel.get(), n.dc)->isChecked());
            child<QPushButton>(panel.get(), n.ac)->click();
            choose(child<QComboBox>(panel.get(), n.source), "Voltage Diff");
            choose(child<QComboBox>(panel.get(), n.range), "100 mV");
            child<QPushButton>(panel.get(), n.auto_range)->click();
            const QStringList expected =
                indexed ? QStringList{"IGND2,1", "IGND2,1", "IGND2,0", "INHZ2,1", "INHZ2,0", "ICPL2,1", "ICPL2,0",
                                      "ISRC2,1", "IRNG2,3", "ARNG2,"}
                        : QStringList{"IGND1", "IGND1", "IGND0", "INHZ1", "INHZ0", "ICPL1", "ICPL0",
                                      "ISRC1", "IRNG3", "ARNG"};
            EXPECT_EQ(sent(commands), expected);
            // A source choice waits for the instrument: the ranges stay.
            EXPECT_EQ(child<QComboBox>(panel.get(), n.range)->currentText(), "100 mV");
        }
    }
}

TEST_F(signal_input, the_auto_range_button_lights_and_goes_dark_whatever_the_instrument_does)
{
    signal_in_list panel(nullptr, fixture.signal_input_rows(), 0, false);
    QPushButton *auto_range = child<QPushButton>(&panel, list_names.auto_range);
    auto_range->click();
    EXPECT_TRUE(auto_range->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!auto_range->isChecked(), auto_range_wait_ms);
}

// The range index counts in the current ranges once the instrument reports
// the current input; a range chosen before that report is looked up in the
// newly chosen source's list, which does not hold the voltage names.
TEST_F(signal_input, the_ranges_follow_the_reported_source)
{
    signal_in_list panel(nullptr, fixture.signal_input_rows(), 0, false);
    QComboBox *source = child<QComboBox>(&panel, list_names.source);
    QComboBox *range = child<QComboBox>(&panel, list_names.range);
    QSignalSpy commands(&panel, &parameter_panel::command_signal);
    const int second = 1;
    panel.set_parameter_value(&second, 2);

    choose(source, "Current");
    choose(range, "300 mV");
    EXPECT_EQ(sent(commands), QStringList{"ISRC2"});

    report_six_times(panel, 2, 0);
    EXPECT_EQ(range->count(), 5);
    EXPECT_EQ(range->currentText(), "1 mA");
    choose(range, "10 uA");
    report_six_times(panel, 0, 0);
    EXPECT_EQ(range->currentText(), "1 V");
    EXPECT_EQ(sent(commands), (QStringList{"ISRC2", "IRNG3"}));
}

// The bar spans the levels on a scale from minus to plus the range's peak
// (its name is an RMS value): 90 px, 44 px a side, so 1 V puts 1.414 V at
// 44 px. Current ranges scale the same way; a range whose name holds no
// level leaves the bar empty.
TEST_F(signal_input, the_level_bar_spans_the_levels_against_the_selected_range)
{
    struct {
        const char *name;
        int source;
        int range;
        double lower;
        double upper;
        QRect bar;
    } const cases[] = {
        {"1 V", 0, 1, -0.5, 0.7, QRect(30, 1, 36, 14)},
        {"3 V full scale", 0, 0, -4.3, 4.3, QRect(1, 1, 88, 14)},
        {"1 mA", 2, 1, -0.0005, 0.0007, QRect(30, 1, 36, 14)},
        {"no level in the name", 0, 6, -0.5, 0.7, QRect(45, 1, 0, 14)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signal_in_list::panel_description description = fixture.signal_input_rows();
        description.entries[1].description.values[0].append(QStringLiteral("Auto"));
        signal_in_list panel(nullptr, description, 0, false);
        panel.set_parameter_value(&c.source, 0);
        panel.set_parameter_value(&c.range, 2);
        panel.set_parameter_value(&c.lower, 6);
        panel.set_parameter_value(&c.upper, 7);
        EXPECT_EQ(child<QFrame>(&panel, "range_bar_int_frame")->geometry(), c.bar);
    }
}

TEST_F(signal_input, an_overload_turns_lamp_and_bar_red_until_it_clears)
{
    signal_in_process page(nullptr, fixture.signal_input_page(false), 0, false);
    QWidget *lamp = child<QWidget>(&page, "range_overload_status");
    QWidget *bar = child<QWidget>(&page, "range_bar_int_frame");
    EXPECT_TRUE(lamp->styleSheet().isEmpty());
    report_six_times(page, 3, 8);
    EXPECT_TRUE(lamp->styleSheet().contains("rgb(230, 30, 30)"));
    EXPECT_TRUE(bar->styleSheet().contains("rgb(230, 30, 30)"));
    report_six_times(page, 0, 8);
    EXPECT_TRUE(lamp->styleSheet().contains("rgb(217, 217, 217)"));
    EXPECT_TRUE(bar->styleSheet().contains("rgb(217, 217, 217)"));
}

TEST_F(signal_input, the_page_pictures_the_source)
{
    signal_in_process page(nullptr, fixture.signal_input_page(false), 0, false);
    page.show();
    QWidget *picture = child<QWidget>(&page, "signal_in_layout_widget");
    QPushButton *differential = child<QPushButton>(&page, "diff_switch_button");
    QComboBox *range = child<QComboBox>(&page, page_names.range);
    const int second = 1;
    page.set_parameter_value(&second, 2);

    page.set_parameter_value(&second, 0);
    EXPECT_TRUE(differential->isVisible());
    EXPECT_TRUE(differential->isChecked());
    const int current = 2;
    page.set_parameter_value(&current, 0);
    EXPECT_FALSE(differential->isVisible());
    EXPECT_EQ(picture->styleSheet(), "border-image: url(:/lock_in/icon/lock_in/8_2.png);");
    EXPECT_EQ(range->currentText(), "1 mA");
    const int single_ended = 0;
    page.set_parameter_value(&single_ended, 0);
    EXPECT_TRUE(differential->isVisible());
    EXPECT_FALSE(differential->isChecked());
    EXPECT_EQ(picture->styleSheet(), "border-image: url(:/lock_in/icon/lock_in/8.png);");
    EXPECT_EQ(range->currentText(), "1 V");

    // The switch only shows the source.
    QSignalSpy commands(&page, &parameter_panel::command_signal);
    differential->click();
    EXPECT_EQ(commands.count(), 0);
}

// The demodulator view's page follows the viewed demodulator's signal
// source: "Sigin2" moves it to the second input (the read-back reports it,
// so the window sets that input's values at once), an AUX input hides the
// input and names the source.
TEST_F(signal_input, the_demodulator_view_follows_the_demodulator_source)
{
    signal_in_process page(nullptr, fixture.signal_input_page(true), 0, true);
    page.show();
    QSignalSpy commands(&page, &parameter_panel::command_signal);
    QLabel *title = child<QLabel>(&page, "signal_inputs_signal_in_page_frame_label");

    const int sigin2 = 1;
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(page.readback_parameter_value(&sigin2, 1));
    EXPECT_TRUE(page.readback_parameter_value(&sigin2, 1));
    EXPECT_EQ(page.channel(), 1);
    EXPECT_EQ(title->text(), "Signal 2");
    child<QPushButton>(&page, page_names.ground)->click();
    EXPECT_EQ(sent(commands), QStringList{"IGND2,1"});

    const int aux_input = 4;
    report_six_times(page, aux_input, 1);
    EXPECT_FALSE(child<QWidget>(&page, "signal_in_signal_in_page_frame")->isVisible());
    EXPECT_FALSE(child<QWidget>(&page, "signal_in_layout_widget")->isVisible());
    EXPECT_TRUE(child<QWidget>(&page, "demod_signal_widget")->isVisible());
    EXPECT_EQ(child<QLabel>(&page, "demod_signal_name_label")->text(), "Auxin1");
    EXPECT_EQ(page.channel(), 1);

    const int sigin1 = 0;
    report_six_times(page, sigin1, 1);
    EXPECT_EQ(page.channel(), 0);
    EXPECT_EQ(title->text(), "Signal 1");
    EXPECT_TRUE(child<QWidget>(&page, "signal_in_signal_in_page_frame")->isVisible());
    EXPECT_FALSE(child<QWidget>(&page, "demod_signal_widget")->isVisible());
}

// The source goes before the range, whose index the instrument reads in its
// source's list: five current ranges, six voltage ranges.
TEST_F(signal_input, a_loaded_page_sets_the_source_before_the_range_it_checks_against_it)
{
    struct {
        const char *source; // "" for none: the shown source counts
        const char *range;
        const char *sent;
    } const cases[] = {
        {"2", "4", "ISRC2;IRNG4;"},
        {"2", "5", "ISRC2;"},
        {"0", "5", "ISRC0;IRNG5;"},
        {"", "5", "IRNG5;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.range);
        signal_in_list panel(nullptr, fixture.signal_input_rows(), 0, false);
        QSignalSpy commands(&panel, &parameter_panel::command_signal);
        QMap<QString, QString> page{{"input_range", c.range}};
        if (*c.source)
            page.insert("input_source", c.source);
        const int logged = working_dir.log_text().count(QLatin1Char('\n'));
        panel.apply_page_settings(page, 0);
        EXPECT_EQ(sent(commands), QStringList{c.sent});
        // A refused range is logged.
        const bool refused = !QString::fromLatin1(c.sent).contains("IRNG");
        EXPECT_EQ(working_dir.log_text().count(QLatin1Char('\n')) - logged, refused ? 1 : 0);
    }
}

// An "empty" option keeps its place: the combobox leaves it out, the other
// options keep the instrument's indexes, and a report of it is passed over.
TEST_F(signal_input, placeholder_sources_keep_the_instrument_indexes)
{
    signal_in_list::panel_description description = fixture.signal_input_rows();
    description.entries[0].description.values = {{"Voltage SE", "empty", "Current"}};
    signal_in_list panel(nullptr, description, 0, false);
    QComboBox *source = child<QComboBox>(&panel, list_names.source);
    EXPECT_EQ(source->count(), 2);
    QSignalSpy commands(&panel, &parameter_panel::command_signal);
    choose(source, "Current");
    EXPECT_EQ(sent(commands), QStringList{"ISRC2"});
    report_six_times(panel, 2, 0);
    EXPECT_EQ(child<QComboBox>(&panel, list_names.range)->currentText(), "10 mA");
    report_six_times(panel, 1, 0);
    EXPECT_EQ(source->currentText(), "Current");
}

} // namespace
