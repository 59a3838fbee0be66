#pragma once

#include "toolkit/chart_context.h"
#include "toolkit/chart_markers.h"

#include <QStringList>

class QCPGraph;
class QMouseEvent;
class analyser_window_form;

// The chart handling of a window whose chart holds several graphs with one
// selected (the plotter and the sweeper): the zoom mode and the log axes
// apply to the selected graph, and the trace and peak markers follow it.
// The window keeps its chart context and owns one of these, made with the
// context; its slots call in here.
class analyser_graph_chart
{
public:
    analyser_graph_chart(analyser_window_form &form, chart_context &chart);

    // Once graph 0 is there: the markers are made on it, hidden.
    void markers_create();

    // Null while no graph is selected.
    QCPGraph *selected() const;
    bool trace_on() const { return trace_marker_on; }
    bool peaks_on() const { return peak_markers_on; }

    // A new graph, shown, in the next free colours; not yet in the context.
    QCPGraph *graph_add(const QStringList &units) const;
    // The graph joins the context without a value axis of its own, selected.
    void graph_append(QCPGraph *graph);
    // The graph becomes the selected one and takes the current zoom mode.
    void graph_select(QCPGraph *graph);

    // Without a selected graph nothing changes.
    void apply_zoom_mode(int mode);
    void toggle_key_log();
    void toggle_value_log();

    // A marker goes on only with a selected graph and is bound to it; the
    // button shows the state.
    void toggle_trace();
    void toggle_peaks();
    // The trace marker takes the key under the mouse.
    void trace_follow_mouse(const QMouseEvent *event);
    // Every tick: the trace marker back to its key, the peak markers updated.
    void markers_flush();
    // The shown markers are bound to the graph.
    void markers_follow(QCPGraph *graph);
    // A marker keeps a plain pointer to its graph: it lets go of a graph
    // that is about to be destroyed.
    void markers_release(const QCPGraph *graph);
    // Through the buttons, as a user would switch them off.
    void markers_off();

private:
    analyser_window_form &form;
    chart_context &chart;
    bool trace_marker_on = false;
    double trace_key = 0.0;
    point_marker trace_marker;
    bool peak_markers_on = false;
    peak_markers peaks;
};
