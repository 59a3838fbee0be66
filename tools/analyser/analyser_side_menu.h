#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QPushButton;
class analyser_window_form;

// The collapsible side menu of a window built on analyser_window_form: the
// handle on the menu's edge collapses it, the handle at the window's right
// edge opens it again, and hovering either only restyles the tool bar. The
// page buttons pick the page that the window's panel shows.
//
// The window installs itself as event filter of the handles (done here) and
// forwards its eventFilter and resizeEvent to filter_event() and
// window_resized().
class analyser_side_menu : public QObject
{
    Q_OBJECT

public:
    // Builds both handles and selects page 0.
    analyser_side_menu(analyser_window_form &form, std::function<void(int page)> show_panel_page);

    int page() const { return current_page; }
    bool is_open() const { return open; }
    QPushButton *menu_handle() const { return left_handle; }
    QPushButton *edge_handle() const { return right_handle; }

    // Restyles the page buttons (the chosen one shows its text) and hands the
    // page to the window's panel.
    void select_page(int page);
    // True when the event is consumed (a press on a handle).
    bool filter_event(QObject *watched, QEvent *event);
    // The visible handle keeps to its edge.
    void window_resized();

private:
    void toggle();

    analyser_window_form &form;
    const std::function<void(int page)> show_panel_page;
    bool open = true;
    QPushButton *left_handle = nullptr;
    QPushButton *right_handle = nullptr;
    int current_page = 0;
};
