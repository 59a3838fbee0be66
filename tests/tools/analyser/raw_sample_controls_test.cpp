#include "tools/analyser/raw_sample_controls.h"
#include "tests/tools/analyser/da2011_raw_sample_lists.h"

#include "link/command_ledger.h"
#include "model/device_state_store.h"
#include "model/newest_config_block.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <chrono>
#include <functional>

namespace {

qint64 steady_now_ns()
{
    return qint64(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The link as it writes what the boxes hand it, each command a line of its
// own, and the instrument's configuration blocks with the last line it had
// taken before each (newest_config_block).
struct link_stand_in {
    quint64 written = 0;
    quint64 taken = 0;
    quint64 blocks = 0;
} link;

QString sent(const QString &command)
{
    // The link ends a text with ";" where it lacks one.
    if (!command.isEmpty())
        link.written = command_ledger::of_link().writing(
            {command.endsWith(QLatin1Char(';')) ? command : command + QLatin1Char(';')}, steady_now_ns());
    return command;
}

// A configuration block comes in that the instrument sent before it took
// the commands written since its last report.
void block_in_flight()
{
    newest_config_block::count(newest_config_block::stream_place{0, ++link.blocks, link.taken});
}

// A configuration block comes in that the instrument sent after it took them.
void instrument_reports()
{
    link.taken = link.written;
    newest_config_block::count(newest_config_block::stream_place{0, ++link.blocks, link.taken});
}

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
        link = link_stand_in();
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
        int shown_divider;
    } cases[] = {
        {1, "4 MHz", listed, 1},
        {8, "500 kHz", listed, 8},
        {3, "1.33333 MHz", {"4 MHz", "2 MHz", "1.33333 MHz", "1 MHz", "500 kHz"}, 3},
        {400, "10 kHz", {"4 MHz", "2 MHz", "1 MHz", "500 kHz", "10 kHz"}, 400},
        {0, "10 kHz", {"4 MHz", "2 MHz", "1 MHz", "500 kHz", "10 kHz"}, 400}, // no valid rate keeps the row
        {-5, "10 kHz", {"4 MHz", "2 MHz", "1 MHz", "500 kHz", "10 kHz"}, 400},
        {2, "2 MHz", listed, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.divider);
        controls.set_rate_divider(c.divider);
        EXPECT_EQ(rate_box.currentText(), c.shown);
        EXPECT_EQ(items(rate_box), c.items);
        EXPECT_EQ(controls.shown_setting().rate_divider, c.shown_divider);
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

    // A source reported with it shows the same rate in the source's list,
    // which lacks it too.
    ASSERT_TRUE(controls.set_trigger_source(2));
    EXPECT_EQ(items(rate_box), QStringList({"1.33333 MHz", "312.5 kHz", "156.25 kHz"}));
    EXPECT_EQ(rate_box.currentText(), "1.33333 MHz");
    ASSERT_TRUE(controls.set_trigger_source(0));
    EXPECT_EQ(items(rate_box), QStringList({"4 MHz", "2 MHz", "1.33333 MHz", "1 MHz", "500 kHz"}));
    EXPECT_EQ(rate_box.currentText(), "1.33333 MHz");
}

// What the boxes show, in the instrument's counts, is what the chart waits
// for: the user's choice at once, a report once the boxes follow it.
TEST_F(raw_sample_controls_test, the_shown_setting_is_the_choice_or_the_report_the_boxes_show)
{
    using setting = raw_sample_capture::setting;
    EXPECT_EQ(controls.shown_setting(), (setting{1, 32768, 0}));
    rate_box.setCurrentIndex(3);
    EXPECT_EQ(sent(controls.choose_rate(3)), "OSSI8");
    length_box.setCurrentIndex(2);
    EXPECT_EQ(sent(controls.choose_length(2)), "OSDL8192");
    EXPECT_EQ(controls.shown_setting(), (setting{8, 8192, 0}));

    // A source sends the rate of its list nearest the one shown: 312.5 kHz.
    ASSERT_TRUE(controls.set_trigger_source(3));
    EXPECT_EQ(sent(controls.choose_source(3)), "OSRC3;OSSI13");
    EXPECT_EQ(controls.shown_setting(), (setting{13, 8192, 3}));
    block_in_flight();
    instrument_reports();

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

// The boxes show what the instrument runs: a choice it did not take (it
// kept its divider or length) gives way to its report as any differing
// report does. A divider without a valid rate is no report.
TEST_F(raw_sample_controls_test, a_choice_the_instrument_did_not_take_gives_way_to_its_report)
{
    rate_box.setCurrentIndex(3);
    ASSERT_EQ(sent(controls.choose_rate(3)), "OSSI8");
    length_box.setCurrentIndex(1);
    ASSERT_EQ(sent(controls.choose_length(1)), "OSDL16384");
    block_in_flight();
    instrument_reports();
    for (int report = 1; report <= 5; ++report) {
        EXPECT_FALSE(controls.offer_rate_divider(1)) << report;
        EXPECT_FALSE(controls.offer_reported_length(32768)) << report;
    }
    EXPECT_EQ(rate_box.currentText(), "500 kHz");
    EXPECT_EQ(length_box.currentText(), "8192");
    EXPECT_TRUE(controls.offer_rate_divider(1));
    EXPECT_TRUE(controls.offer_reported_length(32768));
    EXPECT_EQ(rate_box.currentText(), "4 MHz");
    EXPECT_EQ(length_box.currentText(), "16384");
    EXPECT_EQ(controls.shown_setting(), (raw_sample_capture::setting{1, 32768, 0}));

    for (int report = 1; report <= 12; ++report)
        EXPECT_FALSE(controls.offer_rate_divider(0)) << report;
    EXPECT_EQ(rate_box.currentText(), "4 MHz");
}

// Reports of blocks the instrument wrote before a choice's command (late,
// however late, and the one on its way as the command went) never make the
// choice give way; the count of differing reports starts with the block
// after those.
TEST_F(raw_sample_controls_test, reports_from_before_a_choices_command_never_make_it_give_way)
{
    const struct {
        const char *name;
        std::function<QString()> choose;
        std::function<bool()> offer_before; // what ran before the choice
        std::function<QString()> shown;
        const char *chosen;
    } kinds[] = {
        {"rate", [this] { rate_box.setCurrentIndex(3); return sent(controls.choose_rate(3)); },
         [this] { return controls.offer_rate_divider(1); }, [this] { return rate_box.currentText(); }, "500 kHz"},
        {"length", [this] { length_box.setCurrentIndex(2); return sent(controls.choose_length(2)); },
         [this] { return controls.offer_reported_length(32768); }, [this] { return length_box.currentText(); },
         "4096"},
        {"source", [this] { controls.set_trigger_source(2); return sent(controls.choose_source(2)); },
         [this] { return controls.offer_trigger_source(0).has_value(); },
         [this] { return source_box.currentText(); }, "Auxin1"},
        // The commands of a settings page, sent as the window opens.
        {"settings page",
         [this] { return sent(controls.page_commands_sent(controls.page_value_command("fft_", "fft_rate", "1"))); },
         [this] { return controls.offer_rate_divider(4); }, [this] { return rate_box.currentText(); }, "4 MHz"},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        SetUp();
        instrument_reports();
        // A count of differing reports begun before the choice does not go on.
        for (int report = 1; report < 5; ++report)
            ASSERT_FALSE(kind.offer_before());
        ASSERT_FALSE(kind.choose().isEmpty());
        for (int tick = 1; tick <= 20; ++tick)
            EXPECT_FALSE(kind.offer_before()) << tick;
        block_in_flight();
        for (int tick = 1; tick <= 20; ++tick)
            EXPECT_FALSE(kind.offer_before()) << tick;
        EXPECT_EQ(kind.shown(), kind.chosen);

        // The instrument kept what ran: its blocks after the command give way.
        instrument_reports();
        for (int report = 1; report <= 5; ++report)
            EXPECT_FALSE(kind.offer_before()) << report;
        EXPECT_EQ(kind.shown(), kind.chosen);
        EXPECT_TRUE(kind.offer_before());
        EXPECT_NE(kind.shown(), kind.chosen);
    }
}

// On a link slow from the start, blocks the instrument sent before it took
// a choice's command keep coming long after the command was written, and
// however many come, none counts for it; the first it sent after it does.
TEST_F(raw_sample_controls_test, blocks_sent_before_a_choices_command_was_taken_never_count_for_it)
{
    rate_box.setCurrentIndex(3);
    ASSERT_EQ(sent(controls.choose_rate(3)), "OSSI8");
    for (int block = 1; block <= 8; ++block) {
        block_in_flight();
        for (int report = 1; report <= 10; ++report)
            EXPECT_FALSE(controls.offer_rate_divider(1)) << block;
    }
    EXPECT_EQ(rate_box.currentText(), "500 kHz");
    instrument_reports();
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(controls.offer_rate_divider(1)) << report;
    EXPECT_TRUE(controls.offer_rate_divider(1));
    EXPECT_EQ(rate_box.currentText(), "4 MHz");
}

// A status line went missing: the instrument's blocks never show the
// choice's line taken. A report that shows every box as chosen lets the
// reports count from there: a later change at the instrument itself is
// shown at its sixth report, as any.
TEST_F(raw_sample_controls_test, a_report_that_shows_the_choice_lets_the_reports_count_though_the_count_is_short)
{
    rate_box.setCurrentIndex(3);
    ASSERT_EQ(sent(controls.choose_rate(3)), "OSSI8");
    const auto offer = [this](int divider) {
        const bool shown = controls.offer_rate_divider(divider);
        controls.offer_reported_length(2 * 16384);
        controls.offer_trigger_source(0);
        return shown;
    };
    block_in_flight();
    for (int report = 1; report <= 10; ++report)
        EXPECT_FALSE(offer(1)) << report;
    block_in_flight();
    EXPECT_FALSE(offer(8));
    EXPECT_EQ(rate_box.currentText(), "500 kHz");
    block_in_flight();
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(offer(2)) << report;
    EXPECT_TRUE(offer(2));
    EXPECT_EQ(rate_box.currentText(), "2 MHz");
}

// A command the link never wrote (it had no instrument, or a disconnect
// cleared it) holds the reports back no longer.
TEST_F(raw_sample_controls_test, a_choice_the_link_dropped_holds_no_report_back)
{
    rate_box.setCurrentIndex(3);
    ASSERT_EQ(controls.choose_rate(3), "OSSI8");
    block_in_flight();
    for (int report = 1; report <= 10; ++report)
        EXPECT_FALSE(controls.offer_rate_divider(1)) << report;
    command_ledger::of_link().dropped({QStringLiteral("OSSI8;")}, steady_now_ns());
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(controls.offer_rate_divider(1)) << report;
    EXPECT_TRUE(controls.offer_rate_divider(1));
}

// A user's pick of the row the box shows (QComboBox::activated without a
// change) is sent unless the instrument runs it: a report shown may be of
// before the last command (a late block placed wrong), so the last command
// sent must agree with it. A pick that changed the row was sent already.
TEST_F(raw_sample_controls_test, a_pick_of_the_row_shown_is_sent_unless_the_instrument_runs_it)
{
    const auto user_picks = [this](QComboBox &box, int row) {
        QString chosen;
        if (box.currentIndex() != row) {
            box.setCurrentIndex(row);
            chosen = sent(&box == &rate_box ? controls.choose_rate(row) : controls.choose_length(row));
        }
        return chosen + sent(controls.repick(&box, row));
    };
    const auto reports = [this](int divider, int length) {
        instrument_reports();
        instrument_reports();
        for (int report = 1; report <= 6; ++report) {
            controls.offer_rate_divider(divider);
            controls.offer_reported_length(length);
        }
    };
    // Nothing known of what runs: the pick goes.
    EXPECT_EQ(user_picks(rate_box, 0), "OSSI1");
    EXPECT_EQ(user_picks(rate_box, 3), "OSSI8");
    reports(8, 32768);
    ASSERT_EQ(rate_box.currentText(), "500 kHz");
    EXPECT_EQ(user_picks(rate_box, 3), "");
    EXPECT_EQ(user_picks(length_box, 0), "");

    // The box gave way to a report of before the last command: picking it
    // asks for it again.
    EXPECT_EQ(user_picks(rate_box, 0), "OSSI1");
    EXPECT_EQ(user_picks(length_box, 2), "OSDL8192");
    reports(8, 32768);
    ASSERT_EQ(rate_box.currentText(), "500 kHz");
    ASSERT_EQ(length_box.currentText(), "16384");
    EXPECT_EQ(user_picks(rate_box, 3), "OSSI8");
    EXPECT_EQ(user_picks(length_box, 0), "OSDL32768");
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

// The DA2011's rates around 1 kHz in its two lists (4 MHz clock): each rate
// of one list lies between two of the other's, 1.25 and 1.6 times away. The
// row numbers of the two lists stand for unrelated rates.
class rate_list_swap_test : public ::testing::Test
{
protected:
    const QStringList signal_rates{"1.95312 kHz", "976.6 Hz", "488.3 Hz"};
    const QStringList aux_rates{"1.2207 kHz", "610.4 Hz", "305.2 Hz", "152.6 Hz", "76.29 Hz"};
    QComboBox rate_box;
    QComboBox length_box;
    QComboBox source_box;
    raw_sample_controls controls{
        &rate_box, &length_box, &source_box, {signal_rates, aux_rates, {"4096"}, {"Sigin1", "Sigin2", "Auxin1"}},
        4e6};

    void SetUp() override
    {
        controls.fill();
        controls.set_rate_divider(4096); // 976.5625 Hz
        controls.set_sample_length(4096);
        controls.set_trigger_source(0);
    }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < rate_box.count(); ++i)
            texts << rate_box.itemText(i);
        return texts;
    }
    // The user picks a source, as the panels pass it on.
    QString pick_source(int index)
    {
        controls.set_trigger_source(index);
        return controls.choose_source(index);
    }
};

// A source the instrument reports (set at the instrument, or chosen in the
// other window) swaps the list; the rate shown is still the one that runs.
TEST_F(rate_list_swap_test, a_reported_source_shows_the_rate_that_runs_in_the_new_list)
{
    const struct {
        int source;
        int divider; // reported after the source; 0: none
        const char *shown;
        QStringList items;
    } steps[] = {
        {2, 0, "976.563 Hz", {"1.2207 kHz", "976.563 Hz", "610.4 Hz", "305.2 Hz", "152.6 Hz", "76.29 Hz"}},
        {0, 0, "976.6 Hz", signal_rates},
        {1, 0, "976.6 Hz", signal_rates},
        {2, 52432, "76.29 Hz", aux_rates},
        {0, 0, "76.2893 Hz", {"1.95312 kHz", "976.6 Hz", "488.3 Hz", "76.2893 Hz"}},
        {2, 0, "76.29 Hz", aux_rates},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << s.source << " " << s.divider);
        ASSERT_TRUE(controls.set_trigger_source(s.source));
        if (s.divider)
            controls.set_rate_divider(s.divider);
        EXPECT_EQ(rate_box.currentText(), s.shown);
        EXPECT_EQ(items(), s.items);
    }
}

// The user's source runs at a rate its list offers. Within one list the
// divider that runs stays, listed or not; another list comes back to the
// rate it last ran at where it lists it, else the listed rate nearest the
// one shown runs.
TEST_F(rate_list_swap_test, a_chosen_source_keeps_its_lists_rate_and_the_divider_within_a_list)
{
    using setting = raw_sample_capture::setting;
    const struct {
        int reported_divider; // reported before the pick; 0: none
        int source;
        const char *command;
        const char *shown;
    } steps[] = {
        {0, 2, "OSRC2;OSSI3277", "1.2207 kHz"}, // nearest 976.6 Hz
        {0, 0, "OSRC0;OSSI4096", "976.6 Hz"},   // back to the rate of before
        {0, 1, "OSRC1;OSSI4096", "976.6 Hz"},
        {4097, 0, "OSRC0;OSSI4097", "976.324 Hz"}, // the same list: the divider that runs
        {0, 2, "OSRC2;OSSI3277", "1.2207 kHz"},
        {52432, 0, "OSRC0;OSSI8192", "488.3 Hz"}, // 4097 is not listed: nearest, the lowest
        {2048, 2, "OSRC2;OSSI52432", "76.29 Hz"},
        {0, 0, "OSRC0;OSSI2048", "1.95312 kHz"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << s.reported_divider << " " << s.source);
        if (s.reported_divider)
            controls.set_rate_divider(s.reported_divider);
        EXPECT_EQ(pick_source(s.source), s.command);
        EXPECT_EQ(rate_box.currentText(), s.shown);
        EXPECT_EQ(controls.shown_setting().source, s.source);
        EXPECT_EQ(controls.shown_setting().rate_divider, QString::fromLatin1(s.command).section("OSSI", 1).toInt());
        // The list, with a row of its own for a rate it lacks.
        QStringList listed = items();
        if (!(s.source == 2 ? aux_rates : signal_rates).contains(s.shown))
            listed.removeOne(QString::fromLatin1(s.shown));
        EXPECT_EQ(listed, s.source == 2 ? aux_rates : signal_rates);
    }
    EXPECT_EQ(controls.shown_setting(), (setting{2048, 8192, 0}));
}

// The DA2011's signal-input rates above its AUX list come back after a
// round trip to Auxin1.
TEST(raw_sample_source_round_trip, a_signal_input_rate_above_the_aux_list_comes_back)
{
    const struct {
        int row;
        const char *to_aux;
        const char *back;
    } cases[] = {{0, "OSRC2;OSSI13", "OSRC0;OSSI1"}, {1, "OSRC2;OSSI13", "OSRC0;OSSI2"}, {3, "OSRC2;OSSI13", "OSRC0;OSSI8"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        QComboBox rate_box, length_box, source_box;
        raw_sample_controls controls(&rate_box, &length_box, &source_box, da2011_raw_sample_lists(),
                                     da2011_adc_clock_hz);
        controls.fill();
        controls.set_sample_length(16384);
        controls.set_trigger_source(0);
        rate_box.setCurrentIndex(c.row);
        controls.choose_rate(c.row);
        for (const int source : {2, 0}) {
            controls.set_trigger_source(source);
            EXPECT_EQ(controls.choose_source(source), source == 2 ? c.to_aux : c.back);
        }
        EXPECT_EQ(rate_box.currentText(), da2011_raw_sample_lists().rates_h.at(c.row));
    }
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
