/*
 * Drives the chains of numeric and measure tiles through adding, laying out, updating and
 * removing, and finally renders them to pixels. Both chains start at a head record without a tile,
 * which owns what follows through its next pointers, while the caller keeps a pointer to the last
 * record. Appending and removing return the new last record, and the caller must store it before
 * the next call. Layout then places the widgets from the records. Removed widgets disappear only
 * when deferred deletes are processed, so tests run those explicitly before counting children.
 */
#include "toolkit/lock_in_numeric_monitor_tools.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>
#include <ostream>
#include <vector>

// Kept in the global namespace, where argument-dependent lookup on QPoint finds it when GoogleTest
// prints a mismatch.
void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace {

using tools = lock_in_numeric_monitor_tools;

// The tests do not return to an event loop between steps, so widgets released with deleteLater
// would stay alive without this. A null receiver delivers the pending deletes of all objects.
void run_deferred_deletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The numeric monitor's chain: head at (-255, 10), tiles in a
// 1092 px area, the trailing widget after the last tile. Close buttons remove
// their tile the way the window does, with the clicked button as sender.
class numeric_chain : public ::testing::Test {
protected:
    QWidget area;
    // A child of the area but also a member, so it must be declared after the area: it is then
    // destroyed first and detaches itself, instead of being deleted by its parent.
    QPushButton trailing{&area};
    std::unique_ptr<numeric_unit_t> head = std::make_unique<numeric_unit_t>();
    // Equals the head while there are no tiles. The initializer reads the head, so it has to be
    // declared after it.
    numeric_unit_t *last = head.get();
    // Stays at -1 until a removal writes a code, which lets tests detect a write without a
    // removal.
    int removed_code = -1;

    numeric_chain()
    {
        head->x = -255;
        head->y = 10;
        area.resize(1092, 400);
        trailing.move(7, 7);
    }

    numeric_unit_t *add(int code)
    {
        auto unit = tools::create_numeric_unit(code, &area);
        // Fetched before the record is moved into the chain, because the local pointer is empty
        // afterwards. The handler captures the button itself as the sender that identifies the
        // tile.
        QPushButton *button = unit->close_button;
        QObject::connect(button, &QPushButton::clicked, &area,
                         [this, button] { last = tools::remove_numeric_unit(button, last, removed_code); });
        last = tools::append_numeric_unit(std::move(unit), last);
        return last;
    }

    // Starts behind the head, so an empty chain gives an empty list. The pointers are borrowed and
    // end with the removal of their record.
    std::vector<numeric_unit_t *> units() const
    {
        std::vector<numeric_unit_t *> found;
        for (numeric_unit_t *unit = head->next.get(); unit; unit = unit->next.get())
            found.push_back(unit);
        return found;
    }

    std::vector<int> indices() const
    {
        std::vector<int> found;
        for (const numeric_unit_t *unit : units())
            found.push_back(unit->index);
        return found;
    }

    // Also checks that the widget really stands where its record says, since layout has to keep
    // the two in step.
    std::vector<QPoint> positions() const
    {
        std::vector<QPoint> found;
        for (const numeric_unit_t *unit : units()) {
            EXPECT_EQ(unit->tile->pos(), QPoint(unit->x, unit->y)) << "tile not moved with its record";
            found.push_back({unit->x, unit->y});
        }
        return found;
    }
};

// Tiles advance by 280 px and rows by 120 px, and a tile fits when its x plus 275 is within the
// width: 865 + 275 is 1140, so a fourth one fits at 1140 but not at 1139. At 299 even the first
// tile wraps, since 25 + 275 is 300, and row one stays empty. The trailing widget takes the next
// slot by the same rule, and the height is its y plus 110, as in 130 + 110 = 240.
TEST_F(numeric_chain, flows_tiles_in_rows_that_fit_the_area_width)
{
    const struct {
        quint32 width;
        int count;
        std::vector<QPoint> tiles;
        QPoint trailing;
        int height;
    } cases[] = {
        {1092, 5, {{25, 10}, {305, 10}, {585, 10}, {25, 130}, {305, 130}}, {585, 130}, 240},
        {1140, 5, {{25, 10}, {305, 10}, {585, 10}, {865, 10}, {25, 130}}, {305, 130}, 240},
        {1139, 4, {{25, 10}, {305, 10}, {585, 10}, {25, 130}}, {305, 130}, 240},
        {1092, 3, {{25, 10}, {305, 10}, {585, 10}}, {25, 130}, 240},
        {299, 2, {{25, 130}, {25, 250}}, {25, 370}, 480},
        {300, 1, {{25, 10}}, {25, 130}, 240},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // The fixture is shared by the cases, so the tiles of the previous one have to go first;
        // with only code 8 in use, this leaves just the head.
        last = tools::remove_numeric_units_of_kind(8, last);
        for (int i = 0; i < c.count; ++i)
            add(8);
        EXPECT_EQ(tools::layout_numeric_units(&trailing, c.width, last), c.height);
        EXPECT_EQ(positions(), c.tiles);
        EXPECT_EQ(trailing.pos(), c.trailing);
    }
}

TEST_F(numeric_chain, close_button_removes_only_its_tile_and_the_rest_move_up)
{
    add(8);
    numeric_unit_t *second = add(16);
    add(0);
    tools::layout_numeric_units(&trailing, 1092, last);
    // Taken before the click because the record leaves the chain with it. These pointers turn null
    // when the widgets die, so they can be checked afterwards.
    const QPointer<QWidget> second_tile = second->tile;
    const QPointer<QLabel> second_value = second->value_label;

    QTest::mouseClick(second->close_button, Qt::LeftButton);

    EXPECT_EQ(removed_code, 16);
    EXPECT_EQ(tools::list_numeric_unit_kinds(last), QVector<int>({8, 0}));
    EXPECT_EQ(indices(), std::vector<int>({0, 1}));
    EXPECT_EQ(last->index, 1);
    ASSERT_TRUE(second_tile);
    // The area is never shown, so isVisible would be false for any tile; isHidden reports only an
    // explicit hide. The widget must survive the click, as its own button is still emitting the
    // signal.
    EXPECT_TRUE(second_tile->isHidden()) << "a removed tile stays in sight until the event loop runs";
    run_deferred_deletes();
    EXPECT_FALSE(second_tile);
    EXPECT_FALSE(second_value);

    EXPECT_EQ(tools::layout_numeric_units(&trailing, 1092, last), 120);
    EXPECT_EQ(positions(), std::vector<QPoint>({{25, 10}, {305, 10}}));
    EXPECT_EQ(trailing.pos(), QPoint(585, 10));
}

// With no tile left, layout returns -1 and moves nothing, so the trailing widget keeps (305, 10)
// from the layout before the removal.
TEST_F(numeric_chain, removing_the_only_tile_returns_the_head_and_leaves_the_trailing_widget)
{
    numeric_unit_t *only = add(48);
    EXPECT_EQ(tools::layout_numeric_units(&trailing, 1092, last), 120);
    QTest::mouseClick(only->close_button, Qt::LeftButton);

    EXPECT_EQ(last, head.get());
    EXPECT_EQ(removed_code, 48);
    EXPECT_EQ(tools::layout_numeric_units(&trailing, 1092, last), -1);
    EXPECT_EQ(trailing.pos(), QPoint(305, 10));
}

// The stranger's button belongs to a tile with code 8, as does the chain's first tile, so a match
// by code instead of by button identity would show up here.
TEST_F(numeric_chain, sender_that_is_no_close_button_of_the_chain_removes_nothing)
{
    add(8);
    add(16);
    QWidget other_area;
    const auto stranger = tools::create_numeric_unit(8, &other_area);

    for (const QObject *sender : {static_cast<const QObject *>(&trailing),
                                  static_cast<const QObject *>(stranger->close_button.data()),
                                  static_cast<const QObject *>(nullptr)}) {
        numeric_unit_t *before = last;
        last = tools::remove_numeric_unit(sender, last, removed_code);
        EXPECT_EQ(last, before);
        EXPECT_EQ(removed_code, -1) << "code written without a removal";
    }
    EXPECT_EQ(tools::list_numeric_unit_kinds(last), QVector<int>({8, 16}));
}

// The removed code sits at the front, in the middle and at the end, so this covers unlinking at
// each place. The end matters most: the last record itself goes, and the returned pointer must
// move back to the tile with code 0.
TEST_F(numeric_chain, removing_a_code_removes_every_tile_of_it_and_renumbers)
{
    add(8);
    add(16);
    add(8);
    add(0);
    add(8);

    last = tools::remove_numeric_units_of_kind(8, last);
    EXPECT_EQ(tools::list_numeric_unit_kinds(last), QVector<int>({16, 0}));
    EXPECT_EQ(indices(), std::vector<int>({0, 1}));
    EXPECT_EQ(last->quantity_code, 0);
    EXPECT_EQ(last->next, nullptr);
    run_deferred_deletes();
    EXPECT_EQ(area.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 3)
        << "two tiles and the trailing widget, no tile of the removed code";

    // A code that no tile has leaves the chain as it was.
    last = tools::remove_numeric_units_of_kind(24, last);
    EXPECT_EQ(tools::list_numeric_unit_kinds(last), QVector<int>({16, 0}));

    last = tools::remove_numeric_units_of_kind(0, last);
    last = tools::remove_numeric_units_of_kind(16, last);
    EXPECT_EQ(last, head.get());
    // 55 is the head's own code, listed only when there are no tiles; the list is therefore not
    // empty for an empty chain.
    EXPECT_EQ(tools::list_numeric_unit_kinds(last), QVector<int>({55}));
}

TEST_F(numeric_chain, update_writes_only_when_there_is_one_value_per_tile)
{
    for (const int code : {8, 16, 0, 24})
        add(code);
    // Collected once, as the updates below change texts but not the chain.
    const std::vector<numeric_unit_t *> tiles = units();

    // A count mismatch rejects the whole update, so that no tile shows a value meant for another.
    tools::update_numeric_units({0.5, 0.5, 0.5}, {false, false, false}, last);
    for (const numeric_unit_t *unit : tiles)
        EXPECT_EQ(unit->value_label->text(), QString()) << "three values written into four tiles";

    // The i-th value belongs to the i-th tile; a short flag list ends the pass.
    tools::update_numeric_units({0.5, -0.25, 2.5e-7, 90}, {false, true}, last);
    EXPECT_EQ(tiles[0]->value_label->text(), QStringLiteral("+500.00 mV"));
    EXPECT_EQ(tiles[1]->value_label->text(), QStringLiteral("-250.00 mA"));
    // The value count matches, but the flags run out after two entries, so the third and fourth
    // tile keep their empty text.
    EXPECT_EQ(tiles[2]->value_label->text(), QString());
    EXPECT_EQ(tiles[3]->value_label->text(), QString());
}

// The trailing widget still stands at (7, 7), where the fixture put it, so layout must not have
// touched it.
TEST_F(numeric_chain, chain_without_tiles_lists_the_head_and_updates_nothing)
{
    const QVector<int> kinds = tools::list_numeric_unit_kinds(last);
    EXPECT_EQ(kinds, QVector<int>({55}));
    tools::update_numeric_units({1.0}, {false}, last);
    EXPECT_EQ(tools::layout_numeric_units(&trailing, 1092, last), -1);
    EXPECT_EQ(trailing.pos(), QPoint(7, 7));
}

// Before the first rebuild, or after a rebuild that laid no chain, the owner
// has no last record; nothing may be dereferenced and no tile may linger.
TEST(numeric_chain_missing, every_operation_accepts_no_chain)
{
    QWidget area;
    QPushButton trailing(&area);
    int removed_code = -1;

    // Appending takes ownership even when there is no chain to join, so the tile's widget has to
    // be released as well; the local pointer to it shows whether that happened.
    auto unit = tools::create_numeric_unit(8, &area);
    const QPointer<QWidget> tile = unit->tile;
    EXPECT_EQ(tools::append_numeric_unit(std::move(unit), nullptr), nullptr);
    run_deferred_deletes();
    EXPECT_FALSE(tile) << "a tile that joined no chain stays in the area";

    EXPECT_EQ(tools::layout_numeric_units(&trailing, 1092, nullptr), -1);
    EXPECT_EQ(tools::remove_numeric_unit(&trailing, nullptr, removed_code), nullptr);
    EXPECT_EQ(removed_code, -1);
    EXPECT_EQ(tools::remove_numeric_units_of_kind(8, nullptr), nullptr);
    EXPECT_TRUE(tools::list_numeric_unit_kinds(nullptr).isEmpty());
    tools::update_numeric_units({}, {}, nullptr);
    EXPECT_EQ(tools::append_measure_unit(tools::create_measure_unit(0, &area), nullptr), nullptr);
    EXPECT_EQ(tools::remove_measure_unit(&trailing, nullptr), nullptr);
}

// Deleting the area deletes the tiles as its children while the records live on. Updating must
// then skip the lost widgets, and layout must work from the records alone: three tiles fill the
// first row, the next slot is at y = 130, and the result is 240 even with a null trailing widget.
TEST(numeric_chain_missing, chain_outliving_its_tile_area_touches_no_dead_widget)
{
    auto head = std::make_unique<numeric_unit_t>();
    head->x = -255;
    head->y = 10;
    numeric_unit_t *last = head.get();
    auto *area = new QWidget;
    for (const int code : {8, 48, 24})
        last = tools::append_numeric_unit(tools::create_numeric_unit(code, area), last);
    delete area;

    tools::update_numeric_units({1, 2, 3}, {false, false, false}, last);
    EXPECT_EQ(tools::layout_numeric_units(nullptr, 1092, last), 240);
    last = tools::remove_numeric_units_of_kind(48, last);
    EXPECT_EQ(tools::list_numeric_unit_kinds(last), QVector<int>({8, 24}));
}

// The oscilloscope side panel's chain: head at (10, 9).
class measure_chain : public ::testing::Test {
protected:
    QWidget area;
    std::unique_ptr<measure_unit_t> head = std::make_unique<measure_unit_t>();
    measure_unit_t *last = head.get();

    measure_chain()
    {
        head->x = 10;
        head->y = 9;
    }

    // The height returned by layout is dropped here, whereas the close handler passes it on; the
    // stacking test still expects the area's minimum height to be right after adding.
    measure_unit_t *add(int kind)
    {
        auto unit = tools::create_measure_unit(kind, &area);
        QPushButton *button = unit->close_button;
        QObject::connect(button, &QPushButton::clicked, &area, [this, button] {
            last = tools::remove_measure_unit(button, last);
            tools::set_area_minimum_height(tools::layout_measure_units(&area, last), &area);
        });
        last = tools::append_measure_unit(std::move(unit), last);
        tools::layout_measure_units(&area, last);
        return last;
    }

    // The kind's name is paired with the position so that a removal of the wrong tile shows even
    // if the remaining ones are spaced correctly.
    std::vector<std::pair<QString, QPoint>> column() const
    {
        std::vector<std::pair<QString, QPoint>> found;
        for (const measure_unit_t *unit = head->next.get(); unit; unit = unit->next.get()) {
            EXPECT_EQ(unit->tile->pos(), QPoint(unit->x, unit->y));
            found.push_back({unit->kind_button->text(), {unit->x, unit->y}});
        }
        return found;
    }
};

// The first tile is at 9 + 35 = 44, and x is 0 although the head's is 10. The height is the last
// record's y plus 100: 214 for three tiles at 114, and 109 for the head alone. Two tiles share
// kind 3, so the click must remove by button, not by kind.
TEST_F(measure_chain, tiles_stack_35_pixels_apart_and_close_up_after_a_removal)
{
    add(3);
    measure_unit_t *middle = add(3);
    add(0);
    EXPECT_EQ(column(), (std::vector<std::pair<QString, QPoint>>{
                            {"Mean", {0, 44}}, {"Mean", {0, 79}}, {"Frequency", {0, 114}}}));
    EXPECT_EQ(area.minimumHeight(), 214);

    QTest::mouseClick(middle->close_button, Qt::LeftButton);
    EXPECT_EQ(column(), (std::vector<std::pair<QString, QPoint>>{{"Mean", {0, 44}}, {"Frequency", {0, 79}}}));
    EXPECT_EQ(last->index, 1);
    EXPECT_EQ(area.minimumHeight(), 179);

    QTest::mouseClick(last->close_button, Qt::LeftButton);
    // Reads the pointer anew, as the click before has moved it to the remaining tile.
    QTest::mouseClick(last->close_button, Qt::LeftButton);
    EXPECT_EQ(last, head.get());
    EXPECT_EQ(area.minimumHeight(), 109);
    run_deferred_deletes();
    EXPECT_TRUE(area.findChildren<QWidget *>().isEmpty());
}

// The two lists run in parallel, so an entry added to one needs its partner in the other. Kinds 9
// and -1 have no name but must still give a usable tile.
TEST_F(measure_chain, tile_shows_badge_and_kind_name)
{
    const char *const names[] = {"Frequency", "Period", "Pulse Width", "Mean", "RMS",
                                 "Peak",      "Peak-Peak", "MAX",     "MIN", "",  ""};
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const measure_unit_t *unit = add(kinds[i]);
        EXPECT_EQ(unit->kind, kinds[i]);
        EXPECT_EQ(unit->kind_button->text(), QString::fromLatin1(names[i])) << kinds[i];
        EXPECT_EQ(unit->badge->text(), QStringLiteral("OSC"));
        EXPECT_EQ(unit->value_label->text(), QString());
    }
}

// Without a chain, layout hands back the current minimum height, so a caller that applies the
// result changes nothing. With only the head, it gives 9 + 100.
TEST_F(measure_chain, layout_without_chain_keeps_the_area_height)
{
    area.setMinimumHeight(150);
    EXPECT_EQ(tools::layout_measure_units(&area, nullptr), 150);
    EXPECT_EQ(area.minimumHeight(), 150);
    EXPECT_EQ(tools::layout_measure_units(&area, last), 109);
}

// Renders numeric and measure tiles as a user sees them; LOCKIN_TILE_GRAB names a PNG file to keep it.
TEST(numeric_tile_grab, tiles_draw_frame_bars_and_texts)
{
    // Checked first so that missing image resources stop the test here instead of appearing later
    // as a wrong picture.
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/numeric_type/icon/numeric_type/class_display_frame.png")));
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/main_window/icon/main_window/Close_ON.png")));
    QWidget area;
    area.setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    area.resize(1092, 380);
    QPushButton trailing(&area);
    trailing.setFixedSize(250, 10);
    auto head = std::make_unique<numeric_unit_t>();
    head->x = -255;
    head->y = 10;
    numeric_unit_t *last = head.get();
    for (const int code : {8, 26, 48, 0, 51}) {
        auto unit = tools::create_numeric_unit(code, &area);
        unit->range_maximum_hz = 5e6;
        last = tools::append_numeric_unit(std::move(unit), last);
    }
    tools::layout_numeric_units(&trailing, 1092, last);
    tools::update_numeric_units({0.5, -45, 7.5e7, 2e9, -0.0123}, {false, false, false, false, false}, last);
    QWidget measure_area(&area);
    // Placed below the trailing widget, which ends at y = 140, and away from the tile positions
    // whose pixels are read below.
    measure_area.setGeometry(600, 160, 220, 200);
    auto measure_head = std::make_unique<measure_unit_t>();
    measure_head->y = 9;
    measure_unit_t *measure_last = measure_head.get();
    for (const int kind : {0, 4, 6})
        measure_last = tools::append_measure_unit(tools::create_measure_unit(kind, &measure_area), measure_last);
    tools::layout_measure_units(&measure_area, measure_last);
    measure_last->value_label->setText(QStringLiteral("1.234 kHz"));
    area.show();
    // Pixels are read only after the window is exposed, when the pending layout and style work has
    // been done.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    // Without an alpha channel, the colours read compare equal to the opaque bar colour. The
    // coordinates below are image pixels and match widget positions only at a device pixel ratio
    // of 1.
    const QImage image = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!qEnvironmentVariableIsEmpty("LOCKIN_TILE_GRAB"))
        image.save(qEnvironmentVariable("LOCKIN_TILE_GRAB"));
    // The sampled row, 73, lies inside the bar, which spans 66 to 81 in the tile. The columns
    // follow from the zero line at 125: 60 px to the right covers 125 to 185, so 150 is filled and
    // 100 is not; 30 px to the left covers 95 to 125, so the reverse holds.
    const QColor bar(0, 160, 230);
    // First tile at (25, 10): +500 mV fills 60 px right of its zero line, nothing left of it.
    EXPECT_EQ(image.pixelColor(25 + 150, 10 + 73), bar);
    EXPECT_NE(image.pixelColor(25 + 100, 10 + 73), bar);
    // Second tile at (305, 10): -45 degrees reaches 30 px left of the zero line.
    EXPECT_EQ(image.pixelColor(305 + 100, 10 + 73), bar);
    EXPECT_NE(image.pixelColor(305 + 150, 10 + 73), bar);
    // Fourth tile at (25, 130): a value past every prefix fills its whole half.
    EXPECT_EQ(image.pixelColor(25 + 240, 130 + 73), bar);
}

} // namespace
