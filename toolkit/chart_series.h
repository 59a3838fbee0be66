#pragma once

#include <QVector>

// The points behind one plotted graph, oldest first; keys and values always
// have the same length.
struct chart_series {
    double step = 0.01;
    QVector<double> keys;
    QVector<double> values;
};
