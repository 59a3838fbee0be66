#include "tools/analyser/raw_sample_controls.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// Four signal-input rates, two AUX rates (a shorter list), and a source list
// whose second source the instrument does not offer.
class raw_sample_controls_test : public ::testing::Test
{
protected:
    QComboBox rate_box;
    QComboBox length_box;
    QComboBox source_box;
    raw_sample_controls controls{&rate_box,
                                 &length_box,
                                 &source_box,
                                 {{"4 MHz", "2 MHz", "1 MHz", "500 kHz"},
                                  {"312.5 kHz", "156.25 kHz"},
                                  {"16384", "8192", "4096"},
                                  {"Sigin1", "empty", "Auxin1", "Auxin2"}},
                                 4e6};

    void SetUp() override
    {
        controls.fill();
        controls.set_rate_divider(1);
        controls.set_sample_length(16384);
        controls.set_trigger_source(0);
    }
    QStringList items(const QComboBox &box) const
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.itemText(i);
        return texts;
    }
};

TEST_F(raw_sample_controls_test, sources_without_placeholders_keep_the_instruments_indexes)
{
    EXPECT_EQ(items(source_box), QStringList({"Sigin1", "Auxin1", "Auxin2"}));
    EXPECT_EQ(controls.source_of_row(1), 2);
    EXPECT_EQ(controls.source_command(2), "OSRC2;OSSI1");
    EXPECT_EQ(controls.source_command(1), QString()); // the placeholder is no source
    EXPECT_FALSE(controls.set_trigger_source(1));
    EXPECT_FALSE(controls.set_trigger_source(4));
    EXPECT_EQ(controls.trigger_source(), 0);
    EXPECT_EQ(source_box.currentText(), "Sigin1");
}

TEST_F(raw_sample_controls_test, an_aux_source_takes_the_aux_rates_on_the_same_row_or_row_0_when_shorter)
{
    struct step {
        int rate_row;
        int source;
        const char *first_rate;
        int row_after;
    } const steps[] = {
        {1, 2, "312.5 kHz", 1}, // Auxin1: the AUX list, same row
        {1, 0, "4 MHz", 1},     // back to Sigin1: the signal-input list
        {3, 3, "312.5 kHz", 0}, // row 3 is past the AUX list: row 0
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.source);
        rate_box.setCurrentIndex(s.rate_row);
        ASSERT_TRUE(controls.set_trigger_source(s.source));
        EXPECT_EQ(rate_box.itemText(0), s.first_rate);
        EXPECT_EQ(rate_box.currentIndex(), s.row_after);
    }
    // The source's command carries the rate of the row now shown.
    EXPECT_EQ(controls.source_command(3), "OSRC3;OSSI13");
}

TEST_F(raw_sample_controls_test, user_choices_become_commands_in_the_instruments_counts)
{
    EXPECT_EQ(controls.rate_command(3), "OSSI8");      // 500 kHz of 4 MHz
    EXPECT_EQ(controls.length_command(1), "OSDL16384"); // 8192 points
    EXPECT_EQ(controls.rate_command(7), QString());
    EXPECT_EQ(controls.length_command(-1), QString());
}

TEST_F(raw_sample_controls_test, a_rate_without_a_valid_divider_sends_no_ossi)
{
    QComboBox odd_rates;
    QComboBox lengths;
    QComboBox sources;
    raw_sample_controls odd(&odd_rates, &lengths, &sources, {{"fast", "9 MHz"}, {}, {"4096"}, {"Sigin1"}}, 4e6);
    odd.fill();
    EXPECT_EQ(odd.rate_command(0), QString());
    EXPECT_EQ(odd.rate_command(1), QString());
    EXPECT_EQ(odd.source_command(0), "OSRC0");
}

// The box shows the rate the instrument runs at: a listed rate on its row,
// any other as reported on a row of its own, never a neighbour.
TEST_F(raw_sample_controls_test, the_rate_shown_is_the_rate_of_the_divider_listed_or_not)
{
    const QStringList listed{"4 MHz", "2 MHz", "1 MHz", "500 kHz"};
    const struct {
        int divider;
        const char *shown;
        QStringList items;
    } cases[] = {
        {1, "4 MHz", listed},
        {8, "500 kHz", listed},
        {3, "1.33333 MHz", {"4 MHz", "2 MHz", "1.33333 MHz", "1 MHz", "500 kHz"}},
        {400, "10 kHz", {"4 MHz", "2 MHz", "1 MHz", "500 kHz", "10 kHz"}},
        {0, "10 kHz", {"4 MHz", "2 MHz", "1 MHz", "500 kHz", "10 kHz"}}, // no valid rate keeps the row
        {-5, "10 kHz", {"4 MHz", "2 MHz", "1 MHz", "500 kHz", "10 kHz"}},
        {2, "2 MHz", listed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.divider);
        controls.set_rate_divider(c.divider);
        EXPECT_EQ(rate_box.currentText(), c.shown);
        EXPECT_EQ(items(rate_box), c.items);
        EXPECT_EQ(controls.rate_divider(), c.divider);
    }
}

// The description's texts round their rates; the divider a listed rate
// stands for selects it whether or not the console set it, and so does one
// whose rate the text gives to its digits. Any other is shown as it runs.
TEST(raw_sample_rate_rows, a_listed_rate_is_found_by_its_rounded_text)
{
    QComboBox rates;
    QComboBox lengths;
    QComboBox sources;
    raw_sample_controls controls(&rates, &lengths, &sources,
                                 {{"1.95312 kHz", "976.6 Hz", "488.3 Hz", "19.07 Hz"}, {}, {"4096"}, {"Sigin1"}}, 4e6);
    controls.fill();
    const struct {
        int divider;
        const char *shown;
        int rows;
    } cases[] = {{2048, "1.95312 kHz", 4}, {4096, "976.6 Hz", 4}, {4094, "977.04 Hz", 5}, {209715, "19.07 Hz", 4},
                 {8000, "500 Hz", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.divider);
        controls.set_rate_divider(c.divider);
        EXPECT_EQ(rates.currentText(), c.shown);
        EXPECT_EQ(rates.count(), c.rows);
    }
}

TEST_F(raw_sample_controls_test, a_reported_rate_row_sends_its_own_divider_and_leaves_with_the_list)
{
    controls.set_rate_divider(3);
    ASSERT_EQ(rate_box.currentIndex(), 2);
    EXPECT_EQ(controls.rate_command(2), "OSSI3");
    EXPECT_EQ(controls.rate_command(3), "OSSI4"); // 1 MHz, the row after it

    // A source change loads its list on the row of the listed rates; the
    // reported rate's row stands for the listed rate below it.
    rate_box.setCurrentIndex(3);
    ASSERT_TRUE(controls.set_trigger_source(2));
    EXPECT_EQ(items(rate_box), QStringList({"312.5 kHz", "156.25 kHz"}));
    EXPECT_EQ(rate_box.currentIndex(), 0); // row 2 is past the AUX list
    ASSERT_TRUE(controls.set_trigger_source(0));
    controls.set_rate_divider(3);
    rate_box.setCurrentIndex(4); // 500 kHz
    ASSERT_TRUE(controls.set_trigger_source(0));
    EXPECT_EQ(rate_box.currentText(), "500 kHz");
}

// What the boxes show, in the instrument's counts, is what the chart waits
// for: the user's choice at once, a report once the boxes follow it.
TEST_F(raw_sample_controls_test, the_shown_setting_is_the_choice_or_the_report_the_boxes_show)
{
    using setting = raw_sample_capture::setting;
    EXPECT_EQ(controls.shown_setting(), (setting{1, 32768, 0}));
    rate_box.setCurrentIndex(3);
    EXPECT_EQ(controls.choose_rate(3), "OSSI8");
    length_box.setCurrentIndex(2);
    EXPECT_EQ(controls.choose_length(2), "OSDL8192");
    EXPECT_EQ(controls.shown_setting(), (setting{8, 8192, 0}));
    EXPECT_EQ(controls.rate_divider(), 1); // the instrument has not said so yet

    // A source sends the rate of the row that serves it: the AUX list's row 0.
    ASSERT_TRUE(controls.set_trigger_source(3));
    EXPECT_EQ(controls.choose_source(3), "OSRC3;OSSI13");
    EXPECT_EQ(controls.shown_setting(), (setting{13, 8192, 3}));

    for (int report = 1; report <= 6; ++report)
        controls.offer_rate_divider(26);
    EXPECT_EQ(controls.shown_setting(), (setting{26, 8192, 3}));
    controls.set_rate_divider(0); // no valid rate: the row and the setting stay
    EXPECT_EQ(controls.shown_setting(), (setting{26, 8192, 3}));
    controls.set_sample_length(32); // a length the list lacks
    EXPECT_EQ(controls.shown_setting(), (setting{26, 64, 3}));

    // A reported rate's own row sends the divider reported, which its text
    // gives only to six digits.
    ASSERT_TRUE(controls.set_trigger_source(0));
    controls.set_rate_divider(2147483647);
    EXPECT_EQ(rate_box.currentText(), "0.00186265 Hz");
    EXPECT_EQ(controls.choose_rate(rate_box.currentIndex()), "OSSI2147483647");
}

TEST_F(raw_sample_controls_test, a_report_is_shown_at_its_sixth_differing_offer_in_a_row)
{
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(controls.offer_rate_divider(8)) << report;
    EXPECT_EQ(rate_box.currentText(), "4 MHz");
    EXPECT_TRUE(controls.offer_rate_divider(8));
    EXPECT_EQ(rate_box.currentText(), "500 kHz");

    // An equal report in between starts the count again.
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(controls.offer_reported_length(16384));
    EXPECT_FALSE(controls.offer_reported_length(32768));
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(controls.offer_reported_length(16384));
    EXPECT_TRUE(controls.offer_reported_length(16384));
    EXPECT_EQ(length_box.currentText(), "8192"); // the instrument counts twice the points
}

TEST_F(raw_sample_controls_test, a_reported_source_that_names_no_offered_source_is_never_shown)
{
    for (const int index : {1, 4, -1}) {
        for (int report = 1; report <= 12; ++report)
            EXPECT_FALSE(controls.offer_trigger_source(index)) << index;
    }
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(controls.offer_trigger_source(3));
    EXPECT_EQ(controls.offer_trigger_source(3), QStringLiteral("Auxin2"));
    EXPECT_EQ(source_box.currentText(), "Auxin2");
}

TEST_F(raw_sample_controls_test, page_values_pass_only_by_their_keys_rules)
{
    const QMap<QString, page_value_rule> rules = controls.page_rules(QStringLiteral("scope_"));
    const struct {
        const char *key;
        const char *value;
        const char *checked; // null: rejected
    } cases[] = {
        {"scope_source", "2", "2"},
        {"scope_source", "1", nullptr}, // the placeholder
        {"scope_source", "4", nullptr},
        {"scope_rate", "8", "8"},
        {"scope_rate", "0", nullptr},
        {"scope_rate", "4294967296", nullptr},
        {"scope_rate", "1;OSON0", nullptr},
        {"scope_length", "32768", "32768"},
        {"scope_length", "8192", "8192"},
        {"scope_length", "65536", nullptr},
        {"scope_length", "16384.5", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        const std::optional<QString> checked = rules.value(QString::fromLatin1(c.key),
                                                           page_value_rule::integer(0, 0))
                                                   .check(QString::fromLatin1(c.value));
        ASSERT_EQ(checked.has_value(), c.checked != nullptr);
        if (checked) {
            EXPECT_EQ(*checked, c.checked);
        }
    }
}

TEST(raw_sample_page_command, a_page_value_of_a_stream_key_becomes_its_command_and_others_none)
{
    const struct {
        const char *key;
        const char *value;
        const char *command;
    } cases[] = {
        {"scope_rate", "8", "OSSI8;"},
        {"scope_length", "8192", "OSDL8192;"},
        {"scope_source", "2", "OSRC2;"},
        {"scope_cursor_type", "1", ""},
        {"fft_rate", "8", ""},
        {"scope_rate", "1;OSON0", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        EXPECT_EQ(raw_sample_controls::page_command(QStringLiteral("scope_"), QString::fromLatin1(c.key),
                                                    QString::fromLatin1(c.value)),
                  QString::fromLatin1(c.command));
    }
}

} // namespace
