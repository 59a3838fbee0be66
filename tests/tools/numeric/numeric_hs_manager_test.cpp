// The numeric monitor window offscreen: the default tiles of a rebuild, tiles
// added and removed through the tree and the close buttons, and what the
// tiles show for a record, read from their labels.

#include "tools/numeric/numeric_hs_manager.h"

#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "tests/common/record_vector.h"
#include "tests/common/edited_instrument.h"
#include "toolkit/tree_list_view_tools.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace,
// where QPoint lives. Moved into the unnamed namespace below, it would no longer be found and a
// failed position check would print raw bytes.
void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace {

// An upper limit, not a delay: the waiting macro returns as soon as its condition holds.
constexpr int tick_wait_ms = 5000;

// Clears every field, so a test sets only the ones it is about and the rest read as 0.
rxy_measure_info_t empty_record()
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// Sets lock-in parameters of the process-wide store for one test and puts
// them back to 0 after it.
class store_values
{
public:
    // Writes 0 to both inputs and both oscillators whether or not the test set them, so no list of
    // changes is kept. A setter added below needs its parameter cleared here too, or its value
    // leaks into later tests.
    ~store_values()
    {
        const int32_t zero = 0;
        const double none = 0.0;
        const rxy_measure_info_t empty = empty_record();
        for (int channel = 0; channel < 2; ++channel) {
            store.set_lock_in_parameter(&zero, cfg_lock_in_input_source, 0, channel);
            store.set_lock_in_parameter(&zero, cfg_lock_in_ref_mode, channel, 0);
            store.set_lock_in_parameter(&none, cfg_lock_in_ref_int_freq, channel, 0);
        }
        store.set_lock_in_parameter(&empty, cfg_lock_in_measure_record, 0, 0);
    }
    // The input is the last argument here, while the reference parameters below take the
    // oscillator in the place before it. Swapping the two addresses another entry.
    void input_source(int input, int32_t source) { store.set_lock_in_parameter(&source, cfg_lock_in_input_source, 0, input); }
    // Both values are needed: mode 1 puts the oscillator on its internal reference, and the
    // frequency is what it is then set to.
    void internal_reference(int oscillator, double set_hz)
    {
        const int32_t internal = 1;
        store.set_lock_in_parameter(&internal, cfg_lock_in_ref_mode, oscillator, 0);
        store.set_lock_in_parameter(&set_hz, cfg_lock_in_ref_int_freq, oscillator, 0);
    }
    void config_record(const rxy_measure_info_t &record)
    {
        store.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
    }

private:
    device_state_store store;
};

class numeric_window : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window goes first, so it never outlives the instrument description it was built
        // from.
        window.reset();
        instrument.reset();
    }

    // A connect to the fixture's instrument.
    void rebuild(const char *fixture, const edited_instrument::edit_function &edit = {})
    {
        // Has to happen before the new object is made. In a plain assignment the new one would be
        // built first and save the old fixture's description as the one to restore; then the old
        // one's destructor would put the original description back over the new fixture's.
        instrument.reset(); // it restores the description it found
        instrument = std::make_unique<edited_instrument>(fixture, edit);
        // A failed assertion leaves only this function, not the test that called it; the window is
        // then not rebuilt.
        ASSERT_TRUE(instrument->parsed_ok);
        window->interface_rebuild_slot(instrument->text);
    }

    tree_list_view_tools *tree() const
    {
        return window->findChild<tree_list_view_tools *>(QStringLiteral("monitor_display_class_treeview"));
    }
    QWidget *tile_area() const { return window->findChild<QWidget *>(QStringLiteral("monitor_widget")); }

    // Looks for the group at any depth, since "DEMOD 1" is not a top-level name, and with an empty
    // item returns the group itself. Texts must match exactly, including the trailing space in
    // names such as "X ". If several groups share the name, each is searched until one has the
    // item; null means none has.
    QStandardItem *tree_item(const QString &group, const QString &item) const
    {
        auto *items = qobject_cast<QStandardItemModel *>(tree()->model());
        for (QStandardItem *found : items->findItems(group, Qt::MatchExactly | Qt::MatchRecursive)) {
            if (item.isEmpty())
                return found;
            for (int row = 0; row < found->rowCount(); ++row) {
                if (found->child(row)->text() == item)
                    return found->child(row);
            }
        }
        return nullptr;
    }
    // Reads the mark from the item's user role, not from a check state. An item that isn't in the
    // tree also counts as unmarked.
    bool marked(const QString &group, const QString &item) const
    {
        QStandardItem *found = tree_item(group, item);
        return found && found->data(Qt::UserRole).toBool();
    }
    // The user checks or unchecks an item (or a whole group with item "").
    void toggle(const QString &group, const QString &item, bool check)
    {
        QStandardItem *found = tree_item(group, item);
        ASSERT_NE(found, nullptr) << group.toStdString() << " / " << item.toStdString();
        // Calls the tree's selection handler with the item's index, so no item has to be visible
        // or expanded for a click.
        tree()->onItemSelectionChanged(found->index(), check);
    }

    // The tiles in display order.
    std::vector<numeric_unit_t *> tiles() const
    {
        std::vector<numeric_unit_t *> units;
        numeric_unit_t *record = window->last_unit();
        // The window chains its tiles backwards from the last one, and the chain ends at null or
        // at a record with a negative index. Inserting at the front turns the order round:
        // visiting 48, 24, 0, 16, 8 gives 8, 16, 0, 24, 48.
        for (; record && record->index >= 0; record = record->previous)
            units.insert(units.begin(), record);
        return units;
    }
    // Gives the first tile in display order when a quantity is shown twice, and null when it isn't
    // shown.
    numeric_unit_t *tile_of(int code) const
    {
        for (numeric_unit_t *unit : tiles()) {
            if (unit->quantity_code == code)
                return unit;
        }
        return nullptr;
    }
    // A missing tile gives a text that no label shows, so a comparison fails with the code in its
    // message instead of dereferencing null.
    QString value_of(int code) const
    {
        numeric_unit_t *unit = tile_of(code);
        return unit ? unit->value_label->text() : QStringLiteral("<no tile %1>").arg(code);
    }

    std::unique_ptr<edited_instrument> instrument;
    std::unique_ptr<numeric_hs_manager> window = std::make_unique<numeric_hs_manager>(nullptr);
};

TEST_F(numeric_window, form_names_and_sizes)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("numeric_hs_manager"));
    EXPECT_EQ(window->size(), QSize(1345, 335));
    EXPECT_EQ(tile_area()->minimumWidth(), 1092);
    auto *panel = window->findChild<QWidget *>(QStringLiteral("monitor_display_class_widget"));
    EXPECT_EQ(panel->maximumWidth(), 250);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("measure_selection_label"))->text(),
              QStringLiteral("Measure Selection:"));
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("QTreeView#monitor_display_class_treeview")));
    // The tree has no model until the first rebuild, so tree_item must not be used before one.
    EXPECT_EQ(tree()->model(), nullptr);
    EXPECT_FALSE(window->is_built());
}

TEST_F(numeric_window, one_input_rebuild_lays_five_default_tiles_three_to_a_row_and_marks_them)
{
    rebuild("va2041_capability.json");
    ASSERT_TRUE(window->is_built());
    // For demodulator n the codes are n - 1 for R, n + 7 for X, n + 15 for Y and n + 23 for Theta;
    // 48 is the first oscillator. The tiles come in the order X, Y, R, Theta, oscillator.
    EXPECT_EQ(window->tile_codes(), QVector<int>({8, 16, 0, 24, 48}));
    // Columns are 280 apart and rows 120, starting at (25, 10). Tile 4, counted from 0, is in row
    // 1 and column 1: 25 + 280 = 305 and 10 + 120 = 130.
    const QPoint places[] = {{25, 10}, {305, 10}, {585, 10}, {25, 130}, {305, 130}};
    const std::vector<numeric_unit_t *> units = tiles();
    for (std::size_t i = 0; i < units.size(); ++i)
        EXPECT_EQ(units[i]->tile->pos(), places[i]) << i;
    // The trailing button takes the place after the last tile, here place 5 in row 1 and column 2.
    // Two rows of 120 make the area 240 high.
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("auxiliary_button"))->pos(), QPoint(585, 130));
    EXPECT_EQ(tile_area()->minimumHeight(), 240);
    EXPECT_EQ(units[0]->caption_label->text(), QStringLiteral("Demod 1"));
    EXPECT_EQ(units[4]->caption_label->text(), QStringLiteral("Osc 1"));
    // The oscillator tile's scale, written with the first values: the first
    // oscillator's range.
    window->lock_in_numeric_monitor_dynamic_display_handle_slot(empty_record());
    EXPECT_EQ(units[4]->minimum_label->text(), QStringLiteral("1.000 mHz"));
    EXPECT_EQ(units[4]->maximum_label->text(), QStringLiteral("600.000 kHz"));

    for (const char *item : {"X ", "Y ", "R ", "Theta "})
        EXPECT_TRUE(marked("DEMOD 1", item)) << item;
    EXPECT_TRUE(marked("OSC", "OSC Freq 1"));
    EXPECT_FALSE(marked("OSC", "OSC Freq 2"));
    EXPECT_FALSE(marked("DEMOD 2", "X "));
}

TEST_F(numeric_window, two_input_rebuild_adds_the_row_of_demodulator_5_and_oscillator_2)
{
    rebuild("zi2012_capability.json");
    // The second five are demodulator 5, whose codes are those of demodulator 1 plus 4, and
    // oscillator 2 with code 49.
    EXPECT_EQ(window->tile_codes(), QVector<int>({8, 16, 0, 24, 48, 12, 20, 4, 28, 49}));
    for (const char *item : {"X ", "Y ", "R ", "Theta "}) {
        EXPECT_TRUE(marked("DEMOD 1", item)) << item;
        EXPECT_TRUE(marked("DEMOD 5", item)) << item;
    }
    EXPECT_TRUE(marked("OSC", "OSC Freq 2"));
    // The tenth tile has index 9: row 3, column 0, so y is 10 + 3 * 120 = 370. Four rows give the
    // height of 480.
    EXPECT_EQ(tiles().back()->tile->pos(), QPoint(25, 370));
    EXPECT_EQ(tile_area()->minimumHeight(), 480);
}

TEST_F(numeric_window, without_inputs_no_default_tile_but_tiles_the_user_adds_are_laid_and_updated)
{
    rebuild("zi2012_capability.json", with_inputs(0));
    ASSERT_TRUE(window->is_built());
    EXPECT_TRUE(window->tile_codes().isEmpty());

    // Checking the top group adds all eight demodulators with four tiles each. The last of the 32
    // has index 31, which is row 10 and column 1: (305, 1210).
    toggle("Demodulator", QString(), true);
    QVector<int> every_demodulator;
    for (int n = 1; n <= 8; ++n)
        every_demodulator << n + 7 << n + 15 << n - 1 << n + 23;
    EXPECT_EQ(window->tile_codes(), every_demodulator);
    EXPECT_EQ(tiles().back()->tile->pos(), QPoint(305, 1210));

    rxy_measure_info_t record = empty_record();
    // Index 7 is demodulator 8, whose X has code 8 + 7 = 15.
    record.x[7] = 0.5;
    window->lock_in_numeric_monitor_dynamic_display_handle_slot(record);
    EXPECT_EQ(value_of(15), QStringLiteral("+500.00 mV"));
}

// The chain starts anew before the count check: a window left unbuilt has
// no stale tiles, and what the user checks then adds nothing.
TEST_F(numeric_window, more_than_ten_inputs_leave_the_window_unbuilt_and_ignore_selections)
{
    rebuild("zi2012_capability.json");
    // Guarded, so it turns null once the tile is really destroyed.
    QPointer<QWidget> old_tile = tiles().front()->tile.data();
    rebuild("zi2012_capability.json", with_inputs(11));
    EXPECT_FALSE(window->is_built());
    EXPECT_TRUE(window->tile_codes().isEmpty());
    // Deferred deletions wait for an event loop, which this test doesn't run; sending them by hand
    // lets the check below see the old tile gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old_tile.isNull());

    toggle("AUXIN", QString(), true);
    EXPECT_TRUE(window->tile_codes().isEmpty());
    // Unchecking and a new record must also cope with an empty chain; there is nothing more to
    // compare than that both return.
    toggle("AUXIN", QString(), false);
    window->lock_in_numeric_monitor_dynamic_display_handle_slot(empty_record());
}

TEST_F(numeric_window, a_reconnect_puts_the_default_tiles_in_place_of_the_users)
{
    rebuild("zi2012_capability.json");
    toggle("AUXIN", QString(), true);
    toggle("DEMOD 1", QString(), false);
    // AUXIN appends its four tiles, 50 to 53, at the end, and unchecking DEMOD 1 takes out 8, 16,
    // 0 and 24 while the others keep their order.
    EXPECT_EQ(window->tile_codes(), QVector<int>({48, 12, 20, 4, 28, 49, 50, 51, 52, 53}));

    rebuild("va2041_capability.json");
    EXPECT_EQ(window->tile_codes(), QVector<int>({8, 16, 0, 24, 48}));
    // Without this the replaced tiles would still be children of the area, and their close buttons
    // would be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tile_area()->findChildren<QPushButton *>().size(), 5 + 1); // close buttons and the trailing widget
    EXPECT_FALSE(marked("AUXIN", "AUXIN 1"));
}

// A tile's close button removes that tile and clears its item's mark.
TEST_F(numeric_window, closing_a_tile_clears_its_mark_in_the_tree)
{
    rebuild("zi2012_capability.json");
    struct close_case {
        const char *group;
        const char *item;
        int code;
    };
    const close_case cases[] = {
        {"DEMOD 8", "X ", 15},
        {"Noise", "X NOISE 5", 36},
        {"AUXIN", "AUXIN 2", 51},
        {"DEMOD 1", "Theta ", 24},
    };
    for (const close_case &c : cases) {
        SCOPED_TRACE(c.code);
        // Added only when missing, because checking an item that already has a tile adds a second
        // one. Theta of demodulator 1 is a default tile; the other three are not.
        if (!tile_of(c.code))
            toggle(QString::fromLatin1(c.group), QString::fromLatin1(c.item), true);
        ASSERT_NE(tile_of(c.code), nullptr);
        EXPECT_TRUE(marked(c.group, c.item));
        QTest::mouseClick(tile_of(c.code)->close_button, Qt::LeftButton);
        // Looked up afresh after the click, as the pointer used for it belongs to a removed tile.
        EXPECT_EQ(tile_of(c.code), nullptr);
        EXPECT_FALSE(marked(c.group, c.item));
    }
    EXPECT_EQ(window->tile_codes(), QVector<int>({8, 16, 0, 48, 12, 20, 4, 28, 49}));
    // The gap closed: the tile after the removed one took its place.
    EXPECT_EQ(tiles()[3]->tile->pos(), QPoint(25, 130));
}

TEST_F(numeric_window, unchecking_removes_every_tile_of_the_quantity)
{
    rebuild("va2041_capability.json");
    toggle("DEMOD 1", "X ", true); // a second X tile of demodulator 1
    EXPECT_EQ(window->tile_codes(), QVector<int>({8, 16, 0, 24, 48, 8}));
    toggle("DEMOD 1", "X ", false);
    EXPECT_EQ(window->tile_codes(), QVector<int>({16, 0, 24, 48}));
}

// Values, prefixes and units as the tiles show them. Demodulators 5..8
// belong to input 2 unless the instrument has one input; AUX inputs are
// always volts.
TEST_F(numeric_window, tiles_show_amperes_for_demodulators_on_a_current_input)
{
    struct unit_case {
        const char *fixture;
        int current_input;
        QVector<QPair<int, QString>> shown;
    };
    // The input counts from 0, and -1 leaves all inputs on voltage. With input 1 on current,
    // demodulator 5 (codes 4 and 36) turns to amperes and demodulator 1 stays in volts. With a
    // single input on current, both turn. The angle keeps its degrees in either case.
    const unit_case cases[] = {
        {"zi2012_capability.json", 1,
         {{0, "+1.0000 V"}, {4, "+250.00 nA"}, {8, "-12.300 mV"}, {32, "+2.0000 uV"}, {36, "+1.5000 mA"},
          {24, "+45.0000 °"}, {50, "+500.00 mV"}}},
        {"zi2012_capability.json", -1,
         {{4, "+250.00 nV"}, {36, "+1.5000 mV"}, {50, "+500.00 mV"}}},
        {"va2041_capability.json", 0,
         {{0, "+1.0000 A"}, {4, "+250.00 nA"}, {8, "-12.300 mA"}, {32, "+2.0000 uA"}, {50, "+500.00 mV"}}},
    };
    rxy_measure_info_t streamed = empty_record();
    streamed.r[0] = 1.0;
    streamed.r[4] = 2.5e-7;
    streamed.x[0] = -0.0123;
    streamed.theta[0] = 45;
    rxy_measure_info_t configured = empty_record();
    configured.x_noise[0] = 2e-6;
    configured.x_noise[4] = 1.5e-3;
    configured.aux_in[0] = 0.5;
    // The streamed record's noise and AUX fields are never shown.
    streamed.x_noise[4] = 99;
    // Decoys: noise and AUX values must come from the stored record, so a tile showing 99 would
    // have read the streamed one.
    streamed.aux_in[0] = 99;

    for (const unit_case &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " current input " + std::to_string(c.current_input));
        // Lives for one case only, so a current input set here is back to 0 before the next case.
        // It is filled before the window is rebuilt and updated.
        store_values store;
        store.config_record(configured);
        if (c.current_input >= 0)
            store.input_source(c.current_input, 2);
        rebuild(c.fixture);
        // Only the two-input default set contains demodulator 5; a second tile of it isn't wanted.
        if (!tile_of(4))
            toggle("DEMOD 5", "R ", true);
        toggle("Noise", QString(), true);
        toggle("AUXIN", QString(), true);
        window->lock_in_numeric_monitor_dynamic_display_handle_slot(streamed);
        for (const auto &shown : c.shown)
            EXPECT_EQ(value_of(shown.first), shown.second) << shown.first;
    }
}

// The window tick: only a docked window shows a record, the tile update
// runs later on its own copy, and the pick is spent in every case.
TEST_F(numeric_window, display_step_shows_the_picked_record_only_while_docked)
{
    rebuild("va2041_capability.json");
    QSignalSpy shown(window.get(), &numeric_hs_manager::monitor_numeric_display_data_sned);
    rxy_measure_info_t record = empty_record();
    record.x[0] = 0.25;
    record.osc_freq[0] = 1234.5;

    // First round, not docked: no signal is sent, yet the pick is gone, so an old record can't
    // turn up once the window is docked.
    window->append_records(record_vector({record}));
    window->display_step();
    EXPECT_EQ(shown.size(), 0);
    EXPECT_FALSE(window->record_for_tick());

    // Declared before the guard below, so the guard runs first at the end of the test and takes
    // the window out before the pane deletes its children.
    QTabWidget pane;
    pane.addTab(window.get(), QStringLiteral("Numeric"));
    // The fixture deletes the window, never the pane.
    const std::unique_ptr<QWidget, void (*)(QWidget *)> undock(window.get(),
                                                              [](QWidget *w) { w->setParent(nullptr); });
    window->append_records(record_vector({record}));
    window->display_step();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(window->record_for_tick());
    // The signal has already been sent, but the label is still empty: the tiles change only once
    // events run, which the wait below lets happen. The oscillator tile can then be compared at
    // once, since the same update fills it.
    EXPECT_TRUE(value_of(8).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(value_of(8), QStringLiteral("+250.00 mV"), tick_wait_ms);
    EXPECT_EQ(value_of(48), QStringLiteral("1.234500 kHz"));
}

// An oscillator on its internal reference shows the frequency it is set to;
// one that follows an external reference shows the streamed one.
TEST_F(numeric_window, oscillators_on_internal_reference_show_their_set_frequency)
{
    store_values store;
    // Oscillator index 1 is the second one; the first stays in mode 0 and so keeps its streamed
    // 1000 Hz.
    store.internal_reference(1, 12345.0);
    rebuild("zi2012_capability.json");
    rxy_measure_info_t record = empty_record();
    record.osc_freq[0] = 1000.0;
    record.osc_freq[1] = 2000.0;
    rxy_measure_info_t out;
    ASSERT_TRUE(window->newest_record(record_vector({record}), out));
    EXPECT_EQ(double(out.osc_freq[0]), 1000.0);
    EXPECT_EQ(double(out.osc_freq[1]), 12345.0);
    // An empty batch has no newest record, and the return value says so.
    EXPECT_FALSE(window->newest_record({}, out));
}

} // namespace
