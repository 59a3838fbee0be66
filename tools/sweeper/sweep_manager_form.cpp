/*
 * Builds the sweeper window's widgets at fixed pixel positions. The chart side is set up first,
 * because the tool strip and the side pane it makes receive the sweeper's own widgets. A small
 * cursor object then stacks captions and controls down each page, and each finished page joins a
 * tab widget, where the order of adding fixes its index. The form's fields keep pointers to the
 * controls; no signal is connected here, and some combo boxes get no items.
 */
#include "tools/sweeper/sweep_manager_form.h"

#include "toolkit/form_build_tools.h"
#include "toolkit/lock_in_custom_plot.h"
#include "toolkit/toolkit_resources.h"
#include "tools/sweeper/sweeper_resources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

using build = form_build_tools;

// Rows stand 32 px apart; captions at the left, controls at the right.
constexpr int left_x = 12;
// A caption ends at 12 + 105 = 117, which leaves 3 px before the controls at 120.
constexpr int caption_width = 105;
constexpr int control_x = 120;
constexpr int control_width = 102;
// 120 + 102 - 12 = 210, so a full-width control ends at 222, the same right edge as a control in
// the right column.
constexpr int wide_width = control_x + control_width - left_x;
constexpr int half_width = 97;
// 12 + 210 - 97 = 125; the left half ends at 109, so a pair of half-width buttons has 16 px
// between them.
constexpr int right_half_x = left_x + wide_width - half_width;
constexpr int row_height = 25;
constexpr int row_pitch = 32;
constexpr int mode_button_width = 60;

// A cursor over one page: sections and rows are put at y and move it down, while button() and
// caption() take a geometry and leave y alone. The page is only pointed to, so it must live as
// long as the cursor is used.
class page_rows
{
public:
    explicit page_rows(QWidget *page) : page(page) {}

    void section(const char *name, const char *text)
    {
        // The title sits 5 px down and is 20 px high, so its bottom is level with that of a 25 px
        // row. On a new page it spans 10 to 30, and the next row starts at 37.
        build::bold_label(page, QString::fromLatin1(name), QString::fromUtf8(text),
                            QRect(left_x, y + 5, wide_width, 20));
        y += row_pitch;
    }
    template <typename control_type>
    control_type *row(const char *label_name, const char *text, const char *control_name)
    {
        caption(label_name, text, QRect(left_x, y, caption_width, row_height));
        auto *control = build::make<control_type>(page, QString::fromLatin1(control_name),
                                                  QRect(control_x, y, control_width, row_height));
        y += row_pitch;
        return control;
    }
    // A control whose texts need the whole width, under its caption.
    template <typename control_type>
    control_type *wide_row(const char *label_name, const char *text, const char *control_name)
    {
        // Caption and control take 25 + 2 + 32 = 59 px in all: with y at 37 the caption is at 37,
        // the control at 64 and the next row at 96.
        caption(label_name, text, QRect(left_x, y, wide_width, row_height));
        y += row_height + 2;
        auto *control = build::make<control_type>(page, QString::fromLatin1(control_name),
                                                  QRect(left_x, y, wide_width, row_height));
        y += row_pitch;
        return control;
    }
    // The order of the items fixes their indexes, from 0. Qt makes the first item added to an
    // empty box the current one, so the first text is also the default.
    QComboBox *combo_row(const char *label_name, const char *text, const char *control_name,
                         std::initializer_list<const char *> items)
    {
        auto *box = row<QComboBox>(label_name, text, control_name);
        for (const char *item : items)
            box->addItem(QString::fromUtf8(item));
        return box;
    }
    // The text is read as Latin-1, unlike captions and combo items, which are read as UTF-8; a
    // button text beyond ASCII would come out garbled from a UTF-8 literal.
    QPushButton *button(const char *name, const char *text, const QRect &geometry)
    {
        return build::text_button(page, QString::fromLatin1(name), QString::fromLatin1(text), geometry);
    }
    QLabel *caption(const char *name, const char *text, const QRect &geometry)
    {
        return build::label(page, QString::fromLatin1(name), QString::fromUtf8(text), geometry);
    }
    // For controls placed by hand. They do not move y, so skip() must follow if more rows are to
    // come below them.
    int next_y() const { return y; }
    void skip(int pixels) { y += pixels; }

private:
    QWidget *page;
    int y = 5;
};

// A page whose rows scroll when the pane is lower than they are.
QWidget *scrolled_page(const char *name, QWidget *&rows)
{
    // Page and rows are made without a parent: setWidget() hands the rows to the scroll area, and
    // the caller's addTab() hands the page to the tab widget. `rows` is an output, overwritten by
    // each call.
    auto *page = build::make<QWidget>(nullptr, QString::fromLatin1(name));
    QScrollArea *scroll = build::page_scroll_area(page, QString::fromLatin1(name) + QStringLiteral("_scroll_area"));
    rows = build::make<QWidget>(nullptr, QString::fromLatin1(name) + QStringLiteral("_rows"));
    scroll->setWidget(rows);
    return page;
}

QPushButton *mode_button(page_rows &rows, const char *name, const char *text, int x, int y, bool checked)
{
    QPushButton *b = rows.button(name, text, QRect(x, y, mode_button_width, row_height));
    // This must come before setChecked(), which Qt ignores on a button that is not checkable.
    b->setCheckable(true);
    b->setChecked(checked);
    return b;
}

} // namespace

void sweep_manager_form::setup_ui(QWidget *window)
{
    // The icon paths below begin with ":/", Qt's prefix for compiled-in resources, so the
    // resources are set up before any button asks for an icon.
    init_toolkit_resources();
    init_sweeper_resources();
    // The four buttons stand in the order in which the pages are added below, Configure first. The
    // separator names given with the first three come back in the last list with the indexes 0 to
    // 2, so a renamed separator has to change in both places.
    chart_side.setup_ui(window, {"sweep_manager",
                                 "chart_tool_widget",
                                 "chart_auto_button",
                                 "chart_launch_widget",
                                 {{"sweeper_configure_tool_button", ":/tab/icon/tab/1.png", "&Configure",
                                   "tool_bar_separator_1"},
                                  {"sweeper_advanced_tool_button", ":/tab/icon/tab/1.png", "&Advanced",
                                   "tool_bar_separator_2"},
                                  {"sweeper_history_tool_button", ":/tab/icon/tab/4.png", "&History",
                                   "tool_bar_separator_3"},
                                  {"sweeper_save_tool_button", ":/tab/icon/tab/2.png", "&Save", nullptr}},
                                 {{"tool_bar_separator_1", 0}, {"tool_bar_separator_2", 1}, {"tool_bar_separator_3", 2}}});
    chart_side.chart->setMinimumHeight(60);
    // The launch widget and its layout are used without a null check from here on, so
    // chart_side.setup_ui() must have run.
    sweeper_chart_display_class = build::make<QComboBox>(chart_side.launch_widget,
                                                         QStringLiteral("sweeper_chart_display_class"));
    sweeper_chart_display_class->setMinimumWidth(130);
    chart_side.launch_widget->layout()->addWidget(sweeper_chart_display_class);
    sweeper_missing_points_label = analyser_window_form::make_warning_label(
        chart_side.launch_widget, QStringLiteral("sweeper_missing_points_label"));
    chart_side.launch_widget->layout()->addWidget(sweeper_missing_points_label);

    QWidget *pane = chart_side.tool_bar_function_tab_widget;
    sweeper_tool_tab_widget = build::make<QTabWidget>(pane, QStringLiteral("sweeper_tool_tab_widget"));
    // With the bar hidden there are no tabs to click: a page is brought up by setting the current
    // index. The empty titles given to addTab() are therefore not seen.
    sweeper_tool_tab_widget->tabBar()->hide();
    pane->layout()->addWidget(sweeper_tool_tab_widget);

    // Reused for the next scrolled page. Each page_rows keeps its own copy of the pointer, so the
    // later change does not move an earlier cursor to another page.
    QWidget *rows_widget = nullptr;
    QWidget *page = scrolled_page("sweeper_configure_parameters_tab", rows_widget);
    page_rows configure(rows_widget);
    configure.section("sweeper_basic_label", "Basic");
    sweeper_parameters_combox =
        configure.wide_row<QComboBox>("sweeper_parameters_label", "Sweep Paremeters", "sweeper_parameters_combox");
    sweeper_step_type_combox =
        configure.combo_row("sweeper_step_type_label", "Sweep Type", "sweeper_step_type_combox", {"Linear", "Log"});
    sweeper_start_value_edit = configure.row<QLineEdit>("sweeper_start_label", "Start", "sweeper_start_value_edit");
    sweeper_start_value_edit->setText(QStringLiteral("1.000 Hz"));
    sweeper_stop_value_edit = configure.row<QLineEdit>("sweeper_stop_label", "Stop", "sweeper_stop_value_edit");
    sweeper_stop_value_edit->setText(QStringLiteral("20.000 Hz"));
    sweeper_step_value_edit = configure.row<QLineEdit>("sweeper_step_label", "Step", "sweeper_step_value_edit");
    sweeper_step_value_edit->setText(QStringLiteral("1.000 Hz"));
    sweeper_step_time_value_edit =
        configure.row<QLineEdit>("sweeper_step_time_label", "Step Time", "sweeper_step_time_value_edit");
    sweeper_step_time_value_edit->setText(QStringLiteral("1.000 s"));
    configure.section("sweeper_sweep_label", "Sweep");
    // The three mode buttons share one row, so y is read once. At 60 px wide and 75 px apart they
    // leave gaps of 15 px, and the last ends at 12 + 150 + 60 = 222, the right edge of the
    // controls.
    const int mode_y = configure.next_y();
    sweeper_singal_button = mode_button(configure, "sweeper_singal_button", "Single", left_x, mode_y, false);
    sweeper_loop_button = mode_button(configure, "sweeper_loop_button", "Loop", left_x + 75, mode_y, false);
    sweeper_stop_button = mode_button(configure, "sweeper_stop_button", "Stop", left_x + 150, mode_y, true);
    // The buttons did not move y; without this step the Quick Preset caption would lie on top of
    // them.
    configure.skip(row_pitch);
    sweeper_quick_preset_combox =
        configure.wide_row<QComboBox>("sweeper_quick_preset_label", "Quick Preset", "sweeper_quick_preset_combox");
    // A preset is known by its place in this list, from 0 for "Amp-Freq Response" to 6 for "Phase
    // Noise Spectrum", so a new one put in the middle shifts the indexes after it.
    for (const char *item : {"Amp-Freq Response", "Phase-Freq Response", "Freq Response Analyzer", "Output Amp Scan",
                             "Output Offset Scan", "Voltage Noise Spectrum", "Phase Noise Spectrum"})
        sweeper_quick_preset_combox->addItem(QString::fromLatin1(item));
    configure.section("sweeper_response_label", "Response");
    sweeper_dependent_var_1_combox = configure.row<QComboBox>("sweeper_dependent_var_1_label", "Dependent Var 1",
                                                              "sweeper_dependent_var_1_combox");
    sweeper_dependent_var_2_combox = configure.row<QComboBox>("sweeper_dependent_var_2_label", "Dependent Var 2",
                                                              "sweeper_dependent_var_2_combox");
    configure.section("sweeper_display_label", "Display");
    sweeper_axis_scale_combox = configure.combo_row("sweeper_axis_scale_label", "Axis Scale",
                                                    "sweeper_axis_scale_combox", {"Linear", "Log"});
    sweeper_phase_unwrap_combox = configure.combo_row("sweeper_phase_unwrap_label", "Phase Unwrap",
                                                      "sweeper_phase_unwrap_combox", {"OFF", "ON"});
    // The rows are placed by geometry, with no layout to report their height, so the scroll area
    // learns it from this minimum. It must follow the last row: here y has come to 571.
    rows_widget->setMinimumHeight(configure.next_y());
    sweeper_tool_tab_widget->addTab(page, QString());

    page = scrolled_page("sweeper_advanced_tab", rows_widget);
    page_rows advanced(rows_widget);
    advanced.section("sweeper_demodulator_label", "Demodulator");
    bw_mode_combox = advanced.combo_row("bw_mode_label", "BW Mode", "bw_mode_combox", {"Manual", "Auto"});
    time_constant_value_edit = advanced.row<QLineEdit>("time_constant_label", "Time Constant", "time_constant_value_edit");
    time_constant_value_edit->setText(QStringLiteral("1.0000 s"));
    // Index i stands for 6 * (i + 1) dB/oct: index 0 is 6 and index 3 is 24.
    filter_combox = advanced.combo_row("filter_label", "Filter Slope", "filter_combox",
                                       {"6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct", "30 dB/oct", "36 dB/oct",
                                        "42 dB/oct", "48 dB/oct"});
    sync_filter_combobox = advanced.combo_row("sync_filter_label", "Sync Filter", "sync_filter_combobox", {"OFF", "ON"});
    // One section and four rows: 5 + 5 * 32 = 165.
    rows_widget->setMinimumHeight(advanced.next_y());
    sweeper_tool_tab_widget->addTab(page, QString());

    // This page and the Save page are short and get no scroll area, so their widgets go straight
    // on the page.
    page = build::make<QWidget>(nullptr, QStringLiteral("sweeper_history_tab"));
    page_rows history(page);
    history.section("history_label_tab", "History");
    history.caption("history_label", "History:", QRect(left_x, history.next_y(), wide_width, 20));
    history_list_view = build::make<QListView>(page, QStringLiteral("history_list_view"),
                                               QRect(left_x, history.next_y() + 25, wide_width, 150));
    history_list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list starts at 37 + 25 = 62 and ends at 212; the buttons at 222 leave 10 px below it. A
    // change to the list's height has to be carried over to the 185.
    const int buttons_y = history.next_y() + 185;
    history_clear_button = history.button("history_clear_button", "Clear", QRect(left_x, buttons_y, half_width, row_height));
    history_clear_all_button =
        history.button("history_clear_all_button", "Clear All", QRect(right_half_x, buttons_y, half_width, row_height));
    sweeper_tool_tab_widget->addTab(page, QString());

    page = build::make<QWidget>(nullptr, QStringLiteral("sweeper_save_tab"));
    page_rows save(page);
    save.section("save_label_tab", " Save");
    // The colon here is the full-width U+FF1A, which Latin-1 lacks; it survives because caption()
    // reads UTF-8.
    save.caption("save_path_label", "Save Path\uff1a", QRect(left_x, save.next_y(), wide_width, 20));
    save_save_path_edit = build::make<QTextEdit>(page, QStringLiteral("save_save_path_edit"),
                                                 QRect(left_x, save.next_y() + 25, wide_width, 80));
    // This stops typing only; code can still set the text.
    save_save_path_edit->setReadOnly(true);
    save_save_file_button =
        save.button("save_save_file_button", "Save Data", QRect(left_x, save.next_y() + 115, wide_width, row_height));
    sweeper_tool_tab_widget->addTab(page, QString());
    sweeper_tool_tab_widget->setCurrentIndex(0);
}
