/*
 * Turns mouse signals, button clicks and the window's calls into changes of one shared chart
 * context, then re-reads the cursors and lets the window rewrite its read-out through the hooks.
 * Construction makes the graph first, then the cursors and markers that need it, and connects the
 * signals last. The trace key and the marker flags outlive a drawing: mouse and buttons set them,
 * and the tick's flush slot applies them to the new data. Two counters tie clearing to queued
 * drawings, so a drawing must be counted once when sent and asked about once when it arrives.
 */
#include "tools/analyser/analyser_chart_interaction.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"
#include "tools/analyser/analyser_window_form.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

using chart_tools = lock_in_chart_tools;

constexpr int wheel_settle_ms = 100;
constexpr int auto_mode = 3;
constexpr int readout_rows = 4;
constexpr double series_step = 0.01;

// The text goes into the markup as it is, so a "<" or "&" in it would be read as HTML. It is
// decoded as UTF-8 because the tips below are not Latin-1.
QString tool_tip(const char *text)
{
    return QStringLiteral("<html><head/><body style=\"background-color:white;\"><p><span style=\"font-weight:600; "
                          "font-family:'Microsoft New Tai Lue';\">%1</span></p></body></html>")
        .arg(QString::fromUtf8(text));
}

} // namespace

// The side menu's callback reads the member through this->, because the parameter of the same name
// has been moved from. The hooks are declared before the side menu in the class, so they are
// already filled when the menu is built.
analyser_chart_interaction::analyser_chart_interaction(analyser_window_form &form, const QStringList &graph_units,
                                                       hooks window_hooks)
    : form(form),
      window_hooks(std::move(window_hooks)),
      side_menu(form, [this](int page) { this->window_hooks.show_panel_page(page); })
{
    // Has to come first: the chart context is null until this call, and graph() below reads graph
    // 0 from it to make the markers.
    build_graph(graph_units);

    wheel_timer.setInterval(wheel_settle_ms);
    connect(&wheel_timer, &QTimer::timeout, this, &analyser_chart_interaction::wheel_settled);
    QWidget *window = form.chart->parentWidget();
    chart_tools::create_cursors(cursor_set, form.chart, window);
    chart_tools::create_cursor_readout(readout_panel, readout_rows, readout_rows, window);

    trace_marker = chart_tools::create_point_marker(graph(), form.chart);
    chart_tools::show_point_marker(false, trace_marker, form.chart);
    peaks = chart_tools::create_peak_markers(graph(), form.chart);
    chart_tools::show_peak_markers(false, peaks, form.chart);
    connect_form();
}

analyser_chart_interaction::~analyser_chart_interaction()
{
    // The context holds its series as plain pointers, so they are deleted here, while the context
    // still exists; the unique_ptr member goes only after this body.
    for (chart_series *series : qAsConst(chart->series))
        chart_tools::delete_series(series);
}

// Null when the context holds no graph, since value() returns a default for a missing index.
QCPGraph *analyser_chart_interaction::graph() const
{
    return chart->graphs.value(0);
}

QLabel *analyser_chart_interaction::gathering_label() const
{
    return form.chart_gathering_label;
}

int analyser_chart_interaction::zoom_mode() const
{
    return chart->zoom_mode;
}

// In the other modes drawing new data leaves the axes alone, so the cursor values still hold and
// the read-out is not rewritten.
void analyser_chart_interaction::data_drawn()
{
    if (chart->zoom_mode == auto_mode)
        cursors_follow_axes();
}

void analyser_chart_interaction::clear_drawn(double key_lower, double key_upper)
{
    QCPGraph *shown = graph();
    shown->data()->clear();
    // An empty or reversed span, such as 0 to 0, leaves the key axis as it was.
    if (key_lower < key_upper)
        shown->keyAxis()->setRange(key_lower, key_upper);
    form.chart->replot();
    cursors_follow_axes();
    // Marks what is still under way as outdated. With 3 drawings queued this becomes 3; if 2 more
    // are sent afterwards, the next three calls of drawing_current() return false and the two
    // after them true.
    stale_drawings = drawings_queued;
}

// Queued events run in the order they were posted, so the first drawings
// to come are the stale ones.
bool analyser_chart_interaction::drawing_current()
{
    // Lowered for stale and current drawings alike, so that a later clear counts only those still
    // under way.
    if (drawings_queued > 0)
        --drawings_queued;
    if (stale_drawings == 0)
        return true;
    --stale_drawings;
    return false;
}

// The cursors keep their pixel places and take new values from the moved axes. The values must be
// updated before the hook runs, because the read-out is written from them.
void analyser_chart_interaction::cursors_follow_axes()
{
    chart_tools::update_cursor_values(cursor_set, form.chart);
    window_hooks.write_readout();
}

void analyser_chart_interaction::show_cursor_type(int type)
{
    chart_tools::set_cursor_mode(type, cursor_set, readout_panel);
    window_hooks.write_readout();
}

void analyser_chart_interaction::select_page(int page)
{
    side_menu.select_page(page);
}

bool analyser_chart_interaction::filter_event(QObject *watched, QEvent *event)
{
    if (!watched || !event)
        return false;
    // Events of the two handles end here, and only the side menu decides whether they are
    // consumed.
    if (watched == side_menu.menu_handle() || watched == side_menu.edge_handle())
        return side_menu.filter_event(watched, event);
    // A cursor drag rewrites the read-out but is not consumed, so the watched object still gets
    // the event. The hook is asked on each event, which lets a changed cursor line setting take
    // effect at once.
    if (chart_tools::cursor_drag_event(window_hooks.cursor_line() == 1, watched, event, form.chart, cursor_set))
        window_hooks.write_readout();
    return false;
}

void analyser_chart_interaction::window_resized()
{
    side_menu.window_resized();
}

void analyser_chart_interaction::on_chart_vertical_button_clicked()
{
    set_zoom(0);
}

void analyser_chart_interaction::on_chart_horizontal_zoom_button_clicked()
{
    set_zoom(1);
}

void analyser_chart_interaction::on_auto_button_clicked()
{
    set_zoom(auto_mode);
}

// Both flags are passed although one changed, because the call sets the two axes and their buttons
// together; the value axis keeps its state.
void analyser_chart_interaction::on_chart_xaxis_log_display_button_clicked()
{
    chart->key_log = !chart->key_log;
    chart_tools::set_log_axes(chart->key_log, chart->value_log, form.chart_xaxis_log_display_button,
                              form.chart_yaxis_log_display_button, form.chart);
}

void analyser_chart_interaction::on_chart_yaxis_log_display_button_clicked()
{
    chart->value_log = !chart->value_log;
    chart_tools::set_log_axes(chart->key_log, chart->value_log, form.chart_xaxis_log_display_button,
                              form.chart_yaxis_log_display_button, form.chart);
}

void analyser_chart_interaction::on_chart_trace_cursor_display_button_clicked()
{
    trace_marker_on = !trace_marker_on;
    chart_tools::show_point_marker(trace_marker_on, trace_marker, form.chart);
}

void analyser_chart_interaction::on_chart_limit_cursor_display_button_clicked()
{
    peak_markers_on = !peak_markers_on;
    chart_tools::show_peak_markers(peak_markers_on, peaks, form.chart);
}

// The flag tells a drag from a plain hover: without it every mouse move over the chart would
// rewrite the read-out.
void analyser_chart_interaction::chart_mouse_press_event_slot()
{
    chart->pressed = true;
}

void analyser_chart_interaction::chart_mouse_release_event_slot()
{
    chart->pressed = false;
}

void analyser_chart_interaction::chart_mouse_move_event_slot()
{
    if (chart->pressed)
        cursors_follow_axes();
}

// start() restarts a running timer, so a burst of wheel steps gives one cursor update, 100 ms
// after the last step, instead of one per step.
void analyser_chart_interaction::chart_mouse_wheel_event_slot()
{
    wheel_timer.start();
}

void analyser_chart_interaction::chart_move_event_handle_slot(QMouseEvent *event)
{
    QCPGraph *graph_0 = graph();
    if (!event || !graph_0 || !trace_marker_on)
        return;
    // Kept as an axis coordinate and not as a pixel, so the flush slot can put the marker back on
    // the same key after the data or the range has changed.
    trace_key = graph_0->keyAxis()->pixelToCoord(event->pos().x());
    chart_tools::move_point_marker(trace_key, trace_marker, graph_0, form.chart);
}

// After a resize the cursors are placed anew for the chart's new size; the size in the signal is
// not needed.
void analyser_chart_interaction::cursor_position_flush_event_slot(QSize)
{
    chart_tools::place_cursors(cursor_set, form.chart);
}

void analyser_chart_interaction::chart_tools_display_flush_slot()
{
    if (trace_marker_on)
        chart_tools::move_point_marker(trace_key, trace_marker, graph(), form.chart);
    if (peak_markers_on)
        chart_tools::update_peak_markers(graph(), peaks, form.chart);
}

void analyser_chart_interaction::chart_range_overload_display_slot(QLabel *label_text)
{
    chart_tools::set_shown(chart_tools::is_out_of_range(chart->graphs.value(chart->current_index)), label_text);
}

void analyser_chart_interaction::build_graph(const QStringList &graph_units)
{
    chart.reset(chart_tools::init_chart(form.chart));
    // The colours are picked from the graphs already in the context, so this runs before the new
    // graph is appended.
    QCPGraph *graph_0 =
        chart_tools::add_graph(1, chart_tools::pick_graph_colors(chart->graphs), graph_units, form.chart);
    chart_tools::set_item_visible(true, graph_0);
    chart_tools::set_value_axis_visible(true, graph_0);
    chart_tools::add_point(0, 0, graph_0);
    chart->graphs.append(graph_0);
    chart_tools::set_zoom_mode(chart->zoom_mode, graph_0, form.chart, form.chart_vertical_button,
                               form.chart_horizontal_zoom_button, form.auto_button);
    // Follows the append, so the list handed over already contains the graph whose index is
    // stored.
    chart->current_index = chart_tools::select_graph(graph_0, chart->graphs, form.chart);
    chart->series.append(chart_tools::new_series(series_step, true));
}

void analyser_chart_interaction::connect_form()
{
    using self = analyser_chart_interaction;
    lock_in_custom_plot *plot = form.chart;
    connect(plot, &lock_in_custom_plot::chart_window_size_send, this, &self::cursor_position_flush_event_slot);
    connect(plot, &QCustomPlot::mousePress, this, &self::chart_mouse_press_event_slot);
    connect(plot, &QCustomPlot::mouseRelease, this, &self::chart_mouse_release_event_slot);
    connect(plot, &QCustomPlot::mouseMove, this, &self::chart_mouse_move_event_slot);
    connect(plot, &QCustomPlot::mouseWheel, this, &self::chart_mouse_wheel_event_slot);
    // The second slot on mouseMove: the one above updates the cursors during a drag, this one
    // moves the trace marker with or without a pressed button.
    connect(plot, &QCustomPlot::mouseMove, this, &self::chart_move_event_handle_slot);

    connect(form.chart_vertical_button, &QPushButton::clicked, this, &self::on_chart_vertical_button_clicked);
    connect(form.chart_horizontal_zoom_button, &QPushButton::clicked, this,
            &self::on_chart_horizontal_zoom_button_clicked);
    connect(form.auto_button, &QPushButton::clicked, this, &self::on_auto_button_clicked);
    connect(form.chart_xaxis_log_display_button, &QPushButton::clicked, this,
            &self::on_chart_xaxis_log_display_button_clicked);
    connect(form.chart_yaxis_log_display_button, &QPushButton::clicked, this,
            &self::on_chart_yaxis_log_display_button_clicked);
    connect(form.chart_trace_cursor_display_button, &QPushButton::clicked, this,
            &self::on_chart_trace_cursor_display_button_clicked);
    connect(form.chart_limit_cursor_display_button, &QPushButton::clicked, this,
            &self::on_chart_limit_cursor_display_button_clicked);

    form.chart_trace_cursor_display_button->setToolTip(
        tool_tip("开启/关闭拾取点功能。开启后可以显示当前鼠标所在位置点的X和Y值。"));
    form.chart_limit_cursor_display_button->setToolTip(
        tool_tip("开启/关闭峰值显示功能。开启后会显示当前波形的最大值和最小值的坐标值。"));
    form.auto_button->setToolTip(tool_tip("自动缩放波形以适应显示区域。"));
    form.chart_vertical_button->setToolTip(tool_tip("切换至Y轴缩放模式。此时X轴保持不变，用鼠标滚轮对Y轴进行缩放。"));
    form.chart_horizontal_zoom_button->setToolTip(
        tool_tip("切换至X轴缩放模式。此时Y轴保持不变，用鼠标滚轮对X轴进行缩放。"));
}

// The mode is stored as well as applied, since data_drawn() and zoom_mode() read it later. Only
// mode 3 refits the axes at once; modes 0 and 1 leave the visible range for the wheel to change.
void analyser_chart_interaction::set_zoom(int mode)
{
    chart->zoom_mode = mode;
    chart_tools::set_zoom_mode(mode, graph(), form.chart, form.chart_vertical_button,
                               form.chart_horizontal_zoom_button, form.auto_button);
    if (mode == auto_mode)
        chart_tools::auto_range(chart.get());
}

void analyser_chart_interaction::wheel_settled()
{
    cursors_follow_axes();
    // The timer repeats by default; without the stop the read-out would be rewritten every 100 ms
    // after the first wheel step.
    wheel_timer.stop();
}
