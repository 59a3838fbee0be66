// The AUX output panel and its twin, the CH output panel, offscreen: the
// commands a user's changes send, the Result rule, the read-back filter, the
// rows and layouts, and the settings pages turned into commands.

#include "tools/aux/aux_output.h"
#include "tools/aux/ch_output.h"

#include "tests/tools/aux/aux_test_support.h"

#include "model/app_log.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using panel_type = output_channel_panel;
using aux_test::output_record;

struct panel_kind {
    const char *name;
    int rows;
    const char *prefix;
    // Mnemonics of source, DC output, sensitivity, offset, expand.
    const char *source, *dc, *sensitivity, *offset, *expand;
    const char *page_stem;
    std::function<panel_type *(const panel_type::description_record &)> make;
};

const panel_kind panel_kinds[] = {
    {"aux", 4, "aux_out_", "AXOS", "AXDC", "AXSN", "AXOF", "AXEX", "aux_",
     [](const panel_type::description_record &r) -> panel_type * { return new aux_output(nullptr, r); }},
    {"ch", 2, "ch_out_", "FOUT", "CHDC", "SENS", "COFP", "CEXP", "ch_out_",
     [](const panel_type::description_record &r) -> panel_type * { return new ch_output(nullptr, r); }},
};

void PrintTo(const panel_kind &kind, std::ostream *os)
{
    *os << kind.name;
}

class output_panel_test : public ::testing::TestWithParam<panel_kind>
{
protected:
    void make_panel(const panel_type::description_record &record)
    {
        panel.reset(GetParam().make(record));
        commands = std::make_unique<QSignalSpy>(panel.get(), &panel_type::command_signal);
    }
    void SetUp() override { make_panel(output_record(GetParam().rows, GetParam().rows)); }

    template <typename widget_type>
    widget_type *control(const char *role, int row) const
    {
        const QString name = QString::fromLatin1(GetParam().prefix) + QLatin1String(role) + QString::number(row);
        auto *widget = panel->findChild<widget_type *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString mnemonic(const char *panel_kind::*field) const { return QString::fromLatin1(GetParam().*field); }
    QStringList sent() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : *commands)
            texts.append(args.at(0).toString());
        return texts;
    }
    // What a user does: types into the field, then leaves it.
    void type_and_leave(QLineEdit *edit, const QString &text) const
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
    }
    int marker_x(int row) const { return control<QWidget>("cursor_widget_", row)->x(); }
    void report_times(double value, int kind, int channel, int times) const
    {
        for (int i = 0; i < times; ++i)
            panel->readback_parameter_value(value, kind, channel);
    }

    std::unique_ptr<panel_type> panel;
    std::unique_ptr<QSignalSpy> commands;
};

TEST_P(output_panel_test, each_user_change_sends_one_command_for_its_row)
{
    const panel_kind &k = GetParam();
    control<QComboBox>("source_combobox_", 2)->setCurrentIndex(5);
    // 5 V heads the list: the instrument counts from its end.
    control<QComboBox>("sensitivity_combobox_", 1)->setCurrentIndex(0);
    control<QComboBox>("sensitivity_combobox_", 1)->setCurrentIndex(29);
    type_and_leave(control<QLineEdit>("output_edit_", 1), "250 mV");
    type_and_leave(control<QLineEdit>("expand_edit_", 1), "2.5");
    type_and_leave(control<QLineEdit>("offset_edit_", 1), "-12.5 %");

    EXPECT_EQ(sent(), QStringList({mnemonic(&panel_kind::source) + "2,5", mnemonic(&panel_kind::sensitivity) + "1,29",
                                   mnemonic(&panel_kind::sensitivity) + "1,0", mnemonic(&panel_kind::dc) + "1,0.25",
                                   mnemonic(&panel_kind::expand) + "1,2.5",
                                   mnemonic(&panel_kind::offset) + "1,-12.5"}))
        << k.name;
    // Each field shows what was sent, and the DC marker stands at 0.25 V.
    EXPECT_EQ(control<QLineEdit>("output_edit_", 1)->text(), "250.000mV");
    EXPECT_EQ(control<QLineEdit>("offset_edit_", 1)->text(), "-12.50 %");
    EXPECT_EQ(marker_x(1), 76);
    // The selected source takes effect at once: X-Demod5 shows the equation.
    EXPECT_TRUE(control<QWidget>("equa_widget_", 2)->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->source_number(1), 5);
}

TEST_P(output_panel_test, return_then_leaving_the_field_sends_once)
{
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QLineEdit *expand = control<QLineEdit>("expand_edit_", 1);
    expand->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return expand->hasFocus(); }, 5000));
    expand->selectAll();
    QTest::keyClicks(expand, "3");
    QTest::keyClick(expand, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !expand->hasFocus(); }, 5000));
    QCoreApplication::processEvents();

    EXPECT_EQ(sent(), QStringList{mnemonic(&panel_kind::expand) + "1,3"});
    // Entering and leaving the field again sends nothing.
    expand->setFocus();
    expand->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(commands->size(), 1);
}

TEST_P(output_panel_test, typed_text_sends_only_a_readable_changed_value_held_to_its_range)
{
    struct typed_case {
        const char *role;
        const char *text;
        const char *command; // nullptr: nothing sent
        const char *shown;   // the field afterwards
    };
    const typed_case cases[] = {
        // Unreadable: nothing goes out, the field shows the value again.
        {"offset_edit_", "abc", nullptr, "+0.00 %"},
        {"output_edit_", "5 hz", nullptr, "0.000V"},
        {"expand_edit_", "", nullptr, nullptr},
        // No change.
        {"offset_edit_", "0", nullptr, "+0.00 %"},
        // Held to the description's range: expand 1 .. 100, offset +-100 %.
        {"offset_edit_", "150", "offset,100", "+100.00 %"},
        {"expand_edit_", "2k", "expand,100", nullptr},
        {"expand_edit_", "0.5", "expand,1", nullptr},
        // The DC output, whose description gives no range, is held to the
        // output's limit of +-10.5 V, as its Result is.
        {"output_edit_", "12", "dc,10.5", "10.500V"},
        {"output_edit_", "-1e3", "dc,-10.5", "-10.500V"},
        {"output_edit_", "1e-3", "dc,0.001", "1.000mV"},
    };
    for (const typed_case &c : cases) {
        commands->clear();
        QLineEdit *edit = control<QLineEdit>(c.role, 1);
        type_and_leave(edit, QString::fromUtf8(c.text));
        QStringList expected;
        if (c.command) {
            const QString command = QString::fromLatin1(c.command);
            const QString field = command.section(',', 0, 0);
            const char *panel_kind::*mnemonic_field = field == "offset" ? &panel_kind::offset
                                                      : field == "expand" ? &panel_kind::expand
                                                                          : &panel_kind::dc;
            expected.append(mnemonic(mnemonic_field) + "1," + command.section(',', 1));
        }
        EXPECT_EQ(sent(), expected) << c.role << " " << c.text;
        if (c.shown) {
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.role << " " << c.text;
        }
    }
    // A field the user did not change sends nothing when it is left.
    commands->clear();
    emit control<QLineEdit>("offset_edit_", 1)->editingFinished();
    EXPECT_TRUE(sent().isEmpty());
}

struct result_case {
    const char *what;
    int source;      // index in the source list
    int sensitivity; // instrument index (counts from the list's end)
    double offset;
    double expand;
    double measured;
    const char *text;
    int marker_x;
};

TEST_P(output_panel_test, result_and_marker_follow_the_output_equation)
{
    // 30 names, 5 V first: index 28 is 2 V, 27 is 1 V, 26 is 500 mV, 24 is 100 mV.
    const result_case cases[] = {
        {"X1 at half of 500 mV, offset 10 %", 1, 26, 10, 1, 0.25, "6.000V", 120},
        {"Theta at 90 degrees whatever the sensitivity", 25, 0, 0, 1, 90, "5.000V", 112},
        {"expand 10 at full scale is held at 10.5 V", 1, 28, 0, 10, 2, "10.500V", 150},
        {"and at -10.5 V below", 17, 27, 0, 10, -2, "-10.500V", 0},
        {"offset cancels the signal", 10, 26, -50, 2, 0.25, "0.000V", 75},
        {"small result in mV", 9, 24, 0, 1, 0.001, "100.000mV", 75},
        {"an AUX input is shown as measured, unscaled", 33, 0, 0, 1, 12.3, "12.300V", 150},
    };
    for (const result_case &c : cases) {
        panel->set_source(c.source, 0);
        panel->set_sensitivity(c.sensitivity, 0);
        panel->show_offset(c.offset, 0);
        panel->show_expand(c.expand, 0);
        EXPECT_TRUE(panel->readback_parameter_value(c.measured, panel_type::source_value_kind, 0)) << c.what;
        EXPECT_EQ(control<QLineEdit>("output_edit_", 1)->text(), QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(marker_x(1), c.marker_x) << c.what;
    }
    // A DC source shows its DC voltage, not a measured value.
    panel->set_source(0, 0);
    EXPECT_FALSE(panel->readback_parameter_value(3.0, panel_type::source_value_kind, 0));
    EXPECT_TRUE(sent().isEmpty());
}

TEST_P(output_panel_test, micro_sensitivities_in_greek_mu_or_micro_sign_scale_by_1e_6)
{
    for (const QString &micro : {QStringLiteral("\u03bc"), QStringLiteral("\u00b5")}) {
        panel->replace_sensitivity_list(aux_test::voltage_sensitivities(micro), 0);
        panel->set_source(1, 0);
        panel->set_sensitivity(17, 0); // 500 uV
        ASSERT_EQ(control<QComboBox>("sensitivity_combobox_", 1)->currentText(), "500 " + micro + "V");
        panel->show_offset(0, 0);
        panel->show_expand(1, 0);
        panel->readback_parameter_value(2.5e-4, panel_type::source_value_kind, 0);
        EXPECT_EQ(control<QLineEdit>("output_edit_", 1)->text(), "5.000V") << micro.toStdString();
    }
}

TEST_P(output_panel_test, a_reported_setting_is_taken_on_its_sixth_differing_report)
{
    QLineEdit *expand = control<QLineEdit>("expand_edit_", 1);
    const QString shown = expand->text();
    report_times(4, panel_type::expand_kind, 0, 4);
    panel->readback_parameter_value(0, panel_type::expand_kind, 0); // equal: the count starts again
    report_times(4, panel_type::expand_kind, 0, 5);
    // Reports of another row do not count for this one.
    report_times(4, panel_type::expand_kind, 1, 3);
    EXPECT_EQ(expand->text(), shown);
    EXPECT_TRUE(panel->readback_parameter_value(4, panel_type::expand_kind, 0));
    EXPECT_EQ(expand->text().trimmed(), "4.000");

    // A source the user selected stands until the instrument has reported
    // the old one six times.
    QComboBox *source = control<QComboBox>("source_combobox_", 1);
    source->setCurrentIndex(5);
    report_times(0, panel_type::source_kind, 0, 5);
    EXPECT_EQ(source->currentIndex(), 5);
    panel->readback_parameter_value(0, panel_type::source_kind, 0);
    EXPECT_EQ(source->currentIndex(), 0);

    // The DC output is not read back while the source is not DC OUT.
    panel->set_source(1, 0);
    report_times(2.5, panel_type::dc_output_kind, 0, 6);
    panel->set_source(0, 0);
    EXPECT_EQ(control<QLineEdit>("output_edit_", 1)->text(), "0.000V");
    report_times(2.5, panel_type::dc_output_kind, 0, 6);
    EXPECT_EQ(control<QLineEdit>("output_edit_", 1)->text(), "2.500V");

    // The sensitivity index counts from the list's end.
    report_times(29, panel_type::sensitivity_kind, 0, 6);
    EXPECT_EQ(control<QComboBox>("sensitivity_combobox_", 1)->currentText(), "5 V");
    // Only the user's selection went out.
    EXPECT_EQ(sent(), QStringList{mnemonic(&panel_kind::source) + "1,5"});
}

TEST_P(output_panel_test, reported_indexes_outside_the_lists_are_ignored)
{
    QComboBox *source = control<QComboBox>("source_combobox_", 1);
    QComboBox *sensitivity = control<QComboBox>("sensitivity_combobox_", 1);
    const QString shown_sensitivity = sensitivity->currentText();
    for (double index : {37.0, -1.0, 2.5, 1e9}) {
        report_times(index, panel_type::source_kind, 0, 6);
        report_times(index + 30 - 37, panel_type::sensitivity_kind, 0, 6);
    }
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_EQ(panel->source_number(0), 0);
    EXPECT_EQ(sensitivity->currentText(), shown_sensitivity);
    // The row still follows an index inside the list.
    report_times(36, panel_type::source_kind, 0, 6);
    EXPECT_EQ(source->currentText(), "AUXIN4");
}

TEST_P(output_panel_test, rows_of_outputs_the_instrument_lacks_are_hidden_and_untouched)
{
    make_panel(output_record(GetParam().rows, 1));
    EXPECT_FALSE(control<QWidget>("widget_", 1)->isHidden());
    EXPECT_EQ(control<QComboBox>("source_combobox_", 1)->count(), 37);
    for (int row = 2; row <= GetParam().rows; ++row) {
        EXPECT_TRUE(control<QWidget>("widget_", row)->isHidden()) << row;
        // As the form built it: no sources, the static sensitivities.
        EXPECT_EQ(control<QComboBox>("source_combobox_", row)->count(), 0) << row;
        EXPECT_EQ(control<QComboBox>("sensitivity_combobox_", row)->currentText(), "2 V") << row;
        EXPECT_EQ(control<QLineEdit>("output_edit_", row)->text(), "1") << row;
    }
    // A reset row: first source, last sensitivity, values 0, marker centred.
    EXPECT_EQ(control<QComboBox>("source_combobox_", 1)->currentText(), "DC OUT");
    EXPECT_EQ(control<QComboBox>("sensitivity_combobox_", 1)->currentText(), "1 nV");
    EXPECT_EQ(control<QLineEdit>("offset_edit_", 1)->text(), "+0.00 %");
    EXPECT_EQ(marker_x(1), 75);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_P(output_panel_test, the_row_is_laid_out_for_its_kind_of_source)
{
    struct layout_case {
        int source;
        bool equation;
        bool phase_full_scale;
        bool output_editable;
        int source_y;
    };
    // DC OUT, X-Demod1, Theta-Demod2, AUXIN3.
    const layout_case cases[] = {
        {0, false, false, true, 18},
        {1, true, false, false, 0},
        {26, true, true, false, 0},
        {35, false, false, false, 18},
    };
    for (const layout_case &c : cases) {
        panel->set_source(c.source, 1);
        EXPECT_EQ(control<QWidget>("equa_widget_", 2)->isVisibleTo(panel.get()), c.equation) << c.source;
        EXPECT_EQ(!control<QLineEdit>("xita_edit_", 2)->isHidden(), c.phase_full_scale) << c.source;
        EXPECT_EQ(control<QLineEdit>("output_edit_", 2)->isEnabled(), c.output_editable) << c.source;
        EXPECT_EQ(control<QComboBox>("source_combobox_", 2)->y(), c.source_y) << c.source;
    }
}

TEST_P(output_panel_test, a_settings_page_becomes_one_text_of_checked_commands)
{
    const QString stem = QString::fromLatin1(GetParam().page_stem);
    const auto page = [&stem](std::initializer_list<std::pair<const char *, const char *>> values) {
        QMap<QString, QString> p;
        for (const auto &[key, value] : values)
            p.insert(stem + QLatin1String(key), QString::fromUtf8(value));
        return p;
    };
    const QString ex = mnemonic(&panel_kind::expand), of = mnemonic(&panel_kind::offset),
                  sn = mnemonic(&panel_kind::sensitivity), os = mnemonic(&panel_kind::source),
                  dc = mnemonic(&panel_kind::dc);

    QFile log(app_log_file_path());
    const qint64 log_start = log.size();
    // In key order, values written again as numbers.
    panel->apply_page_settings(
        page({{"source", "5"}, {"voltage", "1.50"}, {"offset", "10.0"}, {"expand", "2.0"}, {"sensitivity", "29"}}),
        1);
    // A value that is not one of its key's is skipped, the rest still go.
    panel->apply_page_settings(page({{"source", "1;*RST"},
                                     {"voltage", "1e400"},
                                     {"offset", "nan"},
                                     {"expand", "500"},
                                     {"sensitivity", "30"},
                                     {"colour", "red"}}),
                               0);
    panel->apply_page_settings(page({{"source", "99"}, {"voltage", "-2.5"}, {"sensitivity", "-1"}}), 0);
    panel->apply_page_settings(page({{"voltage", "1,2"}, {"expand", "0"}}), 0);
    panel->apply_page_settings({}, 0);
    // A stored DC voltage beyond the output's limit is one the output cannot
    // give: it is skipped like any value out of its range.
    panel->apply_page_settings(page({{"voltage", "12"}}), 0);
    panel->apply_page_settings(page({{"voltage", "-1e3"}, {"offset", "1"}}), 1);

    EXPECT_EQ(sent(), QStringList({ex + "2,2;" + of + "2,10;" + sn + "2,29;" + os + "2,5;" + dc + "2,1.5;",
                                   dc + "1,-2.5;", of + "2,1;"}));
    // The log says why each value was skipped, a voltage by the output's limit.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly) && log.seek(log_start));
    const QString logged = QString::fromUtf8(log.readAll());
    for (const char *line : {"voltage holds \"12\", beyond +-10.5 V; skipped",
                             "voltage holds \"-1e3\", beyond +-10.5 V; skipped",
                             "voltage holds \"1,2\", not a valid value; skipped",
                             "sensitivity holds \"30\", not a valid value; skipped"})
        EXPECT_TRUE(logged.contains(stem + QLatin1String(line))) << line << "\n" << logged.toStdString();

    // The sensitivity limit is the row's own list: 22 current names.
    commands->clear();
    panel->replace_sensitivity_list(aux_test::current_sensitivities(), 1);
    panel->apply_page_settings(page({{"sensitivity", "29"}}), 1);
    panel->apply_page_settings(page({{"sensitivity", "21"}}), 1);
    EXPECT_EQ(sent(), QStringList{sn + "2,21;"});
}

TEST_P(output_panel_test, a_new_sensitivity_list_keeps_the_index_within_it_and_sends_nothing)
{
    QComboBox *selector = control<QComboBox>("sensitivity_combobox_", 1);
    panel->set_sensitivity(29, 0); // 5 V
    panel->replace_sensitivity_list(aux_test::current_sensitivities(), 0);
    EXPECT_EQ(selector->count(), 22);
    EXPECT_EQ(selector->currentText(), "10 mA");
    panel->replace_sensitivity_list({}, 0);
    EXPECT_EQ(selector->count(), 22);
    panel->replace_sensitivity_list(aux_test::voltage_sensitivities(), 0);
    EXPECT_EQ(selector->currentText(), "10 mV"); // index 21 of 30
    EXPECT_TRUE(sent().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(panels, output_panel_test, ::testing::ValuesIn(panel_kinds),
                         [](const ::testing::TestParamInfo<panel_kind> &info) { return std::string(info.param.name); });

// Whatever the source list of a row, source and sensitivity selectors give
// their own panel's mnemonics; the CH panel's list may lack the AUX inputs.
TEST(output_panel_lists, a_ch_row_without_aux_inputs_has_33_sources)
{
    ch_output panel(nullptr, output_record(2, 2, aux_test::output_sources(false)));
    QSignalSpy commands(&panel, &ch_output::command_signal);
    auto *source = panel.findChild<QComboBox *>(QStringLiteral("ch_out_source_combobox_1"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->count(), 33);
    panel.apply_page_settings({{QStringLiteral("ch_out_source"), QStringLiteral("33")}}, 0);
    panel.apply_page_settings({{QStringLiteral("ch_out_source"), QStringLiteral("32")}}, 0);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), "FOUT1,32;");
}

} // namespace
