// The lock-in window with its panels, offscreen: the panels a description
// gives, the refresh from the parameter store, the channel view's
// arrangement by the shown demodulator's reference, and the model's own
// lookups.

#include "lockin/lock_in_display_hs_manager.h"

#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/multi_freq_process.h"
#include "panels/osci_list.h"
#include "panels/osci_process.h"
#include "panels/ref_in_list.h"
#include "panels/ref_in_process.h"
#include "panels/sample_rate_list.h"
#include "panels/sample_rate_process.h"
#include "panels/signal_in_list.h"
#include "panels/signal_in_process.h"
#include "panels/sine_out_list.h"
#include "panels/sine_out_process.h"

#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "tests/common/edited_instrument.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <string>

namespace {

using model_type = lock_in_display_ui_manager;

// Which of index and block carries the channel depends on the code: the phase of demodulator 3 is
// index 2, block 0, while the coupling of input 2 is index 0, block 1. Both count from zero. A
// failed ASSERT leaves only this helper, and the test goes on.
void store_int(int code, int index, int block, qint32 value)
{
    ASSERT_TRUE(device_state_store_instance().set_lock_in_parameter(&value, code, index, block)) << code;
}

// The store is given the address of the value, so real parameters need a double here where the
// integer ones need a qint32.
void store_real(int code, int index, int block, double value)
{
    ASSERT_TRUE(device_state_store_instance().set_lock_in_parameter(&value, code, index, block)) << code;
}

// What a widget shows, as text the failure messages print.
std::string shown(const QWidget *widget)
{
    return text_of(widget).toStdString();
}

void delete_removed_panels()
{
    // Panels removed with deleteLater stay children of the window until this event is delivered.
    // Without it a count of children right after a rebuild would still include the old panels.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window docked in a pane, as the refresh needs it.
class lock_in_model_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new lock_in_display_hs_manager(nullptr, QString());
        // The pane takes ownership of the window here, which is why the fixture holds a plain
        // pointer and never deletes it.
        pane.addTab(window, QStringLiteral("Lock_in"));
        pane.resize(1400, 700);
        pane.show();
    }

    // A fixture that cannot be read leaves the description without model.
    void build(const char *fixture)
    {
        // Assignment alone would construct the new instrument before destroying the old one, so
        // the old destructor would run after the new description was in place. The reset puts the
        // two in the right order.
        instrument.reset();
        instrument = std::make_unique<edited_instrument>(fixture);
        window->interface_rebuild_slot(QString());
    }

    model_type &model() { return window->ui_manager(); }
    void ticks(int n)
    {
        // Calls the tick directly and does not wait for a timer, so that a test can tell the fifth
        // tick from the sixth.
        for (int i = 0; i < n; ++i)
            window->flush_control_status();
    }
    void press(const char *view_button)
    {
        child<QPushButton>(window, QString::fromLatin1(view_button))->click();
    }
    template <typename widget_type>
    static widget_type *in(QWidget *panel, const char *name)
    {
        // A null panel gives a null widget, so a panel that was not built is not searched.
        return panel ? child<widget_type>(panel, QString::fromLatin1(name)) : nullptr;
    }
    static std::string title(QWidget *page, const char *label) { return in<QLabel>(page, label)->text().toStdString(); }

    // Declared before the pane and so destroyed after it: the window and its panels go while their
    // instrument description is still in place.
    std::unique_ptr<edited_instrument> instrument;
    QTabWidget pane;
    lock_in_display_hs_manager *window = nullptr;
};

// What one capability fixture should produce. Most sections hold one panel per channel, but
// demodulators and manual frequencies each share one panel whose channels are counted.
struct section_counts {
    const char *fixture;
    int signal_inputs;
    int ref_inputs;
    int oscillators;
    int demodulators;
    int manual_frequencies;
    int sine_outputs;
};

TEST_F(lock_in_model_test, a_connection_fills_every_section_and_hides_dem_buttons_beyond_the_demodulators)
{
    // The same window is rebuilt for each fixture in turn, so the counts also show that earlier
    // rows are gone: going from ZI2012 to VA2041, the input rows drop from 2 to 1. The VA2041,
    // last, is the one that hides buttons.
    for (const section_counts c : {section_counts{"da2011_capability.json", 1, 2, 2, 8, 8, 1},
                                   section_counts{"zi2012_capability.json", 2, 2, 2, 8, 8, 2},
                                   section_counts{"va2041_capability.json", 1, 1, 1, 6, 6, 1}}) {
        SCOPED_TRACE(c.fixture);
        build(c.fixture);
        ASSERT_TRUE(instrument->parsed_ok);
        model_type &m = model();
        EXPECT_EQ(m.signal_in_rows.size(), c.signal_inputs);
        EXPECT_EQ(m.ref_in_rows.size(), c.ref_inputs);
        EXPECT_EQ(m.osci_rows.size(), c.oscillators);
        // Stops before the two shared panels are dereferenced for their channel counts.
        ASSERT_TRUE(m.demodulator_rows && m.multi_freq_rows);
        EXPECT_EQ(m.demodulator_rows->channel_count(), c.demodulators);
        EXPECT_EQ(m.multi_freq_rows->channel_count(), c.manual_frequencies);
        // One sample rate panel is expected whatever the number of demodulators.
        EXPECT_EQ(m.sample_rate_rows.size(), 1);
        EXPECT_EQ(m.sine_out_rows.size(), c.sine_outputs);
        EXPECT_EQ(m.osci_pages.size(), c.oscillators);
        EXPECT_EQ(m.multi_freq_pages.size(), c.manual_frequencies) << "the osc view's page per demodulator";
        EXPECT_EQ(m.signal_in_pages.size(), c.signal_inputs);
        EXPECT_EQ(m.ref_in_pages.size(), c.ref_inputs);
        EXPECT_EQ(m.sine_out_pages.size(), c.sine_outputs);

        // Each panel sits in its container.
        const std::pair<QWidget *, const char *> placed[] = {
            {m.signal_in_rows.value(0), "signal_inputs_status_all_list_page_widget"},
            {m.ref_in_rows.value(0), "ref_inputs_status_all_list_page_widget"},
            {m.osci_rows.value(0), "oscillators_status_all_list_page_widget"},
            {m.multi_freq_rows, "osc_multi_freq_status_all_list_page_widget"},
            {m.demodulator_rows, "demodulators_status_all_list_page_widget"},
            {m.sample_rate_rows.value(0), "sample_status_all_list_page_widget"},
            {m.sine_out_rows.value(0), "sine_out_status_all_list_page_widget"},
            {m.channel_signal_in_page, "signal_in_demodulators_page_frame"},
            {m.channel_ref_in_page, "ref_in_demodulators_page_frame"},
            {m.channel_osci_page, "osc_demodulators_page_frame"},
            {m.channel_multi_freq_page, "osc_demodulators_page_frame"},
            {m.channel_demodulator_page, "demodulator_demodulators_page_frame"},
            {m.channel_sample_rate_page, "sample_demodulators_page_frame"},
            {m.channel_equation_page, "equation_demodulators_page_frame"},
            {m.osci_pages.value(0), "osc_layout_osc_page_widget"},
            {m.multi_freq_pages.value(c.manual_frequencies - 1), "mult_freq_layout_osc_page_widget"},
            {m.signal_in_pages.value(0), "signal_in_signal_in_page_frame"},
            {m.ref_in_pages.value(0), "ref_in_ref_in_page_widget"},
            {m.sine_out_pages.value(0), "sine_signal_out_page_frame"},
        };
        // The list lookups above use value(), which gives null for an index that does not exist,
        // so a panel that was not built ends here with its container's name and not in a crash.
        for (const auto &[panel, container] : placed) {
            ASSERT_NE(panel, nullptr) << container;
            EXPECT_EQ(panel->parentWidget()->objectName(), QString::fromLatin1(container));
        }
        EXPECT_TRUE(m.channel_multi_freq_page->isHidden()) << "until a demodulator runs on its manual frequency";
        for (int n = 1; n <= 8; ++n) {
            const auto *button = child<QPushButton>(window, QStringLiteral("lock_in_channel_%1_option_button").arg(n));
            // Buttons count from 1, so with six demodulators 7 and 8 are hidden, and with eight
            // none is. A button hidden by an earlier fixture would have to come back.
            EXPECT_EQ(button->isHidden(), n > c.demodulators) << n;
        }
    }
}

TEST_F(lock_in_model_test, a_rebuild_replaces_the_panels_and_one_without_model_leaves_none)
{
    build("zi2012_capability.json");
    // The second build is the point of the test: panels that were added without removing the first
    // set would double the counts below, giving 4 input rows where 2 are right.
    build("zi2012_capability.json");
    delete_removed_panels();
    EXPECT_EQ(window->findChildren<signal_in_list *>().size(), 2);
    EXPECT_EQ(window->findChildren<demodulator_list *>().size(), 1);
    // Eight pages in the osc view, one per demodulator, and one more in the channel view.
    EXPECT_EQ(window->findChildren<multi_freq_process *>().size(), 9);
    // Rows stack at the top of their section above one spacer.
    for (const char *name : {"signal_inputs_status_all_list_page_widget", "ref_inputs_status_all_list_page_widget",
                             "oscillators_status_all_list_page_widget", "sine_out_status_all_list_page_widget"}) {
        QLayout *layout = child<QWidget>(window, QString::fromLatin1(name))->layout();
        int spacers = 0;
        // Counts the spacers over the whole layout: a rebuild that added its own each time would
        // leave two, and rows added after the old one would end up below it.
        for (int i = 0; i < layout->count(); ++i)
            spacers += layout->itemAt(i)->spacerItem() ? 1 : 0;
        EXPECT_EQ(spacers, 1) << name;
        EXPECT_NE(layout->itemAt(layout->count() - 1)->spacerItem(), nullptr) << name;
    }

    // An unreadable fixture leaves no model, and here, unlike a first start without one, there are
    // panels to take away.
    build("missing_fixture.json");
    delete_removed_panels();
    EXPECT_TRUE(window->findChildren<parameter_panel *>().isEmpty());
    EXPECT_TRUE(model().signal_in_rows.isEmpty());
    // The member is a guarded pointer that reads null once its panel is deleted, so the deferred
    // deletion has to run before this check.
    EXPECT_TRUE(model().channel_demodulator_page.isNull());
}

// What the instrument reports reaches the shown panels on the sixth tick,
// not before; a view switch shows the new view's values at once.
TEST_F(lock_in_model_test, a_reported_value_shows_on_the_sixth_tick_and_a_view_switch_shows_it_at_once)
{
    build("zi2012_capability.json");
    model_type &m = model();
    // Each case writes one value to the store and reads one widget. Divider 100 shows 10.000ksPS,
    // which corresponds to a clock of 1 MHz, as 1000000 / 100 = 10000. The stored offset 0.5 is
    // shown as 250.000mV, half its value.
    const struct {
        const char *what;
        std::function<void()> report;
        std::function<std::string()> shown;
        const char *before;
        const char *after;
    } cases[] = {
        {"phase of demodulator 3", [] { store_real(cfg_lock_in_demod_phase, 2, 0, 45.0); },
         [&m] { return shown(in<QLineEdit>(m.demodulator_rows, "demod_phase_edit_3")); }, "+0.00°", "+45.00°"},
        // The button named "ac_..." is the one that shows DC.
        {"DC coupling of input 2", [] { store_int(cfg_lock_in_input_coupling, 0, 1, 1); },
         [&m] { return shown(in<QPushButton>(m.signal_in_rows.value(1), "ac_all_list_page_button")); },
         "unchecked", "checked"},
        {"trigger rate from the divider", [] { store_int(cfg_lock_in_trigger_rate_divider, 0, 0, 100); },
         [&m] { return shown(in<QLineEdit>(m.sample_rate_rows.value(0), "trigger_rate_edit_1")); }, "0.000sPS",
         "10.000ksPS"},
        {"offset of output 2", [] { store_real(cfg_lock_in_sine_offset, 0, 1, 0.5); },
         [&m] { return shown(in<QLineEdit>(m.sine_out_rows.value(1), "sine_out_offset_value_edit")); }, "0.000V",
         "250.000mV"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.shown(), c.before);
        c.report();
        // Five ticks leave the old text and the sixth brings the new one. Each case uses exactly
        // six, so the next one starts at the same point of the refresh cycle.
        ticks(5);
        EXPECT_EQ(c.shown(), c.before);
        ticks(1);
        EXPECT_EQ(c.shown(), c.after);
    }

    store_real(cfg_lock_in_demod_phase, 2, 0, -30.0);
    // No tick runs between the store and the check, so the new phase can only have come from the
    // view switch.
    press("lock_in_channel_3_option_button");
    EXPECT_EQ(shown(in<QLineEdit>(m.channel_demodulator_page, "demod_phase_edit")), "-30.00°");
    EXPECT_EQ(title(m.channel_demodulator_page, "demodulator_label"), "Demodulator 3");
    // The list belongs to the all view, which is no longer shown, so it keeps the value of its
    // last refresh.
    EXPECT_EQ(shown(in<QLineEdit>(m.demodulator_rows, "demod_phase_edit_3")), "+45.00°") << "not shown";
}

// The pages of the reference chain that the shown demodulator's reference
// uses, each on its channel; the cases run in order on demodulator 3.
TEST_F(lock_in_model_test, the_channel_view_shows_the_reference_chain_the_demodulator_uses)
{
    build("da2011_capability.json");
    model_type &m = model();
    auto *ref_line = child<QWidget>(window, QStringLiteral("ref_in_line_quick_widget"));
    auto *osc_line = child<QWidget>(window, QStringLiteral("osc_line_quick_widget"));
    // References 0 and 1 are the two oscillators, 2 is the manual frequency, and from 3 on the
    // combination is the reference minus 2, so 4 gives combination 2. The reference input page
    // appears only for an oscillator with mode 0 and source 0. Rows depend on each other: the
    // manual page is left as it was by a combination and hidden by an oscillator, so the two
    // combination rows expect different states.
    const struct {
        const char *what;
        int reference;
        int mode;
        int source;
        bool ref_in;
        bool oscillator;
        const char *osc_title;
        bool manual;
        bool combination;
        const char *combination_title;
    } cases[] = {
        {"oscillator 1 on reference input 1", 0, 0, 0, true, true, "Osc 1", false, false, ""},
        {"oscillator 1 internal", 0, 1, 0, false, true, "Osc 1", false, false, ""},
        {"oscillator 2 on another source", 1, 0, 3, false, true, "Osc 2", false, false, ""},
        {"manual frequency", 2, 0, 0, false, false, "", true, false, ""},
        {"combination 2 keeps the manual page as it was", 4, 0, 0, false, false, "", true, true, "Freq Combine 2"},
        {"oscillator 2 on reference input 1", 1, 0, 0, true, true, "Osc 2", false, false, ""},
        {"combination 4", 6, 0, 0, false, false, "", false, true, "Freq Combine 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        store_int(cfg_lock_in_demod_ref_source, 2, 0, c.reference);
        // Only an oscillator has a mode and a source, and the reference number is also its index;
        // for the other references there is nothing to store.
        if (c.reference <= 1) {
            store_int(cfg_lock_in_ref_mode, c.reference, 0, c.mode);
            store_int(cfg_lock_in_ref_source, c.reference, 0, c.source);
        }
        // From the second case on this view is already shown, so pressing its button again must
        // arrange it afresh from the store.
        press("lock_in_channel_3_option_button");
        EXPECT_EQ(!m.channel_ref_in_page->isHidden(), c.ref_in);
        // The line in the block picture goes with the reference input page, while the oscillator's
        // line stays in every case.
        EXPECT_EQ(!ref_line->isHidden(), c.ref_in);
        EXPECT_FALSE(osc_line->isHidden());
        EXPECT_EQ(!m.channel_osci_page->isHidden(), c.oscillator);
        if (c.oscillator) {
            // The title is compared only while the page is shown, since a hidden page may keep an
            // earlier one.
            EXPECT_EQ(title(m.channel_osci_page, "oscillators_label"), c.osc_title);
        }
        EXPECT_EQ(!m.channel_multi_freq_page->isHidden(), c.manual);
        EXPECT_EQ(!m.channel_equation_frame->isHidden(), c.combination);
        if (c.combination) {
            EXPECT_EQ(title(m.channel_equation_page, "equation_title_label"), c.combination_title);
        }
    }
    // Both pages are hidden by now and keep the channel they were last given: the manual page that
    // of the shown demodulator, the reference input page that of oscillator 2.
    EXPECT_EQ(title(m.channel_multi_freq_page, "multi_frequency_label"), "Manual Freq 3");
    EXPECT_EQ(title(m.channel_ref_in_page, "ref_inputs_sign_label"), "Ref In 2") << "two reference inputs";
}

// Reference source 4 selects combination 2 (index 1); its F1 source
// "Demod2" names demodulator index 1's manual frequency, its F2 source
// oscillator 1's internal frequency. A source beyond the demodulators is
// no frequency at all.
TEST_F(lock_in_model_test, a_combination_page_shows_the_frequencies_of_the_sources_it_names)
{
    build("da2011_capability.json");
    model_type &m = model();
    store_int(cfg_lock_in_demod_ref_source, 0, 0, 4);
    // Sources list the oscillators first and the demodulators' manual frequencies after them. With
    // two oscillators, source 3 is demodulator index 3 - 2 = 1, shown as "Demod2", and source 0 is
    // "Osc1".
    store_int(cfg_lock_in_freq_comb_f1_source, 1, 0, 3);
    store_int(cfg_lock_in_freq_comb_f2_source, 1, 0, 0);
    store_int(cfg_lock_in_freq_comb_f1_order, 1, 0, 2);
    store_int(cfg_lock_in_freq_comb_f2_order, 1, 0, -1);
    store_real(cfg_lock_in_demod_manual_freq, 1, 0, 2500.0);
    // Mode 1 is internal. The internal and external frequencies below differ on purpose, 1250 and
    // 999, so the text on the page tells which of them was read.
    store_int(cfg_lock_in_ref_mode, 0, 0, 1);
    store_real(cfg_lock_in_ref_int_freq, 0, 0, 1250.0);
    store_real(cfg_lock_in_ref_ext_freq, 0, 0, 999.0);
    press("lock_in_channel_1_option_button");
    equation_process *page = m.channel_equation_page;
    EXPECT_EQ(shown(in<QComboBox>(page, "f1_source_combobox")), "Demod2");
    EXPECT_EQ(shown(in<QComboBox>(page, "f2_source_combobox")), "Osc1");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f1_order_edit")), "2");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f2_order_edit")), "-1");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f1_freq_edit")), "2.500kHz");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f2_freq_edit")), "1.250kHz");

    store_int(cfg_lock_in_ref_mode, 0, 0, 0);
    // Source 12 would be demodulator index 10, past the eight of this model. The page is offered
    // no frequency for it and keeps the 2.500kHz it had.
    store_int(cfg_lock_in_freq_comb_f1_source, 1, 0, 12);
    // Pressing the shown view's button again applies the stored values without waiting for six
    // ticks.
    press("lock_in_channel_1_option_button");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f2_freq_edit")), "999.000Hz") << "external while not internal";
    EXPECT_EQ(shown(in<QLineEdit>(page, "f1_freq_edit")), "2.500kHz") << "source 12 offered nothing";
}

// Demodulator 1 reads signal input 2: the channel view's input page shows
// input 2 and follows input 2 only.
TEST_F(lock_in_model_test, the_channel_input_page_shows_and_follows_the_input_the_demodulator_reads)
{
    build("zi2012_capability.json");
    model_type &m = model();
    // The value counts inputs from zero, so 1 is input 2, and the index 0 is demodulator 1.
    store_int(cfg_lock_in_demod_signal_source, 0, 0, 1);
    store_int(cfg_lock_in_input_coupling, 0, 1, 1);
    press("lock_in_channel_1_option_button");
    signal_in_process *page = m.channel_signal_in_page;
    // The channel also counts from zero, while the title on the page counts from 1.
    EXPECT_EQ(page->channel(), 1);
    EXPECT_EQ(title(page, "signal_inputs_signal_in_page_frame_label"), "Signal 2");
    // The button named "ac_..." is the one that shows DC.
    EXPECT_EQ(shown(in<QPushButton>(page, "ac_signal_in_page_button")), "checked");

    // Changes go to input 1 only, and a full refresh follows. The page would show the ground
    // button checked if it read the first input and not the demodulator's.
    store_int(cfg_lock_in_input_coupling, 0, 0, 1);
    store_int(cfg_lock_in_input_zground, 0, 0, 1);
    ticks(6);
    EXPECT_EQ(shown(in<QPushButton>(page, "ground_signal_in_page_button")), "unchecked") << "input 1 is not shown";
    // Now input 2 itself changes, in block 1, which proves that the page is still being refreshed
    // and was not merely standing still before.
    store_int(cfg_lock_in_input_coupling, 0, 1, 0);
    ticks(6);
    EXPECT_EQ(shown(in<QPushButton>(page, "dc_signal_in_page_button")), "checked");
}

// The two-channel description under the name of a model whose input and
// output commands carry no channel: a second panel of either kind would set
// the first channel, so there is one, and the log says once per kind why.
// The ZI2012's commands carry the channel: it keeps both, and each output
// sets its own.
TEST_F(lock_in_model_test, commands_without_a_channel_number_get_one_input_and_one_output_panel)
{
    // The log is written to and read from a scratch directory, so the line counts below see only
    // this test's lines.
    scratch_working_dir dir;
    // The same two-channel fixture runs under both names, so the model name alone makes the
    // difference. Two log lines for the DA2011 are one for inputs and one for outputs.
    const struct {
        const char *model;
        int panels;
        int log_lines;
    } cases[] = {{"DA2011", 1, 2}, {"ZI2012", 2, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        // Starts each case with an empty log; otherwise the two lines of the first case would be
        // counted again in the second, which expects none.
        QFile::remove(app_log_file_path());
        // The name is edited into the JSON here, so build() cannot be used, but its order is kept:
        // the old instrument goes before the new one is made.
        instrument.reset();
        instrument = std::make_unique<edited_instrument>(
            "zi2012_capability.json", [&c](QJsonObject &json) { json.insert("MODEL", QLatin1String(c.model)); });
        window->interface_rebuild_slot(QString());
        model_type &m = model();
        EXPECT_EQ(m.signal_in_rows.size(), c.panels);
        EXPECT_EQ(m.signal_in_pages.size(), c.panels);
        EXPECT_EQ(m.sine_out_rows.size(), c.panels);
        EXPECT_EQ(m.sine_out_pages.size(), c.panels);
        EXPECT_EQ(dir.log_text().count(QStringLiteral("INFO  : 'Lock_in: one ")), c.log_lines) << dir.log_text().toStdString();
        EXPECT_EQ(dir.log_text().count(QStringLiteral("cannot be addressed")), c.log_lines);
    }
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    // The ZI2012 of the last case is still built, so there are two outputs. The second is edited
    // first, so a panel that sent a fixed or running number would be caught.
    type_and_return(in<QLineEdit>(model().sine_out_rows.value(1), "sine_out_offset_value_edit"), QStringLiteral("0.3"));
    type_and_return(in<QLineEdit>(model().sine_out_rows.value(0), "sine_out_offset_value_edit"), QStringLiteral("0.2"));
    ASSERT_EQ(commands.size(), 2);
    // Only the command and its channel number are compared; the value that follows is not part of
    // this check.
    EXPECT_TRUE(sent(commands).at(0).startsWith("SOFF2,")) << sent(commands).at(0).toStdString();
    EXPECT_TRUE(sent(commands).at(1).startsWith("SOFF1,")) << sent(commands).at(1).toStdString();
}

// On a one-input DA2011 a demodulator on "Sigin2" reads an input without a
// panel: the channel view names it and offers no controls, whose commands
// would set input 1.
TEST_F(lock_in_model_test, the_channel_input_page_names_an_input_the_window_has_no_panel_for)
{
    build("da2011_capability.json");
    model_type &m = model();
    // The demodulator names the second input, but this description has one input and so one panel.
    store_int(cfg_lock_in_demod_signal_source, 0, 0, 1);
    press("lock_in_channel_1_option_button");
    signal_in_process *page = m.channel_signal_in_page;
    // The page stays on channel 0, the only one it has, which is why its controls must be hidden:
    // they would act on input 1.
    EXPECT_EQ(page->channel(), 0);
    EXPECT_TRUE(in<QWidget>(page, "signal_in_layout_widget")->isHidden());
    EXPECT_FALSE(in<QWidget>(page, "demod_signal_widget")->isHidden());
    EXPECT_EQ(title(page, "demod_signal_name_label"), "Sigin2");

    // Back on an input that has a panel, the controls must return and the title must name that
    // input again.
    store_int(cfg_lock_in_demod_signal_source, 0, 0, 0);
    press("lock_in_channel_1_option_button");
    EXPECT_FALSE(in<QWidget>(page, "signal_in_layout_widget")->isHidden());
    EXPECT_EQ(title(page, "signal_inputs_signal_in_page_frame_label"), "Signal 1");
}

// The instrument moves demodulator 1 from oscillator 1 (1 kHz) to
// oscillator 2 (2 kHz): the oscillator page, given oscillator 2 on the
// sixth report, shows oscillator 2's frequency with it, so a typed 1 kHz is
// a change and goes to oscillator 2.
TEST_F(lock_in_model_test, an_oscillator_page_the_instrument_switches_shows_the_new_oscillator_at_once)
{
    build("da2011_capability.json");
    model_type &m = model();
    for (int oscillator : {0, 1}) {
        // Both oscillators are internal, with 1000 Hz and 2000 Hz, so the frequency shown tells
        // which of them the page stands on.
        store_int(cfg_lock_in_ref_mode, oscillator, 0, 1);
        store_real(cfg_lock_in_ref_int_freq, oscillator, 0, 1000.0 * (oscillator + 1));
    }
    store_int(cfg_lock_in_demod_ref_source, 0, 0, 0);
    press("lock_in_channel_1_option_button");
    auto *frequency = in<QLineEdit>(m.channel_osci_page, "internal_frequency_value_edit");
    ASSERT_EQ(shown(frequency), "1.000kHz");

    store_int(cfg_lock_in_demod_ref_source, 0, 0, 1);
    // After five ticks the page still shows the old oscillator; title and frequency have to change
    // together on the sixth.
    ticks(5);
    EXPECT_EQ(title(m.channel_osci_page, "oscillators_label"), "Osc 1");
    ticks(1);
    EXPECT_EQ(title(m.channel_osci_page, "oscillators_label"), "Osc 2");
    EXPECT_EQ(shown(frequency), "2.000kHz");
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    // The typed value is what the page showed before the switch. Had the field kept 1 kHz for
    // oscillator 2, it would count as no change and nothing would be sent.
    type_and_return(frequency, QStringLiteral("1kHz"));
    // The command counts oscillators from 1 and gives the frequency in plain hertz.
    EXPECT_EQ(sent(commands), QStringList{"FREQ2,1000"});
}

// Combination 1: 1 x Osc1 + 0 x Osc2; 2: 2 x Demod2 + 1 x Osc1; 3: 5 x Osc2
// - 1 x Osc1. Whether the instrument or the user gives the page another
// combination, it shows that one's values at once, and an edit of its F2
// order keeps the three others.
TEST_F(lock_in_model_test, a_combination_page_given_another_combination_shows_its_values_at_once)
{
    build("da2011_capability.json");
    model_type &m = model();
    // One row per combination, in the order F1 order, F1 source, F2 order, F2 source. The F1
    // orders 1, 2 and 5 differ, so a page left on another combination's values is noticed.
    const struct {
        int f1_order, f1_source, f2_order, f2_source;
    } combinations[] = {{1, 0, 0, 1}, {2, 3, 1, 0}, {5, 1, -1, 0}};
    for (int k = 0; k < 3; ++k) {
        store_int(cfg_lock_in_freq_comb_f1_order, k, 0, combinations[k].f1_order);
        store_int(cfg_lock_in_freq_comb_f1_source, k, 0, combinations[k].f1_source);
        store_int(cfg_lock_in_freq_comb_f2_order, k, 0, combinations[k].f2_order);
        store_int(cfg_lock_in_freq_comb_f2_source, k, 0, combinations[k].f2_source);
    }
    // Reference 3 is the first combination, so the index is the reference minus 3; the 5 stored
    // further down gives index 2, "Freq Combine 3".
    store_int(cfg_lock_in_demod_ref_source, 0, 0, 3);
    press("lock_in_channel_1_option_button");
    equation_process *page = m.channel_equation_page;
    ASSERT_EQ(title(page, "equation_title_label"), "Freq Combine 1");
    ASSERT_EQ(shown(in<QLineEdit>(page, "f1_order_edit")), "1");

    store_int(cfg_lock_in_demod_ref_source, 0, 0, 5);
    ticks(6);
    EXPECT_EQ(title(page, "equation_title_label"), "Freq Combine 3");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f1_order_edit")), "5");
    EXPECT_EQ(shown(in<QComboBox>(page, "f1_source_combobox")), "Osc2");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f2_order_edit")), "-1");

    // The spy starts after the instrument's own switch, so the list holds only what the user's two
    // actions send.
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    // No tick follows the choice, so the values checked next must come from the choice itself and
    // not from a refresh.
    choose(in<QComboBox>(m.channel_demodulator_page, "demod_reference_source_combobox"), QStringLiteral("FreqComb2"));
    EXPECT_EQ(title(page, "equation_title_label"), "Freq Combine 2");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f1_order_edit")), "2");
    EXPECT_EQ(shown(in<QComboBox>(page, "f1_source_combobox")), "Demod2");
    EXPECT_EQ(shown(in<QLineEdit>(page, "f2_order_edit")), "1");
    EXPECT_EQ(shown(in<QComboBox>(page, "f2_source_combobox")), "Osc1");
    type_and_return(in<QLineEdit>(page, "f2_order_edit"), QStringLiteral("3"));
    // DMOD1,4 gives demodulator 1 reference 4. FCMB2 then carries all four values of combination
    // 2: order 2, source 3, the typed order 3, source 0. Values left over from combination 3 would
    // have sent 5 and 1 in the first two places and overwritten them in the instrument.
    EXPECT_EQ(sent(commands), (QStringList{"DMOD1,4", "FCMB2,2,3,3,0"}));
}

// The user's reference choice on the demodulator page re-arranges the view
// before the instrument reports it; the oscillator page's choice does so
// only while a demodulator is shown.
TEST_F(lock_in_model_test, a_reference_chosen_on_a_page_rearranges_the_channel_view_at_once)
{
    build("da2011_capability.json");
    model_type &m = model();
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    press("lock_in_channel_2_option_button");
    // The oscillator page must be up at the start, or its disappearance after the choice would
    // prove nothing.
    ASSERT_FALSE(m.channel_osci_page->isHidden());
    // Nothing is written to the store by the test and no tick is run, so the new arrangement rests
    // on the choice alone.
    choose(in<QComboBox>(m.channel_demodulator_page, "demod_reference_source_combobox"), QStringLiteral("Manual Freq"));
    EXPECT_TRUE(m.channel_osci_page->isHidden());
    EXPECT_FALSE(m.channel_multi_freq_page->isHidden());
    EXPECT_EQ(title(m.channel_multi_freq_page, "multi_frequency_label"), "Manual Freq 2");
    // Demodulator 2 is sent reference 2, the manual frequency, once and with no other command.
    EXPECT_EQ(sent(commands), QStringList{"DMOD2,2"});

    press("lock_in_channel_all_option_button");
    // Called directly, as a choice made while the all view is up would do. The channel view must
    // stay as the manual choice left it.
    window->demod_page_ref_space_fast_update_slot(0, 0, 0);
    EXPECT_TRUE(m.channel_osci_page->isHidden()) << "no demodulator shown, nothing to arrange";
    EXPECT_FALSE(m.channel_multi_freq_page->isHidden());
}

TEST_F(lock_in_model_test, an_outputs_load_goes_into_the_store_and_not_to_the_instrument)
{
    build("zi2012_capability.json");
    // Output 2 starts at 1, so that the 0 found after the click is a change and not the value it
    // already had.
    store_int(cfg_lock_in_sine_impedance, 0, 1, 1);
    QSignalSpy commands(window, &lock_in_display_hs_manager::to_app_config_command_signal);
    in<QPushButton>(model().sine_out_rows.value(1), "sine_out_low_impedance_all_list_page_button")->click();
    // Starts at -1, which is neither of the two settings used here, so a read that delivers
    // nothing cannot pass for 0.
    qint32 load = -1;
    device_state_store_instance().get_lock_in_parameter(&load, cfg_lock_in_sine_impedance, 0, 1);
    EXPECT_EQ(load, 0);
    device_state_store_instance().get_lock_in_parameter(&load, cfg_lock_in_sine_impedance, 0, 0);
    EXPECT_EQ(load, 0);
    // The click changed the store, yet no command may leave the window for it.
    EXPECT_EQ(commands.size(), 0);
}

TEST(lock_in_model_lookups, modulation_channel_of_searches_the_lists_or_their_defaults)
{
    // No window is needed: these lookups work on the description alone, which each case fills in
    // directly.
    lock_in_display_ui_manager model(nullptr);
    const auto channels = [](QList<QList<quint16>> lists) {
        QList<modulation_channel_description> described;
        for (const QList<quint16> &list : lists) {
            modulation_channel_description channel;
            channel.demod_channels = list;
            described.append(channel);
        }
        return described;
    };
    // The first channel whose list holds the demodulator wins, so 6 in both lists gives 0. An
    // empty list stands for a default: with {2, 3} and an empty second list, 5 gives channel 1.
    // Where no list holds it, 3 gives 0 while 4 and 7 give 1, even with fewer than two channels
    // described.
    const struct {
        QList<QList<quint16>> lists;
        ushort demodulator;
        ushort channel;
    } cases[] = {
        {{{0, 1, 2}, {4, 5, 6}}, 5, 1}, {{{0, 1, 2}, {4, 5, 6}}, 2, 0}, {{{2, 3}, {}}, 5, 1},
        {{{}, {}}, 1, 0},               {{{0, 1, 2}}, 3, 0},             {{{0, 1, 2}}, 7, 1},
        {{}, 4, 1},                     {{{6}, {6}}, 6, 0},
    };
    for (const auto &c : cases) {
        model.description.modulation_channels = channels(c.lists);
        EXPECT_EQ(model.modulation_channel_of(c.demodulator), c.channel) << c.demodulator;
    }
}

TEST(lock_in_model_lookups, recording_batches_ten_ticks_above_ten_records_per_second)
{
    lock_in_display_ui_manager model(nullptr);
    model.description.dma_xy_clock.value = 1e6;
    // The rate is the clock over the divider. 1000000 / 100000 is exactly 10 records per second
    // and is not batched, while 99999 gives 10.0001 and is. Whole-number division would round that
    // down to 10 and miss it. Divider 0 is answered like the fast rates, with 10 ticks.
    const struct {
        uint divider;
        uint ticks;
    } cases[] = {{1000, 10}, {100000, 1}, {99999, 10}, {1000000, 1}, {0, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(model.save_interval_ticks(c.divider), c.ticks) << c.divider;
}

} // namespace
