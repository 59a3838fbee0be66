#pragma once

#include <QVector>
#include <QtGlobal>

class QCPGraph;

// The points behind one plotted graph, oldest first; keys and values always
// have the same length.
struct chart_series {
    double step = 0.01;
    QVector<double> keys;
    QVector<double> values;
    // Counts the changes of keys and values. The helpers of
    // lock_in_chart_tools that change them bump it; code that writes them
    // itself must bump it too, or the next relative plot may be skipped.
    quint64 revision = 0;
    // The graph and revision of the last relative plot: a series that has
    // not changed since is not plotted again.
    const QCPGraph *plotted_graph = nullptr;
    quint64 plotted_revision = 0;
};
