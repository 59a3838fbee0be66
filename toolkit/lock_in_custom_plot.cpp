/*
 * Prepares each chart on construction by loading the toolkit resources and swapping the four
 * default axes for lock_in_axis objects, then passes every later resize on as a signal.
 */
#include "toolkit/lock_in_custom_plot.h"

#include "toolkit/lock_in_axis.h"
#include "toolkit/toolkit_resources.h"

lock_in_custom_plot::lock_in_custom_plot(QWidget *parent)
    : QCustomPlot(parent)
{
    init_toolkit_resources();
    replace_default_axes();
}

void lock_in_custom_plot::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    emit chart_window_size_send(event->size());
}

// The library builds its default axes itself; they are swapped for unit axes
// set up the way the library sets up its own.
void lock_in_custom_plot::replace_default_axes()
{
    QCPAxisRect *rect = axisRect();
    const QCPAxis::AxisType types[] = {QCPAxis::atBottom, QCPAxis::atLeft, QCPAxis::atTop, QCPAxis::atRight};
    for (QCPAxis::AxisType type : types) {
        rect->removeAxis(rect->axis(type));
        QCPAxis *axis = rect->addAxis(type, new lock_in_axis(rect, type));
        axis->setLayer(QStringLiteral("axes"));
        axis->grid()->setLayer(QStringLiteral("grid"));
        const bool primary = type == QCPAxis::atBottom || type == QCPAxis::atLeft;
        axis->setVisible(primary);
        axis->grid()->setVisible(primary);
        // The hidden top and right axes also give up their zero line.
        if (!primary)
            axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    // Dragging and zooming were bound to the removed axes, so they are bound again, after the loop
    // has renewed xAxis and yAxis.
    rect->setRangeDragAxes(xAxis, yAxis);
    rect->setRangeZoomAxes(xAxis, yAxis);
}
