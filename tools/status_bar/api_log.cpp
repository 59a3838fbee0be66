/*
 * Fills a one-column table with text lines and copies the selected ones to the clipboard. The
 * constructor lets the form build its widgets, then sets the window's behaviour and attaches the
 * item model. Lines added singly or in bulk land in that model, and their text then goes through
 * fit_column to set the column's width. The copy key and the context menu both end in
 * api_log_copy_slot, which reads the selection back out of the model.
 */
#include "tools/status_bar/api_log.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int row_height = 15;
constexpr int row_number_width = 35;
// Room beyond the text of the widest line for the cell's margins.
constexpr int cell_text_margin = 12;

} // namespace

api_log::api_log(QWidget *parent)
    : QDialog(parent),
      form(new api_log_form)
{
    // The form's pointers are null until this call, and init_view works on the table it creates.
    form->setup_ui(this);
    init_window();
    init_view();
}

api_log::~api_log()
{
    delete form;
}

void api_log::init_window()
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // Closing deletes the object, so an instance must be created with new and not used after it
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

// The column is sized once per fill from the widest line, not by measuring
// every row whenever rows arrive: a log of 100,000 lines opens at once.
void api_log::init_view()
{
    setWindowTitle(QStringLiteral("API Commands Log"));
    QTableView *view = form->log_tableview;
    view->setModel(&lines);
    view->setCornerButtonEnabled(false);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(false);
    // With a fixed, unstretched section the width changes only through fit_column; a line wider
    // than the view is reached by scrolling.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *rows = view->verticalHeader();
    rows->show();
    rows->setSectionsMovable(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The style's minimum would make the rows taller than the form's 15 px.
    rows->setMinimumSectionSize(row_height);
    rows->setDefaultSectionSize(row_height);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setFixedWidth(row_number_width);
    view->setShowGrid(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &api_log::context_menu_show_slot);
    // The table takes no keyboard focus, so the copy key belongs to the dialog and works whichever
    // of its widgets has the focus.
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &api_log::api_log_copy_slot);
}

QTableView *api_log::table() const
{
    return form->log_tableview;
}

void api_log::set_row_text(int row, const QString &text)
{
    if (row < 0)
        return;
    // Writing row 5 of a 2-row model makes 6 rows; rows 2 to 4 stay without text.
    if (row >= lines.rowCount())
        lines.setRowCount(row + 1);
    // The model owns the item and deletes the one it replaces.
    lines.setItem(row, 0, new QStandardItem(text));
    fit_column(text);
}

void api_log::append_line(const QString &text)
{
    set_row_text(lines.rowCount(), text);
}

void api_log::append_lines(const QStringList &texts)
{
    // An empty list has no longest line: max_element would return the end iterator, which must not
    // be dereferenced.
    if (texts.isEmpty())
        return;
    QList<QStandardItem *> items;
    items.reserve(texts.size());
    for (const QString &text : texts)
        items.append(new QStandardItem(text));
    lines.invisibleRootItem()->appendRows(items);
    // The line with the most characters stands for the widest: one measurement.
    fit_column(*std::max_element(texts.cbegin(), texts.cend(),
                                 [](const QString &a, const QString &b) { return a.size() < b.size(); }));
}

void api_log::fit_column(const QString &text)
{
    QTableView *view = form->log_tableview;
    // A text 300 px wide needs 312; a column of 100 grows to that, and a later text needing 212
    // leaves it alone.
    const int needed = view->fontMetrics().horizontalAdvance(text) + cell_text_margin;
    if (needed > view->columnWidth(0))
        view->setColumnWidth(0, needed);
}

void api_log::context_menu_show_slot(QPoint pos)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("复制"));
    connect(copy, &QAction::triggered, this, &api_log::api_log_copy_slot);
    // The position arrives in viewport coordinates, hence the mapping through the viewport. The
    // call blocks until the menu closes, so the menu can live on the stack.
    menu.exec(form->log_tableview->viewport()->mapToGlobal(pos));
}

// Selected cells row by row, a newline between rows, trimmed at both ends.
void api_log::api_log_copy_slot()
{
    QModelIndexList selected = form->log_tableview->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The selection model promises no order, so the cells are sorted before they are joined.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    // Starting from the first selected row avoids a leading newline. Rows 2 and 5 give two
    // adjacent lines, with nothing for the gap.
    int previous_row = selected.first().row();
    for (const QModelIndex &index : selected) {
        if (index.row() != previous_row)
            text += QLatin1Char('\n');
        previous_row = index.row();
        text += index.data(Qt::DisplayRole).toString();
    }
    QGuiApplication::clipboard()->setText(text.trimmed(), QClipboard::Clipboard);
}
