// One running tick of the plotter window with 8 graphs that each hold an hour
// of points: 360,000 drawn points (one per 10 ms of instrument time) and
// 360,000 buffered records for the export (records at 100 Sa/s, span "1 h").
// A tick takes 100 ms of records (10 per graph): the thinning and the export
// buffers' append and trim in the tick, then the queued slots as the event
// loop runs them (each graph's append, span trim and re-plot with the newest
// point at 0, one axis fit, the chart's replot into its buffer, markers,
// overload label); the second figure also lets the chart widget paint.
// drawn_points counts the points the graphs' series hold, graph_points what
// the graphs hand the chart (each pixel column's extremes of a long history). An
// idle tick (no records) re-plots nothing. The second group runs the same at
// 1 kSa/s (100 records per tick), where the export buffers sit at their
// clamp of 2,097,152 points. Beside them a bare copy of the 8 graphs' points.
// Records are handed in before each tick, outside the timing, as the display
// app hands them in between ticks. The widget's paint is on the offscreen
// platform, without a screen's compositing. A variant draws antialiased lines.
// Run with QT_QPA_PLATFORM=offscreen.

#include "tools/plotter/plotter_hs_manager.h"
#include "tools/plotter/plotter_series_buffer.h"

#include "bench/plotter_bench_records.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/sys_config_types.h"
#include "toolkit/chart_series.h"
#include "toolkit/qcustomplot_header.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr double dds_clock_hz = plotter_bench_dds_clock_hz;
constexpr double xy_clock_hz = plotter_bench_xy_clock_hz;
constexpr int graphs = 8;
constexpr int hour_of_points = 360000; // 3600 s at one point per 10 ms
const QStringList signal_names = {"R Demod1", "X Demod1", "Y Demod1", "Theta Demod1",
                                  "R Demod2", "X Demod2", "Osc1 Freq", "Osc2 Freq"};

// The window built, docked and shown with its 8 graphs, each filled with an
// hour of points at the record rate.
struct docked_plotter {
    double rate_hz;
    QTabWidget tabs;
    plotter_hs_manager *window = new plotter_hs_manager(nullptr);
    quint64 spacing = 0; // ticks between records
    quint64 next_tick = 1000;
    int per_tick = 0;

    explicit docked_plotter(double rate_hz)
        : rate_hz(rate_hz)
    {
        report_rate();
        spacing = quint64(dds_clock_hz / rate_hz);
        per_tick = int(rate_hz / 10);
        window->interface_rebuild_slot(QString());
        auto *offered = window->findChild<QComboBox *>(QStringLiteral("chart_wave_class_combobox"));
        for (int g = 1; g < graphs; ++g) {
            offered->setCurrentIndex(g);
            window->findChild<QPushButton *>(QStringLiteral("add_signal_button"))->click();
        }
        auto *spans = window->findChild<QComboBox *>(QStringLiteral("chart_wave_sample_length_combobox"));
        spans->setCurrentIndex(spans->findText(QStringLiteral("1 h")));
        tabs.addTab(window, QStringLiteral("Plotter"));
        tabs.resize(1600, 500);
        tabs.show();
        QApplication::processEvents();
        // An hour of records in ticks of at most 200,000 records.
        const quint64 hour_of_records = quint64(3600 * rate_hz);
        for (quint64 done = 0; done < hour_of_records;) {
            const int count = int(std::min<quint64>(200000, hour_of_records - done));
            feed(count);
            done += quint64(count);
        }
    }
    // The record rate is the process-wide store's: each plotter puts its own
    // back before it runs.
    void report_rate() const
    {
        device_state_store store;
        int32_t divider = int32_t(xy_clock_hz / rate_hz);
        store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    }
    void feed(int count)
    {
        window->sample_data_append(plotter_bench_records(next_tick, count, spacing));
        next_tick += quint64(count) * spacing;
        tick(false);
    }
    void tick(bool paint)
    {
        window->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
        if (paint)
            QCoreApplication::processEvents();
    }
    qint64 drawn_points() const
    {
        qint64 points = 0;
        for (const chart_series *series : window->context()->series)
            points += series->keys.size();
        return points;
    }
    // What the graphs hold for the chart to draw.
    qint64 graph_points() const
    {
        qint64 points = 0;
        for (const QCPGraph *graph : window->context()->graphs)
            points += graph->dataCount();
        return points;
    }
    qint64 buffered_points() const
    {
        qint64 points = 0;
        for (const auto &buffer : window->export_buffers())
            points += buffer->keys.size();
        return points;
    }
};

void report(benchmark::State &state, const docked_plotter &plotter, const char *what)
{
    state.counters["drawn_points"] = double(plotter.drawn_points());
    state.counters["graph_points"] = double(plotter.graph_points());
    state.counters["buffered_points"] = double(plotter.buffered_points());
    state.counters["records_per_tick"] = plotter.per_tick;
    state.SetLabel(what);
}

// Filled once per record rate and kept, since the benchmark library calls
// each benchmark several times while it sizes the runs; they go before the
// application object.
std::map<int, std::unique_ptr<docked_plotter>> plotters;

docked_plotter &plotter_at(int rate_hz)
{
    std::unique_ptr<docked_plotter> &made = plotters[rate_hz];
    if (!made)
        made = std::make_unique<docked_plotter>(double(rate_hz));
    made->report_rate();
    return *made;
}

// Arg 0: records per second; arg 1: 1 to let the widget paint.
void tick(benchmark::State &state)
{
    const bool paint = state.range(1) != 0;
    docked_plotter &plotter = plotter_at(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        plotter.window->sample_data_append(plotter_bench_records(plotter.next_tick, plotter.per_tick, plotter.spacing));
        plotter.next_tick += quint64(plotter.per_tick) * plotter.spacing;
        state.ResumeTiming();
        plotter.tick(paint);
    }
    report(state, plotter, paint ? "and the widget's paint" : "queued slots and replot");
}

// The same with antialiased lines, which the plotter's chart leaves off.
void tick_antialiased(benchmark::State &state)
{
    docked_plotter &plotter = plotter_at(100);
    auto *chart = plotter.window->findChild<QCustomPlot *>(QStringLiteral("chart"));
    const QCP::AntialiasedElements kept = chart->notAntialiasedElements();
    chart->setNotAntialiasedElements(QCP::aeNone);
    chart->setAntialiasedElements(QCP::aePlottables);
    for (auto _ : state) {
        state.PauseTiming();
        plotter.window->sample_data_append(plotter_bench_records(plotter.next_tick, plotter.per_tick, plotter.spacing));
        plotter.next_tick += quint64(plotter.per_tick) * plotter.spacing;
        state.ResumeTiming();
        plotter.tick(false);
    }
    chart->setNotAntialiasedElements(kept);
    report(state, plotter, "antialiased lines");
}

// No records: nothing is thinned, drawn or fitted; markers and label only.
void idle_tick(benchmark::State &state)
{
    docked_plotter &plotter = plotter_at(100);
    for (auto _ : state)
        plotter.tick(true);
    report(state, plotter, "no records");
}

// Copying the 8 graphs' drawn points once: the least a full re-plot costs.
void bare_copy(benchmark::State &state)
{
    const QVector<double> source(2 * graphs * hour_of_points, 0.25);
    QVector<double> copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.constData(), size_t(source.size()) * sizeof(double));
        benchmark::ClobberMemory();
    }
    state.SetLabel("8 x 360,000 (key, value) pairs");
}

BENCHMARK(tick)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(5);
BENCHMARK(tick_antialiased)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(5);
BENCHMARK(idle_tick)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(bare_copy)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    describe_plotter_instrument(2, signal_names);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plotters.clear();
    return 0;
}
