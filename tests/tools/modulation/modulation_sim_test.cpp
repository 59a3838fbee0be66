// End to end on the wire: the command texts the modulation panels send for a
// user's session, joined and ended as the link controller writes them, are
// accepted by the simulated DA2011 one line at a time.

#include "tests/sim/sim_test_link.h"
#include "tests/sim/sim_test_peer.h"
#include "tests/tools/modulation/modulation_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace fixture = modulation_fixture;

// Finds a child at any depth by its exact object name and type. The result is null when either
// doesn't match, and the callers use it without a check, so the names here must follow the
// panels'.
template <typename widget_type> widget_type *child(QWidget &panel, const char *name)
{
    return panel.findChild<widget_type *>(QString::fromLatin1(name));
}

TEST(modulation_sim, every_text_of_a_session_is_accepted_by_the_instrument)
{
    // Declared before the panels, so it outlives them: the recording lambda holds a reference to
    // it and stays connected until each panel is destroyed. The texts of all panels land here in
    // the order they are sent.
    QStringList texts;
    const auto record = [&texts](const QString &text) { texts << text; };

    mod_list list(nullptr, fixture::channel_list(), 0, false);
    mod_demod_process side_bands(nullptr, fixture::side_band_page(), 0);
    demod_list rows(nullptr, fixture::demod_rows(), 0, true);
    mod_pm_demod_process pm(nullptr, fixture::pm_rows(), 0);
    generation_list generation(nullptr, fixture::generation_rows(), 0, false);
    mod_generation_process generation_page(nullptr, fixture::generation_page(), 0, false);
    QObject::connect(&list, &mod_list::command_signal, record);
    QObject::connect(&side_bands, &mod_demod_process::command_signal, record);
    QObject::connect(&rows, &demod_list::command_signal, record);
    QObject::connect(&pm, &mod_pm_demod_process::command_signal, record);
    QObject::connect(&generation, &generation_list::command_signal, record);
    QObject::connect(&generation_page, &mod_generation_process::command_signal, record);
    // Not recorded but passed on: what the list reports about its mode reaches the demodulator
    // rows directly, so the steps on the list can already change the rows before they are used
    // below.
    QObject::connect(&list, &mod_list::modem_mode_demod_cfg_signal, &rows, &demod_list::modem_demod_configure_slot);

    // Side-band analysis of CH-1 with a manual upper side band, then PM on CH-2.
    list.modem_cfg_sync_slot(0, 1, 1500, 2, 1, 1000.5, -1);
    child<QPushButton>(list, "mod_enable_button")->click();
    child<QComboBox>(list, "carrier_source_combobox")->setCurrentIndex(2);
    list.set_channel(1);
    list.set_parameter_value(1, mod_list::enable_kind);
    child<QComboBox>(list, "mod_mode_combobox")->setCurrentIndex(2);
    // Index 2 is Manual in the fixture's list Osc1, Osc2, Manual. It is chosen before the
    // frequency is typed, and 12.5 kHz lies within the fixture's manual range of 0 to 5 MHz.
    child<QComboBox>(list, "carrier_source_combobox")->setCurrentIndex(2);
    fixture::type_and_return(child<QLineEdit>(list, "carrier_frequency_edit"), "12.5 kHz");

    side_bands.set_parameter_value(1, mod_demod_process::enable_kind);
    side_bands.modem_cfg_sync_slot(0, 1, 0, 3, 1, 0, -1);
    fixture::type_and_return(child<QLineEdit>(side_bands, "carrier_order_edit"), "2");
    fixture::type_and_return(child<QLineEdit>(side_bands, "mod_lower_order_edit"), "3");
    fixture::type_and_return(child<QLineEdit>(side_bands, "mod_upper_frequency_edit"), "2 kHz");

    rows.set_parameter_value(100, demod_row_engine::frequency_kind, 0);
    rows.modem_demod_configure_slot(2);
    // The typed values stay inside the fixture's ranges, here -180 to 180 for the phase and 1 us
    // to 3000 s for the time constant, so that the session is made of plain accepted entries.
    fixture::type_and_return(child<QLineEdit>(rows, "demod_phase_edit_2"), "-45");
    fixture::type_and_return(child<QLineEdit>(rows, "demod_time_const_value_edit_3"), "30 ms");
    child<QPushButton>(rows, "demod_phase_button_all")->click();
    child<QPushButton>(rows, "demod_sync_button_1")->click();
    fixture::type_and_return(child<QLineEdit>(pm, "demod_harmonic_edit_2"), "3");
    child<QPushButton>(pm, "demod_filter_button_1")->click();

    child<QPushButton>(generation, "generation_enable_button")->click();
    // Index 1 is FM and has to come before the depth is typed: 12 kHz fits the FM deviation of 0
    // to 2.5 MHz, while the AM depth ends at 1.
    child<QComboBox>(generation, "mod_mode_combobox")->setCurrentIndex(1);
    fixture::type_and_return(child<QLineEdit>(generation, "sine_out_voltage_value_edit"), "0.25 V");
    fixture::type_and_return(child<QLineEdit>(generation, "modulator_depth_edit"), "12 kHz");
    child<QComboBox>(generation, "modulator_freq_source_combobox")->setCurrentIndex(2);
    generation.apply_page_settings({{"gen_enable", "1"}, {"mod_am_dev", "0.3"}, {"mod_frequency", "2500"}}, 0);
    generation_page.modem_mode_display_set_slot(0);
    fixture::type_and_return(child<QLineEdit>(generation_page, "modulator_depth_edit"), "40");
    fixture::type_and_return(child<QLineEdit>(generation_page, "sine_out_phase_value_edit"), "30");
    child<QComboBox>(generation_page, "carrier_freq_source_combobox")->setCurrentIndex(1);

    // Checked before anything goes on the wire. The loop below only judges texts that were
    // recorded, so a control that sends nothing would otherwise go unnoticed. Adding or removing a
    // step above means adjusting this number; the message lists the recorded texts.
    ASSERT_EQ(texts.size(), 26) << texts.join(QLatin1Char('\n')).toStdString();

    sim_test_peer da2011;
    sim_test_link link;
    // The peer starts first because the link needs the port it listens on.
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    ASSERT_TRUE(link.open_tcp(QStringLiteral("127.0.0.1"), da2011.tcp_port));
    for (const QString &text : texts) {
        // The link controller ends every text with one ";" and the line with CR.
        const QString line = text.endsWith(QLatin1Char(';')) ? text : text + QLatin1Char(';');
        // Each line waits for its reply up to the CR before the next is sent, so a refusal is tied
        // to the text that caused it. A text "A;B" goes out as "A;B;" and CR, and one that already
        // ends with ";" gets no second one. EXPECT lets the rest of the session run after a
        // refusal.
        EXPECT_EQ(link.ask(line.toLatin1() + '\r', "\r"), "success\r") << text.toStdString();
    }
}

} // namespace
