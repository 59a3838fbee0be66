/*
 * Keeps a copy of each graph's points in a dynamic property of the graph and recomputes the shown
 * data from that copy. Every public call reaches the chart's graphs through for_each_graph; the
 * backup call fills the property, while offsetting and scaling read it through rebuild_from_backup
 * with their own value function. A backup therefore has to be taken first.
 */
#include "toolkit/lock_in_graph_backup.h"

#include "toolkit/qcustomplot_header.h"

#include <QPolygonF>

#include <functional>

namespace {

// The backup lives on the graph itself, as QCPGraph has no field for it.
const char *const backup_property = "data_backup";

void for_each_graph(QCPGraph *graph, const std::function<void(QCPGraph *)> &step)
{
    if (!graph || !graph->parentPlot())
        return;
    QCustomPlot *chart = graph->parentPlot();
    for (int i = 0; i < chart->graphCount(); ++i) {
        QCPGraph *g = chart->graph(i);
        if (!g->selected() && !g->data()->isEmpty())
            step(g);
    }
}

void rebuild_from_backup(QCPGraph *graph, const std::function<double(double)> &value_of, bool keep_as_backup)
{
    // A graph without a backup yields an empty polygon here, and setData then leaves it without
    // points.
    const QPolygonF backup = graph->property(backup_property).value<QPolygonF>();
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(backup.size());
    values.reserve(backup.size());
    QPolygonF changed;
    for (const QPointF &point : backup) {
        keys.append(point.x());
        values.append(value_of(point.y()));
        if (keep_as_backup)
            changed.append(QPointF(point.x(), values.last()));
    }
    graph->setData(keys, values, true);
    if (keep_as_backup)
        graph->setProperty(backup_property, QVariant::fromValue(changed));
}

} // namespace

void lock_in_graph_backup::backupAllGraphData(QCPGraph *graph)
{
    for_each_graph(graph, [](QCPGraph *g) {
        QPolygonF backup;
        backup.reserve(g->data()->size());
        for (const QCPGraphData &point : *g->data())
            backup.append(QPointF(point.key, point.value));
        g->setProperty(backup_property, QVariant::fromValue(backup));
    });
}

void lock_in_graph_backup::offsetAllGraphValues(QCPGraph *graph, double x)
{
    for_each_graph(graph, [x](QCPGraph *g) { rebuild_from_backup(g, [x](double v) { return v + x; }, false); });
}

void lock_in_graph_backup::scaleAllGraphValues(QCPGraph *graph, double x)
{
    // With a backup value of 2, scaling by 3 stores 6, and a following offset of 1 shows 7.
    for_each_graph(graph, [x](QCPGraph *g) { rebuild_from_backup(g, [x](double v) { return v * x; }, true); });
}
