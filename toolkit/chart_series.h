#pragma once

#include "toolkit/series_column.h"

#include <QtGlobal>

#include <limits>

class QCPGraph;

// The points behind one plotted graph, oldest first; keys and values always
// have the same length.
struct chart_series {
    // Extremes of a run of values found by bare comparisons, which pass over
    // NaN: the lowest, the highest and the lowest above 0.
    struct value_scan {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        double positive_low = std::numeric_limits<double>::infinity();
    };

    double step = 0.01;
    series_column keys;
    series_column values;
    // Counts the changes of keys and values. The helpers of
    // lock_in_chart_tools that change them bump it; code that writes them
    // itself must bump it too, or the next relative plot may be skipped.
    quint64 revision = 0;
    // The graph and revision of the last relative plot: a series that has
    // not changed since is not plotted again, and the value axis fit takes
    // the plot's extremes instead of reading every point again.
    const QCPGraph *plotted_graph = nullptr;
    quint64 plotted_revision = 0;
    value_scan plotted_extremes;
    // Set by the span trim when every key it kept is finite and none steps
    // back in time; holds for that revision only. The next trim then cuts
    // from the front alone instead of summing the whole series again.
    bool keys_rising = false;
    quint64 rising_revision = 0;
};
