/*
 * Applies zoom, log axes and markers to whichever graph the shared context names as selected. The
 * window owns the context, and the methods read and write its graph list, current index, zoom mode
 * and log flags directly. A new graph passes through graph_add() and then graph_append(), which
 * also selects it. The markers must be created before they are toggled; after that the toggles
 * bind them to a graph, the mouse sets the trace key, and the tick's flush moves them on fresh
 * data.
 */
#include "tools/analyser/analyser_graph_chart.h"

#include "tools/analyser/analyser_window_form.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QMouseEvent>
#include <QPushButton>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

} // namespace

analyser_graph_chart::analyser_graph_chart(analyser_window_form &form, chart_context &chart)
    : form(form), chart(chart)
{
}

void analyser_graph_chart::markers_create()
{
    QCPGraph *graph_0 = chart.graphs.value(0);
    trace_marker = chart_tools::create_point_marker(graph_0, form.chart);
    chart_tools::show_point_marker(false, trace_marker, form.chart);
    peaks = chart_tools::create_peak_markers(graph_0, form.chart);
    chart_tools::show_peak_markers(false, peaks, form.chart);
}

// A negative index means no selection; an index past the end also gives null, through value(). The
// methods that act on the selected graph therefore need only a null check.
QCPGraph *analyser_graph_chart::selected() const
{
    return chart.current_index >= 0 ? chart.graphs.value(chart.current_index) : nullptr;
}

QCPGraph *analyser_graph_chart::graph_add(const QStringList &units) const
{
    // The colours depend on the graphs in the context alone, so append one graph before adding the
    // next, or the second pick does not take the first into account.
    QCPGraph *graph = chart_tools::add_graph(1, chart_tools::pick_graph_colors(chart.graphs), units, form.chart);
    chart_tools::set_item_visible(true, graph);
    return graph;
}

void analyser_graph_chart::graph_append(QCPGraph *graph)
{
    chart_tools::set_value_axis_visible(false, graph);
    chart.graphs.append(graph);
    // The graph is in the list by now, so the index stored here can refer to it. The zoom mode is
    // not applied to it here; graph_select() does that.
    chart.current_index = chart_tools::select_graph(graph, chart.graphs, form.chart);
}

void analyser_graph_chart::graph_select(QCPGraph *graph)
{
    chart.current_index = chart_tools::select_graph(graph, chart.graphs, form.chart);
    chart_tools::set_zoom_mode(chart.zoom_mode, graph, form.chart, form.chart_vertical_button,
                               form.chart_horizontal_zoom_button, form.auto_button);
}

void analyser_graph_chart::apply_zoom_mode(int mode)
{
    QCPGraph *graph = selected();
    // Leaves before the mode is stored, so the context and the buttons keep showing the former
    // mode.
    if (!graph)
        return;
    chart.zoom_mode = mode;
    chart_tools::set_zoom_mode(mode, graph, form.chart, form.chart_vertical_button, form.chart_horizontal_zoom_button,
                               form.auto_button);
}

void analyser_graph_chart::toggle_key_log()
{
    chart.key_log = !chart.key_log;
    chart_tools::set_log_axes(chart.key_log, chart.value_log, form.chart_xaxis_log_display_button,
                              form.chart_yaxis_log_display_button, form.chart);
}

void analyser_graph_chart::toggle_value_log()
{
    chart.value_log = !chart.value_log;
    chart_tools::set_log_axes(chart.key_log, chart.value_log, form.chart_xaxis_log_display_button,
                              form.chart_yaxis_log_display_button, form.chart);
}

void analyser_graph_chart::toggle_trace()
{
    QCPGraph *graph = selected();
    // Off whenever no graph is selected, whatever the state was: a marker that is on goes off, and
    // one that is off stays off.
    trace_marker_on = graph && !trace_marker_on;
    if (graph)
        chart_tools::set_point_marker_graph(graph, trace_marker);
    chart_tools::show_point_marker(trace_marker_on, trace_marker, form.chart);
    // The button is set from the flag and not left as the click put it, because a click without a
    // selected graph turns nothing on.
    tools::set_checked_quiet(trace_marker_on, form.chart_trace_cursor_display_button);
}

void analyser_graph_chart::toggle_peaks()
{
    QCPGraph *graph = selected();
    // The same rule as for the trace marker: without a selected graph the result is off.
    peak_markers_on = graph && !peak_markers_on;
    if (graph)
        chart_tools::set_peak_markers_graph(graph, peaks);
    chart_tools::show_peak_markers(peak_markers_on, peaks, form.chart);
    tools::set_checked_quiet(peak_markers_on, form.chart_limit_cursor_display_button);
}

void analyser_graph_chart::trace_follow_mouse(const QMouseEvent *event)
{
    QCPGraph *graph = selected();
    if (!event || !graph || !trace_marker_on)
        return;
    // The selected graph's own key axis converts the pixel, and the key is kept for
    // markers_flush() to use again on later data.
    trace_key = graph->keyAxis()->pixelToCoord(event->pos().x());
    chart_tools::move_point_marker(trace_key, trace_marker, graph, form.chart);
}

void analyser_graph_chart::markers_flush()
{
    QCPGraph *graph = selected();
    if (!graph)
        return;
    if (trace_marker_on)
        chart_tools::move_point_marker(trace_key, trace_marker, graph, form.chart);
    if (peak_markers_on)
        chart_tools::update_peak_markers(graph, peaks, form.chart);
}

// A hidden marker stays on its former graph; the toggle binds it to the selected one before it is
// shown again.
void analyser_graph_chart::markers_follow(QCPGraph *graph)
{
    if (trace_marker_on)
        chart_tools::set_point_marker_graph(graph, trace_marker);
    if (peak_markers_on)
        chart_tools::set_peak_markers_graph(graph, peaks);
}

void analyser_graph_chart::markers_release(const QCPGraph *graph)
{
    if (!graph)
        return;
    // The tracer's graph is compared, not the on flag, because a hidden marker holds its pointer
    // too and would be left dangling.
    if (trace_marker.tracer && trace_marker.tracer->graph() == graph)
        chart_tools::set_point_marker_graph(nullptr, trace_marker);
    // The maximum's tracer stands for the whole set, since the peak markers are bound to a graph
    // together.
    if (peaks.max_tracer && peaks.max_tracer->graph() == graph)
        chart_tools::set_peak_markers_graph(nullptr, peaks);
}

// The flags are not written here: they change when the click's slot calls the toggles. A marker
// that is already off is skipped, as a click would turn it on.
void analyser_graph_chart::markers_off()
{
    if (trace_marker_on)
        form.chart_trace_cursor_display_button->click();
    if (peak_markers_on)
        form.chart_limit_cursor_display_button->click();
}
