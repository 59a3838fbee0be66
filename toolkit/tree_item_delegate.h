#pragma once

#include <QStyledItemDelegate>

// Draws an item of tree_list_view_tools as a check mark and its text, and
// reports a release on the check mark as a change of the item's state.
class tree_item_delegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit tree_item_delegate(QObject *parent = nullptr);

    // The 15 x 15 px check-mark square at the left of a cell.
    static QRect check_mark_rect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void itemSelectionChanged(const QModelIndex &index, bool selected);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
