#include "tools/sweeper/sweep_run_chart.h"

#include "tools/analyser/analyser_graph_chart.h"
#include "tools/analyser/analyser_window_form.h"
#include "tools/sweeper/sweep_history.h"
#include "tools/sweeper/sweep_ui_manager.h"

#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"

namespace {

using chart_tools = lock_in_chart_tools;

constexpr int hz_per_volt_units = 5;
constexpr int value_fit_mode = 2;

QString value_unit(const QCPGraph *graph)
{
    const auto *axis = qobject_cast<const lock_in_axis *>(graph->valueAxis());
    return axis ? axis->unit() : QString();
}

} // namespace

// Graph 0 in Hz and V, no run yet.
sweep_run_chart::sweep_run_chart(analyser_window_form &form, const sweep_history &runs, units_of units,
                                 class_shown display_class)
    : form(form), runs(runs), run_units(std::move(units)), display_class(std::move(display_class))
{
    QCustomPlot *chart = form.chart;
    ctx.reset(chart_tools::init_chart(chart));
    graphs = std::make_unique<analyser_graph_chart>(form, *ctx);
    QCPGraph *graph_0 = graphs->graph_add(chart_tools::axis_units(hz_per_volt_units));
    chart_tools::set_value_axis_visible(true, graph_0);
    ctx->graphs.append(graph_0);
    chart_tools::set_zoom_mode(ctx->zoom_mode, graph_0, chart, form.chart_vertical_button,
                               form.chart_horizontal_zoom_button, form.auto_button);
    ctx->current_index = -1;
    graphs->markers_create();
    connect(chart, &QCustomPlot::beforeReplot, this, &sweep_run_chart::share_value_range);
}

sweep_run_chart::~sweep_run_chart() = default;

int sweep_run_chart::shown_run() const
{
    return runs.row_of(ctx->graphs.value(ctx->current_index));
}

QCPGraph *sweep_run_chart::graph_for_run(int p)
{
    const QStringList units = run_units(p);
    QCPGraph *graph = ctx->graphs.value(0);
    if (runs.size() == 0) {
        chart_tools::set_graph_units(units, graph);
        ctx->current_index = 0;
    } else {
        graph = graphs->graph_add(units);
        graphs->graph_append(graph);
    }
    return graph;
}

void sweep_run_chart::release(QCPGraph *graph)
{
    QCustomPlot *chart = form.chart;
    if (ctx->graphs.size() > 1)
        graphs->markers_release(graph);
    const int g = int(ctx->graphs.indexOf(graph));
    if (g >= 0 && chart_tools::remove_graph(quint16(g), ctx->graphs, chart))
        ctx->current_index = chart_tools::select_graph(ctx->graphs.value(0), ctx->graphs, chart);
    else
        ctx->current_index = -1;
}

// Only what is shown changes: every answer still goes to the run that
// asked for it.
void sweep_run_chart::show_run(int row)
{
    if (!runs.has(row))
        return;
    QCPGraph *graph = runs.at(row).graph();
    ctx->current_index = chart_tools::select_graph(graph, ctx->graphs, form.chart);
    show_units();
    graphs->apply_zoom_mode(ctx->zoom_mode);
    graphs->markers_follow(graph);
    auto_range();
}

// A missing point is a gap in the curve, not a line across it.
void sweep_run_chart::redraw(const sweep_run &run)
{
    chart_tools::set_graph_data(run.keys(), run.values(display_class()), run.graph());
}

// A class or input-source change draws every run anew from its points.
void sweep_run_chart::replot()
{
    for (const sweep_run &run : runs.runs()) {
        chart_tools::set_graph_units(run_units(run.parameter()), run.graph());
        redraw(run);
    }
    show_units();
    auto_range();
}

void sweep_run_chart::show_units()
{
    const int row = shown_run();
    if (row < 0)
        return;
    const sweep_run &shown = runs.at(row);
    const QString unit = sweep_ui_manager::swept_unit(shown.parameter());
    for (const sweep_run &run : runs.runs())
        chart_tools::set_item_visible(sweep_ui_manager::swept_unit(run.parameter()) == unit, run.graph());
    chart_tools::set_graph_units(run_units(shown.parameter()), shown.graph());
}

// The graphs drawn with the graph shown and in its value unit, itself
// included: the runs read on the one value axis shown.
QVector<QCPGraph *> sweep_run_chart::drawn_with_shown() const
{
    const QCPGraph *current = ctx->graphs.value(ctx->current_index);
    QVector<QCPGraph *> drawn;
    if (!current)
        return drawn;
    for (QCPGraph *graph : qAsConst(ctx->graphs)) {
        if (graph && graph->visible() && value_unit(graph) == value_unit(current))
            drawn.append(graph);
    }
    return drawn;
}

// Each run's axis is fitted to its own points; the axis shown then spans
// the fits of every run drawn with it, also while its own run has none.
void sweep_run_chart::auto_range()
{
    chart_tools::auto_range(ctx.get());
    const QCPGraph *current = ctx->graphs.value(ctx->current_index);
    if (!current || (ctx->zoom_mode != value_fit_mode && ctx->zoom_mode != auto_range_mode))
        return;
    QCPRange span;
    bool any = false;
    for (const QCPGraph *graph : drawn_with_shown()) {
        if (graph->data()->isEmpty())
            continue;
        if (any)
            span.expand(graph->valueAxis()->range());
        else
            span = graph->valueAxis()->range();
        any = true;
    }
    if (any)
        current->valueAxis()->setRange(span);
}

// Before every replot the runs drawn with the one shown take the range of
// its axis, so that every curve reads true on it, zoomed by hand or fitted.
void sweep_run_chart::share_value_range()
{
    const QCPGraph *current = ctx->graphs.value(ctx->current_index);
    if (!current)
        return;
    for (QCPGraph *graph : drawn_with_shown())
        graph->valueAxis()->setRange(current->valueAxis()->range());
}
