// The frequency-combination page: one FCMB carries all four settings of the
// combination the page shows, a frequency typed for a demodulator source is
// that demodulator's manual frequency, and a demodulator's settings page
// restores the combination its reference source selects.

#include "panels/equation_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

namespace {

class frequency_combination : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.parsed);
        page = std::make_unique<equation_process>(nullptr, fixture.equation_page(), 0);
        page->show();
        commands = std::make_unique<QSignalSpy>(page.get(), &parameter_panel::command_signal);
        f1_source = page->findChild<QComboBox *>("f1_source_combobox");
        f2_source = page->findChild<QComboBox *>("f2_source_combobox");
        f1_order = page->findChild<QLineEdit *>("f1_order_edit");
        f2_order = page->findChild<QLineEdit *>("f2_order_edit");
        f1_frequency = page->findChild<QLineEdit *>("f1_freq_edit");
        f2_frequency = page->findChild<QLineEdit *>("f2_freq_edit");
        ASSERT_TRUE(f1_source && f2_source && f1_order && f2_order && f1_frequency && f2_frequency);
    }

    void set(unsigned kind, const offered_value &value) { page->set_parameter_value(value.pointer(), kind); }

    fixture_panels fixture{"da2011_capability.json"};
    std::unique_ptr<equation_process> page;
    std::unique_ptr<QSignalSpy> commands;
    QComboBox *f1_source = nullptr;
    QComboBox *f2_source = nullptr;
    QLineEdit *f1_order = nullptr;
    QLineEdit *f2_order = nullptr;
    QLineEdit *f1_frequency = nullptr;
    QLineEdit *f2_frequency = nullptr;
};

TEST_F(frequency_combination, every_change_sends_the_whole_combination_to_the_shown_one)
{
    page->set_channel(1);
    EXPECT_EQ(page->findChild<QLabel *>("equation_title_label")->text(), "Freq Combine 2");
    set(1, real_value(1));
    set(0, int_value(0));
    set(3, real_value(2.5));
    f2_source->setCurrentIndex(f2_source->findText("Demod2"));
    // A new F2 source stays in the next command.
    type_and_return(f1_order, "-3");
    EXPECT_EQ(sent(*commands), (QStringList{"FCMB2,1,0,2.5,3", "FCMB2,-3,0,2.5,3"}));
    EXPECT_EQ(f1_order->text(), "-3");
    // An order is a whole factor: a fraction is no order, and the shown one returns.
    type_and_return(f1_order, "1.5");
    EXPECT_EQ(commands->count(), 2);
    EXPECT_EQ(f1_order->text(), "-3");
}

// Orders are real factors: 1.9 is shown as 1.9 and compared as 1.9.
TEST_F(frequency_combination, orders_show_as_the_real_numbers_they_are)
{
    const double reported = 1.9;
    report_six_times(*page, real_value(reported), 3);
    EXPECT_EQ(f2_order->text(), "1.9");
    page->readback_parameter_value(&reported, 3);
    EXPECT_EQ(f2_order->text(), "1.9");

    type_and_return(f1_order, "-2000");
    EXPECT_EQ(sent(*commands), QStringList{"FCMB1,-1000,0,1.9,0"});
    EXPECT_EQ(f1_order->text(), "-1000");
}

TEST_F(frequency_combination, a_frequency_is_typed_only_for_a_demodulator_source_and_sets_its_manual_frequency)
{
    EXPECT_EQ(f1_source->currentText(), "Osc1");
    EXPECT_FALSE(f1_frequency->isEnabled());
    f1_source->setCurrentIndex(f1_source->findText("Demod3"));
    EXPECT_TRUE(f1_frequency->isEnabled());
    type_and_return(f1_frequency, "2kHz");
    EXPECT_EQ(sent(*commands), (QStringList{"FCMB1,0,4,0,0", "DMFR3,2000"}));
    EXPECT_EQ(f1_frequency->text(), "2.000kHz");
    // Leaving the edit afterwards sends nothing more.
    f2_order->setFocus();
    EXPECT_EQ(commands->count(), 2);
}

TEST_F(frequency_combination, the_lock_holds_sources_and_orders_and_frequencies_follow_their_sources)
{
    set(2, int_value(5)); // F2: Demod4
    set(6, int_value(1));
    for (QWidget *control : QList<QWidget *>{f1_source, f2_source, f1_order, f2_order, f1_frequency, f2_frequency})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    set(6, int_value(0));
    for (QWidget *control : QList<QWidget *>{f1_source, f2_source, f1_order, f2_order, f2_frequency})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(f1_frequency->isEnabled()); // F1 is Osc1
}

// A demodulator's page holds the combination its reference source selects
// (sources 3 to 6: combinations 1 to 4); the page's channel is the
// demodulator and plays no part.
TEST_F(frequency_combination, a_demodulator_page_restores_the_combination_its_reference_selects)
{
    const QMap<QString, QString> stored = {
        {"demod_equa_f1_order", "2"},     {"demod_equa_f1_source", "1"},      {"demod_equa_f2_order", "-1.0"},
        {"demod_equa_f2_source", "9"},    {"demod_equa_f2_frequency", "1000"}, {"demod_phase", "30"},
    };
    const struct {
        const char *reference_source;
        const char *text;
    } cases[] = {
        {"0", nullptr},
        {"1", nullptr},
        {"2", nullptr},
        {"3", "FCMB1,2,1,-1,9;"},
        {"4", "FCMB2,2,1,-1,9;"},
        {"5", "FCMB3,2,1,-1,9;"},
        {"6", "FCMB4,2,1,-1,9;"},
        {"7", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference_source);
        commands->clear();
        QMap<QString, QString> demodulator_page = stored;
        demodulator_page.insert("demod_ref_source", c.reference_source);
        page->apply_page_settings(demodulator_page, 6);
        EXPECT_EQ(sent(*commands), c.text ? QStringList{c.text} : QStringList{});
    }

    // Without its frequency key the page holds no combination.
    commands->clear();
    QMap<QString, QString> without_frequency = stored;
    without_frequency.remove("demod_equa_f2_frequency");
    without_frequency.insert("demod_ref_source", "3");
    page->apply_page_settings(without_frequency, 0);
    EXPECT_EQ(commands->count(), 0);
    // The widgets follow through the read-back only.
    EXPECT_EQ(f1_order->text(), "0");
}

} // namespace
