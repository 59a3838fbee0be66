/*
 * Drives the tree chooser with simulated mouse input and with calls by text, then checks what it
 * reports and what it stores. The fixture shows an expanded two-level model and turns item texts
 * into click positions. Results are read from the signals, which carry a map from parent text to
 * child texts, and from the model items, whose user role holds the selected flag. Spies are
 * created after any preparing action, so they count only what is under test. The last two tests
 * need no tree.
 */
#include "toolkit/button_event_filter.h"
#include "toolkit/toolkit_resources.h"
#include "toolkit/tree_item_delegate.h"
#include "toolkit/tree_list_view_tools.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

using selection_map = QMap<QString, QStringList>;

// Global because a Qt message handler is a plain function and cannot carry its own state. It
// outlives each test, so it is cleared before every use.
QStringList collected_messages;

void collect_message(QtMsgType, const QMessageLogContext &, const QString &text)
{
    collected_messages.append(text);
}

// The chooser of the numeric monitor: groups with one entry per channel.
class tree_list : public ::testing::Test
{
protected:
    // The groups are expanded because an entry in a collapsed group has no visible rectangle to
    // click. A fatal failure here makes gtest skip the test body.
    void SetUp() override
    {
        add_group("Demodulator", {"Demod 1", "Demod 2", "Demod 3"});
        add_group("Noise", {"Noise 1", "Noise 2"});
        view = std::make_unique<tree_list_view_tools>();
        view->set_tree_model(&model);
        view->expandAll();
        view->resize(300, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void add_group(const QString &text, const QStringList &entries)
    {
        auto *group = new QStandardItem(text);
        for (const QString &entry : entries)
            group->appendRow(new QStandardItem(entry));
        model.appendRow(group);
    }

    // Searches all levels, as entries sit below their group. The result is null for an unknown
    // text, and the helpers and tests dereference it directly, so a text must be one added in
    // SetUp.
    QStandardItem *item(const QString &text) const
    {
        const QList<QStandardItem *> found = model.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // An item that never had this role set returns an invalid variant, which converts to false and
    // so counts as not selected.
    bool selected(const QString &text) const { return item(text)->data(Qt::UserRole).toBool(); }

    // A press on the item's text, right of the check mark.
    void press_text(const QString &text)
    {
        // visualRect is in viewport coordinates, so the events go to the viewport. The mark covers
        // offsets 5 to 19 from the cell's left; indentation plus 10 lies beyond that once the
        // indentation is at least 10.
        const QRect cell = view->visualRect(item(text)->index());
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left() + view->indentation() + 10, cell.center().y()));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                            QPoint(cell.left() + view->indentation() + 10, cell.center().y()));
    }

    // A click on the item's check mark.
    void click_check_mark(const QString &text)
    {
        const QRect cell = view->visualRect(item(text)->index());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree_item_delegate::check_mark_rect(cell).center());
    }

    // Declared before the view so that it is destroyed after it: members go in reverse order, and
    // the view still points to this model.
    QStandardItemModel model;
    std::unique_ptr<tree_list_view_tools> view;
};

// A text press on a group works towards completion: with Demod 2 already on, only Demod 1 and
// Demod 3 change, so only they are in the report. The group itself also gets the flag, the grey
// background and an icon.
TEST_F(tree_list, pressing_a_partly_selected_group_selects_and_reports_only_the_missing_entries)
{
    view->select_item("Demodulator", "Demod 2");
    QSignalSpy selected_spy(view.get(), &tree_list_view_tools::item_selected);
    QSignalSpy deselected_spy(view.get(), &tree_list_view_tools::item_deselected);

    press_text("Demodulator");

    ASSERT_EQ(selected_spy.count(), 1);
    EXPECT_EQ(deselected_spy.count(), 0);
    const selection_map expected{{"Demodulator", {"Demod 1", "Demod 3"}}};
    EXPECT_EQ(selected_spy.at(0).at(0).value<selection_map>(), expected);
    for (const char *entry : {"Demod 1", "Demod 2", "Demod 3", "Demodulator"})
        EXPECT_TRUE(selected(entry)) << entry;
    EXPECT_EQ(item("Demodulator")->background().color(), QColor(Qt::lightGray));
    EXPECT_FALSE(item("Demodulator")->data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(selected("Noise"));
}

TEST_F(tree_list, pressing_a_fully_selected_group_deselects_and_reports_every_entry)
{
    press_text("Noise");
    QSignalSpy deselected_spy(view.get(), &tree_list_view_tools::item_deselected);

    press_text("Noise");

    ASSERT_EQ(deselected_spy.count(), 1);
    const selection_map expected{{"Noise", {"Noise 1", "Noise 2"}}};
    EXPECT_EQ(deselected_spy.at(0).at(0).value<selection_map>(), expected);
    for (const char *entry : {"Noise 1", "Noise 2", "Noise"})
        EXPECT_FALSE(selected(entry)) << entry;
    EXPECT_EQ(item("Noise")->background().color(), QColor(Qt::transparent));
    EXPECT_TRUE(item("Noise")->data(Qt::DecorationRole).isNull());
}

TEST_F(tree_list, pressing_an_entry_toggles_it_and_keeps_the_group_state_in_step)
{
    QSignalSpy selected_spy(view.get(), &tree_list_view_tools::item_selected);
    QSignalSpy deselected_spy(view.get(), &tree_list_view_tools::item_deselected);

    press_text("Demod 3");
    ASSERT_EQ(selected_spy.count(), 1);
    EXPECT_EQ(selected_spy.at(0).at(0).value<selection_map>(), (selection_map{{"Demodulator", {"Demod 3"}}}));
    EXPECT_TRUE(selected("Demod 3"));
    EXPECT_TRUE(selected("Demodulator"));

    press_text("Demod 3");
    ASSERT_EQ(deselected_spy.count(), 1);
    EXPECT_EQ(deselected_spy.at(0).at(0).value<selection_map>(), (selection_map{{"Demodulator", {"Demod 3"}}}));
    EXPECT_FALSE(selected("Demod 3"));
    EXPECT_FALSE(selected("Demodulator"));
}

// Turning entries off one at a time clears the group's flag with the last of them, but the grey
// background and the icon stay; pressing the group as a whole resets both.
TEST_F(tree_list, deselecting_the_last_entry_clears_the_group_state_but_keeps_its_look)
{
    press_text("Noise");
    press_text("Noise 1");
    EXPECT_TRUE(selected("Noise"));
    press_text("Noise 2");

    EXPECT_FALSE(selected("Noise"));
    EXPECT_EQ(item("Noise")->background().color(), QColor(Qt::lightGray));
    EXPECT_FALSE(item("Noise")->data(Qt::DecorationRole).isNull());
}

TEST_F(tree_list, releasing_on_a_group_check_mark_reports_the_group_under_root_and_all_its_entries)
{
    QSignalSpy selected_spy(view.get(), &tree_list_view_tools::item_selected);

    click_check_mark("Noise");

    ASSERT_EQ(selected_spy.count(), 1);
    // A check mark click on a group adds a Root key naming the group itself; a press on its text
    // reports the entries alone.
    const selection_map expected{{"Root", {"Noise"}}, {"Noise", {"Noise 1", "Noise 2"}}};
    EXPECT_EQ(selected_spy.at(0).at(0).value<selection_map>(), expected);
    EXPECT_TRUE(selected("Noise 1"));
    EXPECT_TRUE(selected("Noise 2"));
}

TEST_F(tree_list, check_mark_of_a_partly_selected_group_deselects_it_while_its_text_completes_it)
{
    view->select_item("Demodulator", "Demod 1");
    QSignalSpy deselected_spy(view.get(), &tree_list_view_tools::item_deselected);

    click_check_mark("Demodulator");

    ASSERT_EQ(deselected_spy.count(), 1);
    // With only Demod 1 on, the mark switches the group off instead of completing it. The report
    // names all three entries, even the two that were not selected.
    const selection_map expected{{"Root", {"Demodulator"}}, {"Demodulator", {"Demod 1", "Demod 2", "Demod 3"}}};
    EXPECT_EQ(deselected_spy.at(0).at(0).value<selection_map>(), expected);
    for (const char *entry : {"Demod 1", "Demod 2", "Demod 3", "Demodulator"})
        EXPECT_FALSE(selected(entry)) << entry;
}

TEST_F(tree_list, check_mark_of_an_entry_toggles_it)
{
    QSignalSpy selected_spy(view.get(), &tree_list_view_tools::item_selected);
    click_check_mark("Demod 2");

    ASSERT_EQ(selected_spy.count(), 1);
    EXPECT_EQ(selected_spy.at(0).at(0).value<selection_map>(), (selection_map{{"Demodulator", {"Demod 2"}}}));
    EXPECT_TRUE(selected("Demod 2"));
    EXPECT_TRUE(selected("Demodulator"));
}

TEST_F(tree_list, select_and_deselect_by_text_change_quietly_or_log_what_is_missing)
{
    // An empty message stands for a lookup that succeeds and logs nothing; changes tells whether
    // Demod 2 and its group end up selected.
    struct lookup_case
    {
        QString parent;
        QString child;
        QString message;
        bool changes;
    };
    const lookup_case cases[] = {
        {"Demodulator", "Demod 2", QString(), true},
        {"Oscillator", "Demod 2", "Parent item not found!", false},
        {"Demodulator", "Noise 1", "Child item not found!", false},
    };
    QSignalSpy selected_spy(view.get(), &tree_list_view_tools::item_selected);
    QSignalSpy deselected_spy(view.get(), &tree_list_view_tools::item_deselected);
    for (const lookup_case &c : cases) {
        SCOPED_TRACE((c.parent + "/" + c.child).toStdString());
        collected_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect_message);
        view->select_item(c.parent, c.child);
        qInstallMessageHandler(previous);
        EXPECT_EQ(selected("Demod 2"), c.changes);
        EXPECT_EQ(selected("Demodulator"), c.changes);
        EXPECT_EQ(collected_messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        view->deselect_item("Demodulator", "Demod 2");
        EXPECT_FALSE(selected("Demod 2"));
        EXPECT_FALSE(selected("Demodulator"));
    }
    // Totals over all three cases: the calls by text emit neither signal, so other tests can
    // prepare a state with select_item.
    EXPECT_EQ(selected_spy.count(), 0);
    EXPECT_EQ(deselected_spy.count(), 0);
}

TEST_F(tree_list, deselect_all_clears_every_item_and_reports_only_real_items)
{
    press_text("Demodulator");
    press_text("Noise 1");
    QSignalSpy deselected_spy(view.get(), &tree_list_view_tools::item_deselected);

    view->deselect_all();

    ASSERT_EQ(deselected_spy.count(), 1);
    // Noise 2 was never selected, yet it is listed: the report covers the whole tree rather than
    // the former selection.
    const selection_map expected{{"Root", {"Demodulator", "Noise"}},
                                 {"Demodulator", {"Demod 1", "Demod 2", "Demod 3"}},
                                 {"Noise", {"Noise 1", "Noise 2"}}};
    EXPECT_EQ(deselected_spy.at(0).at(0).value<selection_map>(), expected);
    for (const char *entry : {"Demodulator", "Demod 1", "Demod 2", "Demod 3", "Noise", "Noise 1"})
        EXPECT_FALSE(selected(entry)) << entry;
}

TEST(tree_item_delegate, check_mark_is_a_15_px_square_centred_at_the_left_of_the_cell)
{
    // For a cell at 40, 100 that is 24 high, the left is 40 + 5 = 45 and the top is 100 + (24 -
    // 15) / 2 = 104, with the half pixel dropped.
    const QRect mark = tree_item_delegate::check_mark_rect(QRect(40, 100, 200, 24));
    EXPECT_EQ(mark, QRect(45, 104, 15, 15));
}

TEST(button_event_filter, shows_the_hover_icon_only_while_the_mouse_is_over_the_button)
{
    init_toolkit_resources();
    const QString normal = tree_list_view_tools::unticked_icon_path;
    const QString hover = tree_list_view_tools::ticked_icon_path;
    const auto image_of = [](const QIcon &icon) { return icon.pixmap(QSize(20, 20)).toImage(); };
    // Guards the checks below: if both icons rendered alike, or neither loaded, each later
    // comparison would pass without proving a swap.
    ASSERT_NE(image_of(QIcon(normal)), image_of(QIcon(hover)));

    QPushButton button;
    // The button is the filter's parent and deletes it. Construction already sets the normal icon,
    // but hover events reach the filter only once installEventFilter is called.
    auto *filter = new button_event_filter(&button, normal, hover);
    button.installEventFilter(filter);
    EXPECT_EQ(filter->parent(), &button);
    EXPECT_EQ(image_of(button.icon()), image_of(QIcon(normal)));

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(image_of(button.icon()), image_of(QIcon(hover)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(image_of(button.icon()), image_of(QIcon(normal)));
}

} // namespace
