#pragma once

#include <QList>

class QCustomPlot;
class QCPGraph;
class QWidget;
struct chart_series;

// What a chart window keeps about its chart: made by
// lock_in_chart_tools::init_chart, owned by the window for the chart's life.
struct chart_context {
    QCustomPlot *chart = nullptr; // not owned
    QWidget *marker_button = nullptr;
    // 0 drag and zoom of the value axis, 1 of the key axis, 2 auto range of
    // the value axes, 3 auto range of value and key axes.
    int zoom_mode = 3;
    bool pressed = false; // a mouse button is down on the chart
    bool key_log = false;
    bool value_log = false;
    QList<QCPGraph *> graphs;
    QList<chart_series *> series; // entry i feeds graph i
    int current_index = 0;
};
