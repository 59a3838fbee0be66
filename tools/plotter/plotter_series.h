#pragma once

#include <QVector>
#include <QtGlobal>

// The points of one plotter graph at the full record rate, kept for the
// export: each record's raw time-stamp counter and value, oldest first.
// Made, trimmed and freed by plotter_series_buffer.
struct plotter_series {
    // Most points kept; from the time span and the record rate.
    qint64 point_limit = 0;
    QVector<qint64> keys;
    QVector<double> values;
};
