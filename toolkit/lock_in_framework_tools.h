#pragma once

#include <QtGlobal>

class QPoint;
class QSize;
class QString;
class QTabWidget;
class QWidget;

// Tab operations and the height rules of the two tab panes of the tool-window
// area. Holds no state; every operation takes the widgets it works on.
class lock_in_framework_tools
{
public:
    // Smallest minimum heights of the upper and lower pane, in pixels.
    static constexpr int upper_pane_floor = 465;
    static constexpr int lower_pane_floor = 235;

    lock_in_framework_tools() = default;

    void add_tab(const QString &title, QWidget *widget, QTabWidget *tab_widget);
    // The widget is closed and loses its parent but stays alive; false for a bad index.
    bool remove_tab(quint16 index, QTabWidget *tab_widget);
    void remove_all_tabs(QTabWidget *tab_widget);
    bool is_empty(QTabWidget *tab_widget);
    void set_current_index(quint16 index, QTabWidget *tab_widget);
    void set_current_widget(QWidget *widget, QTabWidget *tab_widget);
    // Searches from the last tab, so the last of equal titles wins; -1 when none matches.
    int find_tab(const QString &title, QTabWidget *tab_widget);

    // point is the cursor (drag) or a reference point in the tool-window area's
    // coordinates; bottom is the widget below the lower pane.
    void drag_pane_divider(const QPoint &point, QWidget *upper, QWidget *lower, QWidget *bottom);
    void fit_pane_heights(const QPoint &point, QWidget *upper, QWidget *lower, QWidget *bottom);
    void scale_pane_heights(const QSize &new_size, const QSize &old_size, QWidget *upper, QWidget *lower);
};
