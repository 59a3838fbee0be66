/*
 * Runs the helpers of lock_in_component_tools on real Qt widgets, models and plain records, then
 * compares what those objects report with literal expected values. Where a helper has several
 * interesting inputs, a local table lists input and result and one loop runs it; the widgets
 * usually start in a state that differs from the expected one, so a helper that does nothing
 * fails. Icon checks go through two shared functions that render an icon to an image, because the
 * icons themselves cannot be compared. Tests share no widgets and can run in any order, but Qt
 * needs a QApplication before the first widget is built.
 */
#include "toolkit/collapsible_panel.h"
#include "toolkit/component_entry.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/toolkit_resources.h"
#include "toolkit/widget_group.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using tools = lock_in_component_tools;

// QIcon has no equality operator, so icons are compared as rendered pixels. Both sides of a
// comparison have to be rendered at the same size, which is why the size is fixed here.
QImage icon_image(const QIcon &icon)
{
    return icon.pixmap(QSize(48, 32)).toImage();
}

// A path that does not exist gives a null image, and two null images compare equal. A caller that
// wants proof that the icon is real has to check the path separately, as the switch icon test
// does.
QImage resource_image(const char *path)
{
    return icon_image(QIcon(QString::fromLatin1(path)));
}

// One quiet setter against the same change made directly: the widget must
// change in both cases and only the direct change may reach the slot.
struct quiet_case {
    const char *what;
    // Returns a new widget without a parent, which the caller owns. It is called twice per case so
    // that the quiet and the direct change start from the same fresh state.
    std::function<QWidget *()> make;
    // Holds the text made by SIGNAL(), which Qt looks up at run time. A misspelt signal still
    // compiles and its spy would count nothing.
    const char *signal;
    std::function<void(QWidget *)> quiet_change;
    std::function<void(QWidget *)> direct_change;
    std::function<bool(QWidget *)> changed;
};

// Adding items to an empty combo box makes the first one current, so the box starts at index 0
// with "a". Moving to index 1 or 2 is therefore a real change that would emit a signal.
QComboBox *three_item_combo()
{
    auto *combo = new QComboBox;
    combo->addItems({"a", "b", "c"});
    return combo;
}

QCheckBox *unchecked_box()
{
    return new QCheckBox;
}

QPushButton *checked_switch()
{
    // The order matters: setChecked() has no effect on a button that is not yet checkable.
    // Starting checked makes switching off a real change.
    auto *button = new QPushButton;
    button->setCheckable(true);
    button->setChecked(true);
    return button;
}

TEST(quiet_setters, change_the_widget_without_calling_a_connected_slot)
{
    // Each row changes the starting state, since Qt emits nothing when a value stays the same. The
    // "second switch" row passes 0x10000, which is non-zero as an int but has sixteen zero low
    // bits, and expects the button to end unchecked. The casts from QWidget are unchecked, so the
    // make function of a row must return the type its other functions cast to.
    const quiet_case cases[] = {
        {"combo items", [] { return three_item_combo(); }, SIGNAL(currentIndexChanged(int)),
         [](QWidget *w) { tools::set_combobox_items_quiet({"x", "y"}, static_cast<QComboBox *>(w)); },
         [](QWidget *w) {
             static_cast<QComboBox *>(w)->clear();
             static_cast<QComboBox *>(w)->addItems({"x", "y"});
         },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText() == "x"; }},
        {"combo index", [] { return three_item_combo(); }, SIGNAL(currentIndexChanged(int)),
         [](QWidget *w) { tools::set_combobox_index_quiet(2, static_cast<QComboBox *>(w)); },
         [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(2); },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex() == 2; }},
        {"combo u16 index", [] { return three_item_combo(); }, SIGNAL(currentIndexChanged(int)),
         [](QWidget *w) { tools::set_combobox_index_u16_quiet(1, static_cast<QComboBox *>(w)); },
         [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(1); },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex() == 1; }},
        {"combo text", [] { return three_item_combo(); }, SIGNAL(currentTextChanged(QString)),
         [](QWidget *w) { tools::set_combobox_text_quiet("c", static_cast<QComboBox *>(w)); },
         [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentText("c"); },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText() == "c"; }},
        {"check box", [] { return unchecked_box(); }, SIGNAL(toggled(bool)),
         [](QWidget *w) { tools::set_checked_quiet(1, static_cast<QCheckBox *>(w)); },
         [](QWidget *w) { static_cast<QCheckBox *>(w)->setChecked(true); },
         [](QWidget *w) { return static_cast<QCheckBox *>(w)->isChecked(); }},
        {"switch", [] { return checked_switch(); }, SIGNAL(toggled(bool)),
         [](QWidget *w) { tools::set_switch_quiet(0, static_cast<QPushButton *>(w)); },
         [](QWidget *w) { static_cast<QPushButton *>(w)->setChecked(false); },
         [](QWidget *w) { return !static_cast<QPushButton *>(w)->isChecked(); }},
        {"second switch", [] { return checked_switch(); }, SIGNAL(toggled(bool)),
         [](QWidget *w) { tools::set_switch2_quiet(0x10000, static_cast<QPushButton *>(w)); },
         [](QWidget *w) { static_cast<QPushButton *>(w)->setChecked(false); },
         [](QWidget *w) { return !static_cast<QPushButton *>(w)->isChecked(); }},
    };
    for (const quiet_case &c : cases) {
        const std::unique_ptr<QWidget> quiet(c.make());
        // The spy is attached after the widget is made, so signals emitted during set-up are not
        // counted.
        QSignalSpy quiet_spy(quiet.get(), c.signal);
        c.quiet_change(quiet.get());
        EXPECT_TRUE(c.changed(quiet.get())) << c.what;
        EXPECT_EQ(quiet_spy.count(), 0) << c.what;
        // A setter that left the signals blocked would pass the two checks above, yet later user
        // actions on the widget would go unnoticed.
        EXPECT_FALSE(quiet->signalsBlocked()) << c.what;

        // The direct half is the control: it shows that the signal name is valid and that this
        // change does emit. Without it, a count of zero in the quiet half would prove nothing.
        const std::unique_ptr<QWidget> direct(c.make());
        QSignalSpy direct_spy(direct.get(), c.signal);
        c.direct_change(direct.get());
        EXPECT_TRUE(c.changed(direct.get())) << c.what;
        EXPECT_GT(direct_spy.count(), 0) << c.what;
    }
}

// A setter has to restore the previous blocking state. One that simply ended with
// blockSignals(false) would pass the table test but fail here, and would cut short a wider block
// held by its caller.
TEST(quiet_setters, leave_signals_blocked_when_the_caller_had_blocked_them)
{
    QComboBox combo;
    combo.addItems({"a", "b"});
    combo.blockSignals(true);
    tools::set_combobox_index_quiet(1, &combo);
    EXPECT_TRUE(combo.signalsBlocked());
}

TEST(quiet_setters, index_beyond_the_items_leaves_no_current_item)
{
    // The valid indexes are 0 to 2. Both 7 and quint16(-1), which is 65535, lie beyond them, and
    // the result is an empty selection, not a clamp to the last item. An empty item list also ends
    // at -1.
    std::unique_ptr<QComboBox> combo(three_item_combo());
    tools::set_combobox_index_quiet(7, combo.get());
    EXPECT_EQ(combo->currentIndex(), -1);
    tools::set_combobox_index_u16_quiet(quint16(-1), combo.get());
    EXPECT_EQ(combo->currentIndex(), -1);
    tools::set_combobox_items_quiet({}, combo.get());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST(quiet_setters, switches_show_their_state_icons)
{
    // Runs before any ":/" path is looked up. The existence check in the loop ends the test if an
    // icon cannot be found.
    init_toolkit_resources();
    // Both setters take a QAbstractButton, so one function pointer type serves the two icon pairs.
    // State 5 has to give a checked button, so a setter may not compare the state with 1.
    struct {
        void (*set)(int, QAbstractButton *);
        int state;
        bool checked;
        const char *icon;
    } const cases[] = {
        {tools::set_switch_quiet, 0, false, ":/lock_in/icon/lock_in/switch_off.png"},
        {tools::set_switch_quiet, 1, true, ":/lock_in/icon/lock_in/switch_on.png"},
        {tools::set_switch2_quiet, 0, false, ":/lock_in/icon/lock_in/switch_off_2.png"},
        {tools::set_switch2_quiet, 5, true, ":/lock_in/icon/lock_in/switch_on_2.png"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(QFile::exists(c.icon)) << c.icon;
        QPushButton button;
        button.setCheckable(true);
        // Starts from the opposite state, so the setter has to change the button to pass.
        button.setChecked(!c.checked);
        c.set(c.state, &button);
        EXPECT_EQ(button.isChecked(), c.checked) << c.icon;
        EXPECT_EQ(icon_image(button.icon()), resource_image(c.icon)) << c.icon;
    }
    // If the on and off pictures were identical, the comparisons in the loop could not tell a
    // right icon from a wrong one.
    EXPECT_NE(resource_image(":/lock_in/icon/lock_in/switch_on.png"),
              resource_image(":/lock_in/icon/lock_in/switch_off.png"));
}

TEST(quiet_setters, check_exclusive_checks_only_the_given_button)
{
    QPushButton a, b, c, outsider;
    for (QPushButton *button : {&a, &b, &c, &outsider})
        button->setCheckable(true);
    // One button of the list starts checked, so the call has to uncheck it as well as check the
    // new one.
    a.setChecked(true);
    QSignalSpy spy(&b, &QPushButton::toggled);

    tools::check_exclusive_quiet(&b, {&a, &b, &c});
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    EXPECT_FALSE(c.isChecked());
    EXPECT_EQ(spy.count(), 0);

    // A button outside the list still clears the list: b was checked by the call before and must
    // now be off.
    tools::check_exclusive_quiet(&outsider, {&a, &b, &c});
    EXPECT_FALSE(a.isChecked() || b.isChecked() || c.isChecked());
}

TEST(combo_items, can_be_disabled_and_enabled_again)
{
    QComboBox combo;
    combo.addItems({"Rectangular", "Hanning"});
    tools::set_combobox_item_enabled(1, false, &combo);
    // A QComboBox uses a QStandardItemModel unless it is given another model. Only such a model
    // has items whose flags and colour can be set one by one, hence the cast and the fatal check
    // before the item is used.
    auto *model = qobject_cast<QStandardItemModel *>(combo.model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(1)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(model->item(1)->foreground().color(), QColor(Qt::gray));
    tools::set_combobox_item_enabled(1, true, &combo);
    EXPECT_TRUE(model->item(1)->flags() & Qt::ItemIsEnabled);
    tools::set_combobox_item_enabled(9, false, &combo); // no such row: nothing happens

    // A QStringListModel has no per-item flags to change, so the helper must leave the row enabled
    // and not assume the default model type. setModel() does not take ownership; the combo box
    // deletes the model because it is also the model's parent.
    QComboBox string_list_combo;
    string_list_combo.setModel(new QStringListModel({"x"}, &string_list_combo));
    tools::set_combobox_item_enabled(0, false, &string_list_combo);
    EXPECT_TRUE(string_list_combo.model()->flags(string_list_combo.model()->index(0, 0)) & Qt::ItemIsEnabled);
}

TEST(string_list_models, keep_the_lists_of_a_view)
{
    QListView view;
    QStringListModel *model = tools::attach_string_list_model(&view);
    EXPECT_EQ(view.model(), model);
    // The view is the parent of the model, so the model is deleted with the view and callers must
    // not delete it or keep the pointer longer.
    EXPECT_EQ(model->parent(), &view);
    EXPECT_TRUE(tools::string_list_model_is_empty(model));

    // The two append functions are mixed on purpose: both add at the end of the same model and
    // neither drops a duplicate, so "last" stands in rows 1 and 3.
    tools::append_model_row("defalut", model);
    tools::string_list_model_append("last", model);
    tools::append_model_row("mine", model);
    tools::string_list_model_append("last", model);
    EXPECT_EQ(tools::model_texts(model), QStringList({"defalut", "last", "mine", "last"}));
    EXPECT_TRUE(tools::string_list_model_contains("mine", model));
    EXPECT_FALSE(tools::string_list_model_contains("Mine", model));
    // With duplicates the first match counts, so the result is row 1 and not 3. Absent text gives
    // -1, which callers must test before using the result as a row.
    EXPECT_EQ(tools::string_list_model_index_of("last", model), 1);
    EXPECT_EQ(tools::string_list_model_index_of("absent", model), -1);

    // Removes every match and not just the first: both "last" rows go and the other two keep their
    // order.
    tools::string_list_model_remove("last", model);
    EXPECT_EQ(tools::model_texts(model), QStringList({"defalut", "mine"}));
    EXPECT_TRUE(tools::model_texts(nullptr).isEmpty());
}

TEST(component_entries, set_component_entry_copies_the_whole_description)
{
    component_description description;
    description.values = {{"10 mV", "100 mV", "1 V"}, {"1 uA", "10 uA"}};
    description.options = QStringList{"Voltage", "Current"};
    description.min = -1;
    description.max = 1;
    description.unit = "V";
    component_entry entry;
    // The source is changed right after the call. The checks below still expect the old values, so
    // the entry must hold its own copy and not refer to the caller's description.
    tools::set_component_entry(true, description, 2, &entry);
    description.values.clear();
    description.unit = "A";

    EXPECT_TRUE(entry.flag);
    EXPECT_EQ(entry.description.values, (QList<QStringList>{{"10 mV", "100 mV", "1 V"}, {"1 uA", "10 uA"}}));
    EXPECT_EQ(entry.description.options, QStringList({"Voltage", "Current"}));
    EXPECT_EQ(entry.description.min, -1);
    EXPECT_EQ(entry.description.max, 1);
    EXPECT_EQ(entry.description.unit, "V");
    EXPECT_EQ(int(entry.value), 2);
}

TEST(widget_groups, init_clears_the_scalars_and_appends_the_widgets)
{
    QLabel first, second, third;
    widget_group group;
    // The group starts with one widget and non-zero scalars to show the different treatment: the
    // numbers are reset while the list is kept and extended. Calling init again on a used group
    // therefore makes its list grow.
    group.widgets = {&first};
    group.value = 3.5;
    group.repeat_count = 4;
    tools::init_widget_group({&second, &third}, &group);
    EXPECT_EQ(group.widgets, (QVector<QObject *>{&first, &second, &third}));
    EXPECT_EQ(group.value, 0);
    EXPECT_EQ(group.repeat_count, 0);
}

TEST(fixed_styles, set_the_whole_style_sheet_by_flag)
{
    // The sheets are compared as exact text, so spacing counts: the last two rows of the table
    // have a space after "background-color:" and the others do not.
    const QString border = "border-style:solid;border-width:1px;border-color:rgb(225, 225, 225);border-radius:5px;";
    struct {
        void (*set)(bool, QWidget *);
        bool flag;
        QString sheet;
    } const cases[] = {
        {tools::set_alarm_style, true, "background-color:rgb(230, 30, 30);" + border},
        {tools::set_alarm_style, false, "background-color:rgb(217, 217, 217);" + border},
        {tools::set_ok_style, true, "background-color:rgb(81, 132, 99);" + border},
        {tools::set_ok_style, false, "background-color:rgb(230, 30, 30);" + border},
        {tools::set_alarm_color, true, "background-color:rgb(230, 30, 30);"},
        {tools::set_alarm_color, false, "background-color:rgb(0, 198, 0);"},
        {tools::set_ok_background, true, "background-color: rgb(81, 132, 99);"},
        {tools::set_ok_background, false, "background-color: rgb(217, 217, 217);"},
    };
    for (const auto &c : cases) {
        QWidget widget;
        // This earlier rule must be gone afterwards, because the setters replace the whole sheet
        // and do not add to it.
        widget.setStyleSheet("color:red;");
        c.set(c.flag, &widget);
        EXPECT_EQ(widget.styleSheet(), c.sheet);
    }

    QWidget tool_bar;
    tools::set_tool_bar_style(true, &tool_bar);
    EXPECT_TRUE(tool_bar.styleSheet().startsWith("QWidget#tool_bar_widget{background-color: rgb(226, 226, 226);"));
    // The border is 2px wide for both flags and only its colour differs, so switching the flag
    // does not change the space taken by the border.
    EXPECT_TRUE(tool_bar.styleSheet().contains("border-left-width:2px;border-color:rgb(3, 183, 83);}"));
    tools::set_tool_bar_style(false, &tool_bar);
    EXPECT_TRUE(tool_bar.styleSheet().contains("border-left-width:2px;border-color:rgb(226, 226, 226);}"));
}

TEST(side_menu, slides_between_open_and_closed)
{
    QWidget window;
    window.resize(800, 600);
    QWidget menu(&window);
    menu.resize(250, 400);
    QPushButton *menu_handle = tools::create_side_button(0, 0, 15, 60, QIcon(), 1, &menu);
    QPushButton *edge_handle = tools::create_side_button(0, 0, 15, 60, QIcon(), 0, &window);
    EXPECT_EQ(menu_handle->parent(), &menu);
    EXPECT_EQ(menu_handle->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(menu_handle->styleSheet().contains("border-top-left-radius:5px;"));
    EXPECT_TRUE(edge_handle->styleSheet().contains("border-top-right-radius:5px;"));
    // isVisible() is true only when the ancestors are shown too, so the window has to be shown
    // before the visibility checks mean anything.
    window.show();

    tools::toggle_side_menu(false, menu_handle, edge_handle, &menu, &window);
    EXPECT_EQ(menu.width(), 2);
    EXPECT_TRUE(edge_handle->isVisible());
    EXPECT_FALSE(menu_handle->isVisible());
    // The handle is placed against the right edge of the window and centred in its height: x is
    // 800 - 17 = 783, where 17 equals the 15 px handle plus the 2 px that remain of the menu, and
    // y is 300 - 30 = 270.
    EXPECT_EQ(edge_handle->geometry(), QRect(800 - 17, 300 - 30, 15, 60));

    tools::toggle_side_menu(true, menu_handle, edge_handle, &menu, &window);
    // Equal minimum and maximum widths pin the open menu at 250, so a layout can neither stretch
    // nor squeeze it.
    EXPECT_EQ(menu.minimumWidth(), 250);
    EXPECT_EQ(menu.maximumWidth(), 250);
    EXPECT_TRUE(menu_handle->isVisible());
    EXPECT_FALSE(edge_handle->isVisible());
    EXPECT_EQ(menu_handle->geometry(), QRect(0, menu.height() / 2 - 30, 15, 60));
}

TEST(placement, level_marker_follows_the_value_between_minus_and_plus_ten)
{
    // The marker can travel 220 - 20 = 200 px, its parent's width less its own, and the range -10
    // to 10 is spread over that. A value of 5 gives 15 / 20 * 200 = 150. Values outside the range
    // stop at the ends, as 12 does at 200, and -9.99 works out at 0.1 px, which becomes 0.
    struct {
        double value;
        int x;
    } const cases[] = {{12, 200}, {10, 200}, {-10, 0}, {-30, 0}, {0, 100}, {5, 150}, {-9.99, 0}};
    QWidget parent;
    parent.resize(220, 30);
    QWidget marker(&parent);
    // Only x may change: y and the size are expected back as set here. The odd starting x of 7
    // matches none of the results.
    marker.setGeometry(7, 4, 20, 10);
    for (const auto &c : cases) {
        tools::place_level_marker(c.value, &marker);
        EXPECT_EQ(marker.geometry(), QRect(c.x, 4, 20, 10)) << c.value;
    }
    // Without a parent there is no width to scale against, so the marker stays where it is.
    QWidget orphan;
    orphan.setGeometry(3, 4, 20, 10);
    tools::place_level_marker(5, &orphan);
    EXPECT_EQ(orphan.geometry(), QRect(3, 4, 20, 10));
}

TEST(placement, range_bar_spans_low_to_high_around_the_centre)
{
    // The frame is 102 px wide and the bar may use 100 px from x = 1, so the centre is at 51 and
    // full scale is 50 px to either side. For 0.2 to 0.4 the bar runs from 51 + 10 = 61 to 51 + 20
    // = 71, a width of 10. For -3 to 0.5 the low end is held at -1, which gives x = 1 and a width
    // of 76 - 1 = 75.
    struct {
        double low, high, full_scale;
        int x, width;
    } const cases[] = {
        {0, 0, 1.0, 51, 0},
        {-1, 1, 1.0, 1, 100},
        {-3, 0.5, 1.0, 1, 75},
        {0.2, 0.4, 1.0, 61, 10},
        {0.5, 3, 1.0, 76, 25},
        {-0.5, 1e300, 1.0, 26, 75},    // a huge level ends at the frame's edge
        {-1e300, -1e300, 1.0, 1, 100}, // wholly off the scale fills the bar
        {-1, 1, 0.0, 51, 0},           // no full scale: empty bar, no division by zero
        {-1, 1, -2.0, 51, 0},
    };
    QWidget frame;
    frame.resize(102, 12);
    QWidget bar(&frame);
    bar.setGeometry(0, 0, 5, 10);
    for (const auto &c : cases) {
        tools::place_range_bar(c.low, c.high, c.full_scale, &frame, &bar);
        EXPECT_EQ(bar.geometry(), QRect(c.x, 1, c.width, 10)) << c.low << " " << c.high << " " << c.full_scale;
    }
    // The float variant has to give the same geometry as the -1 to 1 row of the table.
    tools::place_range_bar_f(-1.0f, 1.0f, 1.0f, &frame, &bar);
    EXPECT_EQ(bar.geometry(), QRect(1, 1, 100, 10));
}

TEST(placement, add_to_grid_fills_half_the_count_per_row)
{
    // The number of columns is half the count, rounded up: a count of 5 gives 3 columns, so index
    // 4 lands in row 1, column 1. Rounding down would put it in row 2. An index beyond the count
    // is not rejected: index 3 with a count of 1 goes to row 3 of a single column.
    struct {
        int index, count, row, column;
    } const cases[] = {{4, 5, 1, 1}, {2, 5, 0, 2}, {3, 5, 1, 0}, {0, 1, 0, 0}, {3, 1, 3, 0}, {5, 6, 1, 2}};
    for (const auto &c : cases) {
        QWidget host;
        auto *grid = new QGridLayout(&host);
        QLabel *label = new QLabel;
        tools::add_to_grid(grid, label, c.index, c.count);
        int row = -1, column = -1, row_span = 0, column_span = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &row_span, &column_span);
        EXPECT_EQ(row, c.row) << c.index << "/" << c.count;
        EXPECT_EQ(column, c.column) << c.index << "/" << c.count;
        EXPECT_EQ(grid->alignment(), Qt::AlignCenter);
        EXPECT_EQ(grid->horizontalSpacing(), 20);
        EXPECT_EQ(grid->verticalSpacing(), 15);
    }

    QWidget host;
    auto *row_layout = new QHBoxLayout(&host);
    QLabel label;
    // A layout that is not a grid, or no layout at all, is ignored and the label is not added.
    tools::add_to_grid(row_layout, &label, 0, 2);
    tools::add_to_grid(nullptr, &label, 0, 2);
    EXPECT_EQ(row_layout->count(), 0);
}

TEST(placement, show_centered_puts_the_dialog_centre_on_the_reference)
{
    QWidget reference;
    reference.setGeometry(100, 50, 300, 200);
    QWidget dialog;
    dialog.resize(101, 51);
    tools::show_centered(&dialog, &reference);
    EXPECT_TRUE(dialog.isVisible());
    // QRect takes its right and bottom edges as left + width - 1 and top + height - 1, hence 399
    // and 249. The centre is (249, 149), and subtracting half of the 101 by 51 dialog gives (199,
    // 124). The odd dialog size gives it an exact middle pixel.
    EXPECT_EQ(dialog.pos(), QPoint((100 + 399) / 2 - 50, (50 + 249) / 2 - 25));
}

TEST(placement, collapsible_panel_folds_and_unfolds)
{
    init_toolkit_resources();
    QWidget window;
    QWidget container(&window);
    QLabel title(&container);
    QWidget content(&container);
    QWidget caption(&container);
    QToolButton toggle(&container);
    // Hiding the caption explicitly before the window is shown keeps show() from revealing it, so
    // the panel starts unfolded.
    caption.hide();
    window.show();
    const collapsible_panel record{&title, &toggle, &container, &content, &caption, 30, 225};

    tools::toggle_collapsible_panel(&record);
    EXPECT_FALSE(title.isVisible());
    EXPECT_FALSE(content.isVisible());
    EXPECT_TRUE(caption.isVisible());
    EXPECT_EQ(container.width(), 30);
    EXPECT_EQ(icon_image(toggle.icon()), resource_image(":/lock_in/icon/lock_in/1.png"));

    // The overload with separate arguments undoes what the record overload did. The direction
    // therefore comes from the state of the widgets, and the two forms can be mixed on one panel.
    tools::toggle_collapsible_panel(&title, &toggle, &container, &content, &caption, 30, 225);
    EXPECT_TRUE(title.isVisible());
    EXPECT_TRUE(content.isVisible());
    EXPECT_FALSE(caption.isVisible());
    EXPECT_EQ(container.width(), 225);
    EXPECT_EQ(icon_image(toggle.icon()), resource_image(":/lock_in/icon/lock_in/2.png"));
}

// A tool window that is not docked is not visible, yet its sections fold and
// unfold by their own state.
TEST(placement, collapsible_panel_of_a_hidden_window_folds_too)
{
    init_toolkit_resources();
    // This window is never shown, so isVisible() would be false for each child throughout. A
    // toggle that decided by isVisible() would take the panel for folded every time; isHidden()
    // reports only whether the widget itself was hidden.
    QWidget window;
    QWidget container(&window);
    QLabel title(&container);
    QWidget content(&container);
    QWidget caption(&container);
    QToolButton toggle(&container);
    caption.hide();
    const collapsible_panel record{&title, &toggle, &container, &content, &caption, 30, 225};

    tools::toggle_collapsible_panel(&record);
    EXPECT_TRUE(title.isHidden());
    EXPECT_TRUE(content.isHidden());
    EXPECT_FALSE(caption.isHidden());
    EXPECT_EQ(container.width(), 30);

    tools::toggle_collapsible_panel(&record);
    EXPECT_FALSE(title.isHidden());
    EXPECT_TRUE(caption.isHidden());
    EXPECT_EQ(container.width(), 225);
}

TEST(placement, pane_height_follows_the_drag_only_while_room_remains)
{
    // The dragged height is first raised to at least 396 and then applied only if more than 200
    // remains of the available height. A drag to 100 in 800 becomes 396 and leaves 404, so it is
    // applied; in 596 the same 396 leaves exactly 200 and is refused. A refusal returns false and
    // keeps the old minimum height.
    const struct {
        int drag_y;
        int available;
        bool applied;
        int min_height; // afterwards; 50 is the height set before
    } cases[] = {
        {500, 800, true, 500},
        {100, 800, true, 396},  // the floor
        {599, 800, true, 599},  // exactly 201 left
        {600, 800, false, 50},  // 200 left
        {100, 596, false, 50},  // the floor itself leaves too little
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag_y << " in " << c.available);
        QWidget pane;
        pane.setMinimumHeight(50);
        EXPECT_EQ(lock_in_component_tools::set_min_height_from_drag(c.drag_y, c.available, &pane), c.applied);
        EXPECT_EQ(pane.minimumHeight(), c.min_height);
    }
    // A null pane is reported as not applied.
    EXPECT_FALSE(lock_in_component_tools::set_min_height_from_drag(500, 800, nullptr));
}

TEST(placement, min_height_fraction_of_another_widget)
{
    QWidget reference;
    reference.resize(300, 400);
    // The fraction is taken of the reference's height, 400, and not its width: 0.333 gives 133.2,
    // stored as 133. Negative results become 0, fractions above 1 are not capped, and NaN leaves
    // the widget as it was.
    const struct {
        double fraction;
        int min_height;
    } cases[] = {{0.5, 200}, {0.333, 133}, {0.0, 0}, {-1.0, 0}, {std::nan(""), 7}, {2.0, 800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fraction);
        QWidget widget;
        // 7 is none of the computed heights, so it shows whether the helper wrote a value: 0.0
        // must overwrite it and NaN must not.
        widget.setMinimumHeight(7);
        lock_in_component_tools::set_min_height_fraction(c.fraction, &reference, &widget);
        EXPECT_EQ(widget.minimumHeight(), c.min_height);
    }
}

TEST(focus, clear_focus_if_focused_reports_and_drops_the_focus)
{
    QWidget window;
    QLineEdit edit(&window);
    QLineEdit other(&window);
    window.show();
    // Keyboard focus exists only in the active window, so without this setFocus() would not make
    // hasFocus() true.
    QApplication::setActiveWindow(&window);
    other.setFocus();
    ASSERT_TRUE(other.hasFocus());

    // When another widget has the focus, the helper returns false and must not take the focus away
    // from it.
    EXPECT_FALSE(tools::clear_focus_if_focused(&edit));
    EXPECT_TRUE(other.hasFocus());

    // A typed edit ends a second time when the focus goes: the pass that applies the value.
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());
    QTest::keyClicks(&edit, "1.5 kHz");
    // Attached after the typing, and no Return key is sent, so the single count belongs to the
    // loss of focus alone.
    QSignalSpy finished(&edit, &QLineEdit::editingFinished);
    EXPECT_TRUE(tools::clear_focus_if_focused(&edit));
    EXPECT_FALSE(edit.hasFocus());
    EXPECT_EQ(finished.count(), 1);
}

TEST(docking, is_in_tab_widget_looks_at_every_ancestor)
{
    QTabWidget pane;
    auto *tool_window = new QWidget;
    auto *inner = new QWidget(tool_window);
    auto *deep = new QLabel(inner);
    // addTab() puts the page inside the tab widget's internal stack, so even the page is not a
    // direct child of the tab widget. A check of the immediate parent alone would fail for both
    // widgets below.
    pane.addTab(tool_window, "Scope");
    EXPECT_TRUE(tools::is_in_tab_widget(tool_window));
    EXPECT_TRUE(tools::is_in_tab_widget(deep));
    // The search starts at the parent, so a tab widget does not count as being inside itself.
    EXPECT_FALSE(tools::is_in_tab_widget(&pane));

    pane.removeTab(0);
    // removeTab() neither deletes the page nor changes its parent. It has to be detached by hand
    // before the ancestor search can come out false, and from then on the test owns it and deletes
    // it, along with its children.
    tool_window->setParent(nullptr);
    EXPECT_FALSE(tools::is_in_tab_widget(deep));
    delete tool_window;
}

TEST(files, read_text_file_stops_at_nul_and_tolerates_missing_files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("style.qss");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length 21 covers the 20 characters up to the newline plus the byte 0xB5. That byte alone
    // is not valid UTF-8 but has to come back as the character U+00B5, so each byte maps to one
    // character as in Latin-1. The NUL is added as a separate array because a plain literal would
    // end there, and "tail" behind it must not be returned.
    file.write(QByteArray("QWidget{color:red;}\n\xB5", 21) + QByteArray(1, '\0') + "tail");
    // Closing flushes the buffered bytes to disk before the file is read by its path.
    file.close();
    EXPECT_EQ(tools::read_text_file(path), QString("QWidget{color:red;}\n") + QChar(0xB5));
    EXPECT_TRUE(tools::read_text_file(dir.filePath("missing.qss")).isEmpty());
}

TEST(blinking, switching_off_leaves_the_grey_style)
{
    QWidget light;
    {
        // The instance lives in a scope of its own and ends with blinking switched on again, so it
        // is destroyed while the light still exists.
        lock_in_component_tools instance;
        instance.set_blinking(true, &light);
        instance.set_blinking(false, &light);
        EXPECT_EQ(light.styleSheet(), "background-color: rgb(217, 217, 217);");
        instance.set_blinking(true, &light);
    }
    // The record light is switched without an instance and ends with a different text for its
    // grey, so the two sheets are not interchangeable in a comparison.
    tools::set_record_light_blinking(true, &light);
    tools::set_record_light_blinking(false, &light);
    EXPECT_EQ(light.styleSheet(), "background-color: #d9d9d9d9");
}

TEST(help_notes, tooltip_template_wraps_the_note_unescaped)
{
    const QString head = "<html><head/><body style=\"background-color:white;\"><p><span style=\"font-weight:600; "
                         "font-family:'Microsoft New Tai Lue';\">";
    const QString tail = "</span></p></body></html>";
    // A null note still gives the complete template with nothing between head and tail.
    EXPECT_EQ(tools::note_tooltip_html(QString()), head + tail);
    // The note is inserted as it stands: <br> keeps working as markup, and "%2" survives, which it
    // would not if further arguments were substituted after the note. A caller with plain text has
    // to escape it first.
    EXPECT_EQ(tools::note_tooltip_html("line 1<br>line 2 %2"), head + "line 1<br>line 2 %2" + tail);
}

} // namespace
