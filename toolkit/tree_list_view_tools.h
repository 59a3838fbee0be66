#pragma once

#include <QMap>
#include <QStringList>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

// A tree of check-marked items (groups and their entries). Every change the
// user makes is reported as a map from the parent's text ("Root" for a
// top-level item) to the texts of the items whose state changed.
class tree_list_view_tools : public QTreeView
{
    Q_OBJECT

public:
    using selection_map = QMap<QString, QStringList>;

    static const char *const ticked_icon_path;
    static const char *const unticked_icon_path;

    explicit tree_list_view_tools(QWidget *parent = nullptr);

    void set_tree_model(QStandardItemModel *model);
    // Change one entry without emitting a signal, as when a page is loaded.
    void select_item(const QString &parent_text, const QString &child_text);
    void deselect_item(const QString &parent_text, const QString &child_text);
    void deselect_all();

public slots:
    void onItemSelectionChanged(const QModelIndex &index, bool selected);

signals:
    void item_selected(const QMap<QString, QStringList> &selectedItems);
    void item_deselected(const QMap<QString, QStringList> &deselectedItems);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QStandardItemModel *tree_model() const;
    void change_item(const QString &parent_text, const QString &child_text, bool selected);
    void set_item_state(QStandardItem *item, bool selected, selection_map &map);
    void clear_item_state(QStandardItem *item, selection_map &map);
    void set_item_roles(QStandardItem *item, const QString &parent_text, bool selected, selection_map &map);
    void mark_ancestors(QStandardItem *item);
    void clear_unused_ancestors(QStandardItem *item);
    QStandardItem *find_item(QStandardItem *start, const QString &text) const;
    void toggle_group(QStandardItem *group);
    void toggle_entry(QStandardItem *entry);
};
