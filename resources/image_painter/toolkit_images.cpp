// The toolkit's icons: switches, chevrons, tick boxes and auto buttons of
// the lock-in panels, the scope's tool buttons, the frame and close icon of
// the read-out tiles, and the tool windows' configure button and side-menu
// handles.

#include "resources/image_painter/image_families.h"

#include <QFont>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor light_grey(200, 200, 200);
const QColor dark_grey(112, 112, 112);
const QColor scope_on(0, 120, 215);
const QColor scope_off(112, 112, 112);

// A pill-shaped switch, knob right and coloured when on.
draw_function switch_icon(bool on, const QColor &on_colour)
{
    return [on, on_colour](QPainter &p, QSizeF) {
        const QRectF track(2, 6, 44, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? on_colour : light_grey);
        p.drawRoundedRect(track, 10, 10);
        p.setBrush(Qt::white);
        const qreal knob_x = on ? track.right() - 18 : track.left() + 2;
        p.drawEllipse(QRectF(knob_x, track.top() + 2, 16, 16));
    };
}

// A chevron pointing right (expand a folded section) or left (fold it).
draw_function chevron_icon(bool points_right)
{
    return [points_right](QPainter &p, QSizeF) {
        p.setPen(stroke(text_grey, 2.2));
        QPainterPath path;
        if (points_right) {
            path.moveTo(5, 2);
            path.lineTo(11, 7);
            path.lineTo(5, 12);
        } else {
            path.moveTo(11, 2);
            path.lineTo(5, 7);
            path.lineTo(11, 12);
        }
        p.drawPath(path);
    };
}

// A rounded tick box, empty or ticked.
draw_function tick_box_icon(bool ticked)
{
    return [ticked](QPainter &p, QSizeF) {
        const QRectF box(2.5, 2.5, 16, 16);
        if (ticked) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent_green);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(stroke(Qt::white, 2.2));
            QPainterPath tick;
            tick.moveTo(6, 10.5);
            tick.lineTo(9.5, 14);
            tick.lineTo(15.5, 7);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(dark_grey, 1.5));
            p.setBrush(Qt::white);
            p.drawRoundedRect(box, 3, 3);
        }
    };
}

// An auto button: "A" in a rounded box, filled green while it runs.
draw_function auto_icon(bool on)
{
    return [on](QPainter &p, QSizeF) {
        const QRectF box(1.5, 1.5, 18, 18);
        p.setPen(on ? QPen(accent_green, 1.5) : QPen(dark_grey, 1.5));
        p.setBrush(on ? accent_green : QColor(Qt::white));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(on ? QColor(Qt::white) : text_grey);
        p.setFont(bold_font(12));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("A"));
    };
}

// A line from `from` to `to` with an open arrow head at `to`.
void draw_arrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    const QPointF back = to - direction * 4;
    p.drawLine(to, back + normal * 3.5);
    p.drawLine(to, back - normal * 3.5);
}

// The zero tick of a time or frequency axis: a blue disc with a white ring.
void zero_badge(QPainter &p, QSizeF)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(79, 104, 211));
    p.drawEllipse(QRectF(0.5, 0, 17, 17));
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 3.5, 6, 10));
}

// Drag and zoom along one axis: a double arrow, vertical or horizontal.
draw_function zoom_axis_icon(bool vertical, bool on)
{
    return [vertical, on](QPainter &p, QSizeF) {
        p.setPen(stroke(on ? scope_on : scope_off, 2));
        const QPointF centre(12, 12);
        const QPointF reach = vertical ? QPointF(0, 9) : QPointF(9, 0);
        draw_arrow(p, centre, centre - reach);
        draw_arrow(p, centre, centre + reach);
        const QPointF across = vertical ? QPointF(5, 0) : QPointF(0, 5);
        p.drawLine(centre - across, centre + across);
    };
}

// Auto range: a frame with arrows pushing out to its corners.
draw_function auto_range_icon(bool on)
{
    return [on](QPainter &p, QSizeF) {
        const QColor colour = on ? scope_on : scope_off;
        p.setPen(QPen(colour, 1.4, Qt::DashLine));
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.setPen(stroke(colour, 2));
        const QPointF centre(12, 12);
        for (const QPointF corner : {QPointF(5, 5), QPointF(19, 5), QPointF(5, 19), QPointF(19, 19)})
            draw_arrow(p, centre + (corner - centre) * 0.3, corner);
    };
}

// A logarithmic scale on the key (x) or value (y) axis: two axes and a curve
// that flattens along the logarithmic one.
draw_function log_axis_icon(bool key_axis, bool on)
{
    return [key_axis, on](QPainter &p, QSizeF) {
        const QColor colour = on ? scope_on : scope_off;
        p.setPen(stroke(colour, 2));
        p.drawLine(QPointF(4, 3), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(21, 20));
        QPainterPath curve;
        if (key_axis) {
            curve.moveTo(6, 18);
            curve.cubicTo(7, 8, 12, 6, 20, 5);
        } else {
            curve.moveTo(6, 18);
            curve.cubicTo(14, 17, 17, 12, 19, 4);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setFont(QFont(QStringLiteral("Arial"), 6, QFont::Bold));
        p.drawText(QRectF(12, 10, 10, 9), Qt::AlignCenter, key_axis ? QStringLiteral("x") : QStringLiteral("y"));
    };
}

// The numeric read-out tile's frame: a white card with a light rim and the
// bar band's track, with a tick at its zero line (x 125, y 66..80).
void numeric_tile_frame(QPainter &p, QSizeF size)
{
    p.setPen(QPen(QColor(225, 225, 225), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 241, 245));
    p.drawRect(QRectF(5, 66, 240, 15));
    p.setBrush(QColor(190, 198, 206));
    p.drawRect(QRectF(124.5, 64, 1, 19));
}

// The close cross of a tile, small enough for its 10 x 15 button.
void tile_close_icon(QPainter &p, QSizeF size)
{
    p.setPen(stroke(dark_grey, 1.4));
    p.drawLine(QPointF(1.5, 1.5), QPointF(size.width() - 1.5, size.height() - 1.5));
    p.drawLine(QPointF(size.width() - 1.5, 1.5), QPointF(1.5, size.height() - 1.5));
}

// The tool bars' "Configure" button: three sliders, drawn large and shown small.
void configure_icon(QPainter &p, QSizeF size)
{
    const qreal unit = size.width() / 100;
    p.setPen(stroke(text_grey, 9 * unit));
    const qreal knobs[] = {30, 68, 45};
    for (int row = 0; row < 3; ++row) {
        const qreal y = (22 + 28 * row) * unit;
        p.drawLine(QPointF(12 * unit, y), QPointF(88 * unit, y));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(knobs[row] * unit, y), 10 * unit, 10 * unit);
    }
}

// The side-menu handles: a chevron pointing to where the menu goes when the
// handle is pressed (right: fold it away, left: bring it back).
draw_function side_handle_icon(bool points_right)
{
    return [points_right](QPainter &p, QSizeF size) {
        p.setPen(stroke(dark_grey, 1.8));
        const qreal w = size.width();
        const qreal h = size.height();
        QPainterPath path;
        path.moveTo(points_right ? 2 : w - 2, h / 2 - 6);
        path.lineTo(points_right ? w - 2 : 2, h / 2);
        path.lineTo(points_right ? 2 : w - 2, h / 2 + 6);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
}

} // namespace

std::vector<image_entry> toolkit_images()
{
    const QColor blue(0, 120, 215);
    return {
        {"icon/lock_in/switch_on.png", {48, 32}, switch_icon(true, accent_green)},
        {"icon/lock_in/switch_off.png", {48, 32}, switch_icon(false, accent_green)},
        {"icon/lock_in/switch_on_2.png", {48, 32}, switch_icon(true, blue)},
        {"icon/lock_in/switch_off_2.png", {48, 32}, switch_icon(false, blue)},
        {"icon/lock_in/1.png", {16, 14}, chevron_icon(true)},
        {"icon/lock_in/2.png", {16, 14}, chevron_icon(false)},
        {"icon/lock_in/11.png", {21, 21}, tick_box_icon(false)},
        {"icon/lock_in/12.png", {21, 21}, tick_box_icon(true)},
        {"icon/lock_in/auto_off.png", {21, 21}, auto_icon(false)},
        {"icon/lock_in/auto_on.png", {21, 21}, auto_icon(true)},
        {"icon/scope/ASIX_ZERO.png", {18, 17}, zero_badge},
        {"icon/scope/vertical_on.png", {24, 24}, zoom_axis_icon(true, true)},
        {"icon/scope/vertical_off.png", {24, 24}, zoom_axis_icon(true, false)},
        {"icon/scope/horizontal_on.png", {24, 24}, zoom_axis_icon(false, true)},
        {"icon/scope/horizontal_off.png", {24, 24}, zoom_axis_icon(false, false)},
        {"icon/scope/auto_range_on.png", {24, 24}, auto_range_icon(true)},
        {"icon/scope/auto_range_off.png", {24, 24}, auto_range_icon(false)},
        {"icon/scope/x_log_on.png", {24, 24}, log_axis_icon(true, true)},
        {"icon/scope/x_log_off.png", {24, 24}, log_axis_icon(true, false)},
        {"icon/scope/y_log_on.png", {24, 24}, log_axis_icon(false, true)},
        {"icon/scope/y_log_off.png", {24, 24}, log_axis_icon(false, false)},
        {"icon/numeric_type/class_display_frame.png", {250, 100}, numeric_tile_frame},
        {"icon/main_window/Close_ON.png", {9, 9}, tile_close_icon},
        {"icon/tab/1.png", {100, 100}, configure_icon},
        {"icon/tab/Separate_Sign.png", {8, 16}, side_handle_icon(true)},
        {"icon/tab/Separate_Sign1.png", {8, 16}, side_handle_icon(false)},
    };
}
