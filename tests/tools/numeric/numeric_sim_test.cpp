// End to end: the application connects to the simulated DA2011 over its
// pseudo-terminal; the Numeric tab opens beside Lock_in with live values in
// its default tiles, a tile added from the tree goes again by its close
// button, and opening and closing the tab switch the demodulator stream.

#include "tools/numeric/numeric_display_app.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/tree_list_view_tools.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int command_wait_ms = watchdog_ms;
constexpr int data_wait_ms = watchdog_ms;

// Every value label of the tiles, in display order.
QStringList tile_values(const numeric_hs_manager &numeric)
{
    QStringList values;
    for (const numeric_unit_t *unit = numeric.last_unit(); unit && unit->index >= 0; unit = unit->previous)
        values.prepend(unit->value_label ? unit->value_label->text() : QString());
    return values;
}

// A value with its prefix and unit as a tile writes it: "+1.2346 mV",
// "-12.300 uV", "+45.0000 °", "1.000000 kHz".
bool is_value_with_unit(const QString &text)
{
    static const QRegularExpression value(QStringLiteral("^[+-]?\\d+\\.\\d+ [fpnumkM]?(V|A|Hz|°)$"));
    return value.match(text).hasMatch();
}

TEST(numeric_sim, numeric_tab_shows_live_values_takes_a_tile_from_the_tree_and_switches_the_stream)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
    auto window = main_window_listing(da2011.pty_path);
    window->resize(1600, 1000);
    window->show();
    auto *upper = upper_pane(*window);
    auto *lower = lower_pane(*window);
    ASSERT_TRUE(upper && lower);

    ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    ASSERT_EQ(upper->tabText(0), QStringLiteral("Lock_in"));
    ASSERT_EQ(lower->tabText(0), QStringLiteral("Numeric"));
    auto *numeric = qobject_cast<numeric_display_app *>(lower->widget(0));
    ASSERT_NE(numeric, nullptr);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));

    // The one-input instrument's five default tiles fill with live values.
    ASSERT_TRUE(numeric->is_built());
    EXPECT_EQ(numeric->tile_codes(), QVector<int>({8, 16, 0, 24, 48}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList values = tile_values(*numeric);
            return std::all_of(values.begin(), values.end(), is_value_with_unit);
        },
        data_wait_ms))
        << tile_values(*numeric).join(QStringLiteral(" | ")).toStdString();
    const QStringList values = tile_values(*numeric);
    EXPECT_TRUE(values[4].endsWith(QStringLiteral("Hz"))) << values[4].toStdString();
    EXPECT_TRUE(values[3].endsWith(QStringLiteral("°"))) << values[3].toStdString();

    // A click on "AUXIN" in the tree adds the four AUX input tiles.
    auto *tree = numeric->findChild<tree_list_view_tools *>(QStringLiteral("monitor_display_class_treeview"));
    auto *items = qobject_cast<QStandardItemModel *>(tree->model());
    const QModelIndex aux_group = items->findItems(QStringLiteral("AUXIN")).first()->index();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(aux_group).center());
    ASSERT_EQ(numeric->tile_codes().mid(5), QVector<int>({50, 51, 52, 53}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QString aux_4 = tile_values(*numeric).last();
            return is_value_with_unit(aux_4) && aux_4.endsWith(QLatin1Char('V'));
        },
        data_wait_ms))
        << tile_values(*numeric).last().toStdString();

    // Its close button takes the tile of AUX input 4 away again.
    QTest::mouseClick(numeric->last_unit()->close_button, Qt::LeftButton);
    EXPECT_EQ(numeric->tile_codes().mid(5), QVector<int>({50, 51, 52}));

    // Closed after Lock_in, Numeric was the stream's last user; reopened
    // from the menu bar it asks for the stream again, and closed ends it.
    emit upper->tabCloseRequested(0);
    emit lower->tabCloseRequested(0);
    ASSERT_EQ(upper->count() + lower->count(), 0);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
    window->menu_bar()->findChild<QToolButton *>(QStringLiteral("numeric_tool_button"))->click();
    // With both panes empty it docks in the upper one.
    ASSERT_EQ(upper->count(), 1);
    EXPECT_EQ(upper->widget(0), numeric);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));
    emit upper->tabCloseRequested(0);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
}

} // namespace
