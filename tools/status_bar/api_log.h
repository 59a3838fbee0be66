#pragma once

#include "tools/status_bar/api_log_form.h"

#include <QDialog>
#include <QPoint>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class QTableView;

// The "API Commands Log" dialog: the logged command lines, one per row,
// oldest first, as they stood when it opened. Selected rows are copied with
// Ctrl+C or the context menu's "复制". Application-modal; deleted when closed.
class api_log : public QDialog
{
    Q_OBJECT

public:
    explicit api_log(QWidget *parent);
    ~api_log() override;

    // A negative row is ignored; rows are added up to the one written.
    void set_row_text(int row, const QString &text);
    void append_line(const QString &text);
    // Appends the lines as new last rows in one insertion, however many.
    void append_lines(const QStringList &lines);
    QTableView *table() const;

public slots:
    void context_menu_show_slot(QPoint pos);
    void api_log_copy_slot();

private:
    void init_window();
    void init_view();
    // Widens the column to hold the text; it never narrows.
    void fit_column(const QString &text);

    api_log_form *form;
    QStandardItemModel lines;
};
