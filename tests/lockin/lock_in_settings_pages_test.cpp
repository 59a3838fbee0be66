// The lock-in window's settings pages: saved from what the instrument
// reported into the parameter store, loaded as the commands of the panels
// that own them.

#include "lockin/lock_in_display_hs_manager.h"

#include "panels/multi_freq_list.h"

#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "tests/common/edited_instrument.h"

#include <gtest/gtest.h>

#include <QMutexLocker>
#include <QSignalSpy>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using page = QMap<QString, QString>;

// The parameter store is process-wide: what a test puts there is put back
// at its end, so a test that runs after it in the same process meets only
// what its instrument reports.
std::vector<std::function<void()>> &store_restores()
{
    // A function-local static is built on first use, so a helper can register here whatever the
    // order of static initialisation.
    static std::vector<std::function<void()>> restores;
    return restores;
}

// Reads the present value, queues a closure that writes it back, then stores the new one. The
// closure holds its own copies of the old value and the address, so it stays valid after this call
// returns. It is queued before the write, so a write that fails is covered too. The ASSERT leaves
// only this helper: the test is marked failed but runs on.
template <typename T>
void store_value(int code, int index, int block, T value)
{
    T old{};
    device_state_store_instance().get_lock_in_parameter(&old, code, index, block);
    store_restores().push_back([=] { device_state_store_instance().set_lock_in_parameter(&old, code, index, block); });
    ASSERT_TRUE(device_state_store_instance().set_lock_in_parameter(&value, code, index, block)) << code;
}

// Fixes T at qint32, so the type of the argument at the call cannot change what the store is
// handed.
void store_int(int code, int index, int block, qint32 value)
{
    store_value(code, index, block, value);
}

void store_real(int code, int index, int block, double value)
{
    store_value(code, index, block, value);
}

// Channels are zero-based and kept as text: demodulator 6 is channel "5". A page that was not
// saved is expected to come back as an empty map, on which value() gives an empty string.
page stored_page(const QString &model, int channel, const char *function, const char *user)
{
    return sqlite_instance()->page_load(model, QString::number(channel), QStringLiteral("lock_in"),
                                        QLatin1String(function), QLatin1String(user));
}

// Writes a page as a save would have left it, but with only the keys given. The model is always
// DA2011, the name under which the window built from the ZI2012 description also looks up its
// pages.
void write_page(int channel, const char *function, const char *user, const page &values)
{
    QMap<QString, QVariant> variants;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        variants.insert(it.key(), it.value());
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QString::number(channel),
                                                    QStringLiteral("lock_in"), QLatin1String(function),
                                                    QLatin1String(user), variants));
}

// QMap returns its keys sorted, so the joined text does not depend on the order in which they were
// inserted.
std::string keys_of(const page &values)
{
    return values.keys().join(QLatin1Char(',')).toStdString();
}

// The tab widget takes ownership of the window in addTab. Members are destroyed in reverse order,
// so the pane deletes the window while the instrument it was built for still exists; keep the
// instrument declared before the pane.
class lock_in_pages_test : public ::testing::Test
{
protected:
    // Undoes the writes newest first, which matters when a test stores to one address twice. With
    // 33.0 and then 44.0 written to the same phase, the first step puts back 33.0 and the second
    // the value from before the test.
    void TearDown() override
    {
        while (!store_restores().empty()) {
            store_restores().back()();
            store_restores().pop_back();
        }
    }

    // The two-input, two-output description (ZI2012, whose input and output
    // commands carry the channel), under another model identifier when given.
    void build(const char *model = nullptr)
    {
        instrument = std::make_unique<edited_instrument>("zi2012_capability.json");
        ASSERT_TRUE(instrument->parsed_ok);
        if (model) {
            // The identifier is replaced before the window exists, so its construction and rebuild
            // both meet the new one. The lock ends with this block, before either runs.
            QMutexLocker locker(&instrument_description_mutex());
            instrument_description_instance().model = QLatin1String(model);
        }
        window = new lock_in_display_hs_manager(nullptr, QString());
        pane.addTab(window, QStringLiteral("Lock_in"));
        window->interface_rebuild_slot(QString());
    }
    // A configuration block of this connection has reached the store.
    static void instrument_reports() { device_state_store_instance().count_config_block(); }
    // Returns false until a configuration block has been counted since the last rebuild, so a test
    // calls instrument_reports() after build() and before a save it expects to succeed.
    bool save(const QString &user) { return window->ui_manager().save_settings_pages(user); }

    std::unique_ptr<edited_instrument> instrument;
    QTabWidget pane;
    lock_in_display_hs_manager *window = nullptr;
};

TEST_F(lock_in_pages_test, a_save_writes_each_page_from_the_store_at_full_precision)
{
    build();
    // Values that a default six-digit conversion would spoil: it would give 12.3457 here and
    // 1.23457e+06 for the frequency below.
    store_real(cfg_lock_in_demod_phase, 5, 0, 12.3456789012345);
    store_real(cfg_lock_in_demod_manual_freq, 5, 0, 1234567.8);
    // Reference source 4 selects combination 2, stored at index 1.
    store_int(cfg_lock_in_demod_ref_source, 5, 0, 4);
    store_int(cfg_lock_in_freq_comb_f1_source, 1, 0, 2);
    store_int(cfg_lock_in_freq_comb_f2_source, 1, 0, 3);
    store_int(cfg_lock_in_freq_comb_f1_order, 1, 0, 2);
    store_int(cfg_lock_in_freq_comb_f2_order, 1, 0, -3);
    store_real(cfg_lock_in_freq_comb_f2_frequency, 1, 0, 5000.0);
    // A decoy at demodulator 6's own index. A save that looked up the combination by demodulator
    // would write 9 instead of the 2 stored at index 1.
    store_int(cfg_lock_in_freq_comb_f1_source, 5, 0, 9);
    store_int(cfg_lock_in_demod_ref_source, 0, 0, 0);
    store_int(cfg_lock_in_trigger_rate_divider, 0, 0, 1000);
    store_int(cfg_lock_in_record_switch, 0, 0, 1);
    // The phase of the same output is stored next, to show that a NaN drops its own key and not
    // the page.
    store_real(cfg_lock_in_sine_voltage, 0, 1, std::numeric_limits<double>::quiet_NaN());
    store_real(cfg_lock_in_sine_phase, 0, 1, 10.0);
    // The second input is addressed by block 1 with index 0, while the second reference input
    // below is index 1 in block 0.
    store_int(cfg_lock_in_input_range, 0, 1, 3);
    store_int(cfg_lock_in_ref_slope, 1, 0, 2);
    // Stored at index 0 but expected in the page of oscillator 1, whose frequency comes from index
    // 1.
    store_int(cfg_lock_in_loop_bandwidth_mode, 0, 0, 2);
    store_real(cfg_lock_in_ref_int_freq, 1, 0, 1e6);
    instrument_reports();
    ASSERT_TRUE(save(QStringLiteral("preset")));

    // A two-page model keeps demodulator 6 on the second page.
    const page demodulator = stored_page("DA2011", 5, "demodulator_2", "preset");
    EXPECT_EQ(demodulator.value("demod_phase"), "12.3456789012345");
    EXPECT_EQ(demodulator.value("demod_freq"), "1234567.8");
    EXPECT_EQ(demodulator.value("demod_ref_source"), "4");
    EXPECT_EQ(demodulator.value("demod_equa_f1_source"), "2") << "the combination, not demodulator 6's index";
    EXPECT_EQ(demodulator.value("demod_equa_f2_source"), "3");
    EXPECT_EQ(demodulator.value("demod_equa_f1_order"), "2");
    EXPECT_EQ(demodulator.value("demod_equa_f2_order"), "-3");
    EXPECT_EQ(demodulator.value("demod_equa_f2_frequency"), "5000");
    // The eight keys each demodulator page has, listed in the next check, plus the five of the
    // combination.
    EXPECT_EQ(demodulator.size(), 13);
    EXPECT_EQ(keys_of(stored_page("DA2011", 0, "demodulator_1", "preset")),
              "demod_freq,demod_harm,demod_phase,demod_ref_source,demod_signal_source,demod_slope,demod_sync,demod_tc")
        << "an oscillator reference selects no combination";

    const page trigger = stored_page("DA2011", 0, "trigger", "preset");
    EXPECT_EQ(trigger.value("trigger_rate"), "1000") << "the rate, not the divider";
    EXPECT_EQ(trigger.value("trigger_record"), "1");
    const page output = stored_page("DA2011", 1, "sine_out", "preset");
    EXPECT_FALSE(output.contains("sine_voltage")) << "a NaN is never saved";
    EXPECT_EQ(output.value("sine_phase"), "10");
    EXPECT_EQ(output.size(), 8);
    EXPECT_EQ(stored_page("DA2011", 1, "signal_in", "preset").value("input_range"), "3");
    EXPECT_EQ(stored_page("DA2011", 1, "ref_in", "preset").value("slope"), "2");
    const page oscillator = stored_page("DA2011", 1, "osci", "preset");
    EXPECT_EQ(oscillator.value("ref_bandwidth"), "2");
    EXPECT_EQ(oscillator.value("ref_int_freq"), "1000000");
    EXPECT_TRUE(stored_page("VA2041", 1, "osci", "preset").isEmpty()) << "another family's database";
}

// A store that has heard nothing from this instrument holds no settings of
// it: "last" and presets keep what they held.
TEST_F(lock_in_pages_test, nothing_is_saved_before_the_instrument_reports)
{
    build();
    store_real(cfg_lock_in_demod_phase, 0, 0, 33.0);
    EXPECT_FALSE(save(QStringLiteral("last")));
    EXPECT_FALSE(stored_page("DA2011", 0, "demodulator_1", "last").value("demod_phase") == "33");
    instrument_reports();
    EXPECT_TRUE(save(QStringLiteral("last")));
    EXPECT_EQ(stored_page("DA2011", 0, "demodulator_1", "last").value("demod_phase"), "33");

    // A new connection starts over.
    window->interface_rebuild_slot(QString());
    // The store now differs from the saved page, so a save that wrongly went ahead would replace
    // 33 with 44.
    store_real(cfg_lock_in_demod_phase, 0, 0, 44.0);
    EXPECT_FALSE(save(QStringLiteral("last")));
    EXPECT_EQ(stored_page("DA2011", 0, "demodulator_1", "last").value("demod_phase"), "33");
}

TEST_F(lock_in_pages_test, two_page_models_keep_demodulators_five_to_eight_on_a_second_page)
{
    // Demodulators are zero-based, so 3 is the last on a first page and 4 the first on a second.
    // The DA2011 row shows that a one-page model keeps even index 5 on the first.
    const struct {
        const char *model;
        int demodulator;
        const char *function;
    } cases[] = {{"ZI2012", 5, "demodulator_2"}, {"ZI2012", 3, "demodulator_1"}, {"QZ2022", 4, "demodulator_2"},
                 {"DA2011", 5, "demodulator_1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        // clear() takes the page out of the tabs without deleting it, hence the explicit delete.
        // In the first round the window is still null, which delete accepts.
        pane.clear();
        delete window;
        // Released before build(), because make_unique would construct the new instrument while
        // the old one was still alive and destroy the old one afterwards.
        instrument.reset();
        build(c.model);
        store_real(cfg_lock_in_demod_phase, c.demodulator, 0, 7.5);
        instrument_reports();
        // All these models share the DA2011 pages, so each case saves under a user name of its
        // own, such as "ZI2012-5".
        const QString user = QStringLiteral("%1-%2").arg(QLatin1String(c.model)).arg(c.demodulator);
        ASSERT_TRUE(save(user));
        EXPECT_EQ(sqlite_instance()
                      ->page_load(QStringLiteral("DA2011"), QString::number(c.demodulator), QStringLiteral("lock_in"),
                                  QLatin1String(c.function), user)
                      .value("demod_phase"),
                  "7.5");
    }
}

// The commands leave in the order of the panels, each panel's as one text;
// a stored text that is not a value of its key never reaches the wire.
TEST_F(lock_in_pages_test, a_load_sends_the_pages_through_their_panels_and_releases_the_modulation_locks)
{
    build();
    write_page(0, "signal_in", "bench", {{"input_source", "1"}});
    write_page(1, "ref_in", "bench", {{"slope", "2"}});
    write_page(0, "osci", "bench", {{"ref_int_freq", "1500"}});
    // Source 5 selects combination 3, as source 4 selects 2. The combination leaves as one command
    // with order and source of f1, then of f2: "FCMB3,2,0,1,1;". The second frequency is expected
    // to add no command.
    write_page(2, "demodulator_1", "bench",
               {{"demod_phase", "45"}, {"demod_ref_source", "5"}, {"demod_equa_f1_order", "2"},
                {"demod_equa_f1_source", "0"}, {"demod_equa_f2_order", "1"}, {"demod_equa_f2_source", "1"},
                {"demod_equa_f2_frequency", "0"}});
    // The phase text carries a separator and a second command. It is dropped whole, while the
    // valid harmonic of the same page is still sent.
    write_page(3, "demodulator_1", "bench", {{"demod_phase", "1;*RST"}, {"demod_harm", "2"}});
    // Only the mode is expected on the wire; the record key yields no command.
    write_page(0, "trigger", "bench", {{"trigger_mode", "1"}, {"trigger_record", "1"}});
    write_page(1, "sine_out", "bench", {{"sine_impedance", "0"}, {"sine_phase", "90"}});
    // Both enables start at 1, so the zeros read after the load can only come from the load.
    const qint32 on = 1;
    for (int channel : {0, 1})
        device_state_store_instance().set_modem_parameter(&on, cfg_modem_mod_enable, channel);
    store_int(cfg_lock_in_sine_impedance, 0, 1, 1);

    // Attached after build(), so commands sent during the rebuild are not counted.
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    window->interface_event_run_slot({{app_event_config_load, QStringLiteral("bench")}});
    QStringList texts;
    for (const QList<QVariant> &arguments : qAsConst(commands))
        texts.append(arguments.at(0).toString());
    // Channels on the wire count from 1, so page 2 becomes PHAS3. Phase and reference source come
    // from one panel and share a text. The list is compared whole, so an extra, missing or
    // reordered command fails.
    EXPECT_EQ(texts, (QStringList{"ISRC1,1;", "RSLP2,2;", "FREQ1,1500;", "PHAS3,45;DMOD3,5;", "FCMB3,2,0,1,1;",
                                  "HARM4,2;", "TRIM1;", "SPHS2,90;"}));
    for (int channel : {0, 1}) {
        // Starts at -1 so that a read that leaves it untouched cannot pass for the expected 0.
        qint32 enabled = -1;
        device_state_store_instance().get_modem_parameter(&enabled, cfg_modem_mod_enable, channel);
        EXPECT_EQ(enabled, 0) << channel;
    }
    qint32 load = -1;
    device_state_store_instance().get_lock_in_parameter(&load, cfg_lock_in_sine_impedance, 0, 1);
    EXPECT_EQ(load, 0) << "the load goes into the store, no command";
}

TEST_F(lock_in_pages_test, without_the_manual_frequency_panel_no_demodulator_page_is_sent)
{
    build();
    // The phase is not a manual frequency, yet it must be held back too: the page is skipped as a
    // whole.
    write_page(0, "demodulator_1", "no manual", {{"demod_phase", "45"}, {"demod_freq", "100"}});
    // Deleted after the rebuild created it and before the load, so the load meets a window lacking
    // just this panel.
    delete window->ui_manager().multi_freq_rows.data();
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    window->interface_event_run_slot({{app_event_config_load, QStringLiteral("no manual")}});
    EXPECT_EQ(commands.size(), 0);
}

} // namespace
