#pragma once

#include <QList>

#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QString;
class QWidget;
class lock_in_custom_plot;

// The part of an analyser window's form that the oscilloscope, FFT and
// spectrum windows share: the chart at the window's origin with its tool
// strip laid over its top edge (overload label, the window's own launch
// buttons, zoom, log axes, markers) and a caption over its middle, and at the right the side menu with the
// handle strip, the page buttons and the container of the settings panel.
// Object names follow the forms; what differs per window is named in `layout`.
class analyser_window_form
{
public:
    struct page {
        const char *button;    // object name of the page button
        const char *icon;      // shown in every state
        const char *text;      // shown while the page is selected
        const char *separator; // frame shown while the page is selected, or null
    };
    struct separator {
        const char *name;
        int after_button; // index of the page button it follows in the row
    };
    struct layout {
        const char *window;
        const char *zoom_widget;   // holds the auto, vertical and horizontal zoom buttons
        const char *auto_button;
        const char *launch_widget; // empty; the window puts its run buttons in it
        std::vector<page> pages;
        std::vector<separator> separators;
    };

    static constexpr int window_width = 1345;
    static constexpr int window_height = 335;
    static constexpr int tool_bar_width = 250;
    static constexpr int handle_strip_width = 15;

    void setup_ui(QWidget *window, const layout &names);
    // A hidden label in the strip's warning style (bold red), as the
    // overload label is; a window puts its own warnings there too.
    static QLabel *make_warning_label(QWidget *parent, const QString &name);

    lock_in_custom_plot *chart = nullptr;
    QWidget *launch_widget = nullptr;
    QWidget *zoom_widget = nullptr;
    QPushButton *auto_button = nullptr;
    QPushButton *chart_vertical_button = nullptr;
    QPushButton *chart_horizontal_zoom_button = nullptr;
    QWidget *chart_tool_widget_2 = nullptr;
    QPushButton *chart_yaxis_log_display_button = nullptr;
    QPushButton *chart_xaxis_log_display_button = nullptr;
    QWidget *chart_tool_widget_3 = nullptr;
    QPushButton *chart_trace_cursor_display_button = nullptr;
    QPushButton *chart_limit_cursor_display_button = nullptr;
    QWidget *chart_overload_widget = nullptr;
    QLabel *chart_overload_label = nullptr;
    // Over the middle of the chart: how far a raw-sample capture has gathered.
    QLabel *chart_gathering_label = nullptr;
    QWidget *tool_bar_widget = nullptr;
    QWidget *tool_bar_separator_widget = nullptr;
    QWidget *tool_bar_function_tab_widget = nullptr;
    // In the order of layout.pages; a page's separator is null when it has none.
    QList<QPushButton *> page_buttons;
    QList<QFrame *> page_separators;
    std::vector<page> pages;
};
