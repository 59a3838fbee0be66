/*
 * Drives the measurement dialog through its real tree view and checks the rows offered, what a
 * double click announces, and how a row's text becomes a kind. The fixture opens one dialog per
 * test and finds its tree by object name. Tests emit the tree's doubleClicked signal themselves,
 * then read the dialog's own signal and watch whether the dialog still exists. The text mapping is
 * static and needs no dialog.
 */
#include "tools/oscilloscope/measure_menu.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

class measure_menu_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = new measure_menu(&main);
        dialog->show();
        tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
    }
    // Row `row` under group `group` ("Time" 0, "Voltage" 1); -1 for the group itself.
    QModelIndex item(int group, int row) const
    {
        const QModelIndex parent = tree->model()->index(group, 0);
        return row < 0 ? parent : tree->model()->index(row, 0, parent);
    }

    QWidget main;
    // The dialog is deleted after a choice, so a guarded pointer is needed: it turns null then. A
    // dialog still open at the end is deleted by its parent, `main`.
    QPointer<measure_menu> dialog;
    QTreeView *tree = nullptr;
};

TEST_F(measure_menu_test, lists_the_kinds_under_time_and_voltage)
{
    EXPECT_EQ(dialog->windowTitle(), "New Measurement");
    QStringList rows;
    for (int group = 0; group < 2; ++group) {
        rows << item(group, -1).data().toString();
        for (int row = 0; row < tree->model()->rowCount(item(group, -1)); ++row)
            rows << item(group, row).data().toString();
    }
    EXPECT_EQ(rows, QStringList({"Time", "Frequency", "Period", "Pulse Width", "Voltage", "Mean", "Rms", "Peak",
                                 "Peak-Peak", "Min", "Max"}));
    EXPECT_FALSE(tree->isExpanded(item(0, -1)));
}

TEST_F(measure_menu_test, a_double_click_on_a_kind_announces_it_and_closes_the_dialog)
{
    QSignalSpy chosen(dialog.data(), &measure_menu::measure_menu_mode_signal_send);
    emit tree->doubleClicked(item(0, -1)); // a group: nothing
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // Group 1, row 1: Mean is row 0 under Voltage, so this is Rms.
    emit tree->doubleClicked(item(1, 1)); // "Rms"
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), int(measure_menu::rms_mode));
    // deleteLater only takes effect when its event is delivered; no event loop runs here, so
    // deliver it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST(measure_menu, tree_texts_map_to_kinds_exactly)
{
    // Matching is case-sensitive, and a group name is no kind: "rms" and "Time" both give
    // none_mode.
    const struct {
        const char *text;
        measure_menu::measure_menu_mode mode;
    } cases[] = {
        {"Frequency", measure_menu::frequency_mode}, {"Pulse Width", measure_menu::pulse_width_mode},
        {"Rms", measure_menu::rms_mode},             {"Peak-Peak", measure_menu::peak_peak_mode},
        {"Max", measure_menu::max_mode},             {"Min", measure_menu::min_mode},
        {"rms", measure_menu::none_mode},            {"Time", measure_menu::none_mode},
        {"", measure_menu::none_mode},
    };
    for (const auto &c : cases)
        EXPECT_EQ(measure_menu::mode_from_text(QString::fromLatin1(c.text)), c.mode) << c.text;
}

} // namespace
