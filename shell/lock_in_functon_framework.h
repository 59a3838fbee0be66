#pragma once

#include "toolkit/lock_in_framework_tools.h"

#include <QWidget>

#include <memory>

class QGridLayout;
class QScrollArea;
class QSplitter;
class QTabWidget;
class lock_in_tab_widget_override;

// The two tab panes of the tool-window area, stacked in a vertical splitter,
// with a fixed strip for the status bar below them. A pane without tabs is
// hidden and the splitter gives its room to the other.
class lock_in_functon_framework : public QWidget, public lock_in_framework_tools
{
    Q_OBJECT

public:
    explicit lock_in_functon_framework(QWidget *parent = nullptr);
    ~lock_in_functon_framework() override;

public slots:
    // A tab's close button: the tool window is closed and detached, not deleted.
    void function_widget_close_slot(int index);
    // The current tab of a pane changed, to -1 when its last tab went.
    void function_widget_add_slot(int index);

protected:
    // The form's widgets, built in code; names are those of the style sheets.
    struct form {
        QGridLayout *gridLayout = nullptr;
        QSplitter *splitter = nullptr;
        QScrollArea *top_work_space_scrollarea = nullptr;
        QWidget *top_work_space_widget = nullptr;
        lock_in_tab_widget_override *top_multiple_work_space_tab_widget = nullptr;
        QScrollArea *bottom_work_space_scrollarea = nullptr;
        QWidget *bottom_work_space_widget = nullptr;
        lock_in_tab_widget_override *bottom_multiple_work_space_tab_widget = nullptr;
        QWidget *status_bar_widget = nullptr;
    };

    void work_space_visible_update(QTabWidget *pane);

    std::unique_ptr<form> ui;

private:
    void setup_ui();
    void splitter_init();
    void framework_connect_init();
};
