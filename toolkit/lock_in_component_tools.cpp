/*
 * Sets the state and look of Qt widgets: combo boxes, buttons, labels, string list models, side
 * menus, folding panels, bars and status lights. The functions ending in quiet block a widget's
 * signals while they change it, so showing a new state does not run slots as if the user had
 * acted. Apart from the two blinking functions, nothing is kept between calls. set_blinking has a
 * timer and phase per widget in blink_states, whose timers the destructor deletes, while
 * set_record_light_blinking shares a single static timer.
 */
#include "toolkit/lock_in_component_tools.h"

#include "toolkit/cached_drop_shadow.h"
#include "toolkit/collapsible_panel.h"
#include "toolkit/component_entry.h"
#include "toolkit/toolkit_resources.h"
#include "toolkit/widget_group.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char switch_on_icon[] = ":/lock_in/icon/lock_in/switch_on.png";
const char switch_off_icon[] = ":/lock_in/icon/lock_in/switch_off.png";
const char switch_on_2_icon[] = ":/lock_in/icon/lock_in/switch_on_2.png";
const char switch_off_2_icon[] = ":/lock_in/icon/lock_in/switch_off_2.png";
const char collapsed_icon[] = ":/lock_in/icon/lock_in/1.png";
const char expanded_icon[] = ":/lock_in/icon/lock_in/2.png";

const char grey_blink_style[] = "background-color: rgb(217, 217, 217);";
const char red_blink_style[] = "background-color: rgb(230, 30, 30);";

// Only the low 16 bits count: 65536 is off and 65537 is on.
bool low_16_bits_set(int state)
{
    return quint16(state) != 0;
}

void set_icon(const char *path, QAbstractButton *button)
{
    // Comes first because the icon path points into compiled-in resources. It runs at every icon
    // change, so it has to tolerate repeated calls.
    init_toolkit_resources();
    button->setIcon(QIcon(QString::fromLatin1(path)));
}

// The border rules are appended directly, so the background text has to end with a semicolon.
QString framed_background(const char *background)
{
    return QString::fromLatin1(background)
           + QStringLiteral("border-style:solid;border-width:1px;border-color:rgb(225, 225, 225);"
                            "border-radius:5px;");
}

// A bar position on the frame's scale. Positions the instrument's 16-bit
// arithmetic would wrap (negative) come back as -1; the value is clamped
// before the cast so a huge level cannot overflow.
int bar_position(double value, double unit, int half)
{
    // With half 100 and unit 1, a value of 50 gives 150 and a value of -130 gives -30, returned as
    // -1. Truncation goes toward zero, so values less than one unit from the middle land on the
    // middle.
    const double steps = std::trunc(std::clamp(value / unit, -1.0e6, 1.0e6));
    const int position = half + int(steps);
    return position < 0 ? -1 : position;
}

} // namespace

lock_in_component_tools::~lock_in_component_tools()
{
    // The timers are children of the blinking widgets and could outlive this object, while their
    // slots use it. Deleting them here prevents a tick after destruction.
    for (blink_state &state : blink_states)
        delete state.timer.data();
}

void lock_in_component_tools::set_combobox_items_quiet(const QStringList &items, QComboBox *combo_box)
{
    const QSignalBlocker blocker(combo_box);
    combo_box->clear();
    combo_box->insertItems(combo_box->count(), items);
}

void lock_in_component_tools::set_combobox_index_quiet(int index, QComboBox *combo_box)
{
    const QSignalBlocker blocker(combo_box);
    // An index past the end clears the selection instead of leaving the old one: with three items,
    // index 3 becomes -1.
    combo_box->setCurrentIndex(index < combo_box->count() ? index : -1);
}

void lock_in_component_tools::set_combobox_index_u16_quiet(quint16 index, QComboBox *combo_box)
{
    // The value stays unsigned, so 65535 is a large index rather than -1. It still clears the
    // selection unless the list is that long.
    set_combobox_index_quiet(int(index), combo_box);
}

void lock_in_component_tools::set_combobox_text_quiet(const QString &text, QComboBox *combo_box)
{
    const QSignalBlocker blocker(combo_box);
    // In a box that is not editable this selects the matching item and changes nothing if there is
    // none; in an editable one it replaces the text.
    combo_box->setCurrentText(text);
}

void lock_in_component_tools::set_checked_quiet(int state, QAbstractButton *button)
{
    const QSignalBlocker blocker(button);
    button->setChecked(low_16_bits_set(state));
}

void lock_in_component_tools::set_switch_quiet(int state, QAbstractButton *button)
{
    set_checked_quiet(state, button);
    // Slots on the toggled signal do not run during the quiet change, so the icon is brought in
    // line with the state here.
    set_icon(low_16_bits_set(state) ? switch_on_icon : switch_off_icon, button);
}

void lock_in_component_tools::set_switch2_quiet(int state, QAbstractButton *button)
{
    set_checked_quiet(state, button);
    set_icon(low_16_bits_set(state) ? switch_on_2_icon : switch_off_2_icon, button);
}

// Signals of every button in the list are blocked, including those being unchecked. If the button
// is null or not in the list, setChecked(false) is called on each one.
void lock_in_component_tools::check_exclusive_quiet(QAbstractButton *button, const QList<QAbstractButton *> &buttons)
{
    for (QAbstractButton *each : buttons) {
        const QSignalBlocker blocker(each);
        each->setChecked(each == button);
    }
}

void lock_in_component_tools::set_combobox_item_enabled(int row, bool enabled, QComboBox *combo_box)
{
    // QComboBox uses a QStandardItemModel by default. With another kind of model, or a row that
    // does not exist, the call does nothing.
    auto *model = qobject_cast<QStandardItemModel *>(combo_box->model());
    QStandardItem *item = model ? model->item(row, 0) : nullptr;
    if (!item)
        return;
    if (enabled) {
        item->setFlags(item->flags() | Qt::ItemIsEnabled);
        item->setData(QBrush(Qt::color0), Qt::ForegroundRole);
    } else {
        // Clearing the flag keeps the user from choosing the row; the grey text shows it.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        item->setData(QBrush(Qt::gray), Qt::ForegroundRole);
    }
}

void lock_in_component_tools::show_integer(int value, QLineEdit *line_edit)
{
    // Signals are not blocked here: textChanged is emitted if the text differs, whereas textEdited
    // is reserved for user input.
    line_edit->setText(QString::number(value));
}

void lock_in_component_tools::set_text_edit_text(const QString &text, QTextEdit *text_edit)
{
    // QTextEdit guesses the format, so text that looks like HTML is shown as rich text.
    text_edit->setText(text);
}

void lock_in_component_tools::set_label_text(const QString &text, QLabel *label)
{
    label->setText(text);
}

void lock_in_component_tools::set_tab_index(int index, QTabWidget *tab_widget)
{
    tab_widget->setCurrentIndex(index);
}

QStringListModel *lock_in_component_tools::attach_string_list_model(QAbstractItemView *view)
{
    // The view is the model's parent, so the model is deleted with it and the caller must not
    // delete it.
    auto *model = new QStringListModel(view);
    view->setModel(model);
    return model;
}

void lock_in_component_tools::append_model_row(const QString &text, QAbstractItemModel *model)
{
    const int row = model->rowCount();
    // Adds an empty row first and then fills it; if the model refuses the row, no text is written.
    if (model->insertRow(row))
        model->setData(model->index(row, 0), text, Qt::EditRole);
}

bool lock_in_component_tools::string_list_model_contains(const QString &text, const QStringListModel *model)
{
    // Matches whole entries, not parts of them, and upper and lower case differ.
    return model->stringList().contains(text, Qt::CaseSensitive);
}

bool lock_in_component_tools::string_list_model_is_empty(const QStringListModel *model)
{
    return model->stringList().isEmpty();
}

int lock_in_component_tools::string_list_model_index_of(const QString &text, const QStringListModel *model)
{
    // Gives the first match, or -1 if there is none.
    return model->stringList().indexOf(text);
}

void lock_in_component_tools::string_list_model_append(const QString &text, QStringListModel *model)
{
    QStringList list = model->stringList();
    list.append(text);
    // Replacing the whole list resets the model, so attached views lose their selection.
    // append_model_row inserts a single row instead.
    model->setStringList(list);
}

void lock_in_component_tools::string_list_model_remove(const QString &text, QStringListModel *model)
{
    QStringList list = model->stringList();
    // Every entry equal to the text goes, not just the first.
    list.removeAll(text);
    model->setStringList(list);
}

QStringList lock_in_component_tools::model_texts(const QAbstractItemModel *model)
{
    QStringList texts;
    if (!model)
        return texts;
    // Reads column 0 of the top-level rows only; children in a tree model are not visited.
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->data(model->index(row, 0), Qt::DisplayRole).toString());
    return texts;
}

void lock_in_component_tools::set_component_entry(bool flag, const component_description &description, double value,
                                                  component_entry *entry)
{
    entry->flag = flag;
    entry->description = description;
    entry->value = value;
}

void lock_in_component_tools::init_widget_group(const QVector<QObject *> &widgets, widget_group *group)
{
    group->value = 0;
    group->repeat_count = 0;
    // The new widgets are added to those already in the group, while value and repeat count start
    // again from 0.
    group->widgets += widgets;
}

void lock_in_component_tools::set_alarm_style(bool flag, QWidget *widget)
{
    widget->setStyleSheet(framed_background(flag ? "background-color:rgb(230, 30, 30);"
                                                 : "background-color:rgb(217, 217, 217);"));
}

void lock_in_component_tools::set_ok_style(bool flag, QWidget *widget)
{
    // Here true is green and false is red; in set_alarm_style true is red and false is grey.
    widget->setStyleSheet(framed_background(flag ? "background-color:rgb(81, 132, 99);"
                                                 : "background-color:rgb(230, 30, 30);"));
}

void lock_in_component_tools::set_alarm_color(bool flag, QWidget *widget)
{
    widget->setStyleSheet(flag ? QStringLiteral("background-color:rgb(230, 30, 30);")
                               : QStringLiteral("background-color:rgb(0, 198, 0);"));
}

void lock_in_component_tools::set_tool_bar_style(bool flag, QWidget *widget)
{
    // The rule applies by object name, so the widget has to be called tool_bar_widget to change.
    // The flag recolours only the left border, which takes the background's colour when off, so
    // the layout stays the same.
    widget->setStyleSheet(QStringLiteral("QWidget#tool_bar_widget{background-color: rgb(226, 226, 226);"
                                         "border-top-style:none;border-right-style:none;"
                                         "border-bottom-style:none;border-left-style:solid;"
                                         "border-left-width:2px;%1}")
                              .arg(flag ? QStringLiteral("border-color:rgb(3, 183, 83);")
                                        : QStringLiteral("border-color:rgb(226, 226, 226);")));
}

// A non-zero rounded_left rounds the left corners and drops the right border, for a button that
// joins something on its right; 0 does the mirror image. The button is not shown here, so the
// caller has to do that if the parent is already visible.
QPushButton *lock_in_component_tools::create_side_button(int x, int y, int width, int height, const QIcon &icon,
                                                         int rounded_left, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(x, y, width, height);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon);
    const QString corners = rounded_left != 0
                                ? QStringLiteral("border-top-left-radius:5px;border-bottom-left-radius:5px;"
                                                 "border-right-style:none;")
                                : QStringLiteral("border-top-right-radius:5px;border-bottom-right-radius:5px;"
                                                 "border-left-style:none;");
    button->setStyleSheet(QStringLiteral("QPushButton{border-style:solid;border-width:2px;"
                                         "border-color:rgb(238, 238, 238);background-color: rgb(255, 255, 255);%1}"
                                         "QPushButton::hover{border-color:rgb(3 , 183 , 83);"
                                         "background-color: rgb(242, 242, 242);}")
                              .arg(corners));
    return button;
}

void lock_in_component_tools::place_side_buttons(int state, QWidget *menu_handle, QWidget *edge_handle,
                                                 QWidget *menu, QWidget *container)
{
    // State 1 places the handle at the container's right edge: in a container of 400 by 600 it
    // goes to (383, 270). Any other state places the handle inside the menu. Subtracting 30, half
    // the handle's height, centres it; visibility is left to the caller.
    if (state == 1)
        edge_handle->setGeometry(container->width() - 17, container->height() / 2 - 30, 15, 60);
    else
        menu_handle->setGeometry(0, menu->height() / 2 - 30, 15, 60);
}

void lock_in_component_tools::toggle_side_menu(bool open, QWidget *menu_handle, QWidget *edge_handle, QWidget *menu,
                                               QWidget *container)
{
    // The handle is placed before it is shown, so it does not appear at an old position. Closing
    // narrows the menu to 2 pixels and leaves it visible.
    if (open) {
        menu->setFixedWidth(250);
        place_side_buttons(0, menu_handle, edge_handle, menu, container);
        menu_handle->show();
        edge_handle->hide();
    } else {
        menu->setFixedWidth(2);
        place_side_buttons(1, menu_handle, edge_handle, menu, container);
        edge_handle->show();
        menu_handle->hide();
    }
}

void lock_in_component_tools::place_level_marker(double value, QWidget *marker)
{
    const QWidget *parent = marker->parentWidget();
    if (!parent)
        return;
    // Maps -10..10 onto 0..20 steps across the free width. With a parent 220 wide, a marker 20
    // wide and a value of 5, x is 200 / 20 * 15 = 150. Values beyond the range stop at the ends,
    // so the marker never leaves the parent sideways.
    double steps = value + 10;
    if (value >= 10)
        steps = 20;
    else if (value <= -10 || std::isnan(value))
        steps = 0;
    const int x = int((parent->width() - marker->width()) / 20.0 * steps);
    marker->setGeometry(x, marker->y(), marker->width(), marker->height());
}

// The bar covers low to high on a scale with zero in the middle and full_scale at the right edge.
// A frame 202 wide has span 200 and half 100; with full scale 100, low -50 and high 50 the bar
// starts at x 51 and is 100 wide.
void lock_in_component_tools::place_range_bar(double low, double high, double full_scale, QWidget *frame,
                                              QWidget *bar)
{
    const int span = frame->width() - 2;
    const int half = span / 2;
    // Written as a negated comparison so that a NaN full scale is caught too. Testing half
    // prevents a division by zero in a very narrow frame. Such input gives a bar of zero width in
    // the middle.
    if (!(full_scale > 0) || !std::isfinite(full_scale) || half <= 0 || std::isnan(low) || std::isnan(high)) {
        bar->setGeometry(half + 1, 1, 0, bar->height());
        return;
    }
    const double unit = full_scale / half;
    int start = bar_position(low, unit, half);
    int x = start + 1;
    // A low end off the scale on either side starts the bar at the left edge, and a high end off
    // the scale extends it to the right edge. The extra pixel in x steps over the frame's border.
    if (start < 0 || start > span) {
        start = 0;
        x = 1;
    }
    int end = bar_position(high, unit, half);
    if (end < 0 || end > span)
        end = span;
    const int width = std::min(std::abs(end - start), span);
    bar->setGeometry(x, 1, width, bar->height());
}

void lock_in_component_tools::place_range_bar_f(float low, float high, float full_scale, QWidget *frame,
                                                QWidget *bar)
{
    place_range_bar(double(low), double(high), double(full_scale), frame, bar);
}

void lock_in_component_tools::add_to_grid(QLayout *layout, QWidget *widget, int index, int count)
{
    auto *grid = qobject_cast<QGridLayout *>(layout);
    if (!grid || !widget)
        return;
    // Fills two rows: a count of 5 gives 3 columns, so index 3 goes to row 1, column 0. The lower
    // limit of 1 avoids dividing by zero when the count is 0.
    const int columns = std::max(1, (count + 1) / 2);
    grid->addWidget(widget, index / columns, index % columns);
    grid->setAlignment(Qt::AlignCenter);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(15);
}

void lock_in_component_tools::show_centered(QWidget *dialog, const QWidget *reference)
{
    // Shown first so that its layout has settled the size used for centring.
    dialog->show();
    const QRect area = reference->geometry();
    // QRect::right() is left + width - 1, hence the - 1 on the dialog's side. A reference from 0
    // to 799 and a dialog 200 wide give 399 - 99 = 300. The geometry is relative to the
    // reference's parent, so both widgets have to share a coordinate system.
    const int x = (area.left() + area.right()) / 2 - (dialog->width() - 1) / 2;
    const int y = (area.top() + area.bottom()) / 2 - (dialog->height() - 1) / 2;
    dialog->move(x, y);
}

// The panel's own shown state decides, not its visibility on screen: a
// section of a window that is not docked folds and unfolds the same way.
void lock_in_component_tools::toggle_collapsible_panel(const collapsible_panel *record)
{
    // The companion follows the panel, while the alternate appears in its place when folded. The
    // container's width is fixed to match, and the icon shows the new state.
    if (!record->panel->isHidden()) {
        record->panel->hide();
        record->companion->hide();
        record->container->setFixedWidth(record->collapsed_width);
        record->alternate->show();
        set_icon(collapsed_icon, record->toggle_button);
    } else {
        record->panel->show();
        record->companion->show();
        record->container->setFixedWidth(record->expanded_width);
        record->alternate->hide();
        set_icon(expanded_icon, record->toggle_button);
    }
}

void lock_in_component_tools::toggle_collapsible_panel(QWidget *panel, QAbstractButton *toggle_button,
                                                       QWidget *container, QWidget *companion, QWidget *alternate,
                                                       int collapsed_width, int expanded_width)
{
    // The fields are filled by position, so their order has to match collapsible_panel.
    const collapsible_panel record{panel,     toggle_button,   container,     companion,
                                   alternate, collapsed_width, expanded_width};
    toggle_collapsible_panel(&record);
}

bool lock_in_component_tools::clear_focus_if_focused(QWidget *widget)
{
    // The result tells the caller whether there was focus to take away.
    if (!widget->hasFocus())
        return false;
    widget->clearFocus();
    return true;
}

bool lock_in_component_tools::is_in_tab_widget(const QWidget *widget)
{
    // The search starts at the parent, so a tab widget is not counted as being inside itself.
    for (const QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const QTabWidget *>(ancestor))
            return true;
    }
    return false;
}

// A file that cannot be opened gives an empty string, as an empty file does, so callers cannot
// tell the two apart.
QString lock_in_component_tools::read_text_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // The text ends at the first NUL byte, as a C string would. Each remaining byte becomes one
    // character, so a character stored as several UTF-8 bytes comes out as several.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLatin1(bytes);
}

void lock_in_component_tools::select_all_and_focus(QLineEdit *line_edit)
{
    line_edit->selectAll();
    line_edit->setFocus();
}

void lock_in_component_tools::set_widget_enabled(bool enabled, QWidget *widget)
{
    widget->setEnabled(enabled);
}

void lock_in_component_tools::show_number_label(double value, QLabel *label)
{
    // Always three decimals, without an exponent: 1.23456 reads 1.235.
    label->setText(QString::number(value, 'f', 3));
}

void lock_in_component_tools::set_ok_background(bool flag, QWidget *widget)
{
    const QString style = QStringLiteral("background-color: rgb(%1, %2, %3);");
    widget->setStyleSheet(flag ? style.arg(81).arg(132).arg(99) : style.arg(217).arg(217).arg(217));
}

bool lock_in_component_tools::set_min_height_from_drag(int drag_y, int available_height, QWidget *pane)
{
    // The pane gets at least 396 pixels and has to leave at least 201. Of 700 available, a drag to
    // 300 sets 396, while a drag to 550 would leave 150 and is refused with the old height kept.
    const int height = qMax(drag_y, 396);
    if (!pane || available_height - height < 201)
        return false;
    pane->setMinimumHeight(height);
    return true;
}

void lock_in_component_tools::set_min_height_fraction(double fraction, const QWidget *reference, QWidget *widget)
{
    if (!reference || !widget || !std::isfinite(fraction))
        return;
    // Qt takes heights up to QWIDGETSIZE_MAX; anything else is no height.
    const double height = qBound(0.0, fraction * reference->height(), double(QWIDGETSIZE_MAX));
    widget->setMinimumHeight(int(height));
}

// Calls the handler directly and returns its result. Event filters installed on the widget are
// bypassed, because Qt runs those while dispatching an event, not in event().
bool lock_in_component_tools::forward_event(QEvent *event, QWidget *widget)
{
    if (!event || !widget)
        return false;
    // QWidget hides its handler; through QObject the call still reaches the
    // widget's own override.
    return static_cast<QObject *>(widget)->event(event);
}

void lock_in_component_tools::add_drop_shadow(const QPointF &offset, const QColor &color, qreal blur_radius,
                                              QWidget *widget)
{
    auto *shadow = new cached_drop_shadow(widget);
    shadow->setOffset(offset);
    shadow->setColor(color);
    shadow->setBlurRadius(blur_radius);
    // The widget takes ownership of the effect and deletes one set earlier, as it can have only
    // one.
    widget->setGraphicsEffect(shadow);
}

void lock_in_component_tools::set_combobox_items_select_first(const QStringList &items, QComboBox *combo_box)
{
    // Unlike set_combobox_items_quiet, this lets signals through, so connected slots see the list
    // being cleared and refilled.
    combo_box->clear();
    combo_box->addItems(items);
    if (!items.isEmpty())
        combo_box->setCurrentText(items.first());
}

QMenu *lock_in_component_tools::attach_action_menu(const QStringList &items, int separator_after,
                                                   QPushButton *button)
{
    // The button is made the parent because setMenu does not take ownership of the menu.
    auto *menu = new QMenu(button);
    for (int i = 0; i < items.size(); ++i) {
        menu->addAction(items.at(i));
        // The number is the index of the action before the separator; -1 or an index past the end
        // gives none.
        if (i == separator_after)
            menu->addSeparator();
    }
    button->setMenu(menu);
    return menu;
}

// The statics are shared by all callers, so one light blinks at a time and the widget passed last
// takes over.
void lock_in_component_tools::set_record_light_blinking(bool on, QWidget *widget)
{
    static QPointer<QTimer> timer;
    static QPointer<QWidget> light;
    static bool red = false;
    // The timer is a child of the widget that first needed it. If that widget is destroyed, the
    // QPointer becomes null and the next call creates a new timer.
    if (!timer) {
        timer = new QTimer(widget);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, [] {
            // The light can be destroyed while the timer lives on, if the timer belongs to another
            // widget.
            if (!light)
                return;
            red = !red;
            // These rules match the object name rec_light, so the widget needs that name for the
            // blinking to show.
            light->setStyleSheet(red ? QStringLiteral("QWidget#rec_light{background-color:rgb(230, 30, 30);}")
                                     : QStringLiteral("QWidget#rec_light{background-color: #d9d9d9d9;}"));
        });
    }
    light = widget;
    if (on) {
        // Starting again restarts the 1000 ms interval, and the colour changes at the first tick,
        // not at once.
        timer->start();
        return;
    }
    timer->stop();
    // The tick flips this before painting, so the next blinking begins with red.
    red = false;
    widget->setStyleSheet(QStringLiteral("background-color: #d9d9d9d9"));
}

void lock_in_component_tools::set_blinking(bool on, QWidget *widget)
{
    // Creates the entry on first use, so each widget has its own timer and phase and several can
    // blink independently.
    blink_state &state = blink_states[widget];
    if (!state.timer) {
        state.timer = new QTimer(widget);
        state.timer->setInterval(1000);
        // With the widget as context, Qt drops the connection when the widget is destroyed. The
        // entry is looked up at every tick, so no reference into blink_states has to outlast this
        // call.
        QObject::connect(state.timer, &QTimer::timeout, widget, [this, widget] {
            blink_state &current = blink_states[widget];
            current.phase = !current.phase;
            widget->setStyleSheet(QString::fromLatin1(current.phase ? red_blink_style : grey_blink_style));
        });
    }
    state.active = on;
    if (on) {
        state.timer->start();
        return;
    }
    // Stopping always ends on grey, whichever colour was showing, and resetting the phase makes
    // the next start turn red at its first tick.
    state.timer->stop();
    state.phase = false;
    widget->setStyleSheet(QString::fromLatin1(grey_blink_style));
}

QString lock_in_component_tools::note_tooltip_html(const QString &note)
{
    // The note is inserted as HTML, so markup in it takes effect, and a literal less-than sign or
    // ampersand has to arrive already escaped.
    return QStringLiteral("<html><head/><body style=\"background-color:white;\"><p><span style=\"font-weight:600; "
                          "font-family:'Microsoft New Tai Lue';\">%1</span></p></body></html>")
        .arg(note);
}
