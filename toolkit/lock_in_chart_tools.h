#pragma once

#include "toolkit/chart_context.h"
#include "toolkit/chart_cursors.h"
#include "toolkit/chart_markers.h"
#include "toolkit/chart_series.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class QAbstractButton;
class QCPAxis;
class QCPGraph;
class QCPLayerable;
class QCPRange;
class QLabel;
class QPoint;
class QToolButton;
class QCustomPlot;
class QEvent;
class QObject;
class QWidget;

// Sets up and drives the chart of a chart window: graphs each with their own
// value axis and colour pair, the series behind them, units, auto range, log
// axes, cursors, markers and zoom modes. It keeps no state; everything works
// on the chart, graphs and records passed in. GUI thread only.
class lock_in_chart_tools
{
public:
    struct color_pair {
        QColor normal;   // the graph's pen
        QColor selected; // its pen while selected
    };

    virtual ~lock_in_chart_tools() = default;

    // Chart and graphs.
    static chart_context *init_chart(QCustomPlot *chart);
    static color_pair pick_graph_colors(const QList<QCPGraph *> &graphs);
    static QCPGraph *add_graph(quint16 pen_width, const color_pair &colors, const QStringList &units,
                               QCustomPlot *chart);
    static int select_graph(QCPGraph *graph, const QList<QCPGraph *> &graphs, QCustomPlot *chart);
    // The first selected graph of the chart, or null.
    static QCPGraph *current_graph(const QCustomPlot *chart);
    static void set_item_visible(bool visible, QCPLayerable *item);
    static void set_value_axis_visible(bool visible, QCPGraph *graph);
    static void set_shown(bool shown, QWidget *widget);
    static bool remove_graph(quint16 index, QList<QCPGraph *> &graphs, QCustomPlot *chart);

    // Graph data.
    static void add_point(double key, double value, QCPGraph *graph);
    static void set_graph_data(const QVector<double> &keys, const QVector<double> &values, QCPGraph *graph);
    static void set_graph_values(const QVector<double> &values, QCPGraph *graph);
    static QMap<double, double> graph_data_map(const QCPGraph *graph);
    static bool is_out_of_range(const QCPGraph *graph);

    // Series buffers.
    static chart_series *new_series(double step, bool seed);
    static void clear_series(chart_series *series);
    static void delete_series(chart_series *series);
    static void append_points_in_span(const QPair<QVector<double>, QVector<double>> &points, double span,
                                      chart_series *series);
    static void plot_series_relative(int index, chart_context *context);
    static void plot_evenly_spaced(const QVector<double> &values, double start, double step, int index,
                                   chart_context *context);

    // Units, ranges and scales.
    static QStringList axis_units(int unit_type);
    static void set_graph_units(const QStringList &units, QCPGraph *graph);
    static void set_value_axis_unit(int type, QCPGraph *graph);
    static void set_value_axis_unit(int type, QCPGraph *graph, double lower, double upper);
    static void auto_range(chart_context *context);
    static void fit_value_axis(bool logarithmic, QCPGraph *graph);
    static void fit_key_axis(QCustomPlot *chart);
    static void set_log_axes(bool key_log, bool value_log, QAbstractButton *key_button,
                             QAbstractButton *value_button, QCustomPlot *chart);
    static double time_span_seconds(const QString &text);

    // Cursors and their read-out. The host is the chart window: it holds the
    // chart at its origin and filters the cursor widgets' events.
    static void create_cursors(chart_cursors &cursors, QCustomPlot *chart, QWidget *host);
    static void create_cursor_readout(cursor_readout &readout, quint16 first_count, quint16 second_count,
                                      QWidget *host);
    static void set_cursor_mode(int mode, chart_cursors &cursors, cursor_readout &readout);
    static void place_cursors(chart_cursors &cursors, const QCustomPlot *chart);
    static void update_cursor_values(chart_cursors &cursors, const QCustomPlot *chart);
    static bool cursor_drag_event(bool link, QObject *watched, QEvent *event, const QCustomPlot *chart,
                                  chart_cursors &cursors);

    // Point and peak markers.
    static point_marker create_point_marker(QCPGraph *graph, QCustomPlot *chart);
    static void show_point_marker(bool shown, const point_marker &marker, QCustomPlot *chart);
    static void set_point_marker_graph(QCPGraph *graph, const point_marker &marker);
    static void move_point_marker(double x, const point_marker &marker, QCPGraph *graph, QCustomPlot *chart);
    static peak_markers create_peak_markers(QCPGraph *graph, QCustomPlot *chart);
    static void show_peak_markers(bool shown, const peak_markers &markers, QCustomPlot *chart);
    static void set_peak_markers_graph(QCPGraph *graph, const peak_markers &markers);
    static void update_peak_markers(QCPGraph *graph, const peak_markers &markers, QCustomPlot *chart);

    // Zoom modes: buttons are (vertical, auto range) or (vertical,
    // horizontal, auto range).
    static void set_zoom_mode(int mode, QCPGraph *graph, QCustomPlot *chart, const QList<QAbstractButton *> &buttons);
    static void set_zoom_mode(int mode, QCPGraph *graph, QCustomPlot *chart, QAbstractButton *vertical,
                              QAbstractButton *horizontal, QAbstractButton *auto_range);

    // Marker buttons: a round 20 x 20 "OSC" button. The zero marker is given
    // to the chart's default left axis, which draws it beside its 0 tick;
    // the context's button is made hidden and attached to no axis.
    static QToolButton *create_zero_marker(const QString &style, QCustomPlot *chart);
    static QToolButton *create_marker_button(chart_context *context);

    // Small chart and widget helpers.
    static bool is_item_visible(const QCPLayerable *item);
    // Replaces the graph's data whenever both vectors are given, even empty
    // ones, which clear it; a missing vector leaves the data.
    static void replace_graph_data(const QVector<double> *keys, const QVector<double> *values, QCPGraph *graph);
    static void rescale_all_axes(QCustomPlot *chart);
    static void queue_replot(QCustomPlot *chart);
    static void move_widget(const QPoint &point, QWidget *widget);
    static void move_widget(int x, int y, QWidget *widget);
    // Resizes and shows the widget; (0, 0) hides it instead.
    static void resize_and_show(int width, int height, QWidget *widget);
    // Moves and shows the widget; x 0 hides it instead.
    static void move_and_show(int x, int y, QWidget *widget);
    static void set_label_text(const QString &prefix, const QString &text, QLabel *label);
    // (index, value) of the largest or smallest value, the first one on
    // ties; nothing for an empty vector.
    static std::optional<QPair<int, double>> largest_value(const QVector<double> &values);
    static std::optional<QPair<int, double>> smallest_value(const QVector<double> &values);
    // Shows a hidden item; the item when the chart has no current graph, else null.
    static QCPLayerable *show_hidden_item(QCPLayerable *item, const QCustomPlot *chart);
    // Hides the graph and its value axis. When it was the current graph, the
    // graph to make current instead: the first other graph of the list, the
    // graph itself when there is no other; otherwise (or for an empty list) null.
    static QCPGraph *hide_graph(QCPGraph *graph, const QList<QCPGraph *> &graphs, const QCustomPlot *chart);

private:
    static void fit_value_axis(bool logarithmic, QCPGraph *graph, const chart_series *series);
    static void apply_value_axis_unit(int type, QCPGraph *graph, const QCPRange *range);
};
