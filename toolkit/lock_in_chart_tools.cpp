#include "toolkit/lock_in_chart_tools.h"

#include "toolkit/lock_in_axis.h"
#include "toolkit/toolkit_resources.h"

#include <QAbstractButton>
#include <QWidget>
#include "toolkit/qcustomplot_header.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

const QString top_layer = QStringLiteral("topLayer");
const QString bottom_layer = QStringLiteral("bottomLayer");

const lock_in_chart_tools::color_pair graph_colors[] = {
    {{174, 199, 232}, {31, 119, 180}},  {{255, 187, 120}, {255, 127, 14}}, {{152, 223, 138}, {44, 160, 44}},
    {{255, 152, 150}, {214, 39, 40}},   {{197, 176, 213}, {148, 103, 189}}, {{196, 156, 148}, {140, 86, 75}},
    {{247, 182, 210}, {227, 119, 194}}, {{199, 199, 199}, {127, 127, 127}}, {{219, 219, 141}, {188, 189, 34}},
    {{158, 218, 229}, {23, 190, 207}},  {{128, 224, 224}, {0, 128, 128}},   {{224, 128, 128}, {128, 0, 0}},
    {{128, 224, 128}, {0, 128, 0}},     {{224, 224, 128}, {128, 128, 0}},   {{128, 128, 224}, {0, 0, 128}},
    {{224, 128, 224}, {128, 0, 128}},   {{192, 192, 192}, {128, 128, 128}}, {{255, 160, 122}, {255, 69, 0}},
    {{144, 238, 144}, {34, 139, 34}},   {{176, 196, 222}, {70, 130, 180}},  {{186, 85, 211}, {75, 0, 130}},
    {{255, 182, 193}, {255, 20, 147}},  {{127, 255, 212}, {0, 255, 127}},   {{255, 215, 0}, {255, 165, 0}},
    {{255, 105, 180}, {220, 20, 60}},   {{135, 206, 250}, {0, 191, 255}},   {{216, 191, 216}, {147, 112, 219}},
    {{244, 164, 96}, {139, 69, 19}},    {{255, 160, 122}, {255, 99, 71}},   {{144, 238, 144}, {0, 100, 0}},
};
constexpr int graph_color_count = int(sizeof(graph_colors) / sizeof(graph_colors[0]));

struct unit_type {
    const char *key;
    const char *value;
};
const unit_type unit_types[] = {
    {"s", "V"},  {"s", "A"},  {"s", "\u00b0"},  {"s", "Hz"},  {"s", "s"},
    {"Hz", "V"}, {"Hz", "A"}, {"Hz", "\u00b0"}, {"Hz", "Hz"}, {"Hz", "dBV"},
    {"Hz", "dBA"}, {"V", "V"}, {"V", "\u00b0"}, {"V", "Hz"},  {"V", "A"},
};

struct time_span {
    const char *text;
    double seconds;
};
const time_span time_spans[] = {
    {"1 s", 1},     {"2 s", 2},       {"5 s", 5},       {"10 s", 10},     {"20 s", 20},  {"1 min", 60},
    {"2 min", 120}, {"5 min", 300},   {"10 min", 600},  {"20 min", 1200}, {"1 h", 3600},
};

void set_axis_unit(const QString &unit, QCPAxis *axis)
{
    if (auto *unit_axis = qobject_cast<lock_in_axis *>(axis))
        unit_axis->setUnit(unit);
}

// Look of both axes of a graph; applied to the shared key axis again with
// every new graph.
void style_axis(QCPAxis *axis, const QSharedPointer<QCPAxisTicker> &ticker)
{
    const QString family = QStringLiteral("Microsoft New Tai Lue");
    axis->setTickLabelFont(QFont(family, 9, QFont::Normal));
    axis->setSelectedTickLabelFont(QFont(family, 8, QFont::Normal));
    axis->setTickLabelColor(QColor(50, 50, 50));
    axis->setTicker(ticker);
    axis->setTickLabelSide(QCPAxis::lsInside);
    axis->setBasePen(QPen(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    axis->setTickLength(0, 0);
    axis->setSubTicks(true);
    axis->grid()->setVisible(true);
    axis->grid()->setSubGridVisible(true);
    axis->grid()->setPen(QPen(QColor(200, 200, 200), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    axis->setTickPen(QPen(Qt::white, 0));
}

void set_scale(bool logarithmic, QCPAxis *axis)
{
    if (logarithmic) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        const QCPRange range = axis->range();
        axis->setRange(std::floor(range.lower / 100) * 100, std::ceil(range.upper / 100) * 100);
        QSharedPointer<QCPAxisTickerLog> ticker(new QCPAxisTickerLog);
        ticker->setLogBase(10);
        axis->setTicker(ticker);
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        QSharedPointer<QCPAxisTicker> ticker(new QCPAxisTicker);
        ticker->setTickCount(6);
        axis->setTicker(ticker);
        axis->rescale(true);
    }
}

void set_button_icon(QAbstractButton *button, const QString &path)
{
    if (button)
        button->setIcon(QIcon(path));
}

QString log_icon(char axis, bool on)
{
    return QStringLiteral(":/scope/icon/scope/%1_log_%2.png").arg(QLatin1Char(axis)).arg(on ? "on" : "off");
}

bool valid_index(int index, const chart_context *context)
{
    return context && index >= 0 && index < context->graphs.size() && index < context->series.size() &&
           context->graphs.at(index) && context->series.at(index);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// Free of branches: values around 0 would defeat branch prediction.
inline void take_value(double value, chart_series::value_scan &scan)
{
    const double positive = value > 0 ? value : infinity;
    scan.low = value < scan.low ? value : scan.low;
    scan.high = value > scan.high ? value : scan.high;
    scan.positive_low = positive < scan.positive_low ? positive : scan.positive_low;
}

chart_series::value_scan scan_points(const QCPGraphDataContainer &data)
{
    chart_series::value_scan scan;
    for (auto point = data.constBegin(); point != data.constEnd(); ++point)
        take_value(point->value, scan);
    return scan;
}

// Whether the scan settles the smallest and largest finite value (above 0
// when logarithmic); found tells whether there is one. An infinite extreme
// may hide finite values behind it: then only testing every value settles it.
bool scan_settles(const chart_series::value_scan &scan, bool logarithmic, bool &found, double &min, double &max)
{
    if (logarithmic) {
        if (scan.high == infinity)
            return false;
        found = scan.high > 0;
        min = scan.positive_low;
        max = scan.high;
        return true;
    }
    if (scan.low == infinity && scan.high == -infinity) { // no value, or NaN alone
        found = false;
        return true;
    }
    if (!std::isfinite(scan.low) || !std::isfinite(scan.high))
        return false;
    found = true;
    min = scan.low;
    max = scan.high;
    return true;
}

// The smallest and largest finite value (above 0 when logarithmic), testing
// every value; false when there is none.
bool finite_extremes(const QCPGraphDataContainer &data, bool logarithmic, double &min, double &max)
{
    bool found = false;
    min = DBL_MAX;
    max = -DBL_MAX;
    for (auto point = data.constBegin(); point != data.constEnd(); ++point) {
        const double v = point->value;
        if (!std::isfinite(v) || (logarithmic && v <= 0))
            continue;
        min = std::min(min, v);
        max = std::max(max, v);
        found = true;
    }
    return found;
}

// The extremes of the graph's values, from their scan when that settles them.
bool value_extremes(const chart_series::value_scan &scan, const QCPGraphDataContainer &data, bool logarithmic,
                    double &min, double &max)
{
    bool found = false;
    if (scan_settles(scan, logarithmic, found, min, max))
        return found;
    return finite_extremes(data, logarithmic, min, max);
}

// The graph holds the series' last relative plot: neither has changed since.
bool plot_is_current(const chart_series &series, const QCPGraph *graph)
{
    return series.plotted_graph == graph && series.plotted_revision == series.revision &&
           graph->dataCount() == series.keys.size();
}

// The loops of rewrite_relative_points, kept apart so that their running
// values and extremes stay in registers: inlined, the compiler kept them on
// the stack and the loop ran at a third of its speed. Each writes the points
// before `end` from the newest back and returns the oldest key, minus the
// summed key steps back from the newest point.
Q_NEVER_INLINE double write_relative_points(const double *keys, const double *values, int count,
                                            QCPGraphData *end, chart_series::value_scan &scan)
{
    chart_series::value_scan local;
    QCPGraphData *point = end;
    double key = -0.0; // the newest point: minus an empty sum of steps
    for (int i = count - 1;; --i) {
        --point;
        point->key = key;
        point->value = values[i];
        take_value(values[i], local);
        if (i == 0)
            break;
        key -= std::fabs(keys[i] - keys[i - 1]);
    }
    scan = local;
    return key;
}

// For finite keys that never step back the summed steps are the distance
// from the newest key: no running sum chains one point to the next, and the
// key carries no rounding summed over an hour of steps.
Q_NEVER_INLINE double write_rising_points(const double *keys, const double *values, int count,
                                          QCPGraphData *end, chart_series::value_scan &scan)
{
    chart_series::value_scan local;
    QCPGraphData *points = end - count;
    const double newest = keys[count - 1];
    for (int i = 0; i < count; ++i) {
        points[i].key = keys[i] - newest;
        points[i].value = values[i];
        take_value(values[i], local);
    }
    scan = local;
    return keys[0] - newest;
}

// The last span trim found the keys rising, and nothing changed them since.
bool keys_known_rising(const chart_series &series)
{
    return series.keys_rising && series.rising_revision == series.revision;
}

// Writes the series as plot_series_relative plots it (the newest point at
// key 0, older ones back by the summed key steps) into the graph's points in
// place, so that a strip chart's tick neither allocates nor copies a second
// time; the values' extremes are scanned on the way. False, with the points
// in any state, when keys that are not finite leave the container unable to
// shed its surplus points by key.
bool rewrite_relative_points(const chart_series &series, QCPGraphDataContainer &data,
                             chart_series::value_scan &scan)
{
    const bool rising = keys_known_rising(series);
    const int count = series.keys.size();
    const int had = data.size();
    if (had < count) // appended behind every key, to be overwritten below
        data.add(QVector<QCPGraphData>(count - had, QCPGraphData(infinity, 0.0)), true);
    const auto write = rising ? write_rising_points : write_relative_points;
    const double key = write(series.keys.constData(), series.values.constData(), count, data.end(), scan);
    if (!std::isfinite(key))
        return false;
    const int surplus = data.size() - count;
    if (surplus > 0) {
        // The surplus points stand first; keyed below every kept key, they go by key.
        for (auto old = data.begin(); old != data.begin() + surplus; ++old)
            old->key = -infinity;
        data.removeBefore(key);
    }
    return data.size() == count;
}

// Whether the keys are finite and none lies below the one before it, the
// first counted against `previous`.
bool keys_rise(double previous, const double *keys, int count)
{
    for (int i = 0; i < count; ++i) {
        const double key = keys[i];
        if (!std::isfinite(key) || !(key >= previous))
            return false;
        previous = key;
    }
    return true;
}

// How many of the oldest points go: the summed key steps back from the
// newest reach the limit at the step into the first kept point; a step back
// in time counts as the largest double.
int summed_step_cut(const series_column &keys, double limit)
{
    double sum = 0.0;
    for (int i = keys.size() - 1; i >= 1; --i) {
        const double newer = keys.at(i);
        const double older = keys.at(i - 1);
        sum += newer >= older ? newer - older : DBL_MAX - older + newer;
        if (sum >= limit)
            return i;
    }
    return 0;
}

// The same for rising keys, whose summed steps back from the newest are its
// distance from each key: the points at the limit or beyond are a prefix.
// One subtraction per key also keeps the sums of an hour of steps from
// drifting.
int rising_cut(const series_column &keys, double limit)
{
    const double newest = keys.last();
    int cut = 0;
    while (cut < keys.size() - 1 && newest - keys.at(cut) >= limit)
        ++cut;
    return cut;
}

} // namespace

chart_context *lock_in_chart_tools::init_chart(QCustomPlot *chart)
{
    if (!chart || !chart->xAxis || !chart->yAxis || !chart->xAxis2 || !chart->yAxis2)
        return nullptr;
    init_toolkit_resources(); // the zoom and log button icons
    chart->xAxis->setVisible(true);
    chart->yAxis->setVisible(false);
    chart->xAxis2->setVisible(false);
    chart->yAxis2->setVisible(false);
    chart->axisRect()->setAutoMargins(QCP::msLeft);
    chart->yAxis->setTickLabelPadding(10);
    chart->yAxis->setLabelPadding(12);
    chart->xAxis->setTickLabelPadding(5);
    chart->xAxis->setLabelPadding(8);
    if (!chart->layer(top_layer))
        chart->addLayer(top_layer, chart->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    if (!chart->layer(bottom_layer))
        chart->addLayer(bottom_layer, chart->layer(chart->layerCount() - 1), QCustomPlot::limBelow);
    auto *context = new chart_context;
    context->chart = chart;
    return context;
}

lock_in_chart_tools::color_pair lock_in_chart_tools::pick_graph_colors(const QList<QCPGraph *> &graphs)
{
    QList<QColor> used;
    for (const QCPGraph *graph : graphs) {
        if (graph)
            used.append(graph->pen().color());
    }
    for (const color_pair &pair : graph_colors) {
        if (!used.contains(pair.normal) && !used.contains(pair.selected))
            return pair;
    }
    return graph_colors[graphs.size() % graph_color_count];
}

QCPGraph *lock_in_chart_tools::add_graph(quint16 pen_width, const color_pair &colors, const QStringList &units,
                                         QCustomPlot *chart)
{
    if (!chart || !chart->xAxis)
        return nullptr;
    QCPAxisRect *rect = chart->axisRect();
    QCPAxis *key_axis = chart->xAxis;
    QCPAxis *value_axis = rect->addAxis(QCPAxis::atLeft, new lock_in_axis(rect, QCPAxis::atLeft));
    QSharedPointer<QCPAxisTicker> ticker(new QCPAxisTicker);
    ticker->setTickCount(6);
    style_axis(key_axis, ticker);
    style_axis(value_axis, ticker);
    value_axis->setNumberFormat(QStringLiteral("g"));
    value_axis->setNumberPrecision(7);
    chart->legend->setVisible(false);
    key_axis->setRange(-100, 100);
    value_axis->setRange(-1, 1);
    set_axis_unit(units.value(0), key_axis);
    set_axis_unit(units.value(1), value_axis);
    rect->setMinimumMargins(QMargins(0, 0, 0, 0));

    QCPGraph *graph = chart->addGraph(key_axis, value_axis);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 6));
    // The library draws a dense stretch as its extremes per pixel column,
    // which looks the same and keeps a long strip chart's replot cheap.
    graph->setAdaptiveSampling(true);
    graph->setPen(QPen(colors.normal, pen_width));
    graph->selectionDecorator()->setPen(QPen(colors.selected, pen_width));
    graph->setSelectable(QCP::stWhole);
    return graph;
}

int lock_in_chart_tools::select_graph(QCPGraph *graph, const QList<QCPGraph *> &graphs, QCustomPlot *chart)
{
    if (graphs.isEmpty())
        return 0;
    if (!chart || !graph)
        return -1;
    for (int i = 0; i < chart->graphCount(); ++i) {
        QCPGraph *other = chart->graph(i);
        other->setSelection(QCPDataSelection());
        if (other->valueAxis())
            other->valueAxis()->setVisible(false);
    }
    graph->setSelection(QCPDataSelection(QCPDataRange(0, graph->dataCount())));
    graph->setLayer(top_layer);
    if (graph->valueAxis())
        graph->valueAxis()->setVisible(true);
    return graphs.indexOf(graph);
}

QCPGraph *lock_in_chart_tools::current_graph(const QCustomPlot *chart)
{
    return chart ? chart->selectedGraphs().value(0) : nullptr;
}

void lock_in_chart_tools::set_item_visible(bool visible, QCPLayerable *item)
{
    if (item)
        item->setVisible(visible);
}

void lock_in_chart_tools::set_value_axis_visible(bool visible, QCPGraph *graph)
{
    if (graph && graph->valueAxis())
        graph->valueAxis()->setVisible(visible);
}

void lock_in_chart_tools::set_shown(bool shown, QWidget *widget)
{
    if (widget && widget->isHidden() == shown)
        widget->setVisible(shown);
}

bool lock_in_chart_tools::remove_graph(quint16 index, QList<QCPGraph *> &graphs, QCustomPlot *chart)
{
    if (graphs.isEmpty() || !chart || index >= graphs.size())
        return false;
    QCPGraph *graph = graphs.at(index);
    if (chart->graphCount() <= 1) {
        if (graph)
            graph->data()->clear();
        chart->replot(QCustomPlot::rpQueuedReplot);
        return false;
    }
    if (graph && graph->valueAxis())
        chart->axisRect()->removeAxis(graph->valueAxis());
    chart->removeGraph(graph);
    graphs.removeAt(index);
    chart->replot(QCustomPlot::rpQueuedReplot);
    return true;
}

void lock_in_chart_tools::add_point(double key, double value, QCPGraph *graph)
{
    if (graph)
        graph->addData(key, value);
}

void lock_in_chart_tools::set_graph_data(const QVector<double> &keys, const QVector<double> &values,
                                         QCPGraph *graph)
{
    if (graph && !keys.isEmpty() && !values.isEmpty())
        graph->setData(keys, values);
}

void lock_in_chart_tools::set_graph_values(const QVector<double> &values, QCPGraph *graph)
{
    if (!graph)
        return;
    auto point = graph->data()->begin();
    for (int i = 0; i < values.size() && point != graph->data()->end(); ++i, ++point)
        point->value = values.at(i);
}

QMap<double, double> lock_in_chart_tools::graph_data_map(const QCPGraph *graph)
{
    QMap<double, double> points;
    if (!graph)
        return points;
    for (const QCPGraphData &point : *graph->data())
        points.insert(point.key, point.value);
    return points;
}

bool lock_in_chart_tools::is_out_of_range(const QCPGraph *graph)
{
    // A chart holds one placeholder point until its first trace: no data
    // yet, so nothing overloads.
    if (!graph || !graph->valueAxis() || graph->dataCount() < 2)
        return false;
    const QCPRange range = graph->valueAxis()->range();
    for (const QCPGraphData &point : *graph->data()) {
        if (point.value > range.upper || point.value < range.lower)
            return true;
    }
    return false;
}

chart_series *lock_in_chart_tools::new_series(double step, bool seed)
{
    auto *series = new chart_series;
    series->step = step;
    if (seed) {
        series->keys.append(0.0);
        series->values.append(0.0);
    }
    return series;
}

void lock_in_chart_tools::clear_series(chart_series *series)
{
    if (!series)
        return;
    series->keys.clear();
    series->values.clear();
    ++series->revision;
}

void lock_in_chart_tools::delete_series(chart_series *series)
{
    delete series;
}

// The kept points cover less than the span, counted as summed key steps back
// from the newest point; a step back in time (a key below its predecessor)
// counts as the largest double, so everything older is cut. A series whose
// kept keys rose, and that goes on rising, is cut from the front alone: a
// tick costs its new and its dropped points, not the whole series.
void lock_in_chart_tools::append_points_in_span(const QPair<QVector<double>, QVector<double>> &points,
                                                double span, chart_series *series)
{
    if (points.first.size() != points.second.size()) {
        qWarning("Error: Mismatched sizes in new_point!");
        return;
    }
    if (!series)
        return;
    const bool rising = keys_known_rising(*series) &&
                        keys_rise(series->keys.isEmpty() ? -infinity : series->keys.last(), points.first.constData(),
                                  points.first.size());
    series->keys.append(points.first);
    series->values.append(points.second);
    ++series->revision;
    const double limit = std::fabs(span);
    const int cut = rising ? rising_cut(series->keys, limit) : summed_step_cut(series->keys, limit);
    series->keys.remove_front(cut);
    series->values.remove_front(cut);
    series->keys_rising = rising || keys_rise(-infinity, series->keys.constData(), series->keys.size());
    series->rising_revision = series->revision;
}

void lock_in_chart_tools::plot_series_relative(int index, chart_context *context)
{
    if (!valid_index(index, context))
        return;
    chart_series *series = context->series.at(index);
    QCPGraph *graph = context->graphs.at(index);
    const int count = series->keys.size();
    if (count == 0)
        return;
    if (plot_is_current(*series, graph))
        return;
    chart_series::value_scan scan;
    if (!rewrite_relative_points(*series, *graph->data(), scan)) {
        // Keys that are not finite: the points are set anew, in the same order.
        QVector<QCPGraphData> points(count);
        write_relative_points(series->keys.constData(), series->values.constData(), count, points.end(), scan);
        graph->data()->set(points, true);
    }
    series->plotted_graph = graph;
    series->plotted_revision = series->revision;
    series->plotted_extremes = scan;
}

void lock_in_chart_tools::plot_evenly_spaced(const QVector<double> &values, double start, double step, int index,
                                             chart_context *context)
{
    if (values.isEmpty() || !valid_index(index, context))
        return;
    QVector<double> keys(values.size());
    for (int j = 0; j < values.size(); ++j)
        keys[j] = j * step + start;
    chart_series *series = context->series.at(index);
    series->keys = keys;
    series->values = values;
    ++series->revision;
    context->graphs.at(index)->setData(keys, values);
}

QStringList lock_in_chart_tools::axis_units(int unit_type)
{
    if (unit_type < 0 || unit_type >= int(sizeof(unit_types) / sizeof(unit_types[0])))
        return {};
    return {QString::fromUtf8(unit_types[unit_type].key), QString::fromUtf8(unit_types[unit_type].value)};
}

void lock_in_chart_tools::set_graph_units(const QStringList &units, QCPGraph *graph)
{
    if (!graph)
        return;
    set_axis_unit(units.value(0), graph->keyAxis());
    set_axis_unit(units.value(1), graph->valueAxis());
}

void lock_in_chart_tools::set_value_axis_unit(int type, QCPGraph *graph)
{
    apply_value_axis_unit(type, graph, nullptr);
}

void lock_in_chart_tools::set_value_axis_unit(int type, QCPGraph *graph, double lower, double upper)
{
    const QCPRange range(lower, upper);
    apply_value_axis_unit(type, graph, &range);
}

void lock_in_chart_tools::apply_value_axis_unit(int type, QCPGraph *graph, const QCPRange *range)
{
    if (!graph || !graph->valueAxis())
        return;
    QCPAxis *axis = graph->valueAxis();
    switch (type) {
    case 0:
        set_axis_unit(QStringLiteral("V"), axis);
        break;
    case 1:
        set_axis_unit(QStringLiteral("A"), axis);
        break;
    case 2:
        axis->setRange(-200, 200);
        set_axis_unit(QStringLiteral("\u00b0"), axis);
        break;
    case 3:
        if (range)
            axis->setRange(*range);
        set_axis_unit(QStringLiteral("Hz"), axis);
        break;
    default:
        break;
    }
}

void lock_in_chart_tools::auto_range(chart_context *context)
{
    if (!context)
        return;
    bool any_graph = false;
    for (int i = 0; i < context->graphs.size(); ++i) {
        QCPGraph *graph = context->graphs.at(i);
        if (!graph)
            continue;
        any_graph = true;
        if (context->zoom_mode == 2 || context->zoom_mode == 3)
            fit_value_axis(context->value_log, graph, context->series.value(i));
    }
    // The key fit covers every graph of the chart, so once is enough.
    if (context->zoom_mode == 3 && any_graph)
        fit_key_axis(context->chart);
    if (context->chart)
        context->chart->replot(QCustomPlot::rpQueuedReplot);
}

void lock_in_chart_tools::fit_value_axis(bool logarithmic, QCPGraph *graph)
{
    fit_value_axis(logarithmic, graph, nullptr);
}

// The extremes come from the series' last relative plot while the graph
// still holds it, else from a scan of the graph's points.
void lock_in_chart_tools::fit_value_axis(bool logarithmic, QCPGraph *graph, const chart_series *series)
{
    if (!graph || !graph->valueAxis() || graph->data()->isEmpty())
        return;
    QCPAxis *axis = graph->valueAxis();
    const double lower = axis->range().lower;
    const double upper = axis->range().upper;
    if (!std::isfinite(lower) || !std::isfinite(upper) || lower >= upper)
        return;
    const chart_series::value_scan scan =
        series && plot_is_current(*series, graph) ? series->plotted_extremes : scan_points(*graph->data());
    double min = 0;
    double max = 0;
    if (!value_extremes(scan, *graph->data(), logarithmic, min, max))
        return;
    double new_lower = 0;
    double new_upper = 0;
    if (logarithmic) {
        const double a = std::log(min) - 0.3;
        const double b = std::log(max) + 0.3;
        if (!(std::log(lower) + 0.1 > std::log(min) || std::log(max) > std::log(upper) - 0.1 ||
              std::log(upper) - std::log(lower) > 2 * (b - a)))
            return;
        new_lower = std::exp(a);
        new_upper = std::exp(b);
    } else {
        double span = max - min;
        if (!(span > 0))
            span = 0.05 * std::fabs(max);
        const double tolerance = 0.01 * (upper - lower);
        if (!(min < lower + tolerance || max > upper - tolerance || upper - lower > 1.5 * span))
            return;
        double margin = 0.15 * span;
        if (!(margin > 0))
            margin = 0.05 * std::fabs(max);
        new_lower = min - margin;
        new_upper = max + margin;
    }
    if (std::isfinite(new_lower) && std::isfinite(new_upper) && new_lower < new_upper)
        axis->setRange(new_lower, new_upper);
}

void lock_in_chart_tools::fit_key_axis(QCustomPlot *chart)
{
    if (!chart || chart->graphCount() == 0) {
        qDebug("Error: Invalid chart or no graphs available.");
        return;
    }
    double min = DBL_MAX;
    double max = -DBL_MAX;
    // Graph data are kept sorted by key. A hidden graph may lie in another
    // key unit: it does not count.
    for (int i = 0; i < chart->graphCount(); ++i) {
        const QSharedPointer<QCPGraphDataContainer> data = chart->graph(i)->data();
        if (data->isEmpty() || !chart->graph(i)->visible())
            continue;
        min = std::min(min, data->constBegin()->key);
        max = std::max(max, (data->constEnd() - 1)->key);
    }
    if (min > max || !chart->xAxis)
        return;
    const double margin = max == min ? 0.2 * max : 0.2 * (max - min);
    chart->xAxis->setRange(min - margin, max + margin);
}

void lock_in_chart_tools::set_log_axes(bool key_log, bool value_log, QAbstractButton *key_button,
                                       QAbstractButton *value_button, QCustomPlot *chart)
{
    if (!chart) {
        qWarning("chart is null!");
        return;
    }
    for (int i = 0; i < chart->graphCount(); ++i) {
        if (QCPAxis *axis = chart->graph(i)->keyAxis())
            set_scale(key_log, axis);
    }
    set_button_icon(key_button, log_icon('x', key_log));
    for (int i = 0; i < chart->graphCount(); ++i) {
        if (QCPAxis *axis = chart->graph(i)->valueAxis())
            set_scale(value_log, axis);
    }
    set_button_icon(value_button, log_icon('y', value_log));
    if (chart->xAxis)
        chart->xAxis->rescale();
    if (chart->yAxis)
        chart->yAxis->rescale();
    chart->replot(QCustomPlot::rpRefreshHint);
}

double lock_in_chart_tools::time_span_seconds(const QString &text)
{
    for (const time_span &span : time_spans) {
        if (text == QLatin1String(span.text))
            return span.seconds;
    }
    return 0.0;
}
