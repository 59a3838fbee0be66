/*
 * Puts read-out markers on a chart: a point marker that snaps to the data point nearest to a given
 * key, and a pair of peak markers on the largest and smallest value. Each marker is a tracer on
 * the graph with a text and an arrow anchored to it, so moving the tracer carries the rest along.
 * Markers are created once and then moved or updated; place_inside keeps their texts within the
 * plot area. Separately, set_zoom_mode chooses which axis the mouse can drag and zoom and sets the
 * button icons to match.
 */
#include "toolkit/lock_in_chart_tools.h"

#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <QAbstractButton>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const QString overlay_layer = QStringLiteral("overlay");

// Six digits after the point in exponent form, so 0.00123 reads 1.230000e-03.
QString exponent_text(double x)
{
    return QString::number(x, 'e', 6);
}

// The create and set functions attach a tracer only to a graph that passes this test and otherwise
// give it a null graph; the show functions then keep the marker hidden.
bool has_points(const QCPGraph *graph)
{
    return graph && !graph->data()->isEmpty();
}

QCPItemLine *new_arrow(QCustomPlot *chart)
{
    auto *line = new QCPItemLine(chart);
    line->setLayer(overlay_layer);
    // Without clipping the arrow may be drawn past the edge of the plot area. The chart owns the
    // item.
    line->setClipToAxisRect(false);
    line->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
    return line;
}

QCPItemTracer *new_tracer(QCPGraph *graph, QCustomPlot *chart)
{
    auto *tracer = new QCPItemTracer(chart);
    tracer->setGraph(has_points(graph) ? graph : nullptr);
    // Interpolation places the tracer on the line between data points for a key that falls between
    // them.
    tracer->setInterpolating(true);
    return tracer;
}

// A text whose top-left corner sits `offset` pixels from the tracer.
QCPItemText *new_label(QCPItemTracer *tracer, QCustomPlot *chart)
{
    auto *text = new QCPItemText(chart);
    text->setLayer(overlay_layer);
    text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextAlignment(Qt::AlignLeft);
    text->position->setParentAnchor(tracer->position);
    // With a parent anchor, absolute coordinates are pixels counted from that anchor, so (10, 15)
    // means 10 to the right of the tracer and 15 below it.
    text->position->setType(QCPItemPosition::ptAbsolute);
    return text;
}

// Sets the text's position as well as its look, so a position worked out by place_inside has to be
// applied after this call.
void style_label(QCPItemText *text, const QColor &color, QPointF offset)
{
    text->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal));
    text->setColor(color);
    text->setPen(QPen(color));
    text->position->setCoords(offset);
}

// An arrow whose head is on the tracer and whose tail is `tail` pixels away.
void anchor_arrow(QCPItemLine *line, QCPItemTracer *tracer, QPointF tail)
{
    line->end->setParentAnchor(tracer->position);
    line->end->setType(QCPItemPosition::ptAbsolute);
    line->end->setCoords(0, 0);
    // The tail hangs on the head, not on the tracer directly. As the head is at offset 0, 0, the
    // tail's coordinates are still its distance from the tracer.
    line->start->setParentAnchor(line->end);
    line->start->setType(QCPItemPosition::ptAbsolute);
    line->start->setCoords(tail);
}

// Where a label and its arrow go for a label wanted `offset` pixels from
// the tracer: inside the plot area, where its items are clipped. A label
// that would leave it at the side goes to the other side of the point, with
// its arrow; one still leaving it (near the top or bottom, or on a narrow
// chart) is moved in.
struct label_place {
    // Pixels from the tracer to the top-left corner of the label.
    QPointF label;
    // Pixels from the tracer to the arrow's tail.
    QPointF arrow_tail;
};

// Font, padding, text and tracer key have to be set before the call, since the label's box and the
// tracer's point are measured from them.
label_place place_inside(QCPItemTracer *tracer, const QCPItemText *text, QPointF offset, QPointF arrow_tail)
{
    // A chart not laid out yet has no area to keep the label in.
    const QCPAxisRect *plot = text->clipAxisRect();
    if (!plot || plot->rect().isEmpty())
        return {offset, arrow_tail};
    // A new graph key otherwise reaches the tracer's position only at the next replot, and the
    // label would be placed around the old point.
    tracer->updatePosition();
    const QPointF point = tracer->position->pixelPosition();
    // The box the item draws: its text's bounds with the padding around.
    const QSizeF size = QFontMetrics(text->font())
                            .boundingRect(0, 0, 0, 0, Qt::TextDontClip | text->textAlignment(), text->text())
                            .marginsAdded(text->padding())
                            .size();
    const QRectF area = plot->rect();
    // With the right edge at 500, the point at 480, a label 100 wide and an offset of 10, the
    // label would end at 590. The offset becomes -110, the label spans 370 to 470, and an arrow
    // tail of 10 becomes -10.
    if (point.x() + offset.x() + size.width() > area.right()) {
        offset.setX(-offset.x() - size.width());
        arrow_tail.setX(-arrow_tail.x());
    }
    // The inner minimum pulls the label in from the right or bottom. The outer maximum is applied
    // last, so a label larger than the area keeps its left or top edge inside and runs over on the
    // other side.
    const double left = std::max(area.left(), std::min(point.x() + offset.x(), area.right() - size.width()));
    const double top = std::max(area.top(), std::min(point.y() + offset.y(), area.bottom() - size.height()));
    // Subtracting the point turns the chart position back into an offset from the tracer.
    return {QPointF(left, top) - point, arrow_tail};
}

// Lets the move and update functions take a graph directly, without a set call for the marker
// beforehand.
void follow_graph(QCPItemTracer *tracer, QCPGraph *graph)
{
    if (tracer->graph() != graph)
        tracer->setGraph(graph);
}

// A value on `axis` as the cursor read-outs write one of that axis's unit.
QString read_out_text(double value, const QCPAxis *axis)
{
    using values = lock_in_component_tools;
    // An axis of another type has no unit here and falls through to the general SI format with an
    // empty unit. The unit names are compared exactly, including case.
    const auto *unit_axis = qobject_cast<const lock_in_axis *>(axis);
    const QString unit = unit_axis ? unit_axis->unit() : QString();
    if (unit == QLatin1String("s"))
        return values::format_time(value);
    if (unit == QLatin1String("Hz"))
        return values::format_frequency(value);
    if (unit == QLatin1String("V") || unit == QLatin1String("A"))
        return values::format_volts_amps(value, unit == QLatin1String("A"));
    if (unit == QLatin1String("dBV") || unit == QLatin1String("dBA"))
        return values::format_db(value, unit == QLatin1String("dBA"));
    return values::format_si_value(value, unit);
}

// The three texts are filled in by one call to arg, so a percent sign inside one of them is not
// taken for a placeholder.
QString peak_text(const char *title, const QCPGraphData &point, const QCPGraph *graph)
{
    return QStringLiteral(" %1\n x\uff1a%2\n y\uff1a%3")
        .arg(QLatin1String(title), read_out_text(point.key, graph->keyAxis()),
             read_out_text(point.value, graph->valueAxis()));
}

bool complete(const peak_markers &markers)
{
    return markers.max_tracer && markers.min_tracer && markers.max_text && markers.min_text && markers.max_line &&
           markers.min_line;
}

void set_icon(QAbstractButton *button, const char *name, bool on)
{
    // A null button is skipped; set_zoom_mode relies on this when there is no horizontal button.
    // For "vertical" and on, the icon is vertical_on.png.
    if (button)
        button->setIcon(QIcon(QStringLiteral(":/scope/icon/scope/%1_%2.png")
                                  .arg(QLatin1String(name), QLatin1String(on ? "on" : "off"))));
}

} // namespace

// The graph may be null or empty: the items are still created, with the tracer detached. With a
// null chart no items are created.
point_marker lock_in_chart_tools::create_point_marker(QCPGraph *graph, QCustomPlot *chart)
{
    point_marker marker;
    if (!chart)
        return marker;
    marker.tracer = new_tracer(graph, chart);
    QPen pen(Qt::red, 2);
    pen.setDashPattern({5, 5});
    marker.tracer->setPen(pen);
    marker.line = new_arrow(chart);
    marker.text = new_label(marker.tracer, chart);
    style_label(marker.text, QColor(152, 46, 142), QPointF(10, 15));
    // Key 0 is only a starting place and needs a graph to refer to; move_point_marker sets the
    // real key.
    if (has_points(graph))
        marker.tracer->setGraphKey(0);
    anchor_arrow(marker.line, marker.tracer, QPointF(10, 15));
    // Both placeholders are %1, so the single argument fills x and y alike.
    marker.text->setText(QStringLiteral(" x: %1\n y: %1").arg(exponent_text(0)));
    return marker;
}

// Asking for a marker on a tracer without data hides it instead. A marker with a missing item is
// left alone and no replot is requested.
void lock_in_chart_tools::show_point_marker(bool shown, const point_marker &marker, QCustomPlot *chart)
{
    if (!marker.tracer || !marker.text || !marker.line)
        return;
    const bool visible = shown && has_points(marker.tracer->graph());
    marker.tracer->setVisible(visible);
    marker.text->setVisible(visible);
    marker.line->setVisible(visible);
    if (chart)
        chart->replot(QCustomPlot::rpQueuedReplot);
}

void lock_in_chart_tools::set_point_marker_graph(QCPGraph *graph, const point_marker &marker)
{
    if (marker.tracer)
        marker.tracer->setGraph(has_points(graph) ? graph : nullptr);
}

// Does nothing for a graph with fewer than two points. Otherwise the marker becomes visible, even
// if show_point_marker had hidden it before.
void lock_in_chart_tools::move_point_marker(double x, const point_marker &marker, QCPGraph *graph,
                                            QCustomPlot *chart)
{
    if (!graph || graph->dataCount() < 2 || !marker.tracer || !marker.text || !marker.line)
        return;
    follow_graph(marker.tracer, graph);
    marker.tracer->setVisible(true);
    marker.line->setVisible(true);
    marker.text->setVisible(true);
    // The first point is the fallback if no distance compares as smaller, as when x is NaN.
    auto nearest = graph->data()->constBegin();
    double nearest_distance = DBL_MAX;
    for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd(); ++point) {
        const double distance = std::fabs(point->key - x);
        // A strict comparison keeps the earlier of two equally near points: with keys 1 and 3 and
        // x 2, the marker goes to key 1.
        if (distance < nearest_distance) {
            nearest_distance = distance;
            nearest = point;
        }
    }
    marker.tracer->setGraphKey(nearest->key);
    marker.text->setText(
        QStringLiteral(" x: %1\n y: %2").arg(exponent_text(nearest->key), exponent_text(nearest->value)));
    // Comes after the key and the text have been set, because both decide where the label fits.
    // The result then replaces the previous arrow and label offsets.
    const label_place place = place_inside(marker.tracer, marker.text, QPointF(10, 15), QPointF(10, 15));
    anchor_arrow(marker.line, marker.tracer, place.arrow_tail);
    marker.text->position->setCoords(place.label);
    if (chart)
        chart->replot(QCustomPlot::rpQueuedReplot);
}

// The items carry no read-out text or final position yet; update_peak_markers supplies these once
// there is data.
peak_markers lock_in_chart_tools::create_peak_markers(QCPGraph *graph, QCustomPlot *chart)
{
    peak_markers markers;
    if (!chart)
        return markers;
    // The table holds the addresses of the record's members, so the loop writes the new items
    // straight into markers.
    const struct {
        QColor color;
        QCPItemTracer **tracer;
        QCPItemLine **line;
        QCPItemText **text;
    } peaks[] = {{Qt::red, &markers.max_tracer, &markers.max_line, &markers.max_text},
                 {Qt::blue, &markers.min_tracer, &markers.min_line, &markers.min_text}};
    for (const auto &peak : peaks) {
        *peak.tracer = new_tracer(graph, chart);
        (*peak.tracer)->setPen(Qt::NoPen);
        *peak.line = new_arrow(chart);
        (*peak.line)->setPen(QPen(peak.color));
        *peak.text = new_label(*peak.tracer, chart);
    }
    return markers;
}

void lock_in_chart_tools::show_peak_markers(bool shown, const peak_markers &markers, QCustomPlot *chart)
{
    if (!complete(markers))
        return;
    // The maximum tracer stands for both, since set_peak_markers_graph and update_peak_markers
    // give the two tracers the same graph.
    const bool visible = shown && has_points(markers.max_tracer->graph());
    for (QCPAbstractItem *item : std::initializer_list<QCPAbstractItem *>{
             markers.max_tracer, markers.min_tracer, markers.max_text, markers.min_text, markers.max_line,
             markers.min_line})
        item->setVisible(visible);
    if (chart)
        chart->replot(QCustomPlot::rpQueuedReplot);
}

void lock_in_chart_tools::set_peak_markers_graph(QCPGraph *graph, const peak_markers &markers)
{
    if (!complete(markers))
        return;
    QCPGraph *followed = has_points(graph) ? graph : nullptr;
    markers.max_tracer->setGraph(followed);
    markers.min_tracer->setGraph(followed);
}

// Finds both peaks in one pass and makes the markers visible. A graph with fewer than two points,
// or an incomplete set of markers, leaves everything as it was.
void lock_in_chart_tools::update_peak_markers(QCPGraph *graph, const peak_markers &markers, QCustomPlot *chart)
{
    if (!graph || graph->dataCount() < 2 || !complete(markers))
        return;
    follow_graph(markers.max_tracer, graph);
    follow_graph(markers.min_tracer, graph);
    // Both iterators start at a valid point, so they can be dereferenced later even if no value
    // passes the comparisons below.
    auto max_point = graph->data()->constBegin();
    auto min_point = max_point;
    double max_value = -DBL_MAX;
    double min_value = DBL_MAX;
    for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd(); ++point) {
        // Strict comparisons keep the first of equal peaks: for the values 2, 5, 5, 1 the maximum
        // is at index 1 and the minimum at index 3. A NaN value fails both tests and is passed
        // over.
        if (point->value > max_value) {
            max_value = point->value;
            max_point = point;
        }
        if (point->value < min_value) {
            min_value = point->value;
            min_point = point;
        }
    }
    const struct {
        QCPItemTracer *tracer;
        QCPItemLine *line;
        QCPItemText *text;
        QColor color;
        const char *title;
        QCPGraphDataContainer::const_iterator point;
    } peaks[] = {{markers.max_tracer, markers.max_line, markers.max_text, Qt::red, "Peak Max Value", max_point},
                 {markers.min_tracer, markers.min_line, markers.min_text, Qt::blue, "Peak Min Value", min_point}};
    for (const auto &peak : peaks) {
        peak.tracer->setVisible(true);
        peak.line->setVisible(true);
        peak.text->setVisible(true);
        peak.tracer->setGraphKey(peak.point->key);
        // Font and text come before place_inside, which measures them. The offset set here is
        // replaced a few steps later by the one that fits.
        style_label(peak.text, peak.color, QPointF(25, -25));
        peak.text->setText(peak_text(peak.title, *peak.point, graph));
        const label_place place = place_inside(peak.tracer, peak.text, QPointF(25, -25), QPointF(25, 0));
        anchor_arrow(peak.line, peak.tracer, place.arrow_tail);
        peak.text->position->setCoords(place.label);
    }
    if (chart)
        chart->replot(QCustomPlot::rpQueuedReplot);
}

// Mode 0 lets the mouse move the value axis, 1 the key axis, and 2 and 3 switch the mouse off. Two
// buttons stand for vertical and automatic; three have horizontal in the middle, which mode 1
// requires. Any other combination is ignored before an icon or axis has changed.
void lock_in_chart_tools::set_zoom_mode(int mode, QCPGraph *graph, QCustomPlot *chart,
                                        const QList<QAbstractButton *> &buttons)
{
    const bool three = buttons.size() == 3;
    if (!chart || mode < 0 || mode > 3 || (buttons.size() != 2 && !three) || (mode == 1 && !three))
        return;
    QAbstractButton *vertical = buttons.first();
    QAbstractButton *horizontal = three ? buttons.at(1) : nullptr;
    QAbstractButton *automatic = buttons.last();
    set_icon(vertical, "vertical", mode == 0);
    set_icon(horizontal, "horizontal", mode == 1);
    set_icon(automatic, "auto_range", mode >= 2);
    if (mode >= 2) {
        // Empty flags turn off every kind of mouse interaction on the chart, not just dragging and
        // zooming.
        chart->setInteractions(QCP::Interactions());
        return;
    }
    chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // A null axis is one the mouse does not move. Exactly one of the two is set when there is a
    // graph; without a graph both are null and nothing moves.
    QCPAxis *key_axis = mode == 1 && graph ? graph->keyAxis() : nullptr;
    QCPAxis *value_axis = mode == 0 && graph ? graph->valueAxis() : nullptr;
    chart->axisRect()->setRangeDragAxes(key_axis, value_axis);
    chart->axisRect()->setRangeZoomAxes(key_axis, value_axis);
}

// The list has three entries even if a button is null, so mode 1 is accepted here and a missing
// button merely gets no icon.
void lock_in_chart_tools::set_zoom_mode(int mode, QCPGraph *graph, QCustomPlot *chart, QAbstractButton *vertical,
                                        QAbstractButton *horizontal, QAbstractButton *auto_range)
{
    set_zoom_mode(mode, graph, chart, {vertical, horizontal, auto_range});
}
