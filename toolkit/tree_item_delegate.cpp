/*
 * Paints the check mark and text from the item's data and turns a mouse release on the mark into a
 * flip of Qt::UserRole, followed by a signal. Painting and hit testing share check_mark_rect, so
 * the drawn square is the one that reacts.
 */
#include "toolkit/tree_item_delegate.h"

#include "toolkit/toolkit_resources.h"
#include "toolkit/tree_list_view_tools.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

tree_item_delegate::tree_item_delegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    init_toolkit_resources();
}

QRect tree_item_delegate::check_mark_rect(const QRect &cell)
{
    // QRect's bottom is its last pixel row: a cell 20 px high at top 0 has bottom 19, so the mark
    // starts at (19 - 14) / 2 = 2 and ends at 16.
    const int top = cell.top() + (cell.bottom() - cell.top() - 14) / 2;
    return QRect(QPoint(cell.left() + 5, top), QPoint(cell.left() + 19, top + 14));
}

void tree_item_delegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = index.data(Qt::UserRole).toBool();
    const QIcon icon(selected ? tree_list_view_tools::ticked_icon_path : tree_list_view_tools::unticked_icon_path);
    icon.paint(painter, check_mark_rect(option.rect), Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    QRect text_rect = option.rect;
    text_rect.setLeft(option.rect.left() + 24);
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
}

bool tree_item_delegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (check_mark_rect(option.rect).contains(pos)) {
            const bool selected = !index.data(Qt::UserRole).toBool();
            // Stored before the signal, so a slot that reads the item finds the new state.
            model->setData(index, selected, Qt::UserRole);
            emit itemSelectionChanged(index, selected);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
