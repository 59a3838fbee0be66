// The rules every parameter panel shares, checked on every panel class: the
// read-back setter shows a differing value on its sixth consecutive report
// and an equal report starts the count again, the immediate setter shows at
// once, and a loaded settings page becomes one ";"-joined text in ascending
// key order in which stored values that are no values of their key are
// skipped and logged. A new panel class joins by adding its rows to `cases`.

#include "model/app_log.h"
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
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using page = QMap<QString, QString>;
using apply_function = std::function<void(parameter_panel &, const page &, int)>;

// Wraps a panel class's apply_page_settings in one common signature, so that a table row can call
// it while the tests hold only a parameter_panel. The cast is unchecked: panel_type must be the
// class that the same row's make builds.
template <typename panel_type>
apply_function apply_of()
{
    return [](parameter_panel &panel, const page &values, int channel) {
        static_cast<panel_type &>(panel).apply_page_settings(values, channel);
    };
}

// One row of the table: how to build a panel, which value to offer it and what must then be seen.
// The rows are initialised by position, so a new field belongs at the end with a default, or every
// row has to change.
struct convention_case {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char *name;
    const char *fixture;
    std::function<std::unique_ptr<parameter_panel>(const fixture_panels &)> make;
    // The kind and row handed to both setters. Rows count from zero, while widget names count from
    // one: row 2 goes with "demod_phase_edit_3". Panels without rows use 0.
    unsigned kind;
    quint16 row;
    const char *widget; // shows the kind's value
    // The two values must differ and so must their texts, or the read-back test could not tell a
    // taken report from an ignored one.
    offered_value first;
    const char *first_text;
    offered_value second;
    const char *second_text;
    // Settings pages; none for a panel without them.
    apply_function apply = {};
    // The map sorts by key, so the order in which a row writes its entries does not matter. A page
    // may hold keys the panel has no command for; they are passed over without a log entry.
    page full_page = {};
    // Counts from zero like the panels' channels: page channel 1 yields "DMFR2".
    int page_channel = 0;
    const char *page_text = "";
    page bad_page = {};             // stored values, some of which must not reach a command
    const char *bad_page_text = ""; // what is left; "" for no emission
    QStringList logged_keys = {};   // the keys whose values are refused
};

// GoogleTest finds this by its name and argument type and prints the case's name in failure
// messages instead of the bytes of the struct.
void PrintTo(const convention_case &c, std::ostream *os)
{
    *os << c.name;
}

// The order of the values follows convention_case. A row that ends after second_text has an empty
// apply and takes part in the setter tests only.
const convention_case cases[] = {
    {"demodulator_rows_phase", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // The refused phase "1;*RST" shows why stored text is checked: texts are joined with ";",
         // so passing it on would add a second command. The order of the equation is in the full
         // page too, but this panel sends nothing for it.
         return std::make_unique<demodulator_list>(nullptr, f.demodulator_rows(), f.model(), false);
     },
     4, 2, "demod_phase_edit_3", real_value(45), "+45.00°", real_value(-30.5), "-30.50°",
     apply_of<demodulator_list>(),
     {{"demod_tc", "0.01"}, {"demod_sync", "1"}, {"demod_slope", "3"}, {"demod_signal_source", "1"},
      {"demod_ref_source", "4"}, {"demod_phase", "45"}, {"demod_harm", "2"}, {"demod_freq", "1500"},
      {"demod_equa_f1_order", "1.0"}},
     1, "DMFR2,1500;HARM2,2;PHAS2,45;DMOD2,4;DSRC2,1;OFSL2,3;SYNC2,1;OFLT2,0.01;",
     {{"demod_phase", "1;*RST"}, {"demod_harm", "abc"}, {"demod_sync", "1"}}, "SYNC2,1;",
     {"demod_phase", "demod_harm"}},
    {"demodulator_rows_signal_source_with_placeholder", "va2041_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // In this description index 1 is not a selectable source, so a stored "1" is refused for
         // both keys and nothing is left to send, while "2" and "0" pass.
         return std::make_unique<demodulator_list>(nullptr, f.demodulator_rows(), f.model(), false);
     },
     0, 1, "demod_input_source_combobox_2", int_value(2), "Refin1", int_value(4), "Auxin1",
     apply_of<demodulator_list>(), {{"demod_signal_source", "2"}, {"demod_ref_source", "0"}}, 5,
     "DMOD6,0;DSRC6,2;", {{"demod_signal_source", "1"}, {"demod_ref_source", "1"}}, "",
     {"demod_signal_source", "demod_ref_source"}},
    {"demodulator_page_time_constant", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         return std::make_unique<demodulator_process>(nullptr, f.demodulator_page(), 0, f.model(), false);
     },
     6, 0, "demod_time_const_value_edit", real_value(0.01), "10.000ms", real_value(2.5), "2.500s"},
    {"frequency_combination_order", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // The orders and sources of both terms travel in one command: "-2.0", "0", "2" and "3"
         // become ",-2,0,2,3". One refused part therefore drops the whole command, although the
         // bad page's other values are fine.
         return std::make_unique<equation_process>(nullptr, f.equation_page(), 0);
     },
     1, 0, "f1_order_edit", real_value(1.9), "1.9", real_value(-3), "-3", apply_of<equation_process>(),
     {{"demod_phase", "10"}, {"demod_equa_f2_source", "3"}, {"demod_equa_f2_order", "2"},
      {"demod_equa_f2_frequency", "1000"}, {"demod_equa_f1_source", "0"}, {"demod_equa_f1_order", "-2.0"},
      {"demod_ref_source", "5"}},
     0, "FCMB3,-2,0,2,3;",
     {{"demod_equa_f1_order", "1;*RST"}, {"demod_equa_f1_source", "0"}, {"demod_equa_f2_order", "2"},
      {"demod_equa_f2_source", "3"}, {"demod_equa_f2_frequency", "1000"}, {"demod_ref_source", "3"}},
     "", {"demod_equa_f1_order"}},
    {"oscillator_panel_internal_frequency", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // Written in descending key order to show the sorting: ref_amode, ref_asource,
         // ref_bandwidth and ref_int_freq come out as FMOD, RSRC, FLBW and FREQ.
         return std::make_unique<osci_list>(nullptr, f.oscillator(), 0);
     },
     1, 0, "internal_frequency_value_edit", real_value(1500), "1.500kHz", real_value(2e6), "2.000MHz",
     apply_of<osci_list>(),
     {{"ref_int_freq", "1000"}, {"ref_bandwidth", "1"}, {"ref_asource", "0"}, {"ref_amode", "1"}}, 0,
     "FMOD1,1;RSRC1,0;FLBW1;FREQ1,1000;",
     {{"ref_amode", "abc"}, {"ref_int_freq", "1;*RST"}, {"ref_asource", "2"}}, "RSRC1,2;",
     {"ref_amode", "ref_int_freq"}},
    {"oscillator_page_external_frequency", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // A rounding edge: 999.9996 with three decimals would read 1000.000Hz, so the unit has to
         // change to kHz once rounding reaches 1000.
         return std::make_unique<osci_process>(nullptr, f.oscillator(), 1);
     },
     3, 0, "external_frequency_value_edit", real_value(999.9996), "1.000kHz", real_value(12345.6), "12.346kHz"},
    {"manual_frequency_rows", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // This panel takes only the frequency from a demodulator's page; the phase in the same
         // page yields no command and no log entry.
         return std::make_unique<multi_freq_list>(nullptr, f.manual_frequency_rows());
     },
     0, 2, "multi_frequency_edit_3", real_value(1500), "1.500kHz", real_value(60002000), "60.002MHz",
     apply_of<multi_freq_list>(), {{"demod_freq", "1000"}, {"demod_phase", "5"}}, 1, "DMFR2,1000;",
     {{"demod_freq", "abc"}}, "", {"demod_freq"}},
    {"manual_frequency_page", "va2041_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         return std::make_unique<multi_freq_process>(nullptr, f.manual_frequency_page(2), 2);
     },
     0, 0, "multi_frequency_value_edit", real_value(10), "10.000Hz", real_value(0.5), "500.000mHz"},
    {"reference_input_panel_slope", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // The slope values are 1 and 2, not 0 and 1: 1 checks the negative slope button, 2
         // unchecks it and 3 is refused. The key "spare" is unknown and ignored.
         return std::make_unique<ref_in_list>(nullptr, f.reference_input(), 0, true);
     },
     0, 0, "ttl_neg_slope_button", int_value(1), "checked", int_value(2), "unchecked", apply_of<ref_in_list>(),
     {{"slope", "2"}, {"impedance", "1"}, {"spare", "3"}}, 0, "REFZ1,1;RSLP1,2;",
     {{"slope", "3"}, {"impedance", "1;*RST"}}, "", {"slope", "impedance"}},
    {"reference_input_page_impedance", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         return std::make_unique<ref_in_process>(nullptr, f.reference_input(), 1, true);
     },
     1, 0, "ref_high_impedance_demodulators_page_button", int_value(1), "checked", int_value(0), "unchecked"},
    {"trigger_rows_rate", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // A rate of 0 is a number but no usable rate, so it is refused along with mode 9, and
         // only the source command remains.
         return std::make_unique<sample_rate_list>(nullptr, f.trigger_rows());
     },
     2, 0, "trigger_rate_edit_1", real_value(1000), "1.000ksPS", real_value(0.5), "500.000msPS",
     apply_of<sample_rate_list>(),
     {{"trigger_source", "0"}, {"trigger_mode", "1"}, {"trigger_rate", "1000"}, {"trigger_record", "1"}}, 0,
     "TRIM1;HTSI1000;HTDL50;TRIG0;", {{"trigger_rate", "0"}, {"trigger_mode", "9"}, {"trigger_source", "1"}},
     "TRIG1;", {"trigger_rate", "trigger_mode"}},
    {"trigger_page_source", "va2041_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         return std::make_unique<sample_rate_process>(nullptr, f.trigger_page(), 0);
     },
     0, 0, "trigger_source_combobox", int_value(1), "External", int_value(3), "Trigin2"},
    {"signal_input_panel_range", "da2011_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // These commands carry no channel number: the digit is the value itself, so "IRNG3" is
         // range 3 although the page is applied for channel 1.
         return std::make_unique<signal_in_list>(nullptr, f.signal_input_rows(), 0, false);
     },
     2, 0, "input_range_all_list_page_combobox", int_value(1), "1 V", int_value(3), "100 mV",
     apply_of<signal_in_list>(),
     {{"input_coupling", "0"}, {"input_impedance", "1"}, {"input_range", "3"}, {"input_source", "0"},
      {"input_zground", "1"}},
     1, "ICPL0;INHZ1;ISRC0;IRNG3;IGND1;",
     {{"input_range", "7"}, {"input_source", "x"}, {"input_zground", "2"}, {"input_coupling", "1"}}, "ICPL1;",
     {"input_range", "input_source", "input_zground"}},
    {"signal_input_page_coupling", "va2041_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         return std::make_unique<signal_in_process>(nullptr, f.signal_input_page(false), 0, false);
     },
     5, 0, "ac_signal_in_page_button", int_value(1), "checked", int_value(0), "unchecked"},
    {"sine_output_panel_voltage_at_50_ohm", "zi2012_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         // The edit shows half the stored amplitude, 2 as 1.000V and 0.5 as 250.000mV, while the
         // command carries the full one, "SLVL2". In the bad page "nan" is refused although Qt can
         // parse it as a double.
         return std::make_unique<sine_out_list>(nullptr, f.sine_output(1), 1, false);
     },
     4, 0, "sine_out_voltage_value_edit", real_value(2), "1.000V", real_value(0.5), "250.000mV",
     apply_of<sine_out_list>(),
     {{"sine_add_mode", "1"}, {"sine_offset", "0.5"}, {"sine_phase", "45"}, {"sine_source", "1"},
      {"sine_switch", "1"}, {"sine_voltage", "2"}, {"ttl_mode", "1"}, {"ttl_phase", "-90"}},
     1, "SADD1;SOFF0.5;SPHS45;SSRC1;SIGO1;SLVL2;STTL1;TPHS-90;",
     {{"sine_voltage", "11"}, {"sine_phase", "nan"}, {"sine_source", "2"}, {"sine_switch", "1"}}, "SIGO1;",
     {"sine_voltage", "sine_phase", "sine_source"}},
    {"sine_output_page_phase", "va2041_capability.json",
     [](const fixture_panels &f) -> std::unique_ptr<parameter_panel> {
         return std::make_unique<sine_out_process>(nullptr, f.sine_output(0), 0, false);
     },
     6, 0, "sine_out_phase_value_edit", real_value(45), "+45.00°", real_value(-30.5), "-30.50°"},
};

// Builds the row's panel inside a temporary working directory, so that each test reads a log of
// its own. The tests reach the panel only through parameter_panel and the one widget the row
// names.
class panel_conventions : public ::testing::TestWithParam<convention_case>
{
protected:
    // The directory is changed before the description is read and the panel built, so whatever
    // they log lands in the temporary directory. The assertions stop a test whose row names a
    // wrong file or widget before anything uses them.
    void SetUp() override
    {
        ASSERT_TRUE(log_dir.isValid());
        saved_dir = QDir::currentPath();
        QDir::setCurrent(log_dir.path());
        fixture = std::make_unique<fixture_panels>(GetParam().fixture);
        ASSERT_TRUE(fixture->parsed);
        panel = GetParam().make(*fixture);
        shown = panel->findChild<QWidget *>(QString::fromLatin1(GetParam().widget));
        ASSERT_NE(shown, nullptr);
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time log_dir removes it.
    void TearDown() override { QDir::setCurrent(saved_dir); }

    // A file that cannot be opened gives an empty text, so a panel that logged nothing passes the
    // isEmpty() check even if no log file was ever created.
    QString log_text() const
    {
        QFile file(app_log_file_path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir log_dir;
    QString saved_dir;
    // Declared before the panel and so destroyed after it: the description outlives the panel
    // built from it.
    std::unique_ptr<fixture_panels> fixture;
    std::unique_ptr<parameter_panel> panel;
    // Owned by the panel; valid only as long as the panel is.
    QWidget *shown = nullptr;
};

TEST_P(panel_conventions, immediate_setter_shows_at_once)
{
    const convention_case &c = GetParam();
    panel->set_parameter_value(c.first.pointer(), c.kind, c.row);
    EXPECT_EQ(text_of(shown), QString::fromUtf8(c.first_text));
}

TEST_P(panel_conventions, read_back_shows_the_sixth_differing_report_and_an_equal_one_restarts_the_count)
{
    const convention_case &c = GetParam();
    // The immediate setter gives a known starting value, so that the count begins at the first
    // differing report.
    panel->set_parameter_value(c.first.pointer(), c.kind, c.row);
    // Checked after every report, to name the one at which a value shows too early.
    for (int report = 1; report <= 5; ++report) {
        panel->readback_parameter_value(c.second.pointer(), c.kind, c.row);
        ASSERT_EQ(text_of(shown), QString::fromUtf8(c.first_text)) << "report " << report;
    }
    // An equal report: the five before it no longer count.
    panel->readback_parameter_value(c.first.pointer(), c.kind, c.row);
    // Ten differing reports have been made by the end of this loop, but only five since the equal
    // one, so the first text must still stand.
    for (int report = 1; report <= 5; ++report)
        panel->readback_parameter_value(c.second.pointer(), c.kind, c.row);
    EXPECT_EQ(text_of(shown), QString::fromUtf8(c.first_text));
    panel->readback_parameter_value(c.second.pointer(), c.kind, c.row);
    EXPECT_EQ(text_of(shown), QString::fromUtf8(c.second_text));

    // The shown value is the one compared with now: reporting it changes nothing.
    report_six_times(*panel, c.second, c.kind, c.row);
    EXPECT_EQ(text_of(shown), QString::fromUtf8(c.second_text));
}

// The panels that turn settings pages into commands.
class panel_pages : public panel_conventions
{
};

// Picks the rows with an apply function; an empty std::function tests as false. Without this
// filter the page tests would throw std::bad_function_call on the others.
std::vector<convention_case> cases_with_pages()
{
    std::vector<convention_case> with_pages;
    for (const convention_case &c : cases) {
        if (c.apply)
            with_pages.push_back(c);
    }
    return with_pages;
}

TEST_P(panel_pages, a_page_becomes_one_text_in_key_order)
{
    const convention_case &c = GetParam();
    QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
    c.apply(*panel, c.full_page, c.page_channel);
    // Fatal, because the next line reads the first emission and must not run without one.
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), QString::fromLatin1(c.page_text));
    EXPECT_TRUE(log_text().isEmpty()) << log_text().toStdString();

    // Dropping the first emission lets the count below speak for the second page alone.
    commands.clear();
    // A page without a single known key must send nothing at all, not an empty text.
    c.apply(*panel, {{"spare", "1"}}, c.page_channel);
    EXPECT_EQ(commands.count(), 0);
}

TEST_P(panel_pages, stored_values_that_are_no_values_of_their_key_are_skipped_and_logged)
{
    const convention_case &c = GetParam();
    QSignalSpy commands(panel.get(), &parameter_panel::command_signal);
    c.apply(*panel, c.bad_page, c.page_channel);
    const QString left = QString::fromLatin1(c.bad_page_text);
    // An empty expectation means that the signal is not emitted, which is different from emitting
    // "".
    if (left.isEmpty()) {
        EXPECT_EQ(commands.count(), 0);
    } else {
        ASSERT_EQ(commands.count(), 1);
        EXPECT_EQ(commands.at(0).at(0).toString(), left);
    }
    const QString log = log_text();
    // One log line per refused key: the exact count also catches an entry for a value that was
    // accepted, which looking for the keys alone would miss.
    EXPECT_EQ(log.count(QLatin1Char('\n')), c.logged_keys.size()) << log.toStdString();
    for (const QString &key : c.logged_keys)
        EXPECT_TRUE(log.contains(key)) << key.toStdString() << " in " << log.toStdString();
}

// The lambda names each test after its row instead of its index, so a single panel can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(panels, panel_conventions, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });
// Only the page tests run here. Tests belong to the suite they are written for, so deriving
// panel_pages from panel_conventions does not repeat the setter tests.
INSTANTIATE_TEST_SUITE_P(panels, panel_pages, ::testing::ValuesIn(cases_with_pages()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
