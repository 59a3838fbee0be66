/*
 * Builds the plotter window's widgets once, in code, and leaves pointers to them in the form's
 * members for other code to wire up. The shared analyser form is set up first because it supplies
 * the chart and the side pane that the rest is placed in. A tab widget with a hidden tab bar then
 * goes into that pane and receives a configure page and a save page. No signals are connected
 * here, and both pages place their controls at fixed pixel positions.
 */
#include "tools/plotter/plotter_hs_manager_form.h"

#include "toolkit/form_build_tools.h"
#include "toolkit/lock_in_custom_plot.h"
#include "toolkit/toolkit_resources.h"
#include "tools/plotter/plotter_resources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QIcon>
#include <QLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

using build = form_build_tools;

// Rows of the configure page stand 32 px apart; captions at the left,
// controls at the right, wide controls across both.
constexpr int left_x = 15;
// The derived widths follow from these figures: wide_width is 112 + 103 - 15 = 200 and
// right_half_x is 15 + 200 - 97 = 118. Two half-width buttons therefore leave a gap of 118 - (15 +
// 97) = 6 px and end at 215, level with the controls.
constexpr int caption_width = 95;
constexpr int control_x = 112;
constexpr int control_width = 103;
constexpr int wide_width = control_x + control_width - left_x;
constexpr int half_width = 97;
constexpr int right_half_x = left_x + wide_width - half_width;
constexpr int row_height = 25;
constexpr int config_page_height = 320;

// The order here is the order of the combo box entries, so inserting a span before "10 s" also
// means raising initial_time_span.
const char *const time_spans[] = {"1 s", "2 s", "5 s", "10 s", "20 s", "1 min",
                                  "2 min", "5 min", "10 min", "20 min", "1 h"};
constexpr int initial_time_span = 3; // "10 s"

QLabel *caption(QWidget *page, const char *name, const char *text, const QRect &geometry)
{
    // The text is read as UTF-8 because the save path caption ends in a full-width colon, which
    // Latin-1 cannot hold. The button texts are plain ASCII, so list_button gets by with Latin-1.
    return build::label(page, QString::fromLatin1(name), QString::fromUtf8(text), geometry);
}

QLabel *section_title(QWidget *page, const char *name, const char *text)
{
    return build::bold_label(page, QString::fromLatin1(name), QString::fromUtf8(text),
                               QRect(left_x, 10, wide_width, 20));
}

QPushButton *list_button(QWidget *page, const char *name, const char *text, const QRect &geometry)
{
    return build::text_button(page, QString::fromLatin1(name), QString::fromLatin1(text), geometry);
}

} // namespace

void plotter_hs_manager_form::setup_ui(QWidget *window)
{
    // Both calls come before any widget is built, since an icon made from a ":/" path stays empty
    // while its resource is not registered.
    init_toolkit_resources();
    init_plotter_resources();
    // This must run before the rest of the function, which uses the chart and the pane it creates.
    // The two menu entries stand in the order in which the pages are added below: configure at
    // index 0, save at index 1.
    chart_side.setup_ui(window, {"plotter_hs_manager",
                                 "chart_tool_widget",
                                 "chart_auto_scale_display_button",
                                 "chart_launch_widget",
                                 {{"tool_bar_configure_button", ":/tab/icon/tab/1.png", "&Configure", nullptr},
                                  {"tool_bar_save_button", ":/tab/icon/tab/2.png", "&Save", nullptr}},
                                 {}});
    window->resize(analyser_window_form::window_width, window_height);
    chart_side.chart->setMinimumHeight(60);

    // This is the analyser form's pane, not the tab widget of the same name in this struct. It
    // must already have a layout, because the pointer from layout() is used unchecked.
    QWidget *pages = chart_side.tool_bar_function_tab_widget;
    tool_bar_function_tab_widget = build::make<QTabWidget>(pages, QStringLiteral("tool_bar_function_tab_widget"));
    tool_bar_function_tab_widget->tabBar()->hide();
    pages->layout()->addWidget(tool_bar_function_tab_widget);

    // The configure page scrolls when the pane is lower than its rows.
    config_function_widget = build::make<QWidget>(nullptr, QStringLiteral("config_function_widget"));
    QScrollArea *scroll =
        build::page_scroll_area(config_function_widget, QStringLiteral("config_function_scroll_area"));
    auto *rows = build::make<QWidget>(nullptr, QStringLiteral("config_function_rows_widget"));
    // The rows have fixed positions and no layout, so they give this widget no size hint; the
    // minimum height tells the scroll area how much there is to scroll. The last buttons end at
    // 281 + 25 = 306, inside the 320 px. A further row needs a larger config_page_height.
    rows->setMinimumHeight(config_page_height);

    tab_segarator_label = section_title(rows, "tab_segarator_label", "Configure");
    chart_wave_run_stop_label =
        caption(rows, "chart_wave_run_stop_label", "Run/Stop", QRect(left_x, 40, caption_width, row_height));
    chart_wave_run_stop_button =
        build::make<QPushButton>(rows, QStringLiteral("chart_wave_run_stop_button"), QRect(control_x, 40, 25, 25));
    chart_wave_run_stop_button->setCheckable(true);
    chart_wave_run_stop_button->setCursor(Qt::PointingHandCursor);
    chart_wave_run_stop_button->setIconSize(QSize(25, 21));
    // One icon carries both pictures, and Qt picks the Off or On one from the button's checked
    // state. Code that changes the state with setChecked needs no icon swap. The button starts
    // unchecked, with the Off picture.
    QIcon run_states;
    run_states.addFile(QStringLiteral(":/lock_in/icon/lock_in/11.png"), QSize(), QIcon::Normal, QIcon::Off);
    run_states.addFile(QStringLiteral(":/lock_in/icon/lock_in/12.png"), QSize(), QIcon::Normal, QIcon::On);
    chart_wave_run_stop_button->setIcon(run_states);

    chart_wave_sample_length_label =
        caption(rows, "chart_wave_sample_length_label", "Length", QRect(left_x, 72, caption_width, row_height));
    chart_wave_sample_length_combobox = build::make<QComboBox>(
        rows, QStringLiteral("chart_wave_sample_length_combobox"), QRect(control_x, 72, control_width, row_height));
    for (const char *span : time_spans)
        chart_wave_sample_length_combobox->addItem(QString::fromLatin1(span));
    // Filling the empty box has already selected entry 0, so the starting span is set after the
    // loop.
    chart_wave_sample_length_combobox->setCurrentIndex(initial_time_span);

    chart_wave_class_combobox = build::make<QComboBox>(rows, QStringLiteral("chart_wave_class_combobox"),
                                                       QRect(left_x, 106, wide_width, row_height));
    chart_wave_class_combobox->setCurrentIndex(-1);
    class_add_list_view = build::make<QListView>(rows, QStringLiteral("class_add_list_view"),
                                                 QRect(left_x, 138, wide_width, 100));
    // Entries can be selected but not edited in place, so a double click cannot alter a signal's
    // text.
    class_add_list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    add_signal_button =
        list_button(rows, "add_signal_button", "Add Signal", QRect(left_x, 248, half_width, row_height));
    class_add_list_clear_button =
        list_button(rows, "class_add_list_clear_button", "Clear", QRect(right_half_x, 248, half_width, row_height));
    class_add_list_clear_all_button =
        list_button(rows, "class_add_list_clear_all_button", "Clear All", QRect(left_x, 281, half_width, row_height));
    class_add_list_clear_screen_button = list_button(rows, "class_add_list_clear_screen_button", "Clear Screen",
                                                     QRect(right_half_x, 281, half_width, row_height));
    // The scroll area takes ownership of the rows widget here, which was made without a parent.
    scroll->setWidget(rows);
    tool_bar_function_tab_widget->addTab(config_function_widget, QString());

    // This page has no scroll area; its last control ends at 160 + 25 = 185.
    save_function_widget = build::make<QWidget>(nullptr, QStringLiteral("save_function_widget"));
    save_segarator_label = section_title(save_function_widget, "save_segarator_label", "Save");
    save_path_label_tab = caption(save_function_widget, "save_path_label_tab", "Save Path\uff1a",
                                  QRect(left_x, 45, wide_width, 20));
    save_path_text_tab = build::make<QTextEdit>(save_function_widget, QStringLiteral("save_path_text_tab"),
                                                QRect(left_x, 70, wide_width, 80));
    // The user cannot type a path here; code can still set the text.
    save_path_text_tab->setReadOnly(true);
    save_file_button_tab = list_button(save_function_widget, "save_file_button_tab", "Save Data",
                                       QRect(left_x, 160, wide_width, row_height));
    // The titles are empty because the tab bar is hidden. Adding a page also hands its ownership
    // to the tab widget.
    tool_bar_function_tab_widget->addTab(save_function_widget, QString());
    tool_bar_function_tab_widget->setCurrentIndex(0);
}
