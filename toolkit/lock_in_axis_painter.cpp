/*
 * Places and draws tick labels with special care for zero. On a redraw the base painter calls
 * placeTickLabel() for the labels, which moves the marker widget of a left axis, swaps a bottom
 * axis's zero label for a placeholder text and drops labels that would be cut. The placeholder
 * comes back in drawTickLabel(), which paints the icon instead. When no zero label was met on a
 * left axis, draw() then places the marker at an edge.
 */
#include "toolkit/lock_in_axis_painter.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Must match in placeTickLabel() and drawTickLabel(); the base painter also measures this word,
// not "0 Hz", to position the icon.
const QString zero_text = QStringLiteral("zero");

// The leading number of a tick label such as "-2.5 mV": digits, sign, comma
// and point.
QString number_part(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("[+-.0-9]+"));
    return number.match(text).captured(0);
}

} // namespace

lock_in_axis_painter::lock_in_axis_painter(QCustomPlot *parent_plot)
    : QCPAxisPainterPrivate(parent_plot)
{
}

QString lock_in_axis_painter::zero_icon_path()
{
    return QStringLiteral(":/scope/icon/scope/ASIX_ZERO.png");
}

void lock_in_axis_painter::draw(QCPPainter *painter)
{
    // Reset before the base draw, whose placeTickLabel() calls may set it again.
    zero_label_placed = false;
    QCPAxisPainterPrivate::draw(painter);
    if (type == QCPAxis::atLeft)
        placeZeroMarker(tickLabels);
}

void lock_in_axis_painter::placeZeroMarker(const QVector<QString> &labels)
{
    if (!mZeroMarker || zero_label_placed)
        return;
    const double last = labels.isEmpty() ? 0.0 : number_part(labels.last()).toDouble();
    const int left = axisRect.left();
    const int height = axisRect.bottom() - axisRect.top();
    // The last label stands for them all: above 0, with no zero tick, zero lies below the rect. A
    // height of 300 then gives a top of 263. No labels count as 0 and give the top edge.
    const int top = last > 0 ? height - 37 : 0;
    mZeroMarker->setGeometry(QRect(QPoint(left + 6, top), QPoint(left + 25, top + 19)));
}

void lock_in_axis_painter::placeTickLabel(QCPPainter *painter, double position, int distance_to_axis,
                                          const QString &text, QSize *tick_labels_size)
{
    if (mZeroMarker && type == QCPAxis::atLeft && !text.isEmpty() && number_part(text) == QLatin1String("0")) {
        // Position 100.6 gives 91, and the marker covers rows 91 to 110, since both corners of a
        // QRect belong to it.
        const int top = int(std::trunc(position - 9));
        mZeroMarker->setGeometry(QRect(QPoint(axisRect.left() + 6, top), QPoint(axisRect.left() + 25, top + 19)));
        zero_label_placed = true;
    }
    // The whole number must be "0", so "0.5 s" keeps its text.
    const bool zero_on_bottom = type == QCPAxis::atBottom && !text.isEmpty() && number_part(text) == QLatin1String("0");
    const QString placed = zero_on_bottom ? zero_text : text;
    if (!placed.isEmpty() && cut_by_chart_edge(painter->font(), position, distance_to_axis, placed))
        return;
    QCPAxisPainterPrivate::placeTickLabel(painter, position, distance_to_axis, placed, tick_labels_size);
}

// The library leaves out a label outside the axis rect that the chart's edge
// would cut; labels drawn inside it need the same rule, or "-100 Hz" at the
// left end of an axis shows as "0 Hz" and a value is misread.
bool lock_in_axis_painter::cut_by_chart_edge(const QFont &font, double position, int distance_to_axis,
                                             const QString &text) const
{
    // For labels inside the rect the library passes a negative distance, so the same sums move the
    // anchor inward.
    QPointF anchor;
    switch (type) {
    case QCPAxis::atLeft:
        anchor = QPointF(axisRect.left() - distance_to_axis - offset, position);
        break;
    case QCPAxis::atRight:
        anchor = QPointF(axisRect.right() + distance_to_axis + offset, position);
        break;
    case QCPAxis::atTop:
        anchor = QPointF(position, axisRect.top() - distance_to_axis - offset);
        break;
    case QCPAxis::atBottom:
        anchor = QPointF(position, axisRect.bottom() + distance_to_axis + offset);
        break;
    }
    const TickLabelData label = getTickLabelData(font, text);
    const QRectF drawn(anchor + getTickLabelDrawOffset(label), QSizeF(label.rotatedTotalBounds.size()));
    // The whole label must fit: one 40 px wide, centred at x 10, starts at -10 and is left out.
    return !QRectF(viewportRect).contains(drawn);
}

void lock_in_axis_painter::drawTickLabel(QCPPainter *painter, double x, double y,
                                         const TickLabelData &label_data) const
{
    if (label_data.basePart != zero_text || !label_data.expPart.isEmpty()) {
        QCPAxisPainterPrivate::drawTickLabel(painter, x, y, label_data);
        return;
    }
    const QTransform old_transform = painter->transform();
    painter->translate(x, y);
    if (!qFuzzyIsNull(tickLabelRotation))
        painter->rotate(tickLabelRotation);
    painter->drawImage(QRectF(2, 0, 18, 17), QImage(zero_icon_path()));
    // Undoes the shift and rotation, which would otherwise carry over to whatever is painted next.
    painter->setTransform(old_transform);
}
