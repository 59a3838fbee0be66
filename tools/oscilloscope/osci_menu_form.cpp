/*
 * Creates the settings panel's widgets and fills the pointers that osci_menu works with. The
 * helpers create a widget, give it an object name and place it; the style sheet's # selectors and
 * the panel's help notes find widgets by those names. setup_ui() builds three pages in turn: fixed
 * rows in a scroll area, a column for measurement tiles, and the save page. It connects nothing
 * and fills only the lists that never change, leaving the rate, length and source boxes empty.
 */
#include "tools/oscilloscope/osci_menu_form.h"

#include "tools/analyser/analyser_panel_parts.h"

#include "toolkit/toolkit_resources.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Rows of page 0 stand 35 px apart; captions at the left, controls at the right.
constexpr int label_x = 15;
// Captions span x 15 to 110 and controls 112 to 212, so a wider caption would run under its
// control.
constexpr int label_width = 95;
constexpr int control_x = 112;
constexpr int control_width = 100;
constexpr int row_height = 25;
// The last row starts at y 370 and ends at 395, which leaves 15 px below it. A row added further
// down needs a larger value here, or the scroll area cannot reach it.
constexpr int page_0_height = 410;

// The names after # must match the object names given in setup_ui(); a renamed widget silently
// loses its style. Tabs are given zero size because pages are switched from code.
const char *const panel_style =
    "*{font-family:\"Microsoft New Tai Lue\";font-size:13px;color: rgb(70, 80, 98);}"
    "QComboBox{background-color: rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);border-radius:5px;"
    "padding-left:5px;}"
    "QComboBox:hover{border-color: rgb(194, 194, 194);}"
    "QComboBox::drop-down{border:none;}"
    "QComboBox::down-arrow{image: url(:/tab/icon/tab/Down.png);}"
    "QLineEdit, QTextEdit{background-color: rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
    "border-radius:5px;}"
    "QLineEdit:hover{background-color: rgb(207, 214, 239);}"
    "QTabBar::tab{height:0px;width:0px;}"
    "QTabWidget::pane{border:none;}"
    "#tool_bar_trigger_function_widget, #oscilloscope_scroll_area_widget, #measure_widget,"
    "#tool_bar_cursor_function_widget{background-color: rgb(250, 250, 250);}"
    "#chart_wave_run_stop_button{background:none;border:none;}"
    "#new_button, #save_file_button_tab{background-color: rgb(240, 240, 240);border:1px solid rgb(225, 225, 225);"
    "border-radius:5px;}";

using parts = analyser_panel_parts;

template <typename widget_type>
widget_type *make(QWidget *parent, const char *name)
{
    return parts::make<widget_type>(parent, QString::fromLatin1(name));
}

// Placed at the same y as the control it describes; the two calls have to be moved together.
void caption(QWidget *page, const char *name, const char *text, int y)
{
    auto *label = make<QLabel>(page, name);
    label->setText(QString::fromLatin1(text));
    label->setGeometry(label_x, y, label_width, row_height);
}

void heading(QWidget *page, const char *name, const char *title, const char *colour, int y)
{
    parts::heading(page, QString::fromLatin1(name), title, colour, y);
}

template <typename widget_type>
widget_type *control(QWidget *page, const char *name, int y)
{
    auto *widget = make<widget_type>(page, name);
    widget->setGeometry(control_x, y, control_width, row_height);
    return widget;
}

// The order of the items matters: their index is the value the panel stores, emits and checks in
// loaded pages.
QComboBox *items_box(QWidget *page, const char *name, int y, const QStringList &items)
{
    auto *box = control<QComboBox>(page, name, y);
    box->addItems(items);
    return box;
}

} // namespace

void osci_menu_form::setup_ui(QWidget *panel)
{
    // Registered first, before the style sheet and icons below refer to resource paths.
    init_toolkit_resources();
    panel->setObjectName(QStringLiteral("osci_menu"));
    panel->resize(width, height);
    panel->setStyleSheet(QString::fromLatin1(panel_style));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    tool_bar_function_tab_widget = make<QTabWidget>(panel, "tool_bar_function_tab_widget");
    tool_bar_function_tab_widget->setMinimumSize(width, height);
    grid->addWidget(tool_bar_function_tab_widget, 0, 0);

    // Made without a parent; addTab() later takes the page over, as setWidget() does for the
    // content of a scroll area.
    tool_bar_trigger_function_widget = make<QWidget>(nullptr, "tool_bar_trigger_function_widget");
    tool_bar_oscilloscope_function_scroll_area = parts::filling_scroll_area(
        tool_bar_trigger_function_widget, QStringLiteral("tool_bar_oscilloscope_function_scroll_area"));
    // Both names point to the same widget; `rows` is only the short one for the calls below.
    QWidget *rows = oscilloscope_scroll_area_widget = make<QWidget>(nullptr, "oscilloscope_scroll_area_widget");
    rows->setMinimumHeight(page_0_height);

    // Each section starts its first row 35 px below the heading, and the next heading follows 40
    // px below the last row: 10, then rows 45, 80 and 115, then 155.
    heading(rows, "sample_tab_segarator_label", "Sample Configure", "rgb(3, 183, 83)", 10);
    caption(rows, "chart_wave_run_stop_label", "Run/Stop", 45);
    chart_wave_run_stop_button = make<QPushButton>(rows, "chart_wave_run_stop_button");
    chart_wave_run_stop_button->setGeometry(control_x, 45, 25, 25);
    // The run state is read from isChecked(), so without this each click would read as stop.
    chart_wave_run_stop_button->setCheckable(true);
    chart_wave_run_stop_button->setCursor(Qt::PointingHandCursor);
    chart_wave_run_stop_button->setIconSize(QSize(25, 21));
    // Qt picks the image by the checked state: Off while the button is up, On while it is checked.
    QIcon run_states;
    run_states.addFile(QStringLiteral(":/lock_in/icon/lock_in/11.png"), QSize(), QIcon::Normal, QIcon::Off);
    run_states.addFile(QStringLiteral(":/lock_in/icon/lock_in/12.png"), QSize(), QIcon::Normal, QIcon::On);
    chart_wave_run_stop_button->setIcon(run_states);
    caption(rows, "sample_rate_label", "Sampling Rate", 80);
    // Left without items, like the length and source boxes; osci_menu hands all three to
    // raw_sample_controls, which is asked to fill them.
    sample_rate_value_tab_combobox = control<QComboBox>(rows, "sample_rate_value_tab_combobox", 80);
    caption(rows, "sample_length_tab_label", "Length(pts)", 115);
    sample_length_value_tab_combobox = control<QComboBox>(rows, "sample_length_value_tab_combobox", 115);

    heading(rows, "trigger_tab_segarator_label", "Trigger", "rgb(66, 83, 232)", 155);
    caption(rows, "trigger_source_tab_label", "Source", 190);
    trigger_source_value_tab_combobox = control<QComboBox>(rows, "trigger_source_value_tab_combobox", 190);
    caption(rows, "trigger_edge_tab_label", "Edge", 225);
    // Index 0 is Rising and 1 is Falling, the numbers carried by chart_trigger_edge_signal.
    trigger_edge_value_tab_combobox =
        items_box(rows, "trigger_edge_value_tab_combobox", 225, {QStringLiteral("Rising"), QStringLiteral("Falling")});
    caption(rows, "trigger_level_tab_label", "Level", 260);
    trigger_level_value_tab_edit = control<QLineEdit>(rows, "trigger_level_value_tab_edit", 260);
    trigger_level_value_tab_edit->setAlignment(Qt::AlignCenter);

    heading(rows, "cursor_segarator_label", "Cursor Configure", "rgb(3, 183, 83)", 300);
    caption(rows, "cursor_type_label", "Type", 335);
    // Indexes 0 to 3, the range that osci_menu's page rule accepts for the cursor type.
    cursor_type_value_tab_combobox =
        items_box(rows, "cursor_type_value_tab_combobox", 335,
                  {QStringLiteral("OFF"), QStringLiteral("Amplitude"), QStringLiteral("Time"), QStringLiteral("Both")});
    caption(rows, "cursor_line_label", "Cursor Line", 370);
    cursor_line_value_tab_combobox =
        items_box(rows, "cursor_line_value_tab_combobox", 370, {QStringLiteral("Single"), QStringLiteral("Both")});
    tool_bar_oscilloscope_function_scroll_area->setWidget(rows);
    // Pages are numbered in the order they are added: this one is 0, the tiles 1 and saving 2.
    // set_function_page() relies on that order.
    tool_bar_function_tab_widget->addTab(tool_bar_trigger_function_widget, QString());

    tool_bar_measure_function_widget = make<QWidget>(nullptr, "tool_bar_measure_function_widget");
    tool_bar_measure_function_scroll_area = parts::filling_scroll_area(
        tool_bar_measure_function_widget, QStringLiteral("tool_bar_measure_function_scroll_area"));
    measure_widget = make<QWidget>(nullptr, "measure_widget");
    auto *measure_column = new QVBoxLayout(measure_widget);
    // The margins put the button at (10, 9), where osci_menu places the head of the tile chain. It
    // is 25 px high and ends at y 34, so the first tile at 44 clears it by 10 px.
    measure_column->setContentsMargins(10, 9, 10, 0);
    new_button = make<QPushButton>(measure_widget, "new_button");
    new_button->setText(QStringLiteral("New"));
    new_button->setMinimumWidth(160);
    new_button->setMaximumWidth(200);
    new_button->setFixedHeight(25);
    new_button->setCursor(Qt::PointingHandCursor);
    measure_column->addWidget(new_button);
    // The stretch takes up the spare height and keeps the button at the top; tiles are not added
    // to this layout here.
    measure_column->addStretch();
    // Set only now because Qt wants a widget's layout in place before the widget is given to a
    // scroll area.
    tool_bar_measure_function_scroll_area->setWidget(measure_widget);
    tool_bar_function_tab_widget->addTab(tool_bar_measure_function_widget, QString());

    // Holds the recording controls, whatever its name says; the cursor settings are on page 0.
    tool_bar_cursor_function_widget = make<QWidget>(nullptr, "tool_bar_cursor_function_widget");
    heading(tool_bar_cursor_function_widget, "save_segarator_label", "Save", "rgb(3, 183, 83)", 10);
    auto *path_label = make<QLabel>(tool_bar_cursor_function_widget, "save_path_label_tab");
    path_label->setText(QStringLiteral("Save Path\uff1a"));
    path_label->setGeometry(label_x, 45, 200, 20);
    save_path_text_tab = make<QTextEdit>(tool_bar_cursor_function_widget, "save_path_text_tab");
    save_path_text_tab->setGeometry(label_x, 70, 200, 80);
    // The path is display only: it arrives through set_parameter_value(), and the user cannot type
    // here.
    save_path_text_tab->setReadOnly(true);
    save_file_button_tab = make<QPushButton>(tool_bar_cursor_function_widget, "save_file_button_tab");
    save_file_button_tab->setText(QStringLiteral("Save Data"));
    save_file_button_tab->setGeometry(label_x, 160, 200, 25);
    save_file_button_tab->setCursor(Qt::PointingHandCursor);
    tool_bar_function_tab_widget->addTab(tool_bar_cursor_function_widget, QString());
}
