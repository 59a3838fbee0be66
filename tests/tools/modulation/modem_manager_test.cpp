// The modulation window with its model and the seven panels, built from the
// two-channel fixture as an indexed two-section model (ZI2012) and variants, fed
// from the parameter store: what the panels show, what the window sends and
// what reaches the store and the settings database.

#include "tests/tools/modulation/modem_window_fixture.h"

#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_generation_process.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"

#include "model/app_log.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QToolButton>

#include <cstring>

namespace {

// Builds the whole window from an edited instrument description, sets values in the parameter
// store and then clicks, ticks or loads pages to see the effect. Store values reach the panels at
// once on a channel switch, otherwise by a refresh that runs while docked and needs six ticks to
// change a shown value. User actions go the other way, into commands and store writes for the
// channel concerned. Pages are saved from the store and not from the widgets, and only after the
// instrument has reported a block.
QMap<QString, QString> stored_page(const QString &channel, const QString &user)
{
    return sqlite_instance()->page_load(QStringLiteral("DA2011"), channel, QStringLiteral("modulate"),
                                        QStringLiteral("modulate"), user);
}

// Reads the text without a null check, so the name has to match an edit of that panel exactly.
QString shown(const QWidget *panel, const char *edit)
{
    return panel->findChild<QLineEdit *>(QString::fromLatin1(edit))->text();
}

QStringList items_of(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The record is zeroed as raw bytes first, so demodulators not named read 0 V. The keys are
// zero-based: 4 is the one shown as Demod5. The last argument sets oscillator 1 alone.
rxy_measure_info_t record_with(std::initializer_list<std::pair<int, double>> amplitudes, double osc_1_hz = 0)
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    for (const auto &[demodulator, volts] : amplitudes)
        record.r[demodulator] = volts;
    record.osc_freq[0] = osc_1_hz;
    return record;
}

TEST_F(modem_window_test, builds_the_seven_panels_into_their_containers)
{
    const struct {
        int sections;
        bool channel_column;
    } cases[] = {{2, true}, {1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sections);
        build("ZI2012", c.sections);
        modem_ui_manager *m = model();
        // The side-band page and the PM page share mod_process_widget. They take turns in it by
        // mode, which is why one of them has to be hidden after the build.
        const QPair<QWidget *, const char *> placed[] = {
            {m->mod_list_panel(), "mod_list_widget"},
            {m->demod_list_panel(), "demod_list_widget"},
            {m->mod_demod_process_panel(), "mod_process_widget"},
            {m->mod_pm_demod_process_panel(), "mod_process_widget"},
            {m->mod_demod_result_panel(), "mod_demod_result_widget"},
            {m->generation_list_panel(), "generation_list_widget"},
            {m->mod_generation_process_panel(), "generation_process_widget"},
        };
        for (const auto &[panel, container] : placed) {
            ASSERT_NE(panel, nullptr) << container;
            EXPECT_EQ(panel->parentWidget()->objectName(), QLatin1String(container));
        }
        // A new window starts in AM, so the side-band page is the visible one.
        EXPECT_TRUE(m->mod_pm_demod_process_panel()->isHidden());
        EXPECT_FALSE(m->mod_demod_process_panel()->isHidden());
        EXPECT_EQ(child<QWidget>(window.get(), "channel_widget")->isHidden(), !c.channel_column);
        EXPECT_TRUE(child<QPushButton>(window.get(), "ch_1_button")->isChecked());
        EXPECT_EQ(shown(m->generation_list_panel(), "sine_out_channel_edit"), QStringLiteral("sineout 1"));
    }
}

// The process-wide description as it is before any connect, for the length
// of a scope.
class no_description
{
public:
    no_description() : saved(instrument_description_copy(instrument_description_instance())) { put({}); }
    ~no_description() { put(saved); }
    // Copying is ruled out because each copy would put the saved description back at its own end,
    // possibly in the middle of another scope.
    no_description(const no_description &) = delete;
    no_description &operator=(const no_description &) = delete;

private:
    static void put(const instrument_description &description)
    {
        // The description is shared by the whole process, so it is replaced under its mutex. The
        // lock is released again when put returns.
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = description;
    }

    instrument_description saved;
};

TEST_F(modem_window_test, a_description_without_modulation_leaves_the_window_empty)
{
    build("ZI2012");
    // Has to live to the end of the test, since everything below must see the empty description.
    // It comes after build, which needs the real one to create the panels that the rebuild then
    // removes.
    const no_description none;
    window->interface_rebuild_slot(QString());
    // The old panels are deleted through deferred events and stay children of the window until
    // those are handled. No event loop runs here, so they are delivered by hand before the
    // children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<mod_list *>().isEmpty());
    EXPECT_TRUE(window->findChildren<generation_list *>().isEmpty());
    EXPECT_EQ(model()->generation_list_panel(), nullptr);

    dock();
    // Goes past the sixth tick, where values would be applied, to show that the refresh copes
    // without panels.
    tick(7);
    window->interface_event_run_slot({{app_event_config_save, QStringLiteral("empty")}});
    EXPECT_TRUE(stored_page(QStringLiteral("0"), QStringLiteral("empty")).isEmpty());
    // The direct call reports the failure that the event above can only show through the empty
    // page.
    EXPECT_FALSE(model()->save_page(QStringLiteral("empty")));
}

// Without channel numbers CH-2's generation commands would set CH-1's
// output; such a model gets CH-1 alone.
TEST_F(modem_window_test, a_model_without_channel_numbers_offers_ch1_alone)
{
    build("DA2011");
    EXPECT_EQ(model()->modulation_channel_count(), 1);
    EXPECT_TRUE(child<QWidget>(window.get(), "channel_widget")->isHidden());
    QFile log(app_log_file_path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Modulation: only CH-1 is offered for DA2011"));

    // Without this block the save would be refused, and the missing page of channel 1 would say
    // nothing about the channel count.
    store.report_block();
    EXPECT_TRUE(model()->save_page(QStringLiteral("one")));
    EXPECT_FALSE(stored_page(QStringLiteral("0"), QStringLiteral("one")).isEmpty());
    EXPECT_TRUE(stored_page(QStringLiteral("1"), QStringLiteral("one")).isEmpty());
}

// Either mode box: every other panel follows, the PM rows take the place of
// the side-band page, and the store's mode of the shown channel is written
// last. What the first receiver sends shows where the others stand.
TEST_F(modem_window_test, a_mode_change_in_either_box_reaches_every_panel_and_swaps_the_pages)
{
    // A snapshot taken as each command leaves. Once setCurrentIndex has returned all receivers
    // agree, so the order in which they heard the change can be seen only from inside the signal.
    struct moment {
        QString command;
        bool generation_page_pm;
        int stored_mode;
    };
    const struct {
        const char *sender;
        const char *first_command;
        bool generation_page_pm; // when the first command leaves
    } cases[] = {
        // The channel list, third to hear the generation rows, sends its PM set-up.
        {"generation_list", "DMOD5,0;DMOD7,0;DMOD6,0;DMFR6,0;DMFR5,0;DMFR7,0;", true},
        // The generation rows, first to hear the channel list, send the mode.
        {"mod_list", "SMOD2,3", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sender);
        store.clear();
        // Both functions are on for the second channel, so each list has a reason to send when the
        // mode changes. The values are stored before build so that the window starts with them.
        store.modem_int(cfg_modem_mod_enable, 1, 1);
        store.modem_int(cfg_modem_gen_enable, 1, 1);
        build("ZI2012");
        child<QPushButton>(window.get(), "ch_2_button")->click();
        // Clears what the build and the channel switch may have sent, before the connection below
        // starts recording.
        take_commands();
        modem_ui_manager *m = model();
        auto *generation_page = m->mod_generation_process_panel();
        QVector<moment> moments;
        QObject::connect(window.get(), &modem_manager::to_app_config_command_signal, [&](const QString &text) {
            // The picture named in the style sheet tells whether the generation page has already
            // gone over to PM at this moment.
            const bool pm_picture = child<QWidget>(generation_page, "mod_generation_layout_widget")
                                        ->styleSheet()
                                        .contains(QLatin1String("pm_generation"));
            moments.append({text, pm_picture, store.modem_int(cfg_modem_mode, 1)});
        });
        QWidget *sender = std::strcmp(c.sender, "mod_list") == 0 ? static_cast<QWidget *>(m->mod_list_panel())
                                                                 : m->generation_list_panel();
        child<QComboBox>(sender, "mod_mode_combobox")->setCurrentIndex(2);

        ASSERT_FALSE(moments.isEmpty());
        EXPECT_EQ(moments.first().command.toStdString(), c.first_command);
        EXPECT_EQ(moments.first().generation_page_pm, c.generation_page_pm);
        // Still the old mode when the first command leaves. A receiver that read the mode from the
        // store during the change would get AM.
        EXPECT_EQ(moments.first().stored_mode, 0);

        EXPECT_EQ(child<QComboBox>(m->mod_list_panel(), "mod_mode_combobox")->currentText(), QStringLiteral("PM"));
        EXPECT_EQ(child<QComboBox>(m->generation_list_panel(), "mod_mode_combobox")->currentText(),
                  QStringLiteral("PM"));
        EXPECT_EQ(child<QLabel>(m->mod_demod_result_panel(), "modulate_amplitude_label")->text(),
                  QStringLiteral("Modulate Phase Deviation"));
        // In PM the carrier box offers oscillators, while the side-band modes offer the channel's
        // three demodulators. The items therefore show which list the panel was filled with.
        EXPECT_EQ(items_of(child<QComboBox>(m->mod_demod_process_panel(), "carrier_source_combobox")),
                  QStringList({"Osc1", "Osc2"}));
        QWidget *process_container = m->mod_demod_process_panel()->parentWidget();
        EXPECT_TRUE(m->mod_demod_process_panel()->isHidden());
        EXPECT_FALSE(m->mod_pm_demod_process_panel()->isHidden());
        // The container is widened for the PM rows and has to go back to 520 with the side-band
        // page, which is checked after the return to AM.
        EXPECT_EQ(process_container->maximumWidth(), 1010);
        EXPECT_EQ(store.modem_int(cfg_modem_mode, 1), 2);
        // CH-1 keeps its own mode; the change belongs to the shown channel alone.
        EXPECT_EQ(store.modem_int(cfg_modem_mode, 0), 0);

        child<QComboBox>(sender, "mod_mode_combobox")->setCurrentIndex(0);
        EXPECT_FALSE(m->mod_demod_process_panel()->isHidden());
        EXPECT_TRUE(m->mod_pm_demod_process_panel()->isHidden());
        EXPECT_EQ(process_container->maximumWidth(), 520);
        EXPECT_EQ(items_of(child<QComboBox>(m->mod_demod_process_panel(), "carrier_source_combobox")),
                  QStringList({"Demod5", "Demod6", "Demod7"}));
        EXPECT_EQ(store.modem_int(cfg_modem_mode, 1), 0);
    }
}

// The instrument reports generation as "SMOD" set it (1 AM, 2 FM, 3 PM). A
// change in the report becomes the channel's mode; a mode the user picked
// stands against any number of reports sent before the instrument took it.
TEST_F(modem_window_test, a_generation_mode_the_instrument_reports_anew_becomes_the_channels_mode)
{
    // The reported number is one above the stored mode: 1 is mode 0, 2 is mode 1 and 3 is mode 2.
    // A report of 0 means generation is off and names no mode.
    store.modem_int(cfg_modem_gen_enable, 0, 1);
    build("ZI2012");
    dock();
    // Picked before the first refresh, then reports of AM on a slow link.
    auto *box = child<QComboBox>(model()->generation_list_panel(), "mod_mode_combobox");
    box->setCurrentIndex(1);
    EXPECT_EQ(take_commands(), QStringList({"SMOD1,2"}));
    // The report still says 1 for all twenty ticks. It is the same as before the pick, so it
    // counts as old news and must not turn FM back into AM.
    tick(20);
    EXPECT_EQ(store.modem_int(cfg_modem_mode, 0), 1) << "reports of AM sent before the pick";
    EXPECT_EQ(box->currentText(), QStringLiteral("FM"));
    // The instrument has now taken the pick. The report does change, but to the mode already
    // chosen, so nothing moves.
    store.modem_int(cfg_modem_gen_enable, 0, 2);
    tick(6);
    EXPECT_EQ(box->currentText(), QStringLiteral("FM"));

    // PM set at the instrument.
    store.modem_int(cfg_modem_gen_enable, 0, 3);
    // One tick is enough for the store, because a changed report is taken over directly. The boxes
    // need six more, since they pass the value through their own report count.
    tick();
    EXPECT_EQ(store.modem_int(cfg_modem_mode, 0), 2);
    tick(6); // the panels follow the store by their read-back rule
    EXPECT_EQ(box->currentText(), QStringLiteral("PM"));
    EXPECT_EQ(child<QComboBox>(model()->mod_list_panel(), "mod_mode_combobox")->currentText(), QStringLiteral("PM"));
    EXPECT_TRUE(take_commands().isEmpty()) << "a mode taken from the instrument is not sent back";

    // Generation switched off keeps the mode.
    store.modem_int(cfg_modem_gen_enable, 0, 0);
    tick(6);
    EXPECT_EQ(store.modem_int(cfg_modem_mode, 0), 2);
}

// Amplitudes are shown unhalved at a high-impedance load.
// The instrument reports no mode while its generation is off, so a page
// keeps a mode only when this connection set it or the instrument generates
// in it: a mode picked for another instrument never reaches this one's pages.
TEST_F(modem_window_test, a_page_keeps_only_a_mode_of_this_connection)
{
    const struct {
        const char *what;
        bool picked_after_reconnect;
        int reported_generation;
        const char *stored; // nullptr: no mode in the page
    } cases[] = {
        {"picked before the reconnect, generation off", false, 0, nullptr},
        {"picked before the reconnect, the instrument generates FM", false, 2, "1"},
        {"picked after the reconnect", true, 0, "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case text doubles as the user name, so each case has its own page and cannot find
        // one left by an earlier case.
        const QString user = QString::fromLatin1(c.what);
        build("ZI2012");
        auto *box = child<QComboBox>(model()->generation_list_panel(), "mod_mode_combobox");
        // PM is picked on the first connection. Whether this 2 can still turn up in a page after
        // the rebuild is what the table varies.
        box->setCurrentIndex(2);
        ASSERT_EQ(store.modem_int(cfg_modem_mode, 0), 2);
        window->interface_rebuild_slot(instrument->text);
        EXPECT_EQ(store.modem_int(cfg_modem_mode, 0), 0) << "the former connection's mode is cleared";
        // Set after the rebuild, as a report of the new instrument. In the second case the 2
        // stands for FM, so the page must hold mode 1 and not the PM picked before.
        store.modem_int(cfg_modem_gen_enable, 0, c.reported_generation);
        // The save needs a block from the current connection; without one it would fail in each
        // case, whatever the mode.
        store.report_block();
        if (c.picked_after_reconnect)
            child<QComboBox>(model()->generation_list_panel(), "mod_mode_combobox")->setCurrentIndex(2);
        ASSERT_TRUE(model()->save_page(user));
        const QMap<QString, QString> page = stored_page(QStringLiteral("0"), user);
        // The key is left out altogether when the mode is not known. Storing 0 instead would look
        // like a deliberate choice of AM when the page is loaded.
        EXPECT_EQ(page.contains("mod_mode"), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(page.value("mod_mode"), QLatin1String(c.stored));
        }
    }
}

TEST_F(modem_window_test, a_switch_shows_the_channels_values_at_once_and_the_refresh_follows_on_the_sixth_tick)
{
    // 1 is the value the high-impedance button writes. With it the stored 0.1 V is shown as
    // 100.000mV.
    for (int output : {0, 1})
        store.lock_in_int(cfg_lock_in_sine_impedance, 0, output, 1);
    store.lock_in_real(cfg_lock_in_sine_voltage, 0, 0, 0.1);
    store.lock_in_real(cfg_lock_in_sine_voltage, 0, 1, 0.5);
    build("ZI2012");
    generation_list *rows = model()->generation_list_panel();
    EXPECT_EQ(shown(rows, "sine_out_voltage_value_edit"), QStringLiteral("100.000mV"));

    child<QPushButton>(window.get(), "ch_2_button")->click();
    EXPECT_TRUE(child<QPushButton>(window.get(), "ch_2_button")->isChecked());
    EXPECT_FALSE(child<QPushButton>(window.get(), "ch_1_button")->isChecked());
    EXPECT_EQ(shown(rows, "sine_out_voltage_value_edit"), QStringLiteral("500.000mV"));
    EXPECT_EQ(shown(rows, "sine_out_channel_edit"), QStringLiteral("sineout 2"));

    store.lock_in_real(cfg_lock_in_sine_voltage, 0, 1, 0.25);
    // Ten ticks would be more than enough if the window were docked. They must not count either,
    // or the five ticks after docking would already show the new value.
    tick(10);
    EXPECT_EQ(shown(rows, "sine_out_voltage_value_edit"), QStringLiteral("500.000mV")) << "refreshed undocked";
    dock();
    tick(5);
    EXPECT_EQ(shown(rows, "sine_out_voltage_value_edit"), QStringLiteral("500.000mV"));
    // The sixth docked tick completes the run of differing reports, and both panels showing the
    // voltage change on it.
    tick();
    EXPECT_EQ(shown(rows, "sine_out_voltage_value_edit"), QStringLiteral("250.000mV"));
    EXPECT_EQ(shown(model()->mod_generation_process_panel(), "sine_out_voltage_value_edit"),
              QStringLiteral("250.000mV"));
}

// After a rebuild the store holds the former instrument's values until the
// new one reports: the panels show none of them, also not on a channel
// switch, and the first tick after the report shows the new ones at once,
// the side-band page's demodulator frequencies too, which the refresh passes
// only while the analysis is on.
TEST_F(modem_window_test, a_rebuild_shows_the_new_instruments_values_only_once_it_has_reported)
{
    // Joins the three edits into one std::string, so that a failed comparison prints all of them
    // readably.
    const auto frequencies = [](const QWidget *panel) {
        return QStringList{shown(panel, "demod_frequency_edit_1"), shown(panel, "demod_frequency_edit_2"),
                           shown(panel, "demod_frequency_edit_3")}
            .join(QLatin1Char(' '))
            .toStdString();
    };
    // Fills all eight demodulators, so the check holds for whichever three a channel uses.
    const auto report_frequencies = [&](double hertz) {
        for (int demodulator = 0; demodulator < 8; ++demodulator)
            store.lock_in_real(cfg_lock_in_demod_freq_in_use, demodulator, 0, hertz);
    };
    report_frequencies(30e3);
    store.lock_in_int(cfg_lock_in_sine_impedance, 0, 1, 1);
    store.lock_in_real(cfg_lock_in_sine_voltage, 0, 1, 0.5);
    build("ZI2012");
    dock();
    tick(6);
    // Confirms that the former instrument's 30 kHz really was on screen. Without this the later
    // search for it would succeed for the wrong reason.
    ASSERT_EQ(frequencies(model()->demod_list_panel()), "30.000kHz 30.000kHz 30.000kHz");

    // Another instrument, whose analysis is off.
    window->interface_rebuild_slot(instrument->text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pointers are fetched after the rebuild and the deferred deletion, because the panels
    // from before it no longer exist.
    mod_demod_process *side_bands = model()->mod_demod_process_panel();
    demod_list *rows = model()->demod_list_panel();
    generation_list *generation = model()->generation_list_panel();
    // With the analysis off the normal refresh would not pass the side-band frequencies. Their
    // arrival below therefore has to come from the first showing after the report.
    ASSERT_EQ(store.modem_int(cfg_modem_mod_enable, 1), 0);
    child<QPushButton>(window.get(), "ch_2_button")->click();
    // Well past six ticks, so old values held back merely by the report count would have appeared
    // by now.
    tick(10);
    EXPECT_EQ(shown(generation, "sine_out_channel_edit"), QStringLiteral("sineout 2"));
    EXPECT_EQ(frequencies(side_bands), "999.999kHz 999.999kHz 999.999kHz") << "the unset text";
    EXPECT_EQ(frequencies(rows).find("30.000kHz"), std::string::npos) << frequencies(rows);
    EXPECT_NE(shown(generation, "sine_out_voltage_value_edit"), QStringLiteral("500.000mV"));
    EXPECT_TRUE(take_commands().isEmpty());

    report_frequencies(10e3);
    store.lock_in_real(cfg_lock_in_sine_voltage, 0, 1, 0.25);
    store.report_block();
    // A single tick has to do. The first values of a new instrument are set directly and do not go
    // through the six reports.
    tick();
    EXPECT_EQ(frequencies(side_bands), "10.000kHz 10.000kHz 10.000kHz");
    EXPECT_EQ(frequencies(rows), "10.000kHz 10.000kHz 10.000kHz");
    EXPECT_EQ(shown(generation, "sine_out_voltage_value_edit"), QStringLiteral("250.000mV"));
    EXPECT_TRUE(take_commands().isEmpty());
}

// CH-2's demodulators are 4, 5 and 6 (the fixture's "Demod5".."Demod7").
TEST_F(modem_window_test, results_are_computed_from_the_newest_record_by_mode)
{
    // The AM value is the sum of the outer two, 1 mV + 1 mV = 2 mV. In FM, 2 mV / 10 mV x 1000 Hz
    // gives 200 Hz. In PM, 0.01 x 1.4142 x 180 is 2.546, shown as +2.55°.
    const struct {
        int mode;
        rxy_measure_info_t record;
        const char *carrier;
        const char *value;
        const char *value_label;
    } cases[] = {
        // AM, with CH-1's first demodulator far off to show it is not read.
        {0, record_with({{4, 1e-3}, {5, 10e-3}, {6, 1e-3}, {0, 7}}), "10.000mV", "2.000mV",
         "Modulate Signal Amplitude"},
        // FM: (R0 + R2) / R1 x the upper source's frequency (oscillator 1).
        {1, record_with({{4, 1e-3}, {5, 10e-3}, {6, 1e-3}}, 1000), "10.000mV", "200.000Hz",
         "Modulate Frequency Deviation"},
        // FM with no carrier: no deviation, never a division by zero.
        {1, record_with({{4, 1e-3}, {6, 1e-3}}, 1000), "0.000V", "0.000Hz", "Modulate Frequency Deviation"},
        // PM: the carrier is the third demodulator, R1 x sqrt(2) x 180 degrees.
        {2, record_with({{5, 0.01}, {6, 0.5}}), "500.000mV", "+2.55°", "Modulate Phase Deviation"},
    };
    build("ZI2012");
    mod_demod_result *results = model()->mod_demod_result_panel();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        store.modem_int(cfg_modem_mod_enable, 1, 1);
        // The mode is put straight into the store, not picked in a box, so the click below has to
        // bring the label and the formula along with the values.
        store.modem_int(cfg_modem_mode, 1, c.mode);
        store.record(c.record);
        // After the first case CH-2 is already shown. The click still reads the store and computes
        // at once, so no ticks are needed between the cases.
        child<QPushButton>(window.get(), "ch_2_button")->click();
        EXPECT_EQ(shown(results, "carrier_amplitude_value_edit"), QLatin1String(c.carrier));
        EXPECT_EQ(shown(results, "modulate_amplitude_value_edit"), QString::fromUtf8(c.value));
        EXPECT_EQ(child<QLabel>(results, "modulate_amplitude_label")->text(), QLatin1String(c.value_label));
    }

    // Analysis switched off: the refresh shows zeros after six ticks.
    store.modem_int(cfg_modem_mod_enable, 1, 0);
    dock();
    // The last case left 500 mV on screen. Switching off is treated like any other reading: five
    // zeros are held back and the sixth is shown.
    tick(5);
    EXPECT_EQ(shown(results, "carrier_amplitude_value_edit"), QStringLiteral("500.000mV"));
    tick();
    EXPECT_EQ(shown(results, "carrier_amplitude_value_edit"), QStringLiteral("0.000V"));
}

TEST_F(modem_window_test, store_writes_go_to_the_channel_shown_or_to_the_one_the_signal_names)
{
    build("ZI2012");
    child<QPushButton>(window.get(), "ch_2_button")->click();
    modem_ui_manager *m = model();

    child<QPushButton>(m->generation_list_panel(), "sine_out_high_impedance_button")->click();
    // CH-2's output is index 1. The check of index 0 after it would catch a write that went to the
    // first channel whatever is shown.
    EXPECT_EQ(store.lock_in_int(cfg_lock_in_sine_impedance, 0, 1), 1);
    EXPECT_EQ(store.lock_in_int(cfg_lock_in_sine_impedance, 0, 0), 0);
    dock();
    // One tick more than a refresh needs to change a value. The button stays down because the
    // refresh now reads the 1 that the click wrote; without the store write it would spring back.
    tick(7);
    EXPECT_TRUE(child<QPushButton>(m->generation_list_panel(), "sine_out_high_impedance_button")->isChecked());

    child<QPushButton>(m->mod_list_panel(), "mod_enable_button")->click();
    EXPECT_EQ(store.modem_int(cfg_modem_mod_enable, 1), 1);
    EXPECT_EQ(store.modem_int(cfg_modem_mod_enable, 0), 0);
    // A page of CH-1 loaded while CH-2 is shown switches CH-1's analysis off.
    store.modem_int(cfg_modem_mod_enable, 0, 1);
    m->mod_list_panel()->apply_page_settings({{QStringLiteral("mod_enable"), QStringLiteral("1")}}, 0);
    // The enable signal carries its channel, and the write follows that number and not the shown
    // channel. CH-2 was switched on above and must stay on.
    EXPECT_EQ(store.modem_int(cfg_modem_mod_enable, 0), 0);
    EXPECT_EQ(store.modem_int(cfg_modem_mod_enable, 1), 1);
}

TEST_F(modem_window_test, pages_of_both_channels_round_trip_from_the_store_at_full_precision)
{
    store.modem_int(cfg_modem_mod_enable, 0, 1);
    store.modem_int(cfg_modem_gen_enable, 0, 2); // generating in FM
    // Eight digits, more than a six-digit text can hold, so any rounding on the way to the page or
    // back would be noticed.
    store.modem_real(cfg_modem_mod_frequency, 0, 1234567.8);
    store.modem_int(cfg_modem_am_source, 0, 1);
    store.modem_real(cfg_modem_am_depth, 0, 0.25);
    store.modem_real(cfg_modem_fm_dev, 0, 12.5);
    store.modem_int(cfg_modem_pm_source, 0, 1);
    store.modem_real(cfg_modem_pm_dev, 0, 45);
    // Combination 0 gives the carrier and upper orders, 3 and 2. The lower order comes from the
    // second term of combination 1, which is -2.
    store.lock_in_int(cfg_lock_in_freq_comb_f1_order, 0, 0, 3);
    store.lock_in_int(cfg_lock_in_freq_comb_f2_order, 0, 0, 2);
    store.lock_in_int(cfg_lock_in_freq_comb_f2_source, 0, 0, 3);
    store.lock_in_int(cfg_lock_in_freq_comb_f2_order, 1, 0, -2);
    // Index 1 is the second demodulator. The upper source 3 names it, since a source is one above
    // the demodulator number, so this becomes the upper frequency of the page.
    store.lock_in_real(cfg_lock_in_demod_manual_freq, 1, 0, 1500.25);
    store.modem_real(cfg_modem_mod_frequency, 1, 0.5);
    store.modem_real(cfg_modem_am_depth, 1, 0.75);
    // CH-2's combinations start at index 2. Its carrier source 1 is oscillator 2, which is why the
    // page of channel 1 must show the 2000 Hz set below.
    store.lock_in_int(cfg_lock_in_freq_comb_f1_source, 2, 0, 1);
    rxy_measure_info_t record = record_with({}, 1000.5);
    record.osc_freq[1] = 2000;
    store.record(record);
    build("ZI2012");
    // CH-2 shown: CH-1's page still holds CH-1's values.
    child<QPushButton>(window.get(), "ch_2_button")->click();

    store.report_block();
    ASSERT_TRUE(model()->save_page(QStringLiteral("bench")));
    const QMap<QString, QString> ch_1 = stored_page(QStringLiteral("0"), QStringLiteral("bench"));
    // The whole map is compared, so a key added to the page or left out of it fails here. mod_mode
    // is 1 although no mode was stored, because it follows from the reported generation value 2.
    const QMap<QString, QString> expected_ch_1{
        {"mod_enable", "1"},        {"mod_mode", "1"},          {"gen_enable", "2"},
        {"mod_frequency", "1234567.8"}, {"mod_am_source", "1"}, {"mod_am_dev", "0.25"},
        {"mod_fm_source", "0"},     {"mod_fm_dev", "12.5"},     {"mod_pm_source", "1"},
        {"mod_pm_dev", "45"},       {"mod_carrier_source", "0"}, {"mod_carrier_order", "3"},
        // Oscillator 1, and the manual frequency of the demodulator the upper source 3 names.
        {"mod_carrier_frequency", "1000.5"}, {"mod_upper_source", "3"}, {"mod_upper_order", "2"},
        {"mod_upper_frequency", "1500.25"}, {"mod_lower_order", "-2"},
    };
    EXPECT_EQ(ch_1, expected_ch_1);
    const QMap<QString, QString> ch_2 = stored_page(QStringLiteral("1"), QStringLiteral("bench"));
    EXPECT_EQ(ch_2.value("mod_frequency"), QStringLiteral("0.5"));
    EXPECT_EQ(ch_2.value("mod_carrier_source"), QStringLiteral("1"));
    EXPECT_EQ(ch_2.value("mod_carrier_frequency"), QStringLiteral("2000"));

    // Wipes the values the page was made from, so whatever is sent after the load can come only
    // from the database.
    store.clear();
    // The analysis is on again before the load, which gives the switch-off checked at the end
    // something to do.
    store.modem_int(cfg_modem_mod_enable, 0, 1);
    take_commands();
    model()->load_page(QStringLiteral("bench"));
    // The texts of both channels are joined, because the test asks which commands are sent and not
    // how they are grouped. CH-2 was not generating, so its output mode goes out as SMOD2,0.
    const QString sent_text = take_commands().join(QLatin1Char('|'));
    // Generation was on in FM.
    for (const char *command : {"SMOD1,2;SIGO1,1", "SMFR1,1234567.8", "AMDP1,0.25", "FMDV1,12.5", "PMDV1,45",
                                "SMOD2,0", "SMFR2,0.5", "AMDP2,0.75"})
        EXPECT_TRUE(sent_text.contains(QLatin1String(command))) << command << " in " << sent_text.toStdString();
    // These values belong to CH-1 while CH-2 is shown, so they are read from the held set and not
    // from the widgets.
    EXPECT_EQ(model()->mod_list_panel()->held_value(mod_list::carrier_order_entry, 0), 3);
    EXPECT_EQ(model()->mod_list_panel()->held_value(mod_list::upper_frequency_entry, 0), 1500.25);
    EXPECT_EQ(model()->mod_list_panel()->held_value(mod_list::lower_order_entry, 0), -2);
    // A loaded page leaves the analysis off until the user switches it on.
    EXPECT_EQ(store.modem_int(cfg_modem_mod_enable, 0), 0);
}

// In PM the channel list holds the references its demodulators follow:
// the carrier on oscillator 2 (demodulators 1 and 3), the modulation on
// oscillator 1 (demodulator 2). The side-band combination holds other
// sources, which a PM page must not bring back.
TEST_F(modem_window_test, a_pm_page_keeps_the_references_the_demodulators_follow)
{
    store.modem_int(cfg_modem_mod_enable, 0, 1);
    store.lock_in_int(cfg_lock_in_demod_ref_source, 0, 0, 1);
    store.lock_in_int(cfg_lock_in_demod_ref_source, 2, 0, 1);
    store.lock_in_int(cfg_lock_in_demod_ref_source, 1, 0, 0);
    // Source 3 stands in both terms of the combination and differs from both references above. A
    // page built from the combination would therefore store 3 where 1 and 0 are expected.
    store.lock_in_int(cfg_lock_in_freq_comb_f1_source, 0, 0, 3);
    store.lock_in_int(cfg_lock_in_freq_comb_f2_source, 0, 0, 3);
    store.lock_in_int(cfg_lock_in_freq_comb_f1_order, 0, 0, 1);
    build("ZI2012");
    // Picked on this connection, so the mode goes into the page and decides that the sources are
    // taken from the demodulator references.
    child<QComboBox>(model()->generation_list_panel(), "mod_mode_combobox")->setCurrentIndex(2);
    store.report_block();
    ASSERT_TRUE(model()->save_page(QStringLiteral("pm")));
    const QMap<QString, QString> page = stored_page(QStringLiteral("0"), QStringLiteral("pm"));
    EXPECT_EQ(page.value("mod_carrier_source"), QStringLiteral("1"));
    EXPECT_EQ(page.value("mod_upper_source"), QStringLiteral("0"));
    EXPECT_EQ(page.value("mod_carrier_order"), QStringLiteral("1")) << "the side band's, for a later AM";

    // Loaded while the analysis is on, the PM set-up goes out with them.
    dock();
    // Six ticks bring the docked panels into line with the store before the load. The drain after
    // them leaves only the load's own commands.
    tick(6);
    take_commands();
    model()->load_page(QStringLiteral("pm"));
    const QStringList loaded = take_commands();
    // Of the texts sent by the load, the one naming the second demodulator's source is the PM
    // set-up. Exactly one is expected, so a set-up sent twice fails as well.
    const QStringList pm = loaded.filter(QStringLiteral("DMOD2,"));
    ASSERT_EQ(pm.size(), 1) << loaded.join(QLatin1Char('|')).toStdString();
    // Split into single commands so that whole ones are compared. A plain text search for DMOD1,1
    // would also accept DMOD1,10.
    const QStringList commands = pm.first().split(QLatin1Char(';'));
    for (const char *command : {"DMOD1,1", "DMOD3,1", "DMOD2,0"})
        EXPECT_TRUE(commands.contains(QLatin1String(command))) << command << " in " << pm.first().toStdString();
}

TEST_F(modem_window_test, a_page_written_with_six_digits_still_loads)
{
    build("ZI2012");
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("0"),
                                                    QStringLiteral("modulate"), QStringLiteral("modulate"),
                                                    QStringLiteral("old"),
                                                    {{QStringLiteral("mod_frequency"), QStringLiteral("1.23457e+06")},
                                                     {QStringLiteral("mod_carrier_order"), QStringLiteral("2.0")}}));
    take_commands();
    model()->load_page(QStringLiteral("old"));
    // The digits lost when the page was written stay lost: 1.23457e+06 is 1234570 and goes out
    // without an exponent. One text is expected, as only channel 0 has such a page.
    EXPECT_EQ(take_commands(), QStringList({"SMFR1,1234570;"}));
    // "2.0" is accepted for a whole-number order, so the reader must not insist on integer text.
    EXPECT_EQ(model()->mod_list_panel()->held_value(mod_list::carrier_order_entry, 0), 2);
}

TEST_F(modem_window_test, a_save_for_a_model_without_settings_pages_reports_failure)
{
    build("QZ2052", 1);
    // Shows that the panels were built, so the refusal below comes from the model's lack of pages
    // and not from an empty window.
    ASSERT_NE(model()->generation_list_panel(), nullptr);
    EXPECT_FALSE(model()->save_page(QStringLiteral("bench")));
}

TEST_F(modem_window_test, last_is_saved_at_destruction_only_after_a_refresh_for_this_instrument)
{
    // The stored texts are compared as written. "1000.0" means that the page put there at the
    // start of the case is untouched, and "4321.5" that the store was saved over it.
    const struct {
        const char *what;
        bool reported;
        bool refreshed;
        bool rebuilt_after;
        const char *stored;
    } cases[] = {
        {"refreshed while docked", true, true, false, "4321.5"},
        {"never docked", true, false, false, "1000.0"},
        {"refreshed, no block from the instrument", false, true, false, "1000.0"},
        {"refreshed, then another instrument", true, true, true, "1000.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The factory page again before each case.
        ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("0"),
                                                        QStringLiteral("modulate"), QStringLiteral("modulate"),
                                                        QStringLiteral("last"),
                                                        {{QStringLiteral("mod_frequency"), QStringLiteral("1000.0")}}));
        store.modem_real(cfg_modem_mod_frequency, 0, 4321.5);
        build("ZI2012", 2, false);
        if (c.reported)
            store.report_block();
        // One docked tick is enough for the window to count as refreshed. In the third case it
        // runs without a block, and the page must still be kept.
        if (c.refreshed) {
            dock();
            tick();
        }
        // The rebuild cancels both conditions. The store still holds the former instrument's
        // 4321.5, which must not end up in a page for the new one.
        if (c.rebuilt_after)
            window->interface_rebuild_slot(instrument->text);
        // Saving "last" happens in the destructor, so the window has to be gone before the page is
        // read.
        window.reset();
        EXPECT_EQ(stored_page(QStringLiteral("0"), QStringLiteral("last")).value("mod_frequency"),
                  QLatin1String(c.stored));
    }
}

TEST_F(modem_window_test, reconnecting_replaces_the_panels_and_shows_ch1_again)
{
    build("ZI2012");
    child<QPushButton>(window.get(), "ch_2_button")->click();
    window->interface_rebuild_slot(instrument->text);
    // Until the deferred deletions have run, old and new panels would be found side by side and
    // the counts below would be two.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->findChildren<generation_list *>().size(), 1);
    EXPECT_EQ(window->findChildren<mod_pm_demod_process *>().size(), 1);
    EXPECT_TRUE(child<QPushButton>(window.get(), "ch_1_button")->isChecked());
    EXPECT_EQ(shown(model()->generation_list_panel(), "sine_out_channel_edit"), QStringLiteral("sineout 1"));

    take_commands();
    child<QPushButton>(model()->generation_list_panel(), "generation_enable_button")->click();
    // The output number 1 confirms that commands follow the reset to CH-1. A single text also
    // shows that no panel of the former connection is still answering.
    EXPECT_EQ(take_commands(), QStringList({"SMOD1,1;SIGO1,1"}));
}

TEST_F(modem_window_test, a_section_folds_to_its_named_strip_and_back)
{
    build("ZI2012");
    auto *zoom = child<QToolButton>(window.get(), "modulator_zoom_page_button");
    auto *page = child<QWidget>(window.get(), "modulator_page_widget");
    auto *strip = child<QWidget>(window.get(), "modulator_name_page_widget");
    auto *caption = child<QQuickWidget>(window.get(), "modulator_titile_zoom_quickwidget");
    // The root object is null when the QML source failed to load, and reading its property would
    // then crash.
    ASSERT_NE(caption->rootObject(), nullptr);
    EXPECT_EQ(caption->rootObject()->property("text").toString(), QStringLiteral("Modulation"));

    zoom->click();
    EXPECT_EQ(page->maximumWidth(), 30);
    // isHidden looks at the widget's own state and not at its ancestors, so it gives the right
    // answer even if the window itself is not on screen.
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(child<QLabel>(window.get(), "modulator_titile_label")->isHidden());
    EXPECT_TRUE(child<QWidget>(window.get(), "modulator_status_page_widget")->isHidden());
    zoom->click();
    // Unfolding has to restore the full width as well as the hidden parts. With the limit left at
    // 30 the section would stay a narrow strip.
    EXPECT_EQ(page->maximumWidth(), 1280);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_FALSE(child<QWidget>(window.get(), "modulator_status_page_widget")->isHidden());
    // The other section stays as it was.
    EXPECT_EQ(child<QWidget>(window.get(), "generation_page_widget")->minimumWidth(), 550);
}

} // namespace
