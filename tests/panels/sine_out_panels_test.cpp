// The sine-output panel and page: amplitude and offset shown at the load
// (halved at 50 ohm) but kept and sent as the instrument's values, the load
// choice that only the window keeps, the switch commands with the modulation
// switched off, the source list that hides the values, a loaded page, and
// the page's pictures and icon switches.

#include "panels/sine_out_list.h"
#include "panels/sine_out_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

class sine_output : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.parsed);
        ASSERT_TRUE(working_dir.valid());
    }

    // The first output with its switch on, so its values can be typed.
    std::unique_ptr<sine_out_list> switched_on(const sine_out_list::panel_description &description,
                                               bool indexed = false)
    {
        auto panel = std::make_unique<sine_out_list>(nullptr, description, 0, indexed);
        const int on = 1;
        panel->set_parameter_value(&on, 2);
        return panel;
    }

    fixture_panels fixture{"zi2012_capability.json"};
    scratch_working_dir working_dir;
};

TEST_F(sine_output, a_new_panel_shows_the_output_off_at_50_ohm)
{
    sine_out_list panel(nullptr, fixture.sine_output(1), 1, false);
    panel.show();
    EXPECT_EQ(child<QLabel>(&panel, "sine_out_sign_label")->text(), "Sine Out 2");
    for (const char *checked : {"sine_mode_off_button", "ttl_mode_off_button", "sine_switch_off_button",
                                "sine_out_low_impedance_all_list_page_button"})
        EXPECT_TRUE(child<QPushButton>(&panel, checked)->isChecked()) << checked;
    // An output that is off has no values to show.
    EXPECT_FALSE(child<QWidget>(&panel, "output_value_widget")->isVisible());
    EXPECT_EQ(child<QLineEdit>(&panel, "sine_out_voltage_value_edit")->text(), "0.000V");
    EXPECT_EQ(child<QLineEdit>(&panel, "sine_out_phase_value_edit")->text(), "+0.00°");
}

// Typed at 50 ohm, 1 V is the level at the load: the instrument's value is
// 2 V, which is kept and sent; a new load only changes what is shown.
TEST_F(sine_output, the_amplitude_at_50_ohm_is_typed_at_the_load_and_sent_doubled)
{
    auto panel = switched_on(fixture.sine_output(0));
    panel->show();
    QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
    QSignalSpy loads(panel.get(), &sine_out_panel::impedance_signal);
    QLineEdit *voltage = child<QLineEdit>(panel.get(), "sine_out_voltage_value_edit");

    type_and_return(voltage, "1 V");
    EXPECT_EQ(voltage->text(), "1.000V");
    // Focusing the edit and leaving it sends nothing and halves nothing.
    voltage->setFocus();
    voltage->clearFocus();
    // Typing the shown value again is no change.
    type_and_return(voltage, "1.000V");
    EXPECT_EQ(sent(commands), QStringList{"SLVL2"});

    child<QPushButton>(panel.get(), "sine_out_high_impedance_all_list_page_button")->click();
    EXPECT_EQ(voltage->text(), "2.000V");
    child<QPushButton>(panel.get(), "sine_out_low_impedance_all_list_page_button")->click();
    EXPECT_EQ(voltage->text(), "1.000V");
    ASSERT_EQ(loads.count(), 2);
    EXPECT_EQ(loads.at(0).at(0).toInt(), 1);
    EXPECT_EQ(loads.at(1).at(0).toInt(), 0);
    EXPECT_EQ(commands.count(), 1);

    // At a high impedance the typed value is the instrument's.
    const int high_impedance = 1;
    panel->set_parameter_value(&high_impedance, 8);
    type_and_return(voltage, "3");
    EXPECT_EQ(sent(commands).last(), "SLVL3");
}

// The range belongs to the instrument's value: at 50 ohm with a maximum of
// 2 V, 1.5 V typed at the load is 3 V, clamped to 2 V and shown as 1 V.
TEST_F(sine_output, the_doubled_value_is_clamped_to_the_range)
{
    sine_out_list::panel_description description = fixture.sine_output(0);
    description.entries[4].description.max = 2;
    description.entries[5].description.min = -1;
    auto panel = switched_on(description);
    QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
    type_and_return(child<QLineEdit>(panel.get(), "sine_out_voltage_value_edit"), "1.5V");
    type_and_return(child<QLineEdit>(panel.get(), "sine_out_offset_value_edit"), "-700mV");
    EXPECT_EQ(sent(commands), (QStringList{"SLVL2", "SOFF-1"}));
    EXPECT_EQ(child<QLineEdit>(panel.get(), "sine_out_voltage_value_edit")->text(), "1.000V");
    EXPECT_EQ(child<QLineEdit>(panel.get(), "sine_out_offset_value_edit")->text(), "-500.000mV");
}

// Switching the output off also switches its modulation off; the channel is
// in the commands on the indexed models.
TEST_F(sine_output, every_control_sends_its_command)
{
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        auto panel = switched_on(fixture.sine_output(0), indexed);
        QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
        child<QPushButton>(panel.get(), "sine_mode_on_button")->click();
        child<QPushButton>(panel.get(), "ttl_mode_on_button")->click();
        child<QPushButton>(panel.get(), "ttl_mode_on_button")->click();
        choose(child<QComboBox>(panel.get(), "sine_out_source_combobox"), "Osc2");
        type_and_return(child<QLineEdit>(panel.get(), "sine_out_phase_value_edit"), "45");
        type_and_return(child<QLineEdit>(panel.get(), "ttl_out_phase_value_edit"), "-200");
        type_and_return(child<QLineEdit>(panel.get(), "sine_out_offset_value_edit"), "0.25");
        child<QPushButton>(panel.get(), "sine_switch_off_button")->click();
        EXPECT_FALSE(child<QWidget>(panel.get(), "output_value_widget")->isVisibleTo(panel.get()));
        child<QPushButton>(panel.get(), "sine_switch_on_button")->click();
        EXPECT_TRUE(child<QWidget>(panel.get(), "output_value_widget")->isVisibleTo(panel.get()));
        child<QPushButton>(panel.get(), "sine_mode_off_button")->click();
        const QStringList expected =
            indexed ? QStringList{"SADD1,1", "STTL1,1", "STTL1,1", "SSRC1,1", "SPHS1,45", "TPHS1,-180", "SOFF1,0.5",
                                  "SIGO1,0;SMOD1,0", "SIGO1,1", "SADD1,0"}
                    : QStringList{"SADD1", "STTL1", "STTL1", "SSRC1", "SPHS45", "TPHS-180", "SOFF0.5",
                                  "SIGO0;SMOD0", "SIGO1", "SADD0"};
        EXPECT_EQ(sent(commands), expected);
        EXPECT_TRUE(child<QPushButton>(panel.get(), "ttl_mode_on_button")->isChecked());
        EXPECT_FALSE(child<QPushButton>(panel.get(), "ttl_mode_off_button")->isChecked());
    }
}

// A list of three sources starts with "off": it feeds no levels.
TEST_F(sine_output, the_first_of_three_sources_hides_the_values)
{
    for (const bool ttl : {true, false}) {
        SCOPED_TRACE(ttl);
        sine_out_list::panel_description description = fixture.sine_output(0);
        description.entries[3].description.values = {{"Off", "Osc1", "Osc2"}};
        description.entries[7].flag = ttl;
        auto panel = switched_on(description);
        panel->show();
        const char *const strips[] = {"voltage_widget", "offset_widget", "phase_widget", "impedance_widget"};
        for (const char *strip : strips)
            EXPECT_FALSE(child<QWidget>(panel.get(), strip)->isVisible()) << strip;
        EXPECT_FALSE(child<QWidget>(panel.get(), "ttl_phase_widget")->isVisible());
        choose(child<QComboBox>(panel.get(), "sine_out_source_combobox"), "Osc2");
        for (const char *strip : strips)
            EXPECT_TRUE(child<QWidget>(panel.get(), strip)->isVisible()) << strip;
        EXPECT_EQ(child<QWidget>(panel.get(), "ttl_phase_widget")->isVisible(), ttl);
    }
    // Two sources hide nothing.
    auto two = switched_on(fixture.sine_output(0));
    two->show();
    EXPECT_TRUE(child<QWidget>(two.get(), "voltage_widget")->isVisible());
}

// The load goes to the window at once, before the page's commands, which
// carry the stored values as they are.
TEST_F(sine_output, a_loaded_page_gives_the_load_first_and_the_values_unconverted)
{
    sine_out_list panel(nullptr, fixture.sine_output(0), 0, true);
    QStringList events;
    QObject::connect(&panel, &sine_out_panel::impedance_signal,
                     [&events](int load) { events << QStringLiteral("load %1").arg(load); });
    QObject::connect(&panel, &parameter_panel::command_signal, [&events](const QString &text) { events << text; });
    panel.apply_page_settings({{"sine_voltage", "2"}, {"sine_impedance", "0"}, {"sine_switch", "0"}}, 0);
    panel.apply_page_settings({{"sine_impedance", "1"}}, 0);
    panel.apply_page_settings({{"sine_impedance", "7"}}, 0);
    EXPECT_EQ(events, (QStringList{"load 0", "SIGO1,0;SLVL1,2;", "load 1"}));
    EXPECT_TRUE(working_dir.log_text().contains("sine_impedance")) << working_dir.log_text().toStdString();
}

// The page's picture shows the add-in input and the TTL branch only where
// the output has them, and so do its controls.
TEST_F(sine_output, the_page_pictures_its_add_in_and_ttl_options)
{
    struct {
        bool add_in;
        bool ttl;
        const char *picture;
    } const cases[] = {
        {true, true, "10.png"},
        {true, false, "10_2.png"},
        {false, false, "10_3.png"},
        {false, true, "10_4.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        sine_out_list::panel_description description = fixture.sine_output(0);
        description.entries[0].flag = c.add_in;
        description.entries[1].flag = c.ttl;
        description.entries[7].flag = c.ttl;
        sine_out_process page(nullptr, description, 0, false);
        page.show();
        EXPECT_EQ(child<QWidget>(&page, "signal_out_layout_widget")->styleSheet(),
                  QStringLiteral("border-image: url(:/lock_in/icon/lock_in/%1);").arg(c.picture));
        EXPECT_EQ(child<QWidget>(&page, "sine_out_add_button")->isVisible(), c.add_in);
        EXPECT_EQ(child<QWidget>(&page, "sine_out_add_label")->isVisible(), c.add_in);
        for (const char *name : {"ttl_mode_button", "ttl_out_phase_value_edit", "ttl_out_phase_value_label",
                                 "ttl_out_enable_signal_out_page_label", "ttl_out_signal_out_page_frame_label"})
            EXPECT_EQ(child<QWidget>(&page, name)->isVisible(), c.ttl) << name;
    }
}

// Where the sources hold "OFF", the page's switch chooses the source; without
// it the switch sends SIGO. Switching off always switches the modulation off.
TEST_F(sine_output, the_page_switch_chooses_the_source_where_the_sources_hold_off)
{
    sine_out_list::panel_description with_off = fixture.sine_output(0);
    with_off.entries[3].description.values = {{"OFF", "Osc1", "Osc2"}};
    sine_out_process page(nullptr, with_off, 0, false);
    QPushButton *sine_switch = child<QPushButton>(&page, "sine_switch_button");
    QComboBox *source = child<QComboBox>(&page, "sine_out_source_combobox");
    QSignalSpy commands(&page, &parameter_panel::command_signal);
    EXPECT_FALSE(sine_switch->isChecked());
    sine_switch->click();
    EXPECT_EQ(source->currentText(), "Osc1");
    sine_switch->click();
    EXPECT_EQ(source->currentText(), "OFF");
    EXPECT_FALSE(sine_switch->isChecked());
    choose(source, "Osc2");
    EXPECT_TRUE(sine_switch->isChecked());
    EXPECT_EQ(sent(commands), (QStringList{"SSRC1", "SSRC0;SMOD0", "SSRC2"}));

    sine_out_process plain(nullptr, fixture.sine_output(0), 0, true);
    QSignalSpy plain_commands(&plain, &parameter_panel::command_signal);
    child<QPushButton>(&plain, "sine_switch_button")->click();
    child<QPushButton>(&plain, "sine_switch_button")->click();
    EXPECT_EQ(sent(plain_commands), (QStringList{"SIGO1,1", "SIGO1,0;SMOD1,0"}));
}

// The add-in switch takes its new state from the shown value and shows it,
// so its icon, its checked state and the command agree, as the TTL switch
// does; a state the instrument refuses is undone by the read-back.
TEST_F(sine_output, the_page_switches_show_what_they_send)
{
    sine_out_process page(nullptr, fixture.sine_output(0), 0, false);
    QSignalSpy commands(&page, &parameter_panel::command_signal);
    QPushButton *add_in = child<QPushButton>(&page, "sine_out_add_button");
    QPushButton *ttl = child<QPushButton>(&page, "ttl_mode_button");
    const auto shows = [](QPushButton *button, const char *icon) {
        return button->icon().pixmap(25, 25).toImage() == QIcon(QString::fromLatin1(icon)).pixmap(25, 25).toImage();
    };
    const char *const add_on = ":/lock_in/icon/lock_in/switch_on_2.png";
    const char *const add_off = ":/lock_in/icon/lock_in/switch_off_2.png";
    EXPECT_TRUE(shows(add_in, add_off));

    add_in->click();
    EXPECT_TRUE(add_in->isChecked());
    EXPECT_TRUE(shows(add_in, add_on));
    ttl->click();
    EXPECT_TRUE(ttl->isChecked());
    EXPECT_TRUE(shows(ttl, ":/lock_in/icon/lock_in/switch_on.png"));
    // The instrument keeps the add-in off.
    report_six_times(page, 0, 0);
    EXPECT_FALSE(add_in->isChecked());
    EXPECT_TRUE(shows(add_in, add_off));
    add_in->click();
    report_six_times(page, 1, 0);
    add_in->click();
    EXPECT_FALSE(add_in->isChecked());
    EXPECT_TRUE(shows(add_in, add_off));
    EXPECT_EQ(sent(commands), (QStringList{"SADD1", "STTL1", "SADD1", "SADD0"}));
}

// An output without switch options is always on: its switch starts on, the
// read-back passes it over, and only an immediate set changes it. Without
// add-in or TTL options their reports change nothing.
TEST_F(sine_output, the_page_passes_over_reports_of_switches_the_output_lacks)
{
    sine_out_list::panel_description description = fixture.sine_output(0);
    for (const int absent : {0, 1, 2, 7})
        description.entries[absent].flag = false;
    sine_out_process page(nullptr, description, 0, false);
    QPushButton *sine_switch = child<QPushButton>(&page, "sine_switch_button");
    EXPECT_TRUE(sine_switch->isChecked());
    for (const unsigned kind : {0u, 1u, 2u})
        report_six_times(page, 0, kind);
    EXPECT_TRUE(sine_switch->isChecked());
    EXPECT_FALSE(child<QPushButton>(&page, "sine_out_add_button")->isChecked());
    const int off = 0;
    page.set_parameter_value(&off, 2);
    EXPECT_FALSE(sine_switch->isChecked());

    // With "OFF" among the sources the first source shows the switch off,
    // while the switch value stays on.
    description.entries[3].description.values = {{"OFF", "Osc1"}};
    sine_out_process with_off(nullptr, description, 0, false);
    EXPECT_FALSE(child<QPushButton>(&with_off, "sine_switch_button")->isChecked());
    QSignalSpy commands(&with_off, &parameter_panel::command_signal);
    child<QPushButton>(&with_off, "sine_switch_button")->click();
    EXPECT_EQ(sent(commands), QStringList{"SSRC1"});
}

TEST_F(sine_output, panel_and_page_of_one_output_count_apart)
{
    sine_out_list panel(nullptr, fixture.sine_output(0), 0, false);
    sine_out_process page(nullptr, fixture.sine_output(0), 0, false);
    const double phase = 90;
    for (int report = 1; report <= 3; ++report) {
        panel.readback_parameter_value(&phase, 6);
        page.readback_parameter_value(&phase, 6);
    }
    for (int report = 4; report <= 6; ++report)
        panel.readback_parameter_value(&phase, 6);
    EXPECT_EQ(child<QLineEdit>(&panel, "sine_out_phase_value_edit")->text(), "+90.00°");
    EXPECT_EQ(child<QLineEdit>(&page, "sine_out_phase_value_edit")->text(), "+0.00°");
}

} // namespace
