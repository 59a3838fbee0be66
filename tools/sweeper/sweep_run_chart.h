#pragma once

#include "toolkit/chart_context.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QCPGraph;
class analyser_graph_chart;
class sweep_history;
class sweep_run;
struct analyser_window_form;

// The sweeper's chart of its runs. Each run is drawn in the graph its
// record names. The graphs share the key axis, which shows only the runs in
// the unit of the run shown (Hz or V), and every curve and value axis is in
// the one display class shown. With no run left, graph 0 stays, empty, and
// the next run takes it.
class sweep_run_chart : public QObject
{
    Q_OBJECT

public:
    static constexpr int auto_range_mode = 3;

    // The axis units of a run of swept parameter p in the class shown.
    using units_of = std::function<QStringList(int p)>;
    // The display class shown.
    using class_shown = std::function<QString()>;

    sweep_run_chart(analyser_window_form &form, const sweep_history &runs, units_of units, class_shown display_class);
    ~sweep_run_chart() override;

    chart_context *context() const { return ctx.get(); }
    // Zoom, log axes and markers of the chart.
    analyser_graph_chart &tools() const { return *graphs; }
    // The row of the run shown, or -1.
    int shown_run() const;

    // The graph a new run of parameter p is drawn in, shown.
    QCPGraph *graph_for_run(int p);
    // The graph of a run about to be removed goes (the last one is only
    // emptied, and no run is shown); else the first graph is shown.
    void release(QCPGraph *graph);
    // The run in `row` is shown.
    void show_run(int row);
    void redraw(const sweep_run &run);
    // Every run drawn anew, in the class and the units shown.
    void replot();
    // The key axis and the runs drawn on it follow the run shown.
    void show_units();
    void auto_range();

private:
    QVector<QCPGraph *> drawn_with_shown() const;
    void share_value_range();

    analyser_window_form &form;
    const sweep_history &runs;
    units_of run_units;
    class_shown display_class;
    std::unique_ptr<chart_context> ctx;
    // Declared after the context it refers to.
    std::unique_ptr<analyser_graph_chart> graphs;
};
