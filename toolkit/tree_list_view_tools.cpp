/*
 * Keeps the check state of a tree in Qt::UserRole of its items and carries a change down to all
 * descendants and up to the ancestors. A press on an item's text goes from mousePressEvent to
 * toggle_group or toggle_entry; a release on the check mark comes from the delegate through
 * onItemSelectionChanged. Both routes pass through set_item_state, which also collects the texts
 * for item_selected or item_deselected. An ancestor stays flagged while at least one of its
 * children is.
 */
#include "toolkit/tree_list_view_tools.h"

#include "toolkit/tree_item_delegate.h"

#include <QDebug>
#include <QIcon>
#include <QMouseEvent>
#include <QStandardItemModel>

const char *const tree_list_view_tools::ticked_icon_path = ":/lock_in/icon/lock_in/12.png";
const char *const tree_list_view_tools::unticked_icon_path = ":/lock_in/icon/lock_in/11.png";

namespace {

bool is_selected(const QStandardItem *item)
{
    return item->data(Qt::UserRole).toBool();
}

bool has_selected_child(const QStandardItem *item)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        const QStandardItem *child = item->child(row);
        if (child != nullptr && is_selected(child))
            return true;
    }
    return false;
}

// The look of a selected or deselected item; Qt::UserRole is the state that counts.
void set_look(QStandardItem *item, bool selected)
{
    item->setData(selected, Qt::UserRole);
    if (selected) {
        item->setData(QBrush(Qt::lightGray), Qt::BackgroundRole);
        item->setData(QIcon(tree_list_view_tools::ticked_icon_path), Qt::DecorationRole);
    } else {
        item->setData(QBrush(Qt::transparent), Qt::BackgroundRole);
        item->setData(QVariant(), Qt::DecorationRole);
    }
}

} // namespace

tree_list_view_tools::tree_list_view_tools(QWidget *parent)
    : QTreeView(parent)
{
    // A queued connection looks the argument type up by this name, which must match the normalized
    // signature, with no space after the comma.
    qRegisterMetaType<selection_map>("QMap<QString,QStringList>");
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Needed for mouseMoveEvent to run while no button is held.
    setMouseTracking(true);
    auto *delegate = new tree_item_delegate(this);
    setItemDelegate(delegate);
    connect(delegate, &tree_item_delegate::itemSelectionChanged, this, &tree_list_view_tools::onItemSelectionChanged);
}

void tree_list_view_tools::set_tree_model(QStandardItemModel *model)
{
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
    setIconSize(QSize(20, 20));
}

QStandardItemModel *tree_list_view_tools::tree_model() const
{
    return qobject_cast<QStandardItemModel *>(model());
}

void tree_list_view_tools::select_item(const QString &parent_text, const QString &child_text)
{
    change_item(parent_text, child_text, true);
}

void tree_list_view_tools::deselect_item(const QString &parent_text, const QString &child_text)
{
    change_item(parent_text, child_text, false);
}

// Both searches go depth first and take the first match, so a parent text that occurs twice finds
// the earlier one, and the child may lie at any depth below it.
void tree_list_view_tools::change_item(const QString &parent_text, const QString &child_text, bool selected)
{
    QStandardItemModel *items = tree_model();
    if (items == nullptr)
        return;
    QStandardItem *parent = find_item(items->invisibleRootItem(), parent_text);
    if (parent == nullptr) {
        qDebug() << "Parent item not found!";
        return;
    }
    QStandardItem *child = find_item(parent, child_text);
    if (child == nullptr) {
        qDebug() << "Child item not found!";
        return;
    }
    selection_map unused;
    set_item_state(child, selected, unused);
}

// Whole branches are cleared from the top, so no ancestor needs checking; the map also names items
// that were not selected before.
void tree_list_view_tools::deselect_all()
{
    QStandardItemModel *items = tree_model();
    if (items == nullptr)
        return;
    // Every real item; the invisible root itself is not an entry the user can see.
    QStandardItem *root = items->invisibleRootItem();
    selection_map map;
    for (int row = 0; row < root->rowCount(); ++row) {
        if (QStandardItem *item = root->child(row))
            clear_item_state(item, map);
    }
    if (!map.isEmpty())
        emit item_deselected(map);
}

void tree_list_view_tools::onItemSelectionChanged(const QModelIndex &index, bool selected)
{
    QStandardItemModel *items = tree_model();
    QStandardItem *item = items == nullptr ? nullptr : items->itemFromIndex(index);
    if (item == nullptr)
        return;
    item->setData(selected, Qt::UserRole);
    selection_map map;
    set_item_state(item, selected, map);
    if (selected)
        emit item_selected(map);
    else
        emit item_deselected(map);
}

// Each item is filed under its parent's text: changing a top-level group A with entries a1 and a2
// gives Root: A and A: a1, a2. Parents with equal texts share one key.
void tree_list_view_tools::set_item_roles(QStandardItem *item, const QString &parent_text, bool selected, selection_map &map)
{
    set_look(item, selected);
    map[parent_text].append(item->text());
    for (int row = 0; row < item->rowCount(); ++row) {
        if (QStandardItem *child = item->child(row))
            set_item_roles(child, item->text(), selected, map);
    }
}

// The item is written before its ancestors, because clear_unused_ancestors reads the children's
// new state; the other way round the parent would still find this item selected.
void tree_list_view_tools::set_item_state(QStandardItem *item, bool selected, selection_map &map)
{
    QStandardItem *parent = item->parent();
    set_item_roles(item, parent == nullptr ? QStringLiteral("Root") : parent->text(), selected, map);
    if (selected)
        mark_ancestors(parent);
    else
        clear_unused_ancestors(parent);
}

void tree_list_view_tools::clear_item_state(QStandardItem *item, selection_map &map)
{
    QStandardItem *parent = item->parent();
    set_item_roles(item, parent == nullptr ? QStringLiteral("Root") : parent->text(), false, map);
}

// Changes the flag alone, not background or icon; a top-level item has a null parent, so the loop
// does not run for it.
void tree_list_view_tools::mark_ancestors(QStandardItem *item)
{
    for (; item != nullptr; item = item->parent())
        item->setData(true, Qt::UserRole);
}

// Stops at the first ancestor that still has a selected child: with a1 and a2 selected,
// deselecting a1 leaves the group flagged, and deselecting a2 then clears it and moves on up.
void tree_list_view_tools::clear_unused_ancestors(QStandardItem *item)
{
    for (; item != nullptr && !has_selected_child(item); item = item->parent())
        item->setData(false, Qt::UserRole);
}

QStandardItem *tree_list_view_tools::find_item(QStandardItem *start, const QString &text) const
{
    for (int row = 0; row < start->rowCount(); ++row) {
        QStandardItem *child = start->child(row);
        if (child == nullptr)
            continue;
        if (child->text() == text)
            return child;
        if (QStandardItem *found = find_item(child, text))
            return found;
    }
    return nullptr;
}

// With an indentation of 20 and a cell starting at x = 20, presses below x = 40 go to the base
// view, which covers the branch arrow and the check mark at 25 to 39. Presses further right toggle
// at once and are kept from the base view.
void tree_list_view_tools::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    const QModelIndex index = indexAt(pos);
    QStandardItemModel *items = tree_model();
    QStandardItem *item = index.isValid() && items != nullptr ? items->itemFromIndex(index) : nullptr;
    // The first indentation width of a cell holds the check mark: the view and the delegate handle it.
    if (item == nullptr || pos.x() < visualRect(index).left() + indentation()) {
        QTreeView::mousePressEvent(event);
        return;
    }
    if (item->hasChildren())
        toggle_group(item);
    else
        toggle_entry(item);
}

// Deselects only when every child was already selected. With one of three entries selected, the
// first press selects and reports the other two; the next press deselects and reports all three.
void tree_list_view_tools::toggle_group(QStandardItem *group)
{
    selection_map map;
    bool all_selected = true;
    for (int row = 0; row < group->rowCount(); ++row) {
        QStandardItem *child = group->child(row);
        if (child != nullptr && !is_selected(child)) {
            all_selected = false;
            set_item_state(child, true, map);
        }
    }
    if (!all_selected) {
        emit item_selected(map);
        set_look(group, true);
        return;
    }
    for (int row = 0; row < group->rowCount(); ++row) {
        if (QStandardItem *child = group->child(row))
            set_item_state(child, false, map);
    }
    emit item_deselected(map);
    set_look(group, false);
}

void tree_list_view_tools::toggle_entry(QStandardItem *entry)
{
    const bool was_selected = is_selected(entry);
    selection_map map;
    set_item_state(entry, !was_selected, map);
    if (was_selected)
        emit item_deselected(map);
    else
        emit item_selected(map);
    if (QStandardItem *parent = entry->parent())
        parent->setData(has_selected_child(parent), Qt::UserRole);
}

void tree_list_view_tools::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    const QModelIndex index = indexAt(pos);
    // indexAt also finds the row's item for a point left of its cell, so the cell's rectangle is
    // tested too before the hand cursor is shown.
    if (index.isValid() && visualRect(index).contains(pos)) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    viewport()->setCursor(Qt::ArrowCursor);
    QTreeView::mouseMoveEvent(event);
}
