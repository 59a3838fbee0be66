// The AUX window offscreen with its display app: the rebuild from a
// description, the values pushed on its tick, the read-back into the output
// rows, and the settings pages saved from the store and loaded as commands.

#include "tools/aux/aux_display_app.h"

#include "tests/tools/aux/aux_test_support.h"

#include "model/app_log.h"
#include "model/default_config_pages.h"
#include "model/sqlite.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

using aux_test::scoped_description;

// Upper limit for the one wait that depends on the window's own tick. qWaitFor returns as soon as
// its condition holds, so the full five seconds pass only when the test fails.
constexpr int tick_wait_ms = 5000;

// Gives a record that is zero in every field but the timestamp, so a test sets just the values it
// checks. The fixture's report() replaces the timestamp, so 0 will do for records handed to it.
rxy_measure_info_t record_at(uint64_t timestamp)
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    record.timestamp = timestamp;
    return record;
}

// Keeps the order of the list, which is the order the receiver sees the events in. The texts are
// read as Latin-1.
app_event_list events(std::initializer_list<std::pair<app_event_type_t, const char *>> list)
{
    app_event_list made;
    for (const auto &[kind, text] : list)
        made.append({kind, QString::fromLatin1(text)});
    return made;
}

// Each test gets a fresh window, but the state store behind it outlives the test, so SetUp clears
// the store before the window is made. A test puts its description in place first, then calls
// rebuild(), then feeds records through report().
class aux_window_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        aux_test::clear_store();
        // QSignalSpy keeps signal arguments as QVariant, so the message types have to be known to
        // the meta-type system before a test spies on them.
        register_app_message_metatypes();
        app = new aux_display_app(nullptr, QStringLiteral("/sweep_display.ini"));
        // Docked, as the tool-window area docks it.
        tabs.addTab(app, QStringLiteral("Aux"));
    }

    // Builds from the description now in force and then deletes the replaced panels at once.
    // deleteLater() would otherwise leave them as children until the event loop runs, and a lookup
    // by name or a count of panels could find the old ones.
    void rebuild()
    {
        app->interface_build_slot(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename widget_type>
    widget_type *child(const QString &name) const
    {
        // A missing widget is recorded as a failure, but the test goes on and gets null. Callers
        // that dereference the result, as text_of() does, rely on the name being there.
        auto *widget = app->findChild<widget_type *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString text_of(const QString &line_edit) const { return child<QLineEdit>(line_edit)->text(); }

    // A configuration block arrives with a new record, and one window tick
    // pushes it; the pushes reach the panels in the next event-loop pass.
    void report(rxy_measure_info_t record)
    {
        // Overrides the timestamp passed in: the first report gets 1000, the second 2000. Since it
        // always grows and never is 0, each call counts as a new record, even when a test reports
        // the same values again.
        record.timestamp = ++time_stamp * 1000;
        aux_test::store_record(record);
        app->interface_update_slot();
        QCoreApplication::processEvents();
    }

    // Flattens the spied records into their texts, in the order sent, and checks on the way that
    // each came from the display and holds nothing but commands. One text may be a whole chain of
    // commands joined by semicolons.
    QStringList commands_sent(const QSignalSpy &records) const
    {
        QStringList texts;
        for (const QList<QVariant> &args : records) {
            const auto record = args.at(0).value<app_config_signal_info_t>();
            EXPECT_EQ(record.type, app_config_signal_info_t::sender_display);
            for (const auto &event : record.events) {
                EXPECT_EQ(event.first, app_event_command);
                texts.append(event.second);
            }
        }
        return texts;
    }

    QTabWidget tabs;
    aux_display_app *app = nullptr; // owned by the tab widget
    uint64_t time_stamp = 0;
};

TEST_F(aux_window_test, rebuilding_again_leaves_one_set_of_panels_and_one_spacer)
{
    scoped_description da2011("da2011_capability.json");
    rebuild();
    rebuild();
    ASSERT_TRUE(app->is_built());

    auto *outputs = child<QWidget>("aux_output_widget");
    auto *column = qobject_cast<QGridLayout *>(outputs->layout());
    ASSERT_NE(column, nullptr);
    // An item of a layout returns null for the kinds it is not, so each comparison adds 0 or 1 to
    // its count.
    int widgets = 0, spacers = 0;
    for (int i = 0; i < column->count(); ++i) {
        widgets += column->itemAt(i)->widget() != nullptr;
        spacers += column->itemAt(i)->spacerItem() != nullptr;
    }
    EXPECT_EQ(widgets, 2);
    EXPECT_EQ(spacers, 1);
    EXPECT_EQ(app->findChildren<aux_input *>().size(), 1);
    EXPECT_EQ(app->findChildren<aux_output *>().size(), 1);
    EXPECT_EQ(app->findChildren<ch_output *>().size(), 1);
    // The DA2011 announces four CH outputs: the panel has rows for two.
    EXPECT_EQ(app->interface_builder().aux_count(), 4);
    EXPECT_EQ(app->interface_builder().ch_count(), 2);
    for (int row = 1; row <= 4; ++row)
        EXPECT_FALSE(child<QWidget>(QStringLiteral("aux_out_widget_%1").arg(row))->isHidden()) << row;
    EXPECT_EQ(child<QComboBox>("aux_out_source_combobox_1")->count(), 37);
    EXPECT_EQ(child<QComboBox>("ch_out_source_combobox_2")->count(), 33);
}

TEST_F(aux_window_test, two_aux_channels_and_no_ch_outputs_build_and_push_two_rows)
{
    // The change is applied to the description before the build, so the fixture file serves for an
    // instrument it does not describe itself.
    scoped_description two_aux("da2011_capability.json", [](instrument_description &d) {
        d.aux.channels = 2;
        d.ch_out.channels = 0;
    });
    rebuild();
    ASSERT_TRUE(app->is_built());
    EXPECT_EQ(app->findChildren<ch_output *>().size(), 0);
    const QGridLayout *column = qobject_cast<QGridLayout *>(child<QWidget>("aux_output_widget")->layout());
    EXPECT_EQ(column->count(), 1);
    // The four rows exist whatever the description says. Rows 3 and 4 are hidden, not removed,
    // which is why they can still be found by name.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(child<QWidget>(QStringLiteral("aux_in_widget_%1").arg(row))->isHidden(), row > 2) << row;
        EXPECT_EQ(child<QWidget>(QStringLiteral("aux_out_widget_%1").arg(row))->isHidden(), row > 2) << row;
    }

    // Spied on only after the rebuild, so the counts below hold nothing but the pushes of the
    // single report: one signal for each channel.
    QSignalSpy inputs(app, &aux_hs_manager::aux_input_value_display_flush_signal_send);
    QSignalSpy aux_outputs(app, &aux_hs_manager::aux_output_value_display_flush_signal_send);
    QSignalSpy ch_outputs(app, &aux_hs_manager::ch_output_value_display_flush_signal_send);
    rxy_measure_info_t record = record_at(0);
    record.aux_in[0] = 1.5;
    record.aux_in[1] = -0.25;
    // A value for a third input that this instrument does not have. The count of two pushes shows
    // that it is left out.
    record.aux_in[2] = 7;
    report(record);
    EXPECT_EQ(inputs.size(), 2);
    EXPECT_EQ(aux_outputs.size(), 2);
    EXPECT_EQ(ch_outputs.size(), 0);
    // Three decimals, with the unit chosen by size: 1.5 stays in volts, while -0.25 is written as
    // -250.000 in millivolts.
    EXPECT_EQ(text_of("aux_in_edit_1"), "1.500V");
    EXPECT_EQ(text_of("aux_in_edit_2"), "-250.000mV");
}

TEST_F(aux_window_test, a_description_without_aux_channels_leaves_the_window_empty)
{
    {
        // A full window is built first, so that the second rebuild has panels to take away.
        // Starting from an empty window would not show that they go.
        scoped_description da2011("da2011_capability.json");
        rebuild();
    }
    scoped_description no_aux("da2011_capability.json", [](instrument_description &d) { d.aux.channels = 0; });
    rebuild();
    EXPECT_FALSE(app->is_built());
    EXPECT_TRUE(app->findChildren<output_channel_panel *>().isEmpty());
    EXPECT_TRUE(app->findChildren<aux_input *>().isEmpty());
    // The layout itself stays, with nothing in it, so a later build can fill it again.
    EXPECT_EQ(child<QWidget>("aux_output_widget")->layout()->count(), 0);
    QSignalSpy inputs(app, &aux_hs_manager::aux_input_value_display_flush_signal_send);
    report(record_at(0));
    EXPECT_EQ(inputs.size(), 0);
}

TEST_F(aux_window_test, a_record_is_pushed_once_and_only_while_docked)
{
    scoped_description da2011("da2011_capability.json");
    rebuild();
    QSignalSpy inputs(app, &aux_hs_manager::aux_input_value_display_flush_signal_send);
    QSignalSpy ch_outputs(app, &aux_hs_manager::ch_output_value_display_flush_signal_send);

    // The all-zero record present before any data is no new record.
    app->interface_update_slot();
    EXPECT_EQ(inputs.size(), 0);
    rxy_measure_info_t record = record_at(0);
    record.aux_in[3] = 9.0;
    report(record);
    EXPECT_EQ(inputs.size(), 4);
    EXPECT_EQ(ch_outputs.size(), 2);
    EXPECT_EQ(text_of("aux_in_edit_4"), "9.000V");
    // The same record again: nothing.
    app->interface_update_slot();
    EXPECT_EQ(inputs.size(), 4);

    // Undocked: a new record waits.
    tabs.removeTab(0);
    // removeTab() neither deletes the page nor clears its parent, so the parent has to be reset by
    // hand. Until addTab() takes the window back, nothing owns it.
    app->setParent(nullptr);
    report(record_at(0));
    EXPECT_EQ(inputs.size(), 4);
    tabs.addTab(app, QStringLiteral("Aux"));
    app->interface_update_slot();
    // Four pushes from before and four for the record that came while undocked: it was kept back,
    // not dropped.
    EXPECT_EQ(inputs.size(), 8);
}

TEST_F(aux_window_test, reported_output_settings_and_the_measured_source_make_the_result)
{
    scoped_description da2011("da2011_capability.json");
    rebuild();
    // AUX output 2: X-Demod1 / 500 mV (index 26), offset 10 %, expand 1.
    aux_test::store_output(true, 1, {1, 26, 0.0, 1.0, 10.0});
    // CH output 1: AUXIN2 is not a CH source; Theta-Demod1 is index 25.
    aux_test::store_output(false, 0, {25, 29, 0.0, 2.0, 0.0});
    // One record serves both outputs: x[0] feeds X-Demod1 on AUX output 2, theta[0] feeds
    // Theta-Demod1 on CH output 1.
    rxy_measure_info_t record = record_at(0);
    record.x[0] = 0.25;
    record.theta[0] = 45;
    // Settings are taken on the sixth report; the Result follows with the
    // next record, which is measured at the new source.
    for (int i = 0; i < 7; ++i)
        report(record);

    EXPECT_EQ(child<QComboBox>("aux_out_source_combobox_2")->currentText(), "X-Demod1");
    EXPECT_EQ(child<QComboBox>("aux_out_sensitivity_combobox_2")->currentText(), "500 mV");
    EXPECT_EQ(text_of("aux_out_offset_edit_2"), "+10.00 %");
    // Fits a 10 V full scale: 0.25 V of 500 mV is 0.5, the 10 % offset makes it 0.6, and expand 1
    // leaves 6 V.
    EXPECT_EQ(text_of("aux_out_output_edit_2"), "6.000V");
    EXPECT_EQ(child<QComboBox>("ch_out_source_combobox_1")->currentText(), "Theta-Demod1");
    // 45 degrees of 180 is a quarter, and expand 2 makes it a half: 5 V on the same scale.
    EXPECT_EQ(text_of("ch_out_output_edit_1"), "5.000V");
    // Rows the instrument reported nothing new for stay DC at 0 V.
    EXPECT_EQ(text_of("aux_out_output_edit_1"), "0.000V");
}

TEST_F(aux_window_test, a_demodulator_on_a_current_input_gets_the_current_sensitivities)
{
    struct list_case {
        const char *fixture;
        // Sources 1 to 32 run through the eight demodulators group by group, so the demodulator is
        // (number - 1) % 8 + 1: both 5 and 29 give demodulator 5. Sources 0 and 33 belong to no
        // demodulator and keep the voltage list even when both inputs measure current.
        int number; // source number
        // Of the values used here only 2 selects the current list; 0 and 1 leave the voltage list.
        int input_1_source, input_2_source;
        bool current;
    };
    const list_case cases[] = {
        // Two inputs: demodulators 5-8 read input 2.
        {"zi2012_capability.json", 5, 0, 2, true},
        {"zi2012_capability.json", 29, 0, 2, true},
        {"zi2012_capability.json", 1, 0, 2, false},
        {"zi2012_capability.json", 1, 2, 0, true},
        {"zi2012_capability.json", 1, 1, 0, false},
        {"zi2012_capability.json", 0, 2, 2, false},
        {"zi2012_capability.json", 33, 2, 2, false},
        // One input: every demodulator reads it.
        {"va2041_capability.json", 5, 0, 2, false},
        {"va2041_capability.json", 5, 2, 0, true},
    };
    for (const list_case &c : cases) {
        scoped_description described(c.fixture);
        rebuild();
        device_state_store store;
        // Both inputs are stored for the one-input instrument too, so its first case shows that a
        // current setting on input 2 is ignored there.
        store.set_lock_in_parameter(&c.input_1_source, cfg_lock_in_input_source, 0, 0);
        store.set_lock_in_parameter(&c.input_2_source, cfg_lock_in_input_source, 0, 1);
        const QStringList list = app->interface_builder().aux_sensitivity_list(c.number);
        EXPECT_EQ(list.size(), c.current ? 22 : 30) << c.fixture << " source " << c.number;
        EXPECT_EQ(app->interface_builder().ch_sensitivity_list(c.number).size(), c.current ? 22 : 30);
    }
}

TEST_F(aux_window_test, commands_of_the_panels_leave_stamped_with_sender_6_and_stop_with_a_rebuild)
{
    scoped_description da2011("da2011_capability.json");
    rebuild();
    QSignalSpy records(app, &aux_display_app::app_event_signal_send);
    child<QComboBox>("aux_out_source_combobox_3")->setCurrentIndex(2);
    child<QComboBox>("ch_out_sensitivity_combobox_2")->setCurrentIndex(3);
    // A QPointer turns null when its object is deleted, so it tells whether the old panel still
    // exists after the build.
    QPointer<aux_output> old_panel = app->findChild<aux_output *>();

    // Called directly and not through rebuild(), which would delete the old panel at once. The
    // panel has to live on so that it can still emit, and its command must no longer reach the
    // window's signal.
    app->interface_build_slot(QString());
    ASSERT_TRUE(old_panel);
    emit old_panel->command_signal(QStringLiteral("AXOS1,1"));
    // The source goes out as its index, but the sensitivity list runs the other way: entry 3 of 30
    // is sent as 29 - 3 = 26. The old panel's AXOS1,1 is absent.
    EXPECT_EQ(commands_sent(records), QStringList({"AXOS3,2", "SENS2,26"}));
}

class aux_pages_test : public aux_window_test
{
protected:
    // The factory pages of "last" again, whatever an earlier test of this
    // process saved.
    void SetUp() override
    {
        // The base set-up comes first because it clears the store and makes the window; the pages
        // are written afterwards, before any test shows or builds it.
        aux_window_test::SetUp();
        for (const default_config_page &page : default_config_pages(QStringLiteral("DA2011"))) {
            if (page.app != QLatin1String("aux"))
                continue;
            QMap<QString, QVariant> values;
            for (auto it = page.values.cbegin(); it != page.values.cend(); ++it)
                values.insert(it.key(), it.value());
            // A fatal failure here makes the framework skip the test body, so no test runs on
            // pages left by another.
            ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), page.channel, page.app,
                                                            page.function, QStringLiteral("last"), values));
        }
    }

    // Channels count from 0 here, so channel 2 is row 3 of the window. A page that was never saved
    // comes back as an empty map, which the tests use to tell that it is absent.
    QMap<QString, QString> stored_page(const char *function, int channel, const char *user) const
    {
        return sqlite_instance()->page_load(QStringLiteral("DA2011"), QString::number(channel), QStringLiteral("aux"),
                                            QString::fromLatin1(function), QString::fromLatin1(user));
    }
    static QString log_text()
    {
        // Without a readable log the text is empty, so a check for a message fails instead of
        // stopping the run.
        QFile file(app_log_file_path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(aux_pages_test, pages_are_saved_from_what_the_instrument_reported_since_the_build)
{
    scoped_description da2011("da2011_capability.json");
    rebuild();
    // The flag picks AUX (true) or CH (false), the channel counts from 0, and the values are
    // source, sensitivity, voltage, expand and offset.
    aux_test::store_output(true, 2, {33, 7, 1234567.8, 2.5, 12.5});
    aux_test::store_output(false, 1, {4, 3, -1.25, 10, -50});
    // Nothing reported since the build: the factory values stay, and the log says why.
    app->interface_event_run_slot(events({{app_event_config_save, "last"}}));
    EXPECT_EQ(stored_page("aux", 2, "last").value("aux_source"), "0");
    EXPECT_TRUE(log_text().contains("AUX settings pages of user \"last\" not saved"));

    // The record's values do not matter; its arrival after the build is what allows the save.
    report(record_at(0));
    app->interface_event_run_slot(events({{app_event_config_save, "last"}}));
    // Numbers are stored without losing digits or gaining any: 1234567.8 must not shrink to the
    // six digits of a default conversion, and a whole number such as the expand of 10 below has no
    // decimals.
    const QMap<QString, QString> aux_3 = {{"aux_source", "33"},
                                          {"aux_sensitivity", "7"},
                                          {"aux_voltage", "1234567.8"},
                                          {"aux_expand", "2.5"},
                                          {"aux_offset", "12.5"}};
    EXPECT_EQ(stored_page("aux", 2, "last"), aux_3);
    const QMap<QString, QString> ch_2 = {{"ch_out_source", "4"},
                                         {"ch_out_sensitivity", "3"},
                                         {"ch_out_voltage", "-1.25"},
                                         {"ch_out_expand", "10"},
                                         {"ch_out_offset", "-50"}};
    EXPECT_EQ(stored_page("ch_out", 1, "last"), ch_2);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(stored_page("aux", channel, "last").size(), 5) << channel;
    // Two CH outputs have rows and pages; the factory pages hold no more.
    EXPECT_TRUE(stored_page("ch_out", 2, "last").isEmpty());
}

TEST_F(aux_pages_test, a_save_that_cannot_be_written_reports_failure)
{
    scoped_description unknown("da2011_capability.json", [](instrument_description &d) { d.model = "XX1234"; });
    rebuild();
    // Needed to get as far as writing: without a report since the build, the save would end
    // earlier with the other log message.
    report(record_at(0));
    app->interface_event_run_slot(events({{app_event_config_save, "P2"}}));
    EXPECT_TRUE(log_text().contains("AUX settings page aux/aux channel 0 of user \"P2\" could not be saved"));
    // The last CH page is named as well as the first AUX page, so one failed page does not keep
    // the others from being tried.
    EXPECT_TRUE(log_text().contains("AUX settings page aux/ch_out channel 1 of user \"P2\" could not be saved"));
}

TEST_F(aux_pages_test, showing_the_window_sends_the_last_pages_and_a_preset_comes_back_as_saved)
{
    scoped_description da2011("da2011_capability.json");
    rebuild();
    QSignalSpy records(app, &aux_display_app::app_event_signal_send);
    QSignalSpy stream_on(app, &aux_display_app::hton_open_signal_sned);
    QSignalSpy stream_off(app, &aux_display_app::hton_close_signal_sned);

    // Shown in its tab: the factory pages of "last". Shown again, nothing.
    tabs.show();
    app->show();
    // One text for each output row, AUX rows before CH rows. Within a row the source and the
    // voltage come last, after expand, offset and sensitivity.
    QStringList expected;
    for (int k = 1; k <= 4; ++k)
        expected.append(QStringLiteral("AXEX%1,1;AXOF%1,0;AXSN%1,29;AXOS%1,0;AXDC%1,0;").arg(k));
    for (int k = 1; k <= 2; ++k)
        expected.append(QStringLiteral("CEXP%1,1;COFP%1,0;SENS%1,29;FOUT%1,0;CHDC%1,0;").arg(k));
    EXPECT_EQ(commands_sent(records), expected);
    // Showing the tabs and then the window opens the stream once, not twice.
    EXPECT_EQ(stream_on.size(), 1);

    // A preset save from the device window runs on the next tick, from the store.
    aux_test::store_output(true, 0, {9, 20, 0.5, 4, -20});
    // Brings in the record without which the save would be refused.
    report(record_at(0));
    app_config_signal_info_t preset;
    preset.type = app_config_signal_info_t::sender_device_window;
    preset.events = events({{app_event_config_save, "P1"}});
    app->app_event_signal_receive_slot(preset);
    // No tick is called by hand: the wait runs the event loop until the window's own timer has
    // done the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stored_page("aux", 0, "P1").isEmpty(); }, tick_wait_ms));

    // Its load names the user of the next show, which sends it back.
    preset.events = events({{app_event_config_load, "P1"}});
    // Only notes the user; the pages go out with the next show. The spy is cleared so that the
    // close below can be seen to send nothing.
    app->app_event_signal_receive_slot(preset);
    records.clear();
    app->close();
    EXPECT_EQ(stream_off.size(), 1);
    EXPECT_TRUE(commands_sent(records).isEmpty());
    app->show();
    // Stops the test before the first text is read from an empty list.
    ASSERT_GE(records.size(), 1);
    EXPECT_EQ(commands_sent(records).at(0), "AXEX1,4;AXOF1,-20;AXSN1,20;AXOS1,9;AXDC1,0.5;");
    // And the show after it loads "last" again.
    app->close();
    // Cleared after the close, so that the first text below is from this show. The factory page
    // would have given AXEX1,1 and AXOS1,0 here.
    records.clear();
    app->show();
    EXPECT_EQ(commands_sent(records).at(0), "AXEX1,4;AXOF1,-20;AXSN1,20;AXOS1,9;AXDC1,0.5;")
        << "closing saved the reported settings as \"last\"";
}

} // namespace
