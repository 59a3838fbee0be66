// The numeric monitor's model: the signal tree per description, the codes of
// what the user checks in the real tree widget, the way back from a code to
// its item, and the pick of the record to show.

#include "tools/numeric/numeric_monitor_model.h"

#include "tests/common/record_vector.h"
#include "tests/common/edited_instrument.h"
#include "toolkit/tree_list_view_tools.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using selection_map = QMap<QString, QStringList>;

QStringList child_texts(const QStandardItem *item)
{
    QStringList texts;
    for (int row = 0; row < item->rowCount(); ++row)
        texts << item->child(row)->text();
    return texts;
}

QStandardItem *find_item(QStandardItem *start, const QString &text)
{
    for (int row = 0; row < start->rowCount(); ++row) {
        QStandardItem *child = start->child(row);
        if (child->text() == text)
            return child;
        if (QStandardItem *found = find_item(child, text))
            return found;
    }
    return nullptr;
}

// The model refreshed from a fixture and its tree in the real tree widget,
// whose check and uncheck maps the tests feed to the model.
class signal_tree : public ::testing::Test
{
protected:
    void load(const char *fixture, const edited_instrument::edit_function &edit = {})
    {
        instrument.reset(); // it restores the description it found
        instrument = std::make_unique<edited_instrument>(fixture, edit);
        ASSERT_TRUE(instrument->parsed_ok);
        model.refresh_description();
        items = model.build_signal_tree(&tree);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->parent(), &tree);
        tree.set_tree_model(items);
    }

    QStandardItem *top(const char *text) const
    {
        const QList<QStandardItem *> found = items->findItems(QString::fromLatin1(text));
        return found.isEmpty() ? nullptr : found.first();
    }

    // What the tree reports when the user checks or unchecks the item.
    selection_map toggle(const QString &group, const QString &item, bool check)
    {
        QStandardItem *group_item = find_item(items->invisibleRootItem(), group);
        QStandardItem *target = item.isEmpty() || !group_item ? group_item : find_item(group_item, item);
        if (!target)
            return {};
        QSignalSpy spy(&tree, check ? &tree_list_view_tools::item_selected : &tree_list_view_tools::item_deselected);
        tree.onItemSelectionChanged(target->index(), check);
        return spy.isEmpty() ? selection_map() : spy.at(0).at(0).value<selection_map>();
    }

    QVector<int> codes_of_check(const char *group, const char *item = "")
    {
        return numeric_monitor_model::codes_of_selection(
            toggle(QString::fromLatin1(group), QString::fromLatin1(item), true));
    }

    std::unique_ptr<edited_instrument> instrument;
    numeric_monitor_model model;
    tree_list_view_tools tree;
    QStandardItemModel *items = nullptr;
};

TEST_F(signal_tree, two_input_instrument_offers_eight_demodulators_both_noise_pairs_and_four_aux_inputs)
{
    load("zi2012_capability.json");
    EXPECT_EQ(child_texts(items->invisibleRootItem()), QStringList({"Demodulator", "Noise", "OSC", "AUXIN"}));
    EXPECT_EQ(child_texts(top("Demodulator")), QStringList({"DEMOD 1", "DEMOD 2", "DEMOD 3", "DEMOD 4", "DEMOD 5",
                                                            "DEMOD 6", "DEMOD 7", "DEMOD 8"}));
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(child_texts(top("Demodulator")->child(row)), QStringList({"X ", "Y ", "R ", "Theta "})) << row;
    EXPECT_EQ(child_texts(top("Noise")), QStringList({"X NOISE 1", "Y NOISE 1", "X NOISE 5", "Y NOISE 5"}));
    EXPECT_EQ(child_texts(top("OSC")), QStringList({"OSC Freq 1", "OSC Freq 2"}));
    EXPECT_EQ(child_texts(top("AUXIN")), QStringList({"AUXIN 1", "AUXIN 2", "AUXIN 3", "AUXIN 4"}));
}

TEST_F(signal_tree, tree_follows_the_description_counts)
{
    struct tree_case {
        const char *name;
        const char *fixture;
        edited_instrument::edit_function edit;
        int demodulator_groups;
        QStringList noise;
        int aux_items;
    };
    const QStringList noise_of_1 = {"X NOISE 1", "Y NOISE 1"};
    const QStringList noise_of_1_and_5 = {"X NOISE 1", "Y NOISE 1", "X NOISE 5", "Y NOISE 5"};
    const tree_case cases[] = {
        {"one input, six demodulators", "va2041_capability.json", {}, 6, noise_of_1, 4},
        {"no input count", "zi2012_capability.json", with_inputs(0), 8, noise_of_1_and_5, 4},
        {"no AUX section", "zi2012_capability.json",
         [](QJsonObject &json) { json.remove(QStringLiteral("AUX")); }, 8, noise_of_1_and_5, 0},
        // A record holds eight demodulators and four AUX inputs; more would
        // give codes of other quantities.
        {"more channels than a record holds", "zi2012_capability.json",
         [](QJsonObject &json) {
             QJsonObject lock_in = json.value(QStringLiteral("lock_in")).toObject();
             QJsonObject demodulators = lock_in.value(QStringLiteral("Demodulators")).toObject();
             demodulators.insert(QStringLiteral("Channel"), 12);
             lock_in.insert(QStringLiteral("Demodulators"), demodulators);
             json.insert(QStringLiteral("lock_in"), lock_in);
             QJsonObject aux = json.value(QStringLiteral("AUX")).toObject();
             aux.insert(QStringLiteral("Channel"), 6);
             json.insert(QStringLiteral("AUX"), aux);
         },
         8, noise_of_1_and_5, 4},
    };
    for (const tree_case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.fixture, c.edit);
        EXPECT_EQ(top("Demodulator")->rowCount(), c.demodulator_groups);
        EXPECT_EQ(child_texts(top("Noise")), c.noise);
        EXPECT_EQ(top("AUXIN")->rowCount(), c.aux_items);
    }
}

TEST_F(signal_tree, checked_items_give_the_codes_of_their_quantities_in_tree_order)
{
    load("zi2012_capability.json");
    EXPECT_EQ(codes_of_check("DEMOD 3"), QVector<int>({10, 18, 2, 26}));
    EXPECT_EQ(codes_of_check("Noise"), QVector<int>({32, 40, 36, 44}));
    EXPECT_EQ(codes_of_check("OSC"), QVector<int>({48, 49}));
    EXPECT_EQ(codes_of_check("AUXIN"), QVector<int>({50, 51, 52, 53}));
    EXPECT_EQ(codes_of_check("DEMOD 8", "Theta "), QVector<int>({31}));

    QVector<int> every_demodulator;
    for (int n = 1; n <= 8; ++n)
        every_demodulator << n + 7 << n + 15 << n - 1 << n + 23;
    EXPECT_EQ(codes_of_check("Demodulator"), every_demodulator);

    EXPECT_EQ(numeric_monitor_model::codes_of_selection(toggle("DEMOD 8", "X ", false)), QVector<int>({15}));
    EXPECT_TRUE(numeric_monitor_model::codes_of_selection({}).isEmpty());
}

// Every code that has a tree item: checking that item gives the code, and
// the code names that item (the close button clears the item's mark by it).
TEST_F(signal_tree, each_code_and_its_tree_item_lead_to_each_other)
{
    load("zi2012_capability.json");
    std::vector<int> codes;
    for (int code = 0; code < 32; ++code)
        codes.push_back(code);
    for (int code : {32, 36, 40, 44, 48, 49, 50, 51, 52, 53})
        codes.push_back(code);
    for (int code : codes) {
        const QPair<QString, QString> item = numeric_monitor_model::tree_item_of_code(code);
        SCOPED_TRACE(QStringLiteral("%1: %2 / %3").arg(code).arg(item.first, item.second).toStdString());
        ASSERT_FALSE(item.second.isEmpty());
        EXPECT_EQ(numeric_monitor_model::codes_of_selection(toggle(item.first, item.second, true)),
                  QVector<int>({code}));
        toggle(item.first, item.second, false);
    }
    EXPECT_EQ(numeric_monitor_model::tree_item_of_code(36), qMakePair(QString("Noise"), QString("X NOISE 5")));
    EXPECT_EQ(numeric_monitor_model::tree_item_of_code(52), qMakePair(QString("AUXIN"), QString("AUXIN 3")));
    for (int code : {-1, 33, 47, 54, 55})
        EXPECT_EQ(numeric_monitor_model::tree_item_of_code(code), qMakePair(QString(), QString())) << code;
}

TEST(numeric_monitor_model, oscillator_tiles_take_the_first_oscillators_range)
{
    numeric_monitor_model model;
    numeric_unit_t oscillator;
    oscillator.quantity_code = 49;
    numeric_unit_t r_tile;
    r_tile.quantity_code = 0;
    {
        edited_instrument da2011("da2011_capability.json");
        model.refresh_description();
        model.set_oscillator_range(&oscillator);
        model.set_oscillator_range(&r_tile);
        EXPECT_DOUBLE_EQ(oscillator.range_minimum_hz, 0.001);
        EXPECT_DOUBLE_EQ(oscillator.range_maximum_hz, 5e6);
        EXPECT_EQ(r_tile.range_maximum_hz, 0.0);
    }
    edited_instrument no_oscillator("zi2012_capability.json", [](QJsonObject &json) {
        QJsonObject lock_in = json.value(QStringLiteral("lock_in")).toObject();
        lock_in.remove(QStringLiteral("Oscillators"));
        json.insert(QStringLiteral("lock_in"), lock_in);
    });
    model.refresh_description();
    model.set_oscillator_range(&oscillator);
    EXPECT_EQ(oscillator.range_minimum_hz, 0.0);
    EXPECT_EQ(oscillator.range_maximum_hz, 0.0);
}

// --- Record pick ---

constexpr uint64_t clock_hz = 200000000; // DA2011 "DDS Clk"
constexpr uint64_t ticks_20_ms = clock_hz / 50;
constexpr uint64_t wrap = uint64_t(1) << 40;

rxy_measure_info_t record_at(uint64_t timestamp, double r1)
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    record.timestamp = timestamp;
    record.r[0] = r1;
    return record;
}

// Records numbered by r[0], one every 20 ms from `first_tick`.
QVector<rxy_measure_info_t> records_20_ms_apart(int first, int last, uint64_t first_tick = 5000)
{
    QVector<rxy_measure_info_t> records;
    for (int i = first; i <= last; ++i)
        records << record_at(first_tick + uint64_t(i) * ticks_20_ms, i);
    return records;
}

class record_pick : public ::testing::Test
{
protected:
    void SetUp() override { model.refresh_description(); }

    // r[0] of the record a tick shows, -1 when it shows none.
    double shown(const QVector<rxy_measure_info_t> &buffer)
    {
        rxy_measure_info_t out = record_at(0, -1);
        return model.pick_newest_record(buffer, out) ? out.r[0] : -1;
    }

    edited_instrument da2011{"da2011_capability.json"};
    numeric_monitor_model model;
};

TEST_F(record_pick, records_20_ms_apart_advance_every_fifth_across_ticks)
{
    EXPECT_EQ(shown(records_20_ms_apart(0, 6)), 5);   // takes 0 and 5
    EXPECT_EQ(shown(records_20_ms_apart(7, 12)), 10); // the state carries over
    EXPECT_EQ(shown(records_20_ms_apart(13, 14)), -1);
    EXPECT_EQ(shown(records_20_ms_apart(15, 15)), 15);
    EXPECT_EQ(shown({}), -1);
}

// Records offered as they arrive, in runs of any length between two ticks,
// pick as one buffer of them all would; a tick that shows nothing forgets
// what came since the last shown record, as if it never came.
TEST_F(record_pick, runs_offered_between_ticks_pick_as_one_buffer_and_a_dropped_pick_is_forgotten)
{
    const auto offer = [this](int first, int last) {
        const QVector<rxy_measure_info_t> records = records_20_ms_apart(first, last);
        model.offer_records(records.constData(), records.size());
    };
    const auto waiting = [this] { return model.waiting_pick() ? double(model.waiting_pick()->r[0]) : -1.0; };
    rxy_measure_info_t out = record_at(0, -1);

    offer(0, 0);
    offer(1, 3);
    offer(4, 6);
    EXPECT_EQ(waiting(), 5);
    ASSERT_TRUE(model.take_pick(out));
    EXPECT_EQ(double(out.r[0]), 5.0);
    EXPECT_EQ(waiting(), -1);
    EXPECT_FALSE(model.take_pick(out));

    offer(7, 9);
    EXPECT_EQ(waiting(), -1); // 80 ms after the shown record at most
    offer(10, 12);
    ASSERT_TRUE(model.take_pick(out));
    EXPECT_EQ(double(out.r[0]), 10.0);

    offer(15, 15); // 100 ms after 10: taken, then dropped by the tick
    EXPECT_EQ(waiting(), 15);
    model.drop_pick();
    EXPECT_EQ(waiting(), -1);
    offer(16, 16); // 120 ms after the shown 10, 20 ms after the forgotten 15
    ASSERT_TRUE(model.take_pick(out));
    EXPECT_EQ(double(out.r[0]), 16.0);

    offer(22, 22);
    model.refresh_description(); // a new instrument: its first record is taken at once
    EXPECT_EQ(waiting(), -1);
    offer(23, 23);
    EXPECT_EQ(waiting(), 23);
}

TEST_F(record_pick, distance_counts_the_low_40_bits_across_a_wrap)
{
    const uint64_t before_wrap = wrap - ticks_20_ms;
    EXPECT_EQ(shown(record_vector({record_at(before_wrap, 1)})), 1);
    // 60 ms after the wrap: 80 ms in all, too close; bits above 40 do not count.
    EXPECT_EQ(shown(record_vector({record_at((uint64_t(7) << 40) + 3 * ticks_20_ms, 2)})), -1);
    // 80 ms after it: 100 ms in all.
    EXPECT_EQ(shown(record_vector({record_at(4 * ticks_20_ms, 3)})), 3);
}

TEST_F(record_pick, refresh_takes_the_next_record_at_once)
{
    EXPECT_EQ(shown(records_20_ms_apart(0, 0)), 0);
    model.refresh_description();
    EXPECT_EQ(shown(records_20_ms_apart(1, 1)), 1);
}

TEST(record_pick_without_clock, only_the_first_record_after_a_refresh_is_shown)
{
    edited_instrument no_clock("zi2012_capability.json",
                               [](QJsonObject &json) { json.insert(QStringLiteral("DDS Clk"), 0); });
    numeric_monitor_model model;
    model.refresh_description();
    rxy_measure_info_t out;
    ASSERT_TRUE(model.pick_newest_record(records_20_ms_apart(3, 3), out));
    EXPECT_EQ(double(out.r[0]), 3.0);
    EXPECT_FALSE(model.pick_newest_record(records_20_ms_apart(10, 20), out));
}

} // namespace
