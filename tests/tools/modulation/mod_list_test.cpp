// The channel list: the configuration texts of its channel's demodulators
// and frequency combinations, the seven-value exchange, read-back and pages.

#include "tests/tools/modulation/modulation_fixture.h"
#include "tools/modulation/mod_list.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace fixture = modulation_fixture;

// Everything the panel emits, in order.
struct signal_log {
    // The lambdas capture this, so the log has to stay where it was built for as long as the panel
    // can emit. The tests build it after prepare, which keeps whatever the preparation emits out
    // of lines.
    explicit signal_log(mod_list &panel)
    {
        QObject::connect(&panel, &mod_list::command_signal,
                         [this](const QString &text) { lines << "command " + text; });
        QObject::connect(&panel, &mod_list::modem_mode_demod_cfg_signal,
                         [this](uint mode) { lines << QStringLiteral("preset %1").arg(mode); });
        QObject::connect(&panel, &mod_list::modem_enable_signal, [this](uint on, ushort channel) {
            lines << QStringLiteral("enable %1 on %2").arg(on).arg(channel);
        });
        QObject::connect(&panel, &mod_list::modem_mode_signal,
                         [this](uint mode) { lines << QStringLiteral("mode %1").arg(mode); });
        QObject::connect(&panel, &mod_list::modem_cfg_sync_signal,
                         [this](int cs, int co, double cf, int us, int uo, double uf, int lo) {
                             // arg() writes a double with six significant digits, so 5000000
                             // appears in an exchange line as 5e+06. Expected exchange texts have
                             // to use that form, while the command texts carry the panel's own
                             // number format.
                             lines << QStringLiteral("exchange %1 %2 %3 %4 %5 %6 %7")
                                          .arg(cs)
                                          .arg(co)
                                          .arg(cf)
                                          .arg(us)
                                          .arg(uo)
                                          .arg(uf)
                                          .arg(lo);
                         });
    }
    // Drops the exchange, preset, mode and enable lines, for tests where those do not matter or
    // where the rounded frequency of an exchange line would only obscure the check.
    QStringList commands() const { return lines.filter(QStringLiteral("command ")); }
    QStringList lines;
};

// The fields stand in the argument order of modem_cfg_sync_slot and modem_cfg_sync_signal. A brace
// list therefore reads like the logged exchange: am_settings would appear as "0 1 2000 2 1 1000
// -1".
struct channel_settings {
    int cs, co;
    double cf;
    int us, uo;
    double uf;
    int lo;
};

// A panel showing `channel` in `mode` with these settings, switched off.
void prepare(mod_list &panel, unsigned channel, int mode, const channel_settings &s,
             const QVector<quint16> &demodulators = {})
{
    panel.set_channel(channel);
    // An empty list leaves the channel its default demodulators, numbers 1 to 3 for CH-1 and 5 to
    // 7 for CH-2, as the expected texts show. A list gives the zero-based index of the first one,
    // so {6} starts at number 7.
    panel.set_modulation_demod_channels(demodulators);
    panel.set_parameter_value(0, mod_list::enable_kind);
    panel.set_parameter_value(mode, mod_list::mode_kind);
    panel.modem_cfg_sync_slot(s.cs, s.co, s.cf, s.us, s.uo, s.uf, s.lo);
}

QPushButton *enable_button(mod_list &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("mod_enable_button"));
}

// Searches all descendants by type and object name. The result is null when either does not match,
// and the callers use it unchecked, so a renamed widget ends the test run with a crash and not
// with a failed expectation.
template <typename widget_type> widget_type *child(QWidget &panel, const char *name)
{
    return panel.findChild<widget_type *>(QString::fromLatin1(name));
}

// In AM on CH-1 these become FCMB1,1,0,1,2 with the carrier order, carrier source, upper order and
// upper source. FCMB2 differs in the lower order -1, and the 1000 goes out as DMFR1.
constexpr channel_settings am_settings{0, 1, 2000, 2, 1, 1000, -1};
// In PM the first source, 1, goes to demodulators 1 and 3 together with the frequency 2000. The
// second source, 0, goes to demodulator 2 with the frequency 10.
constexpr channel_settings pm_settings{1, 1, 2000, 0, 1, 10, -1};

TEST(mod_list, switching_on_sends_the_configuration_of_the_channel_and_mode)
{
    const struct {
        const char *what;
        unsigned channel;
        int mode;
        channel_settings settings;
        // AM and FM address the second demodulator of the list for the carrier. With {7} that is
        // index 8, past the eight present, so DMOD and HARM drop out. DMFR1 stays, because its
        // number comes from the upper source and not from this list.
        QVector<quint16> demodulators;
        // The number of demodulators the instrument has. Commands for one beyond it are left out
        // singly: with a count of 2, PM sends its lines for demodulators 1 and 2 and none for 3.
        int demodulator_count;
        // In the FM row the orders 0, -3 and 4 are sent as 1, 1 and -1. The carrier source 2 goes
        // out as 3 in the combinations and as 2 in DMOD2.
        const char *text; // null: nothing is sent
    } cases[] = {
        {"AM on CH-1", 0, 0, am_settings, {}, 8, "FCMB1,1,0,1,2;FCMB2,1,0,-1,2;DMFR1,1000;DMOD2,0;HARM2,1"},
        {"AM on CH-2: the upper manual frequency does not depend on the channel",
         1,
         0,
         am_settings,
         {},
         8,
         "FCMB3,1,0,1,2;FCMB4,1,0,-1,2;DMFR1,1000;DMOD6,0;HARM6,1"},
        {"FM normalises orders and takes a manual carrier from the third demodulator",
         0,
         1,
         {2, 0, 2500.5, 0, -3, 0, 4},
         {},
         8,
         "FCMB1,1,3,1,0;FCMB2,1,3,-1,0;DMFR2,2500.5;DMOD2,2;HARM2,1"},
        {"PM on CH-1", 0, 2, pm_settings, {}, 8, "DMOD1,1;DMOD3,1;DMOD2,0;DMFR2,10;DMFR1,2000;DMFR3,2000;"},
        {"Demod Channel [\"7\"] on CH-2: demodulators 6, 7 and 8, the last missing",
         1,
         2,
         pm_settings,
         {6},
         8,
         "DMOD7,1;DMOD8,0;DMFR8,10;DMFR7,2000;"},
        {"two demodulators: the third is missing", 0, 2, pm_settings, {}, 2, "DMOD1,1;DMOD2,0;DMFR2,10;DMFR1,2000;"},
        {"a list past the instrument's demodulators addresses none", 0, 2, pm_settings, {200}, 8, nullptr},
        {"AM with the carrier demodulator missing sends only the combinations",
         0,
         0,
         am_settings,
         {7},
         8,
         "FCMB1,1,0,1,2;FCMB2,1,0,-1,2;DMFR1,1000"},
    };
    for (const auto &c : cases) {
        // A new panel for each row, so that held values and the enable state of one case cannot
        // reach the next.
        mod_list panel(nullptr, fixture::channel_list(2, c.demodulator_count), 0, false);
        prepare(panel, c.channel, c.mode, c.settings, c.demodulators);
        signal_log log(panel);
        enable_button(panel)->click();
        // The order matters here: the preset is announced first, then the configuration is sent,
        // and the enable follows last. The first and the last go out even when no demodulator can
        // be addressed and no command is sent.
        QStringList expected{QStringLiteral("preset %1").arg(c.mode)};
        if (c.text)
            expected << QStringLiteral("command ") + QLatin1String(c.text);
        expected << QStringLiteral("enable 1 on %1").arg(c.channel);
        EXPECT_EQ(log.lines, expected) << c.what;

        log.lines.clear();
        // Switching off gives the enable signal alone. The configuration in the instrument is not
        // taken back or sent again.
        enable_button(panel)->click();
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("enable 0 on %1").arg(c.channel)}) << c.what;
    }
}

TEST(mod_list, source_changes_exchange_first_and_send_only_while_on)
{
    mod_list panel(nullptr, fixture::channel_list(), 0, false);
    prepare(panel, 0, 0, am_settings);
    auto *carrier = child<QComboBox>(panel, "carrier_source_combobox");
    auto *carrier_frequency = child<QLineEdit>(panel, "carrier_frequency_edit");
    signal_log log(panel);

    // Off: the widgets and the held values change, the exchange goes out, no command.
    carrier->setCurrentIndex(2);
    // The box index is not the held source. Item 2 is the manual item and is held as 3, which is
    // the number the exchange carries.
    EXPECT_EQ(log.lines, QStringList{"exchange 3 1 2000 2 1 1000 -1"});
    EXPECT_EQ(carrier->currentIndex(), 2);
    EXPECT_TRUE(carrier_frequency->isEnabled());

    // On: the manual carrier is the third demodulator's frequency.
    carrier->setCurrentIndex(0);
    panel.set_parameter_value(1, mod_list::enable_kind);
    // Going back to item 0 sent an exchange of its own, which has to be gone before the next
    // change is checked.
    log.lines.clear();
    carrier->setCurrentIndex(2);
    // Source 3 keeps its number in both combinations but becomes 2 in DMOD2. DMFR2 gives the
    // frequency held for the carrier, 2000, which has not changed since it was set.
    EXPECT_EQ(log.lines, (QStringList{"exchange 3 1 2000 2 1 1000 -1",
                                      "command FCMB1,1,3,1,2;FCMB2,1,3,-1,2;DMOD2,2;DMFR2,2000"}));

    log.lines.clear();
    child<QComboBox>(panel, "mod_upper_source_combobox")->setCurrentIndex(4);
    // An upper source from 2 upwards names the demodulator one below it: 2 gives DMFR1, 3 gives
    // DMFR2 and 4 gives DMFR3. The frequency sent is the held 1000, and DMOD2 is left out because
    // the carrier did not change.
    EXPECT_EQ(log.lines,
              (QStringList{"exchange 3 1 2000 4 1 1000 -1", "command FCMB1,1,3,1,4;FCMB2,1,3,-1,4;DMFR3,1000"}));
    // Both side bands share one source. The lower box follows the upper one, and the exchange has
    // no separate field for it.
    EXPECT_EQ(child<QComboBox>(panel, "mod_lower_source_combobox")->currentIndex(), 4);

    log.lines.clear();
    carrier->setCurrentIndex(1);
    // Source 1 is sent unchanged in both places and without a DMFR, since no manual carrier
    // frequency applies. For the same reason the frequency edit is disabled again.
    EXPECT_EQ(log.lines,
              (QStringList{"exchange 1 1 2000 4 1 1000 -1", "command FCMB1,1,1,1,4;FCMB2,1,1,-1,4;DMOD2,1;"}));
    EXPECT_FALSE(carrier_frequency->isEnabled());
}

TEST(mod_list, a_mode_change_relabels_refills_and_configures_without_exchange)
{
    mod_list panel(nullptr, fixture::channel_list(), 0, false);
    prepare(panel, 0, 0, {3, 1, 2000, 3, 1, 10, -1});
    enable_button(panel)->click();
    // Built after the click, so that the preset, command and enable of switching on are not among
    // the lines compared below.
    signal_log log(panel);
    child<QComboBox>(panel, "mod_mode_combobox")->setCurrentIndex(2);

    // The mode is announced before the preset, and both before the set-up. No exchange is
    // expected, because the seven held values stay the same and are only sent in another form.
    EXPECT_EQ(log.lines,
              (QStringList{"mode 2", "preset 2", "command DMOD1,3;DMOD3,3;DMOD2,3;DMFR2,10;DMFR1,2000;DMFR3,2000;"}));
    EXPECT_EQ(child<QLabel>(panel, "mod_label_1")->text(), "Modulate");
    EXPECT_TRUE(child<QWidget>(panel, "mod_widget_3")->isHidden());
    auto *upper = child<QComboBox>(panel, "mod_upper_source_combobox");
    EXPECT_EQ(upper->count(), 3);
    // A held source of 3 shows as the manual item of the PM list.
    EXPECT_EQ(upper->currentIndex(), 2);

    // The generation list's mode reaches the panel through its slot: configured, not announced.
    log.lines.clear();
    panel.modem_mode_display_set_slot(0);
    EXPECT_EQ(log.lines, QStringList{"command FCMB1,1,3,1,3;FCMB2,1,3,-1,3;DMFR2,10;DMFR2,2000;DMOD2,2;HARM2,1"});
    EXPECT_EQ(child<QLabel>(panel, "mod_label_1")->text(), "Upper");
    EXPECT_FALSE(child<QWidget>(panel, "mod_widget_3")->isHidden());
    // The side-band list has a separate item for source 3. It is selected again because PM's
    // shorter list changed only what was shown and not the held source.
    EXPECT_EQ(upper->currentIndex(), 3);
}

TEST(mod_list, a_frequency_entry_is_clamped_sent_once_and_shown_in_both_side_bands)
{
    mod_list panel(nullptr, fixture::channel_list(), 0, false);
    prepare(panel, 0, 0, am_settings);
    panel.set_parameter_value(1, mod_list::enable_kind);
    auto *upper = child<QLineEdit>(panel, "mod_upper_frequency_edit");
    signal_log log(panel);

    // The entry is above the range and is brought down to 5 MHz before anything is sent. The
    // exchange, the command and both edits then carry the clamped value.
    fixture::type_and_return(upper, "6 MHz");
    // Qt emits editingFinished on Return and again on losing focus. The second emission finds the
    // held value unchanged and must not send the command twice.
    emit upper->editingFinished(); // leaving the edit after Return
    EXPECT_EQ(log.lines, (QStringList{"exchange 0 1 2000 2 1 5e+06 -1", "command DMFR1,5000000"}));
    EXPECT_EQ(upper->text(), "5.000MHz");
    EXPECT_EQ(child<QLineEdit>(panel, "mod_lower_frequency_edit")->text(), "5.000MHz");

    log.lines.clear();
    fixture::type_and_return(upper, "1234567.8");
    // The command keeps the digits the exchange line would lose: arg() would write this value as
    // 1.23457e+06.
    EXPECT_EQ(log.commands(), QStringList{"command DMFR1,1234567.8"});

    log.lines.clear();
    fixture::type_and_return(upper, "fast");
    // Text that cannot be read as a frequency sends nothing. The edit goes back to the held
    // 1234567.8, shown as 1.235MHz.
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(upper->text(), "1.235MHz");
}

TEST(mod_list, read_back_applies_on_the_sixth_report_and_a_channel_switch_starts_the_count_again)
{
    mod_list panel(nullptr, fixture::channel_list(), 0, false);
    prepare(panel, 0, 0, am_settings);
    auto *carrier = child<QComboBox>(panel, "carrier_source_combobox");
    signal_log log(panel);
    for (int report = 0; report < 5; ++report)
        panel.readback_parameter_value(3, mod_list::carrier_source_kind);
    EXPECT_EQ(carrier->currentIndex(), 0);
    // Going away and coming back leaves the same channel shown but clears the five counted
    // reports. The next one counts as the first, and five more are needed to reach six.
    panel.set_channel(1);
    panel.set_channel(0);
    panel.readback_parameter_value(3, mod_list::carrier_source_kind);
    EXPECT_EQ(carrier->currentIndex(), 0);
    for (int report = 0; report < 5; ++report)
        panel.readback_parameter_value(3, mod_list::carrier_source_kind);
    EXPECT_EQ(carrier->currentIndex(), 2);
    // The read-back number is held as it came, 3, while the box stands at index 2 for the same
    // source.
    EXPECT_EQ(panel.held_value(mod_list::carrier_source_entry, 0), 3);

    // A mode read back as PM refills the lists and hides the lower row, quietly.
    for (int report = 0; report < 6; ++report)
        panel.readback_parameter_value(2, mod_list::mode_kind);
    EXPECT_TRUE(child<QWidget>(panel, "mod_widget_3")->isHidden());
    EXPECT_EQ(child<QComboBox>(panel, "mod_mode_combobox")->currentIndex(), 2);
    // Applying a read-back must not emit anything. Otherwise values reported by the instrument
    // would be sent back to it as if the user had entered them.
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(mod_list, a_loaded_page_leaves_its_channel_off_and_takes_only_valid_values)
{
    mod_list panel(nullptr, fixture::channel_list(), 0, false);
    prepare(panel, 0, 0, am_settings);
    // The panel has to be on before the page is applied, or the switch-off checked below would
    // prove nothing.
    enable_button(panel)->click();
    signal_log log(panel);
    // Values arrive as text and are judged one by one, so a bad entry does not stop the rest.
    // gen_enable is not a key of this panel, and mod_enable 1 still leaves the channel off.
    const QMap<QString, QString> page{
        {"mod_enable", "1"},
        {"mod_carrier_source", "3"},
        {"mod_carrier_order", "2"},
        {"mod_carrier_frequency", "1500.25"},
        {"mod_upper_source", "DMOD1,0"},
        {"mod_upper_order", "3"},
        {"mod_upper_frequency", "9e9"},
        {"mod_lower_order", "-2"},
        {"gen_enable", "1"},
    };
    panel.apply_page_settings(page, 0);
    EXPECT_EQ(log.lines, QStringList{"enable 0 on 0"});
    EXPECT_FALSE(enable_button(panel)->isChecked());
    EXPECT_EQ(child<QComboBox>(panel, "carrier_source_combobox")->currentIndex(), 2);
    EXPECT_EQ(child<QLineEdit>(panel, "carrier_frequency_edit")->text(), "1.500kHz");
    // The unreadable source and the frequency out of range are skipped.
    EXPECT_EQ(panel.held_value(mod_list::upper_source_entry, 0), 2);
    // 9e9 lies outside the range and is dropped, not clamped as a typed entry would be. The
    // earlier 1000 stays.
    EXPECT_EQ(panel.held_value(mod_list::upper_frequency_entry, 0), 1000);
    EXPECT_EQ(panel.held_value(mod_list::lower_order_entry, 0), -2);

    // Switched off, a source change sends nothing.
    child<QComboBox>(panel, "mod_upper_source_combobox")->setCurrentIndex(3);
    EXPECT_TRUE(log.commands().isEmpty());

    // The other channel's page is held for it and changes no widget.
    log.lines.clear();
    // Channel 0 is shown while the page belongs to channel 1. The values wait in the held set of
    // channel 1 and reach the widgets only through the set_channel further down.
    panel.apply_page_settings({{"mod_upper_frequency", "20"}, {"mod_upper_source", "4"}}, 1);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(panel.held_value(mod_list::upper_source_entry, 1), 4);
    EXPECT_EQ(panel.held_value(mod_list::upper_frequency_entry, 1), 20);
    EXPECT_EQ(child<QComboBox>(panel, "mod_upper_source_combobox")->currentIndex(), 3);
    panel.set_channel(1);
    EXPECT_EQ(child<QComboBox>(panel, "mod_upper_source_combobox")->currentIndex(), 4);
    EXPECT_EQ(child<QLineEdit>(panel, "mod_upper_frequency_edit")->text(), "20.000Hz");
}

} // namespace
