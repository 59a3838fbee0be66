// Icons that the oscilloscope, FFT and spectrum windows share: the marker
// toggles of the chart strip, the side-menu page buttons and the handles
// that collapse and reopen the side menu.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

namespace {

const QColor marker_on(0, 120, 215);
const QColor marker_off(112, 112, 112);
const QColor page_grey(84, 100, 120);

// Trace marker: a crosshair over a small wave.
draw_function trace_icon(bool on)
{
    return [on](QPainter &p, QSizeF) {
        const QColor colour = on ? marker_on : marker_off;
        p.setPen(stroke(colour, 1.6));
        QPainterPath wave;
        wave.moveTo(2, 14);
        wave.cubicTo(6, 4, 10, 4, 12, 12);
        wave.cubicTo(14, 20, 18, 20, 22, 10);
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        p.setPen(QPen(colour, 1.2, Qt::DashLine));
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    };
}

// Peak markers: a wave with arrows on its top and bottom.
draw_function limit_icon(bool on)
{
    return [on](QPainter &p, QSizeF) {
        const QColor colour = on ? marker_on : marker_off;
        p.setPen(stroke(colour, 1.6));
        QPainterPath wave;
        wave.moveTo(2, 12);
        wave.cubicTo(5, 2, 9, 2, 12, 12);
        wave.cubicTo(15, 22, 19, 22, 22, 12);
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(4.5, 1), QPointF(9.5, 1), QPointF(7, 4)}));
        p.drawPolygon(QPolygonF({QPointF(14.5, 23), QPointF(19.5, 23), QPointF(17, 20)}));
    };
}

// Page 0, settings: three sliders.
void settings_page_icon(QPainter &p, QSizeF)
{
    p.setPen(stroke(page_grey, 1.6));
    for (const qreal y : {4.0, 9.0, 14.0})
        p.drawLine(QPointF(2, y), QPointF(16, y));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6, 4), 2, 2);
    p.drawEllipse(QPointF(12, 9), 2, 2);
    p.drawEllipse(QPointF(8, 14), 2, 2);
}

// The save page: a floppy disk.
void save_page_icon(QPainter &p, QSizeF)
{
    p.setPen(stroke(page_grey, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 2.5, 13, 13), 1.5, 1.5);
    p.drawRect(QRectF(5.5, 2.5, 7, 4));
    p.drawRect(QRectF(5, 10, 8, 5.5));
}

// The measurement page: a ruler.
void measure_page_icon(QPainter &p, QSizeF)
{
    p.setPen(stroke(page_grey, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 6.5, 15, 5));
    for (const qreal x : {4.5, 7.5, 10.5, 13.5})
        p.drawLine(QPointF(x, 6.5), QPointF(x, x == 7.5 || x == 13.5 ? 10 : 8.5));
}

// The FFT and spectrum windows' idle run button: a grey outlined triangle
// (their run and stop live in the side panel).
void idle_run_icon(QPainter &p, QSizeF)
{
    p.setPen(stroke(marker_off, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
}

// The history page: a list of three runs, each a dot and a line.
void history_page_icon(QPainter &p, QSizeF)
{
    p.setPen(stroke(page_grey, 1.4));
    p.setBrush(Qt::NoBrush);
    for (const qreal y : {4.5, 9.0, 13.5}) {
        p.drawEllipse(QPointF(3.5, y), 1.0, 1.0);
        p.drawLine(QPointF(7, y), QPointF(16, y));
    }
}

// A side handle's chevron: pointing right collapses the menu, left reopens it.
draw_function handle_chevron(bool points_right)
{
    return [points_right](QPainter &p, QSizeF size) {
        p.setPen(stroke(page_grey, 1.8));
        const qreal middle = size.height() / 2;
        const qreal near_x = points_right ? 3 : size.width() - 3;
        const qreal far_x = points_right ? size.width() - 3 : 3;
        p.drawLine(QPointF(near_x, middle - 4), QPointF(far_x, middle));
        p.drawLine(QPointF(far_x, middle), QPointF(near_x, middle + 4));
    };
}

} // namespace

std::vector<image_entry> analyser_images()
{
    return {
        {"icon/scope/trace_off.png", {24, 24}, trace_icon(false)},
        {"icon/scope/trace_on.png", {24, 24}, trace_icon(true)},
        {"icon/scope/limit_off.png", {24, 24}, limit_icon(false)},
        {"icon/scope/limit_on.png", {24, 24}, limit_icon(true)},
        {"icon/scope/idle.png", {24, 24}, idle_run_icon},
        {"icon/tab/1.png", {18, 18}, settings_page_icon},
        {"icon/tab/2.png", {18, 18}, save_page_icon},
        {"icon/tab/3.png", {18, 18}, measure_page_icon},
        {"icon/tab/4.png", {18, 18}, history_page_icon},
        {"icon/tab/Separate_Sign.png", {10, 16}, handle_chevron(true)},
        {"icon/tab/Separate_Sign1.png", {10, 16}, handle_chevron(false)},
    };
}
