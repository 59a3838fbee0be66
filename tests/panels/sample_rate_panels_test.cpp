// The trigger rows and page: the trigger source and mode, the rate typed in
// samples per second and sent as a clock divider (HTSI) with its count
// (HTDL), rates that have no valid divider, the record button, and the rate
// of a loaded page.

#include "panels/sample_rate_list.h"
#include "panels/sample_rate_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// The instrument's sampling clock in the examples, 100 MHz.
constexpr double clock_hz = 1e8;

class trigger_panels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.parsed);
        ASSERT_TRUE(working_dir.valid());
    }

    sample_rate_list::panel_description rows(double clock = clock_hz) const
    {
        sample_rate_list::panel_description description = fixture.trigger_rows();
        description.clock_hz = clock;
        return description;
    }

    sample_rate_process::panel_description page() const
    {
        sample_rate_process::panel_description description = fixture.trigger_page();
        description.clock_hz = clock_hz;
        return description;
    }

    fixture_panels fixture{"da2011_capability.json"};
    scratch_working_dir working_dir;
};

TEST_F(trigger_panels, a_new_panel_shows_the_first_trigger_at_rest)
{
    sample_rate_list panel(nullptr, rows());
    panel.show();
    EXPECT_EQ(panel.channel_count(), 1);
    EXPECT_TRUE(child<QWidget>(&panel, "trigger_widget_1")->isVisible());
    for (int number = 2; number <= 8; ++number) {
        EXPECT_FALSE(child<QWidget>(&panel, QStringLiteral("trigger_widget_%1").arg(number))->isVisible());
        EXPECT_EQ(child<QComboBox>(&panel, QStringLiteral("trigger_source_combobox_%1").arg(number))->count(), 0);
    }
    EXPECT_EQ(child<QComboBox>(&panel, "trigger_source_combobox_1")->currentText(), "Internal");
    EXPECT_EQ(child<QComboBox>(&panel, "trigger_mode_combobox_1")->currentText(), "Rising");
    EXPECT_EQ(child<QLineEdit>(&panel, "trigger_rate_edit_1")->text(), "0.000sPS");
    EXPECT_FALSE(child<QPushButton>(&panel, "record_button_1")->isChecked());

    sample_rate_process trigger_page(nullptr, page(), 0);
    EXPECT_EQ(child<QLabel>(&trigger_page, "trigger_label")->text(), "Trigger 1");
    EXPECT_EQ(child<QLineEdit>(&trigger_page, "trigger_rate_edit")->text(), "0.000sPS");
}

// The window passes the "Trig Rate" range, 1 to 200000 samples per second;
// a typed rate is clamped to it. A rate at or below 0, text that is no rate
// and a divider past 32 bits send nothing and show the shown rate again.
TEST_F(trigger_panels, a_typed_rate_becomes_its_clock_divider_or_nothing)
{
    struct {
        const char *typed;
        const char *sent; // "" for nothing
        const char *shown;
    } const cases[] = {
        {"1 ks", "HTSI100000;HTDL50", "1.000ksPS"},
        {"1 kHz", "", "500.000sPS"}, // a frequency, not a sample rate
        {"2ksPS", "HTSI50000;HTDL100", "2.000ksPS"},
        {"500msPS", "HTSI100000000;HTDL1", "1.000sPS"},     // clamped to the minimum
        {"300000", "HTSI500;HTDL10000", "200.000ksPS"},     // clamped to the maximum
        {"3000", "HTSI33333;HTDL150", "3.000ksPS"},         // the divider is truncated
        {"500", "", "500.000sPS"}, // the shown rate
        {"0", "", "500.000sPS"},
        {"-1", "", "500.000sPS"},
        {"abc", "", "500.000sPS"},
        {"2kSPS", "", "500.000sPS"}, // no such unit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        sample_rate_list panel(nullptr, rows());
        const double shown = 500;
        panel.set_parameter_value(&shown, 2);
        QSignalSpy commands(&panel, &parameter_panel::command_signal);
        QLineEdit *rate = child<QLineEdit>(&panel, "trigger_rate_edit_1");
        type_and_return(rate, QString::fromUtf8(c.typed));
        const QString expected = QString::fromUtf8(c.sent);
        EXPECT_EQ(sent(commands), expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(rate->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(trigger_panels, a_rate_whose_divider_needs_more_than_32_bits_sends_nothing)
{
    // At 10 GHz a rate of 2 needs the divider 5e9, past 2^32; 3 still fits.
    sample_rate_list panel(nullptr, rows(1e10));
    QSignalSpy commands(&panel, &parameter_panel::command_signal);
    QLineEdit *rate = child<QLineEdit>(&panel, "trigger_rate_edit_1");
    type_and_return(rate, "2");
    EXPECT_EQ(rate->text(), "0.000sPS");
    type_and_return(rate, "3");
    EXPECT_EQ(sent(commands), QStringList{"HTSI3333333333;HTDL1"});
}

// Return takes the focus away and sends; leaving the edit after that, or
// focusing and leaving it untouched, sends nothing more.
TEST_F(trigger_panels, a_rate_is_sent_once_per_confirmed_entry)
{
    sample_rate_process trigger_page(nullptr, page(), 0);
    QSignalSpy commands(&trigger_page, &parameter_panel::command_signal);
    QLineEdit *rate = child<QLineEdit>(&trigger_page, "trigger_rate_edit");
    type_and_return(rate, "1ks");
    rate->setFocus();
    rate->clearFocus();
    EXPECT_EQ(sent(commands), QStringList{"HTSI100000;HTDL50"});
}

// None of the trigger commands carries a channel; choosing what is shown
// already sends nothing, since the combobox does not change.
TEST_F(trigger_panels, rows_and_page_send_the_same_texts_without_a_channel)
{
    sample_rate_list panel(nullptr, rows());
    sample_rate_process trigger_page(nullptr, page(), 0);
    const struct {
        parameter_panel *panel;
        const char *source;
        const char *mode;
    } sides[] = {
        {&panel, "trigger_source_combobox_1", "trigger_mode_combobox_1"},
        {&trigger_page, "trigger_source_combobox", "trigger_mode_combobox"},
    };
    for (const auto &side : sides) {
        SCOPED_TRACE(side.source);
        QSignalSpy commands(side.panel, &parameter_panel::command_signal);
        choose(child<QComboBox>(side.panel, side.source), "Internal");
        choose(child<QComboBox>(side.panel, side.source), "External");
        choose(child<QComboBox>(side.panel, side.mode), "H Level");
        EXPECT_EQ(sent(commands), (QStringList{"TRIG1", "TRIM3"}));
    }
}

TEST_F(trigger_panels, the_record_button_asks_the_window_to_record_and_sends_no_command)
{
    sample_rate_list panel(nullptr, rows());
    sample_rate_process trigger_page(nullptr, page(), 0);
    const struct {
        sample_rate_panel *panel;
        const char *button;
    } sides[] = {{&panel, "record_button_1"}, {&trigger_page, "record_button"}};
    for (const auto &side : sides) {
        SCOPED_TRACE(side.button);
        QSignalSpy commands(side.panel, &parameter_panel::command_signal);
        QSignalSpy recording(side.panel, &sample_rate_panel::save_signal);
        QPushButton *record = child<QPushButton>(side.panel, side.button);
        record->click();
        EXPECT_TRUE(record->isChecked());
        record->click();
        EXPECT_FALSE(record->isChecked());
        ASSERT_EQ(recording.count(), 2);
        EXPECT_TRUE(recording.at(0).at(0).toBool());
        EXPECT_FALSE(recording.at(1).at(0).toBool());
        EXPECT_EQ(commands.count(), 0);
    }
}

// The window saves the rate as clock / divider with 6 digits: 166667 for the
// divider 600 at 100 MHz, which a truncated quotient would read back as 599.
TEST_F(trigger_panels, a_page_rate_reloads_the_divider_it_was_saved_from)
{
    sample_rate_list panel(nullptr, rows());
    QSignalSpy commands(&panel, &parameter_panel::command_signal);
    panel.apply_page_settings({{"trigger_rate", "166667"}}, 0);
    panel.apply_page_settings({{"trigger_record", "1"}}, 0);
    EXPECT_EQ(sent(commands), QStringList{"HTSI600;HTDL8333;"});
    EXPECT_TRUE(working_dir.log_text().isEmpty()) << working_dir.log_text().toStdString();

    sample_rate_list fast_clock(nullptr, rows(1e10));
    QSignalSpy fast_commands(&fast_clock, &parameter_panel::command_signal);
    fast_clock.apply_page_settings({{"trigger_rate", "1"}, {"trigger_source", "1"}}, 0);
    EXPECT_EQ(sent(fast_commands), QStringList{"TRIG1;"});
    EXPECT_TRUE(working_dir.log_text().contains("trigger rate 1 has no divider")) << working_dir.log_text().toStdString();
}

TEST_F(trigger_panels, rows_and_page_count_their_reports_apart)
{
    sample_rate_list panel(nullptr, rows());
    sample_rate_process trigger_page(nullptr, page(), 0);
    const int external = 1;
    for (int report = 1; report <= 3; ++report) {
        panel.readback_parameter_value(&external, 0);
        trigger_page.readback_parameter_value(&external, 0);
    }
    for (int report = 4; report <= 6; ++report)
        panel.readback_parameter_value(&external, 0);
    EXPECT_EQ(child<QComboBox>(&panel, "trigger_source_combobox_1")->currentText(), "External");
    EXPECT_EQ(child<QComboBox>(&trigger_page, "trigger_source_combobox")->currentText(), "Internal");
}

} // namespace
