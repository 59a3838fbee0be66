// Replot cost of one chart window with 8 graphs of 360,000 points each (an
// hour of a 100 Hz demodulator stream per graph), built by the chart helper
// and drawn with the library's adaptive sampling (the helper's setting, /1/0)
// and without it (/0/0); /1/1 draws as the plotter, the window that holds
// such hours, sets its chart up (aliased lines). Run with
// QT_QPA_PLATFORM=offscreen.

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using tools = lock_in_chart_tools;

constexpr int graph_count = 8;
constexpr int points_per_graph = 360000;
constexpr double rate_hz = 100.0;

// A strip chart as the plotter builds it, its series filled with an hour of
// noisy slow sine waves and plotted back from "now".
struct strip_chart {
    lock_in_custom_plot chart;
    std::unique_ptr<chart_context> context{tools::init_chart(&chart)};

    // `as_plotter` draws as the plotter window sets its chart up: aliased
    // graph lines, each segment drawn on its own.
    explicit strip_chart(bool adaptive_sampling, bool as_plotter = false)
    {
        chart.resize(1200, 600);
        if (as_plotter) {
            chart.setPlottingHint(QCP::phFastPolylines, true);
            chart.setNotAntialiasedElements(QCP::aePlottables);
        }
        std::mt19937 random(12);
        std::normal_distribution<double> noise(0.0, 0.02);
        for (int g = 0; g < graph_count; ++g) {
            QCPGraph *graph =
                tools::add_graph(1, tools::pick_graph_colors(context->graphs), tools::axis_units(0), &chart);
            graph->setAdaptiveSampling(adaptive_sampling);
            context->graphs.append(graph);
            context->series.append(tools::new_series(0.01, false));
            QVector<double> keys(points_per_graph);
            QVector<double> values(points_per_graph);
            for (int i = 0; i < points_per_graph; ++i) {
                keys[i] = i / rate_hz;
                values[i] = (g + 1) * 0.1 * std::sin(2 * M_PI * 0.01 * (g + 1) * keys[i]) + noise(random);
            }
            tools::append_points_in_span({keys, values}, 3600.0, context->series.last());
            tools::plot_series_relative(g, context.get());
        }
        tools::select_graph(context->graphs.first(), context->graphs, &chart);
        tools::auto_range(context.get());
        chart.show();
        chart.replot(QCustomPlot::rpImmediateRefresh);
    }
    ~strip_chart()
    {
        for (chart_series *series : qAsConst(context->series))
            tools::delete_series(series);
    }
};

void replot(benchmark::State &state)
{
    strip_chart strip(state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state)
        strip.chart.replot(QCustomPlot::rpImmediateRefresh);
    state.SetLabel(QString::fromLatin1("%1%2")
                       .arg(state.range(0) ? "adaptive sampling" : "adaptive sampling off")
                       .arg(state.range(1) ? ", as the plotter draws (aliased)" : "")
                       .toStdString());
}

// One plotter tick of a full strip chart: every graph gets the 10 points of
// its 100 ms tick (the oldest 10 leave the hour), is re-plotted from its
// series, then auto range and replot.
void plotter_tick(benchmark::State &state)
{
    strip_chart strip(state.range(0) != 0);
    constexpr int new_points = int(rate_hz / 10);
    double now = (points_per_graph - 1) / rate_hz;
    QVector<double> keys(new_points);
    QVector<double> values(new_points);
    for (auto _ : state) {
        for (int g = 0; g < graph_count; ++g) {
            for (int i = 0; i < new_points; ++i) {
                keys[i] = now + (i + 1) / rate_hz;
                values[i] = (g + 1) * 0.1 * std::sin(2 * M_PI * 0.01 * (g + 1) * keys[i]);
            }
            tools::append_points_in_span({keys, values}, 3600.0, strip.context->series[g]);
            tools::plot_series_relative(g, strip.context.get());
        }
        now += new_points / rate_hz;
        tools::auto_range(strip.context.get());
        strip.chart.replot(QCustomPlot::rpImmediateRefresh);
    }
    state.SetLabel(state.range(0) ? "adaptive sampling" : "adaptive sampling off");
}

BENCHMARK(replot)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(plotter_tick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
