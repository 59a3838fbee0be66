/*
 * Small operations on charts, graphs and plain widgets, largely independent of each other. A null
 * target widget, item or graph makes a call do nothing or return null or false. Two of them report
 * back on the current graph: show_hidden_item returns its item when there is no current graph, and
 * hide_graph returns a replacement when it has hidden the current one.
 */
#include "toolkit/lock_in_chart_tools.h"

#include "toolkit/lock_in_axis.h"
#include "toolkit/qcustomplot_header.h"

#include <QFont>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// The style is followed by a semicolon in the sheet below, so it has to come without a trailing
// one. The size of 20 with a radius of 10 gives a circle.
QToolButton *round_marker(const QString &style, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("OSC"));
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPixelSize(9);
    font.setWeight(75);
    button->setFont(font);
    button->resize(20, 20);
    button->setStyleSheet(QStringLiteral("QToolButton{border-radius:10px;border-style:none;%1;color:rgb(255,255,255)}")
                              .arg(style));
    return button;
}

// The comparison has to be strict, so that the first of equal values wins: for 3, 7, 7 and
// greater-than the result is index 1 with value 7. An empty vector gives no result.
template <typename better>
std::optional<QPair<int, double>> first_extreme(const QVector<double> &values, better is_better)
{
    if (values.isEmpty())
        return std::nullopt;
    int index = 0;
    for (int i = 1; i < values.size(); ++i) {
        if (is_better(values[i], values[index]))
            index = i;
    }
    return QPair<int, double>(index, values[index]);
}

} // namespace

QToolButton *lock_in_chart_tools::create_zero_marker(const QString &style, QCustomPlot *chart)
{
    if (!chart)
        return nullptr;
    QString declaration = style;
    // round_marker adds its own semicolon, so one at the end of the caller's style is removed
    // first.
    if (declaration.endsWith(QLatin1Char(';')))
        declaration.chop(1);
    QToolButton *button = round_marker(declaration, chart);
    button->show();
    // On any other axis type the cast gives null; the button is still created and shown, but no
    // axis knows about it.
    if (auto *axis = qobject_cast<lock_in_axis *>(chart->yAxis))
        axis->set_zero_marker(button);
    return button;
}

QToolButton *lock_in_chart_tools::create_marker_button(chart_context *context)
{
    if (!context || !context->chart)
        return nullptr;
    QToolButton *button = round_marker(QStringLiteral("background-color: rgb(79 , 104 , 211)"), context->chart);
    // Starts hidden and is stored in the context; the chart, as its parent, owns it.
    button->hide();
    context->marker_button = button;
    return button;
}

bool lock_in_chart_tools::is_item_visible(const QCPLayerable *item)
{
    return item && item->visible();
}

void lock_in_chart_tools::replace_graph_data(const QVector<double> *keys, const QVector<double> *values,
                                             QCPGraph *graph)
{
    // QCustomPlot sorts the data by key here, because the call does not state that the keys are
    // already sorted.
    if (graph && keys && values)
        graph->setData(*keys, *values);
}

void lock_in_chart_tools::rescale_all_axes(QCustomPlot *chart)
{
    if (chart)
        chart->rescaleAxes();
}

void lock_in_chart_tools::queue_replot(QCustomPlot *chart)
{
    // A queued replot runs when control returns to the event loop, so several requests in a row
    // cost one redraw.
    if (chart)
        chart->replot(QCustomPlot::rpQueuedReplot);
}

void lock_in_chart_tools::move_widget(const QPoint &point, QWidget *widget)
{
    if (widget)
        widget->move(point);
}

void lock_in_chart_tools::move_widget(int x, int y, QWidget *widget)
{
    move_widget(QPoint(x, y), widget);
}

void lock_in_chart_tools::resize_and_show(int width, int height, QWidget *widget)
{
    if (!widget)
        return;
    // Only 0 by 0 means hide; 0 by 50 is still resized and shown.
    if (width == 0 && height == 0) {
        widget->hide();
        return;
    }
    widget->resize(width, height);
    widget->show();
}

void lock_in_chart_tools::move_and_show(int x, int y, QWidget *widget)
{
    if (!widget)
        return;
    // An x of 0 alone means hide, whatever y is, so a widget cannot be placed at the left edge
    // with this call.
    if (x == 0) {
        widget->hide();
        return;
    }
    widget->move(x, y);
    widget->show();
}

void lock_in_chart_tools::set_label_text(const QString &prefix, const QString &text, QLabel *label)
{
    if (label)
        label->setText(prefix + text);
}

std::optional<QPair<int, double>> lock_in_chart_tools::largest_value(const QVector<double> &values)
{
    return first_extreme(values, [](double a, double b) { return a > b; });
}

std::optional<QPair<int, double>> lock_in_chart_tools::smallest_value(const QVector<double> &values)
{
    return first_extreme(values, [](double a, double b) { return a < b; });
}

QCPLayerable *lock_in_chart_tools::show_hidden_item(QCPLayerable *item, const QCustomPlot *chart)
{
    if (!item)
        return nullptr;
    if (!item->visible())
        item->setVisible(true);
    return current_graph(chart) ? nullptr : item;
}

QCPGraph *lock_in_chart_tools::hide_graph(QCPGraph *graph, const QList<QCPGraph *> &graphs, const QCustomPlot *chart)
{
    if (!graph)
        return nullptr;
    // Read before the graph is hidden, so that hiding it cannot influence the answer.
    const bool was_current = current_graph(chart) == graph;
    graph->setVisible(false);
    set_value_axis_visible(false, graph);
    if (!was_current || graphs.isEmpty())
        return nullptr;
    const auto other = std::find_if(graphs.cbegin(), graphs.cend(), [graph](QCPGraph *g) { return g && g != graph; });
    // Null entries are passed over. When the list offers no other graph, the hidden graph itself
    // is returned.
    return other != graphs.cend() ? *other : graph;
}
