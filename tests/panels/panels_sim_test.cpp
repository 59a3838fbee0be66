// End to end: the application connects to the simulated DA2011, panels built
// from the description it read send their commands through the lock-in
// window, and follow what the instrument reports into the parameter store.

#include "lockin/lock_in_interface_app.h"
#include "panels/demodulator_list.h"
#include "panels/equation_process.h"
#include "panels/ref_in_list.h"
#include "panels/sample_rate_list.h"
#include "panels/signal_in_list.h"
#include "panels/sine_out_list.h"
#include "shell/instrument_type_widget.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/device_state_store.h"
#include "model/instrument_model_table.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int instrument_wait_ms = watchdog_ms;
// The window's refresh offers a stored value this often before it shows.
constexpr int reports_to_show = 6;

class panels_sim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
        window = main_window_listing(da2011.pty_path);
        window->show();
        ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
        auto *upper = upper_pane(*window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() > 0; }, connect_wait_ms));
        lock_in = qobject_cast<lock_in_interface_app *>(upper->widget(0));
        ASSERT_NE(lock_in, nullptr);
        connected = std::make_unique<fixture_panels>(instrument_description_copy(instrument_description_instance()));
        ASSERT_TRUE(connected->parsed);
        // The window's settings page, loaded on the connect, goes out at its
        // tick, which may come after the connect's end, and would put back
        // what a test sets before it; the sine output's part (TPHS) ends it.
        ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("TPHS"), instrument_wait_ms));
    }

    // The stored value of a demodulator (or input, output), as the window's
    // refresh reads it.
    template <typename value_type>
    value_type stored(int code, int demodulator) const
    {
        value_type value{};
        device_state_store_instance().get_lock_in_parameter(&value, code, demodulator, 0);
        return value;
    }

    // Six refreshes of the window offering a stored value to a panel.
    template <typename value_type>
    void refresh(parameter_panel &panel, unsigned kind, int code, int index) const
    {
        for (int report = 1; report <= reports_to_show; ++report) {
            const value_type value = stored<value_type>(code, index);
            panel.readback_parameter_value(&value, kind);
        }
    }

    void forward(parameter_panel &panel) const
    {
        QObject::connect(&panel, &parameter_panel::command_signal, lock_in,
                         &lock_in_display_hs_manager::config_command_slot);
    }

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    lock_in_interface_app *lock_in = nullptr;
    std::unique_ptr<fixture_panels> connected;
};

TEST_F(panels_sim, rows_send_through_the_window_and_show_what_the_instrument_keeps)
{
    demodulator_list rows(nullptr, connected->demodulator_rows(), connected->model(), false);
    EXPECT_EQ(rows.channel_count(), 8);
    QObject::connect(&rows, &parameter_panel::command_signal, lock_in, &lock_in_display_hs_manager::config_command_slot);
    QLineEdit *phase = rows.findChild<QLineEdit *>(QStringLiteral("demod_phase_edit_3"));
    QLineEdit *harmonic = rows.findChild<QLineEdit *>(QStringLiteral("demod_harmonic_edit_3"));

    type_and_return(phase, "45");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("PHAS3,45"), instrument_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored<double>(cfg_lock_in_demod_phase, 2) == 45; }, instrument_wait_ms));

    // The description allows harmonic 5000; the instrument refuses it and
    // keeps 1, which the panel shows again after six reports.
    type_and_return(harmonic, "5000");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HARM3,5000"), instrument_wait_ms));
    EXPECT_EQ(harmonic->text(), "5000");
    // The phase the instrument keeps is the one shown: reports change nothing.
    for (int report = 1; report <= reports_to_show; ++report) {
        const int kept_harmonic = stored<int32_t>(cfg_lock_in_demod_harmonic, 2);
        const double kept_phase = stored<double>(cfg_lock_in_demod_phase, 2);
        rows.readback_parameter_value(&kept_harmonic, 2, 2);
        rows.readback_parameter_value(&kept_phase, 4, 2);
    }
    EXPECT_EQ(harmonic->text(), "1");
    EXPECT_EQ(phase->text(), "+45.00°");
}

// Reference source 5 selects combination 3; the page of combination 3 sets it
// and the demodulator runs at the combined frequency.
TEST_F(panels_sim, a_demodulator_follows_the_combination_its_reference_source_selects)
{
    demodulator_list rows(nullptr, connected->demodulator_rows(), connected->model(), false);
    equation_process combination(nullptr, connected->equation_page(), 0);
    for (parameter_panel *panel : {static_cast<parameter_panel *>(&rows), static_cast<parameter_panel *>(&combination)})
        QObject::connect(panel, &parameter_panel::command_signal, lock_in,
                         &lock_in_display_hs_manager::config_command_slot);

    auto *reference = rows.findChild<QComboBox *>(QStringLiteral("demod_reference_source_combobox_2"));
    reference->setCurrentIndex(reference->findText(QStringLiteral("FreqComb3")));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("DMOD2,5"), instrument_wait_ms));
    // The window's settings page is at the instrument; Osc1 runs at 1 kHz again.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply FREQ1,1000")));
    combination.set_channel(5 - 3);
    type_and_return(combination.findChild<QLineEdit *>(QStringLiteral("f1_order_edit")), "3");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("FCMB3,3,0,0,0"), instrument_wait_ms));

    // Three times Osc1's 1 kHz.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored<double>(cfg_lock_in_demod_freq_in_use, 1) == 3000; },
                                instrument_wait_ms));
    for (int report = 1; report <= reports_to_show; ++report) {
        const double in_use = stored<double>(cfg_lock_in_demod_freq_in_use, 1);
        rows.readback_parameter_value(&in_use, 3, 1);
    }
    EXPECT_EQ(rows.findChild<QLineEdit *>(QStringLiteral("demod_frequency_edit_2"))->text(), "3.000kHz");
    EXPECT_FALSE(rows.findChild<QLineEdit *>(QStringLiteral("demod_harmonic_edit_2"))->isEnabled());
}

// The input, reference, trigger and output panels of the connected DA2011:
// what they send reaches the instrument, and what it keeps comes back.
TEST_F(panels_sim, input_reference_trigger_and_output_panels_reach_the_instrument)
{
    const instrument_model_t &model = instrument_model_of(connected->model());
    signal_in_list input(nullptr, connected->signal_input_rows(), 0, model.inputs_indexed);
    ref_in_list reference(nullptr, connected->reference_input(), 1, true);
    sample_rate_list trigger(nullptr, connected->trigger_rows());
    sine_out_list output(nullptr, connected->sine_output(0), 0, model.outputs_indexed);
    for (parameter_panel *panel : std::initializer_list<parameter_panel *>{&input, &reference, &trigger, &output})
        forward(*panel);

    input.findChild<QPushButton *>(QStringLiteral("ground_all_list_page_button"))->click();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("IGND1"), instrument_wait_ms));
    auto *source = input.findChild<QComboBox *>(QStringLiteral("input_source_all_list_page_combobox"));
    source->setCurrentIndex(source->findText(QStringLiteral("Current")));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("ISRC2"), instrument_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored<int32_t>(cfg_lock_in_input_source, 0) == 2; },
                                instrument_wait_ms));
    refresh<int32_t>(input, 0, cfg_lock_in_input_source, 0);
    EXPECT_EQ(input.findChild<QComboBox *>(QStringLiteral("input_range_all_list_page_combobox"))->currentText(),
              "10 mA");

    reference.findChild<QPushButton *>(QStringLiteral("ref_high_impedance_all_list_page_button"))->click();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("REFZ2,1"), instrument_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored<int32_t>(cfg_lock_in_ref_impedance, 1) == 1; },
                                instrument_wait_ms));

    // The description's clock is 1 MHz: 2 kSa/s is the divider 500.
    type_and_return(trigger.findChild<QLineEdit *>(QStringLiteral("trigger_rate_edit_1")), "2ks");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTSI500"), instrument_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored<int32_t>(cfg_lock_in_trigger_rate_divider, 0) == 500; },
                                instrument_wait_ms));

    // 1 V at the 50 ohm load is 2 V of the instrument; the value it keeps
    // shows as typed, not halved again.
    output.findChild<QPushButton *>(QStringLiteral("sine_switch_on_button"))->click();
    QLineEdit *voltage = output.findChild<QLineEdit *>(QStringLiteral("sine_out_voltage_value_edit"));
    type_and_return(voltage, "1 V");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL2"), instrument_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored<double>(cfg_lock_in_sine_voltage, 0) == 2; },
                                instrument_wait_ms));
    refresh<double>(output, 4, cfg_lock_in_sine_voltage, 0);
    EXPECT_EQ(voltage->text(), "1.000V");
}

} // namespace
