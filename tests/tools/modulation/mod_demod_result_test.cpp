// The result read-out: the mode and its label, note and unit, the
// read-back filter and the value formats.

#include "tests/tools/modulation/modulation_fixture.h"
#include "tools/modulation/mod_demod_result.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace {

namespace fixture = modulation_fixture;
using result_type = mod_demod_result;

// Drives one result panel through its setters and slots and checks the texts its widgets then
// show. set_parameter_value and modem_mode_display_set_slot show a change at once, while
// readback_parameter_value holds a change back until the sixth differing report in a row, so the
// tests count their calls exactly. Each test builds its own read_out, because the shown mode, the
// held values and the report counts live in the panel.
struct read_out {
    read_out() :
        panel(nullptr, fixture::results(), 0)
    {}
    QString label() const { return panel.findChild<QLabel *>("modulate_amplitude_label")->text(); }
    QLineEdit *value() const { return panel.findChild<QLineEdit *>("modulate_amplitude_value_edit"); }
    QLineEdit *carrier() const { return panel.findChild<QLineEdit *>("carrier_amplitude_value_edit"); }
    result_type panel;
};

TEST(mod_demod_result, starts_at_zero_and_shows_a_new_mode_on_its_sixth_report)
{
    read_out r;
    EXPECT_EQ(r.carrier()->text(), "0.000V");
    EXPECT_EQ(r.value()->text(), "0.000V");
    EXPECT_EQ(r.label(), "Modulate Freq Devation");
    // The set value shows at once but still in volts. The unit comes with the mode, and the held
    // 2.5 is then formatted again as 2.500Hz without being set a second time.
    r.panel.set_parameter_value(2.5, result_type::modulation_kind);
    for (int report = 0; report < 5; ++report)
        r.panel.readback_parameter_value(1, result_type::mode_kind);
    EXPECT_EQ(r.value()->text(), "2.500V");
    r.panel.readback_parameter_value(1, result_type::mode_kind);
    EXPECT_EQ(r.label(), "Modulate Frequency Deviation");
    EXPECT_EQ(r.value()->text(), "2.500Hz");
    EXPECT_TRUE(r.value()->toolTip().contains(QStringLiteral("解调得到的调制信号的频率偏差值。")));
}

TEST(mod_demod_result, another_panels_mode_relabels_at_once_in_the_new_unit)
{
    read_out r;
    r.panel.set_parameter_value(12.5, result_type::modulation_kind);
    r.panel.modem_mode_display_set_slot(2);
    EXPECT_EQ(r.label(), "Modulate Phase Deviation");
    EXPECT_EQ(r.value()->text(), "+12.50°");
    r.panel.set_parameter_value(0.0012, result_type::carrier_kind);
    EXPECT_EQ(r.carrier()->text(), "1.200mV");
    // A mode outside AM, FM and PM is held and changes nothing shown.
    r.panel.modem_mode_display_set_slot(7);
    EXPECT_EQ(r.label(), "Modulate Phase Deviation");
    EXPECT_EQ(r.value()->text(), "+12.50°");
}

TEST(mod_demod_result, only_six_reports_in_a_row_that_differ_change_a_value)
{
    read_out r;
    // Even reports bring 0.5 and odd ones 0.0, which is the value already shown. Each 0.0 ends the
    // run of differing reports, so the count never gets past one in twelve calls.
    for (int report = 0; report < 12; ++report)
        r.panel.readback_parameter_value(report % 2 ? 0.0 : 0.5, result_type::carrier_kind);
    EXPECT_EQ(r.carrier()->text(), "0.000V");
    // Differing among themselves, the sixth is shown.
    for (int report = 1; report <= 6; ++report)
        r.panel.readback_parameter_value(report * 0.1, result_type::carrier_kind);
    EXPECT_EQ(r.carrier()->text(), "600.000mV");

    // Counts restart when the read-out follows another channel.
    for (int report = 0; report < 5; ++report)
        r.panel.readback_parameter_value(0.05, result_type::carrier_kind);
    // Five reports are counted at this point. The switch drops them, so the next call is the first
    // of a new run and not the sixth.
    r.panel.set_channel(1);
    r.panel.readback_parameter_value(0.05, result_type::carrier_kind);
    EXPECT_EQ(r.carrier()->text(), "600.000mV");
}

} // namespace
