/*
 * Builds the widgets of a spectrum side panel in code and leaves pointers to them in the form.
 * setup_ui makes a tab widget with two pages: page 0 holds the settings in a scroll area, page 1
 * the saving controls. A row_cursor places the headings and rows of page 0 from top to bottom, so
 * the order of its calls is the order on screen. The options decide whether there is a sampling
 * rate row, which naming the headings follow and which cursor types are offered.
 */
#include "tools/analyser/spectrum_panel_form.h"

#include "tools/analyser/analyser_panel_parts.h"

#include "toolkit/toolkit_resources.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Rows of page 0 stand 35 px apart; captions at the left, controls at the
// right, wide enough for trigger sources such as "Theta Demod1".
constexpr int label_x = 15;
// A label ends at 15 + 88 = 103, one pixel before the controls begin, so a wider one would run
// under them.
constexpr int label_width = 88;
constexpr int control_x = 104;
constexpr int control_width = 116;
// With a step of 35 px this leaves 10 px free between two rows.
constexpr int row_height = 25;
constexpr int row_step = 35;
// The last row of a section takes 40 px instead of 35: end_section adds the 5 px difference.
constexpr int section_step = 40;
// Hanning's position in the list setup_ui fills. spectrum_panel starts from the same position, so
// the two have to change together.
constexpr int hanning_row = 1;

// The # selectors match object names given in setup_ui, so a widget renamed there loses its rule
// without any error.
const char *const panel_style =
    "*{font-family:\"Microsoft New Tai Lue\";font-size:13px;color: rgb(70, 80, 98);}"
    "QComboBox{background-color: rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);border-radius:5px;"
    "padding-left:5px;}"
    "QComboBox:hover{border-color: rgb(194, 194, 194);}"
    "QComboBox::drop-down{border:none;}"
    "QComboBox::down-arrow{image: url(:/tab/icon/tab/Down.png);}"
    "QTextEdit{background-color: rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);border-radius:5px;}"
    "QTabBar::tab{height:0px;width:0px;}"
    "QTabWidget::pane{border:none;}"
    "#tool_bar_trigger_function_widget, #oscilloscope_scroll_area_widget,"
    "#tool_bar_cursor_function_widget{background-color: rgb(250, 250, 250);}"
    "#chart_wave_run_stop_button{background:none;border:none;}"
    "#save_file_button_tab{background-color: rgb(240, 240, 240);border:1px solid rgb(225, 225, 225);"
    "border-radius:5px;}";

using parts = analyser_panel_parts;

// The values index both heading tables below, so the rows of those tables have to keep this order.
enum section { sample_section, trigger_section, cursor_section, advanced_section, save_section };

// The FFT panel names each heading's label, marker and rule; the spectrum
// panel names the label and derives the other two from it.
const char *const fft_heading_names[][3] = {
    {"trigger_tab_segarator_sign_4", "trigger_tab_segarator_sign", "trigger_tab_segarator_sign_3"},
    {"trigger_tab_segarator_sign_5", "trigger_tab_segarator_sign_2", "trigger_tab_segarator_sign_6"},
    {"cursor_segarator_label", "cursor_segarator_sign", "cursor_segarator_line"},
    {"advanced_segarator_label", "advanced_segarator_sign", "advanced_segarator_line"},
    {"save_segarator_label", "save_segarator_sign", "save_segarator_line"},
};
const char *const spectrum_heading_names[] = {"sample_segarator_label", "trigger_segarator_label",
                                              "cursor_segarator_label", "advanced_segarator_label",
                                              "save_segarator_label"};

// The length of the list tells row_cursor::heading what to do: three names with the rate box, one
// without.
QStringList section_names(const spectrum_panel_form::options &choice, section which)
{
    if (!choice.with_rate_box)
        return {QString::fromLatin1(spectrum_heading_names[which])};
    QStringList names;
    for (const char *name : fft_heading_names[which])
        names.append(QString::fromLatin1(name));
    return names;
}

// Lays the rows of page 0 out from the top.
class row_cursor
{
public:
    explicit row_cursor(QWidget *page) : page(page) {}

    void heading(const QString &name, const char *title, const char *colour)
    {
        parts::heading(page, name, title, colour, y);
        y += row_step;
    }

    // A heading named as section_names gives it.
    void heading(const QStringList &names, const char *title, const char *colour)
    {
        // For a single name the other overload draws the heading and moves y itself; returning
        // here keeps y from moving twice.
        if (names.size() != 3) {
            heading(names.value(0), title, colour);
            return;
        }
        parts::heading(page, names[0], names[1], names[2], title, colour, y);
        y += row_step;
    }

    // Puts a caption and a new control of the asked type side by side, then moves on to the next
    // row. The control comes back so that the caller can fill or reshape it.
    template <typename widget_type>
    widget_type *row(const char *label_name, const char *caption, const char *control_name)
    {
        auto *label = parts::make<QLabel>(page, QString::fromLatin1(label_name));
        label->setText(QString::fromLatin1(caption));
        label->setGeometry(label_x, y, label_width, row_height);
        auto *control = parts::make<widget_type>(page, QString::fromLatin1(control_name));
        control->setGeometry(control_x, y, control_width, row_height);
        y += row_step;
        return control;
    }

    // Without items the box stays empty, as for rate, length and source, whose choices setup_ui
    // does not fill in.
    QComboBox *box_row(const char *label_name, const char *caption, const char *control_name,
                       const QStringList &items = {})
    {
        auto *box = row<QComboBox>(label_name, caption, control_name);
        box->addItems(items);
        return box;
    }

    void end_section() { y += section_step - row_step; }
    int height() const { return y; }

private:
    QWidget *page;
    // Top of the next free row; a heading or row is placed here and then moves it down by
    // row_step.
    int y = 10;
};

// Shrinks the control that row made 116 px wide to a 25 px square. It keeps the row's y, and the
// cursor has already moved on, so the rows below stay where they are.
QPushButton *run_stop_button(QPushButton *run)
{
    run->setGeometry(control_x, run->y(), 25, 25);
    run->setCheckable(true);
    run->setFlat(true);
    run->setCursor(Qt::PointingHandCursor);
    run->setIconSize(QSize(25, 21));
    QIcon run_states;
    // The ticked box while running.
    run_states.addFile(QStringLiteral(":/lock_in/icon/lock_in/11.png"), QSize(), QIcon::Normal, QIcon::Off);
    run_states.addFile(QStringLiteral(":/lock_in/icon/lock_in/12.png"), QSize(), QIcon::Normal, QIcon::On);
    run->setIcon(run_states);
    return run;
}

} // namespace

// Parts made without a parent here get their owner when setWidget or addTab takes them. The order
// of the two addTab calls fixes the page numbers that set_function_page uses.
void spectrum_panel_form::setup_ui(QWidget *panel, const options &choice)
{
    // Comes before the style sheet and the icons, which name files under ":/": such a path can be
    // found only once its resources are registered.
    init_toolkit_resources();
    panel->setObjectName(QString::fromLatin1(choice.panel_name));
    panel->setWindowTitle(QStringLiteral("Form"));
    panel->resize(width, height);
    panel->setStyleSheet(QString::fromLatin1(panel_style));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    tool_bar_function_tab_widget = parts::make<QTabWidget>(panel, QStringLiteral("tool_bar_function_tab_widget"));
    tool_bar_function_tab_widget->setMinimumSize(width, height);
    tool_bar_function_tab_widget->setBaseSize(width, height);
    grid->addWidget(tool_bar_function_tab_widget, 0, 0);

    tool_bar_trigger_function_widget = parts::make<QWidget>(nullptr, QStringLiteral("tool_bar_trigger_function_widget"));
    tool_bar_oscilloscope_function_scroll_area = parts::filling_scroll_area(
        tool_bar_trigger_function_widget, QStringLiteral("tool_bar_oscilloscope_function_scroll_area"));
    QWidget *rows = oscilloscope_scroll_area_widget =
        parts::make<QWidget>(nullptr, QStringLiteral("oscilloscope_scroll_area_widget"));

    // Without the rate box the first heading stands at 10, Run/Stop at 45 and Length at 80; y is
    // then 115, and end_section makes it 120 for the Trigger heading.
    row_cursor at(rows);
    at.heading(section_names(choice, sample_section), "Sample Configure", "rgb(3, 183, 83)");
    chart_wave_run_stop_button =
        run_stop_button(at.row<QPushButton>("chart_wave_run_stop_label", "Run/Stop", "chart_wave_run_stop_button"));
    // This row moves what follows down by 35 px, so the Trigger heading then stands at 155.
    // Without it sample_rate_value_tab_combobox is not set here, so code shared by both panels
    // must not rely on it.
    if (choice.with_rate_box) {
        sample_rate_value_tab_combobox =
            at.box_row("sample_rate_label", "Sampling Rate", "sample_rate_value_tab_combobox");
        sample_rate_value_tab_combobox->setMaxVisibleItems(19);
    }
    sample_length_value_tab_combobox =
        at.box_row("sample_length_tab_label", "Length(pts)", "sample_length_value_tab_combobox");
    sample_length_value_tab_combobox->setMaxVisibleItems(4);
    at.end_section();
    at.heading(section_names(choice, trigger_section), "Trigger", "rgb(66, 83, 232)");
    trigger_source_value_tab_combobox =
        at.box_row("trigger_source_tab_label", "Source", "trigger_source_value_tab_combobox");
    at.end_section();
    at.heading(section_names(choice, cursor_section), "Cursor Configure", "rgb(255, 48, 86)");
    cursor_type_value_tab_combobox =
        at.box_row("cursor_type_label", "Type", "cursor_type_value_tab_combobox", choice.cursor_types);
    cursor_line_value_tab_combobox = at.box_row("cursor_line_label", "Cursor Line", "cursor_line_value_tab_combobox",
                                                {QStringLiteral("Single"), QStringLiteral("Both")});
    at.end_section();
    at.heading(section_names(choice, advanced_section), "Advanced Configure", "rgb(255, 197, 20)");
    fft_window_value_combobox = at.box_row(
        "fft_window_label", "FFT Window", "fft_window_value_combobox",
        {QStringLiteral("Rectangular"), QStringLiteral("Hanning"), QStringLiteral("Blackman"), QStringLiteral("Hamming")});
    // Filling an empty box selects its first row, Rectangular, so the starting window has to be
    // chosen after the items are in.
    fft_window_value_combobox->setCurrentIndex(hanning_row);
    // The rows have fixed positions and no layout, so the widget cannot work out its own height.
    // This minimum, 375 px or 410 with the rate box, tells the scroll area how much there is to
    // show; it has to be read after the last row.
    rows->setMinimumHeight(at.height());
    tool_bar_oscilloscope_function_scroll_area->setWidget(rows);
    tool_bar_function_tab_widget->addTab(tool_bar_trigger_function_widget, QString());

    tool_bar_cursor_function_widget = parts::make<QWidget>(nullptr, QStringLiteral("tool_bar_cursor_function_widget"));
    // A second cursor starts again at 10 for the other page. It places just the heading; the
    // controls below have fixed positions, and the path label's 45 is where the cursor would have
    // gone next.
    row_cursor save_rows(tool_bar_cursor_function_widget);
    save_rows.heading(section_names(choice, save_section), "Save", "rgb(3, 183, 83)");
    auto *path_label = parts::make<QLabel>(tool_bar_cursor_function_widget, QStringLiteral("save_path_label_tab"));
    path_label->setText(QStringLiteral("Save Path\uff1a"));
    path_label->setGeometry(label_x, 45, 200, 20);
    save_path_text_tab = parts::make<QTextEdit>(tool_bar_cursor_function_widget, QStringLiteral("save_path_text_tab"));
    // The text ends at 70 + 101 = 171, which leaves 10 px before the button at 181.
    save_path_text_tab->setGeometry(label_x - 5, 70, 201, 101);
    save_path_text_tab->setReadOnly(true);
    save_file_button_tab = parts::make<QPushButton>(tool_bar_cursor_function_widget, QStringLiteral("save_file_button_tab"));
    save_file_button_tab->setText(QStringLiteral("Save Data"));
    save_file_button_tab->setGeometry(label_x - 5, 181, 200, 25);
    save_file_button_tab->setCursor(Qt::PointingHandCursor);
    tool_bar_function_tab_widget->addTab(tool_bar_cursor_function_widget, QString());
}
