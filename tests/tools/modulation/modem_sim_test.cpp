// End to end: the application connects to the simulated ZI2012 over its
// pseudo-terminal (two modulation channels whose commands carry the channel
// number). The Modulation tool opens as a tab,
// sets up AM generation and analysis of CH-1, shows results, switches to
// CH-2 and back, saves "last" on close and follows the device window's
// preset save and load; a generation mode set at the instrument shows in it.
// After a DA2011 the tool shows what a VA2041 reports, over Ethernet.

#include "tools/modulation/modem_display_app.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "shell/device_information_app.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "tests/tools/modulation/modulation_fixture.h"
#include "toolkit/lock_in_component_tools.h"
#include "shell/instrument_type_widget.h"
#include "shell/main_windos_widget_manager.h"
#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int command_wait_ms = watchdog_ms;
constexpr int data_wait_ms = watchdog_ms;

QMap<QString, QString> stored_page(const QString &user)
{
    return sqlite_instance()->page_load(QStringLiteral("DA2011"), QStringLiteral("0"), QStringLiteral("modulate"),
                                        QStringLiteral("modulate"), user);
}

int stored_generation(int channel)
{
    int32_t value = -1;
    device_state_store().get_modem_parameter(&value, cfg_modem_gen_enable, channel);
    return value;
}

double stored_frequency(int demodulator)
{
    double value = -1;
    device_state_store().get_lock_in_parameter(&value, cfg_lock_in_demod_freq_in_use, demodulator, 0);
    return value;
}

// A frequency as the panels show it.
QString frequency_text(double hertz)
{
    QLineEdit edit;
    lock_in_component_tools::show_frequency(hertz, &edit);
    return edit.text();
}

int stored_reference(int demodulator)
{
    int32_t value = -1;
    device_state_store().get_lock_in_parameter(&value, cfg_lock_in_demod_ref_source, demodulator, 0);
    return value;
}

class modem_sim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keep_link_on_loopback();
        ASSERT_TRUE(instrument.start(QStringLiteral("ZI2012"), {QStringLiteral("--echo-commands")}));
        window = main_window_listing(instrument.pty_path);
        window->resize(1600, 1000);
        window->show();
        upper = upper_pane(*window);
        lower = lower_pane(*window);
        ASSERT_TRUE(upper && lower);
        ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
        // Lock_in and Numeric hold the demodulator stream too; without them
        // the Modulation tool is its only user.
        emit lower->tabCloseRequested(0);
        emit upper->tabCloseRequested(0);
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
    }

    modem_display_app *open_modulation()
    {
        window->menu_bar()->findChild<QToolButton *>(QStringLiteral("modem_tool_button"))->click();
        return qobject_cast<modem_display_app *>(tab(QStringLiteral("Mod")));
    }

    QWidget *tab(const QString &title) const
    {
        for (QTabWidget *pane : {upper, lower}) {
            for (int i = 0; i < pane->count(); ++i) {
                if (pane->tabText(i) == title)
                    return pane->widget(i);
            }
        }
        return nullptr;
    }

    void close_tab(const QString &title)
    {
        for (QTabWidget *pane : {upper, lower}) {
            for (int i = 0; i < pane->count(); ++i) {
                if (pane->tabText(i) == title)
                    emit pane->tabCloseRequested(i);
            }
        }
    }

    template <typename widget_type> static widget_type *child(const QObject *parent, const char *name)
    {
        return parent->findChild<widget_type *>(QString::fromLatin1(name));
    }

    void send_preset_event(app_event_type_t kind, const QString &user)
    {
        app_config_signal_info_t record;
        record.type = app_config_signal_info_t::sender_device_window;
        record.events = {{kind, user}};
        emit window->findChild<device_information_app *>()->app_event_signal_send(record);
    }

    sim_test_peer instrument;
    std::unique_ptr<main_window> window;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
};

TEST_F(modem_sim, am_on_ch1_with_results_channel_switch_last_page_and_presets)
{
    modem_display_app *modulation = open_modulation();
    ASSERT_NE(modulation, nullptr);
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));
    EXPECT_TRUE(modulation->isVisible());
    EXPECT_TRUE(child<QPushButton>(modulation, "ch_1_button")->isChecked());
    EXPECT_FALSE(child<QWidget>(modulation, "channel_widget")->isHidden());

    // AM generation of CH-1 reaches the instrument, which reports it back.
    auto *generation = modulation->findChild<generation_list *>();
    child<QPushButton>(generation, "generation_enable_button")->click();
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("SIGO1,1"), command_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored_generation(0) == 1; }, data_wait_ms));

    // AM analysis of CH-1: its side bands are set up and results come.
    child<QPushButton>(modulation->findChild<mod_list *>(), "mod_enable_button")->click();
    // The upper side band's demodulator follows frequency combination 1.
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("DMOD1,3"), command_wait_ms));
    auto *carrier = child<QLineEdit>(modulation->findChild<mod_demod_result *>(), "carrier_amplitude_value_edit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return carrier->text().endsWith(QLatin1String("mV")); }, data_wait_ms))
        << carrier->text().toStdString();

    auto *sine_out = child<QLineEdit>(generation, "sine_out_channel_edit");
    child<QPushButton>(modulation, "ch_2_button")->click();
    EXPECT_EQ(sine_out->text(), QStringLiteral("sineout 2"));
    EXPECT_FALSE(child<QPushButton>(generation, "generation_enable_button")->isChecked());
    child<QPushButton>(modulation, "ch_1_button")->click();
    EXPECT_EQ(sine_out->text(), QStringLiteral("sineout 1"));
    EXPECT_TRUE(child<QPushButton>(generation, "generation_enable_button")->isChecked());

    // Closing saves "last" and ends the stream.
    close_tab(QStringLiteral("Mod"));
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
    EXPECT_EQ(stored_page(QStringLiteral("last")).value(QStringLiteral("gen_enable")), QStringLiteral("1"));

    // A preset saved from the device window holds the generation that is on.
    send_preset_event(app_event_config_save, QStringLiteral("bench"));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored_page(QStringLiteral("bench")).value("gen_enable") == "1"; },
                                data_wait_ms));

    // Generation off, then the preset loaded: the reload closes the windows
    // and brings back Lock_in and Numeric; the next opening of the tool
    // loads the preset and switches the generation on again.
    modulation = open_modulation();
    ASSERT_NE(modulation, nullptr);
    child<QPushButton>(modulation->findChild<generation_list *>(), "generation_enable_button")->click();
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("SMOD1,0"), command_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored_generation(0) == 0; }, data_wait_ms));
    send_preset_event(app_event_config_load, QStringLiteral("bench"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab(QStringLiteral("Lock_in")) != nullptr; }, connect_wait_ms));
    EXPECT_EQ(tab(QStringLiteral("Mod")), nullptr);
    EXPECT_EQ(stored_page(QStringLiteral("last")).value(QStringLiteral("gen_enable")), QStringLiteral("0"));
    modulation = open_modulation();
    ASSERT_NE(modulation, nullptr);
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("SIGO1,1"), command_wait_ms));
}

// FM and PM set up on CH-1, the tool closed ("last" saved) and opened
// again: generation comes back on in its own mode, and in PM the list shows
// the references the user chose (carrier Osc2, modulation Osc1), which the
// analysis, switched on again, sets up.
TEST_F(modem_sim, reopening_brings_back_fm_and_pm_as_they_were_set_up)
{
    const struct {
        const char *mode;
        const char *generation;
        int reported; // the generation as the instrument reports it: "SMOD"'s value
        bool references;
    } cases[] = {{"FM", "SMOD1,2", 2, false}, {"PM", "SMOD1,3", 3, true}};
    const auto set_up_references = [this](mod_list *list) {
        child<QPushButton>(list, "mod_enable_button")->click();
        QString line;
        EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("DMOD2,0"), command_wait_ms, &line));
        const QStringList commands = line.split(QLatin1Char(';'));
        EXPECT_TRUE(commands.contains(QStringLiteral("DMOD1,1")) && commands.contains(QStringLiteral("DMOD3,1")))
            << line.toStdString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        modem_display_app *modulation = open_modulation();
        ASSERT_NE(modulation, nullptr);
        auto *generation = modulation->findChild<generation_list *>();
        auto *mode_box = child<QComboBox>(generation, "mod_mode_combobox");
        mode_box->setCurrentIndex(mode_box->findText(QLatin1String(c.mode)));
        auto *enable = child<QPushButton>(generation, "generation_enable_button");
        if (!enable->isChecked())
            enable->click();
        ASSERT_TRUE(instrument.wait_for_command(QLatin1String(c.generation), command_wait_ms));
        auto *list = modulation->findChild<mod_list *>();
        if (c.references) {
            choose(child<QComboBox>(list, "carrier_source_combobox"), QStringLiteral("Osc2"));
            choose(child<QComboBox>(list, "mod_upper_source_combobox"), QStringLiteral("Osc1"));
            set_up_references(list);
        }
        // "last" is saved from what the instrument reported of the set-up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return stored_generation(0) == c.reported && (!c.references || stored_reference(0) == 1); },
            data_wait_ms));
        close_tab(QStringLiteral("Mod"));
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));

        ASSERT_NE(open_modulation(), nullptr);
        EXPECT_TRUE(instrument.wait_for_command(QLatin1String(c.generation), command_wait_ms));
        if (c.references) {
            EXPECT_EQ(child<QComboBox>(list, "carrier_source_combobox")->currentText(), QStringLiteral("Osc2"));
            EXPECT_EQ(child<QComboBox>(list, "mod_upper_source_combobox")->currentText(), QStringLiteral("Osc1"));
            if (child<QPushButton>(list, "mod_enable_button")->isChecked())
                child<QPushButton>(list, "mod_enable_button")->click();
            set_up_references(list);
        }
        close_tab(QStringLiteral("Mod"));
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
    }
}

// PM switched on at the instrument itself, not from the tool: the
// instrument reports it, and the tool shows generation on in PM with the PM
// demodulation rows.
TEST_F(modem_sim, a_generation_mode_set_at_the_instrument_shows_in_the_tool)
{
    modem_display_app *modulation = open_modulation();
    ASSERT_NE(modulation, nullptr);
    // The tool sends its page on opening, ended by its stream request; the
    // change at the instrument must come after that, or the page would undo
    // it.
    ASSERT_TRUE(instrument.wait_for_commands_in_order({QStringLiteral("SMOD1,0"), QStringLiteral("HTON1")},
                                                      command_wait_ms));
    auto *generation = modulation->findChild<generation_list *>();
    auto *mode_box = child<QComboBox>(generation, "mod_mode_combobox");
    ASSERT_NE(mode_box->currentText(), QStringLiteral("PM"));

    ASSERT_TRUE(instrument.control(QStringLiteral("apply SMOD1,3")));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored_generation(0) == 3; }, data_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mode_box->currentText() == QLatin1String("PM"); }, data_wait_ms))
        << mode_box->currentText().toStdString();
    EXPECT_TRUE(child<QPushButton>(generation, "generation_enable_button")->isChecked());
    auto *list = modulation->findChild<mod_list *>();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return child<QComboBox>(list, "mod_mode_combobox")->currentText() == QLatin1String("PM"); },
        data_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return modulation->findChild<mod_pm_demod_process *>()->isVisible(); },
                                data_wait_ms));
}

// The harmonics of the DA2011's demodulators set to 3, then a VA2041 (all
// at 1) connected: the side-band page's read-out of the demodulator
// frequencies shows what the VA2041 reports, as the demodulator rows do,
// and never the DA2011's 30 kHz, though the VA2041's analysis is off, so the
// refresh does not pass those frequencies.
TEST(modem_reconnect_sim, a_new_instrument_shows_its_own_demodulator_frequencies)
{
    sim_test_peer da2011;
    sim_test_peer va2041;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
    ASSERT_TRUE(va2041.start(QStringLiteral("VA2041")));
    point_ethernet_at(va2041.udp_port, va2041.tcp_port);
    std::unique_ptr<main_window> window = main_window_listing(da2011.pty_path);
    window->resize(1600, 1000);
    window->show();
    QTabWidget *upper = upper_pane(*window);
    QTabWidget *lower = lower_pane(*window);
    ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    const auto open_modulation = [&] {
        window->menu_bar()->findChild<QToolButton *>(QStringLiteral("modem_tool_button"))->click();
        return window->findChild<modem_display_app *>();
    };

    const auto texts = [](QWidget *panel) {
        QStringList shown;
        for (int k = 1; k <= 3; ++k)
            shown << panel->findChild<QLineEdit *>(QStringLiteral("demod_frequency_edit_%1").arg(k))->text();
        return shown;
    };

    modem_display_app *modulation = open_modulation();
    ASSERT_NE(modulation, nullptr);
    auto *rows = modulation->findChild<demod_list *>();
    for (int row = 1; row <= 3; ++row) {
        modulation_fixture::type_and_return(
            rows->findChild<QLineEdit *>(QStringLiteral("demod_harmonic_edit_%1").arg(row)), QStringLiteral("3"));
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HARM%1,3").arg(row), command_wait_ms));
    }
    const double da2011_frequency = 30e3;
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return stored_frequency(0) == 30e3 && stored_frequency(1) == 30e3 && stored_frequency(2) == 30e3; },
        data_wait_ms))
        << stored_frequency(0) << " " << stored_frequency(1) << " " << stored_frequency(2);
    QStringList da2011_rows;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            da2011_rows = texts(rows);
            return da2011_rows.count(da2011_rows.value(0)) == 3 && da2011_rows.value(0).startsWith("30");
        },
        data_wait_ms))
        << da2011_rows.join(' ').toStdString();

    communication_app *link = window->initializations()->link_controller();
    window->menu_bar()->device_disconnect_slot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->current_link_state() == communication_app::link_idle_poll; },
                                connect_wait_ms));
    instrument_type_widget *ethernet_card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (instrument_type_widget *card : window->page_manager()->cards()) {
                if (card->usb_port().isEmpty())
                    ethernet_card = card;
            }
            return ethernet_card != nullptr;
        },
        discovery_wait_ms));
    QTest::mouseClick(ethernet_card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return device_state_store().get_device_string(0) == QLatin1String("VA2041") &&
                   upper->count() + lower->count() == 2;
        },
        connect_wait_ms));

    modulation = open_modulation();
    ASSERT_NE(modulation, nullptr);
    rows = modulation->findChild<demod_list *>();
    auto *read_out = modulation->findChild<mod_demod_process *>();
    EXPECT_FALSE(texts(read_out).contains(da2011_rows.value(0))) << texts(read_out).join(' ').toStdString();
    // Once the rows show the VA2041's frequencies, the read-out shows the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored_frequency(0) < da2011_frequency; }, data_wait_ms));
    const QString va2041_text = frequency_text(stored_frequency(0));
    const QStringList va2041_rows{va2041_text, va2041_text, va2041_text};
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(rows) == va2041_rows; }, data_wait_ms))
        << texts(rows).join(' ').toStdString();
    EXPECT_EQ(texts(read_out).join(' ').toStdString(), va2041_rows.join(' ').toStdString());
}

} // namespace
