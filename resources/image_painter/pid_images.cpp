// The PID window's block picture of the control loop. The window stretches it
// over a widget of 990 x 341 px that starts 40 px above its view, and places
// its fields over the blocks, so the blocks are drawn in the coordinates of
// that view (x 0..990, y 0..301) and mapped into the 990 x 330 image.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

namespace {

const QColor ground(245, 245, 245);
const QColor block_green(44, 96, 66);
const QColor line_grey(96, 104, 118);

constexpr qreal main_line_y = 128;

void arrow_head(QPainter &p, QPointF tip, QPointF direction)
{
    const QPointF normal(-direction.y(), direction.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - direction * 8 + normal * 4);
    head.lineTo(tip - direction * 8 - normal * 4);
    head.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(line_grey);
    p.drawPath(head);
    p.restore();
}

// A signal line through the points, with an arrow head where it ends.
void signal_line(QPainter &p, std::initializer_list<QPointF> points)
{
    const QVector<QPointF> path(points);
    p.setPen(stroke(line_grey, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(path.constData(), path.size());
    const QPointF last = path[path.size() - 1];
    const QPointF before = path[path.size() - 2];
    const QPointF step = last - before;
    const qreal length = std::abs(step.x()) + std::abs(step.y());
    arrow_head(p, last, step / length);
}

void block(QPainter &p, const QRectF &frame, const QString &symbol = QString())
{
    p.setPen(Qt::NoPen);
    p.setBrush(block_green);
    p.drawRoundedRect(frame, 5, 5);
    if (symbol.isEmpty())
        return;
    p.setPen(Qt::white);
    p.setFont(bold_font(13));
    p.drawText(frame, Qt::AlignCenter, symbol);
}

// A limiter: the block with a saturation curve in it.
void limiter(QPainter &p, const QRectF &frame)
{
    block(p, frame);
    const QPointF c = frame.center();
    p.setPen(stroke(Qt::white, 2));
    const QPointF curve[] = {c + QPointF(-22, 9), c + QPointF(-9, 9), c + QPointF(9, -9), c + QPointF(22, -9)};
    p.drawPolyline(curve, 4);
}

// A low-pass filter: the block with a response that falls off.
void low_pass(QPainter &p, const QRectF &frame)
{
    block(p, frame);
    const QPointF c = frame.center();
    p.setPen(stroke(Qt::white, 2));
    QPainterPath response;
    response.moveTo(c + QPointF(-24, -8));
    response.lineTo(c + QPointF(-2, -8));
    response.quadTo(c + QPointF(10, -8), c + QPointF(22, 10));
    p.setBrush(Qt::NoBrush);
    p.drawPath(response);
}

// A summing point; the minus sign marks the input that is subtracted.
void summing_point(QPainter &p, QPointF centre, bool minus_from_left)
{
    p.setPen(stroke(block_green, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 13, 13);
    p.drawLine(centre + QPointF(-6, 0), centre + QPointF(6, 0));
    p.drawLine(centre + QPointF(0, -6), centre + QPointF(0, 6));
    if (minus_from_left) {
        p.setPen(stroke(line_grey, 2));
        p.drawLine(centre + QPointF(-24, -9), centre + QPointF(-18, -9));
    }
}

void port(QPainter &p, QPointF centre)
{
    p.setPen(stroke(block_green, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(block_green);
    p.drawEllipse(centre, 4, 4);
}

void sampling_block(QPainter &p, const QRectF &frame)
{
    block(p, frame);
    p.setPen(stroke(Qt::white, 2.5));
    const QPointF c = frame.center();
    p.drawLine(c + QPointF(0, -12), c + QPointF(0, 10));
    p.drawLine(c + QPointF(0, 12), c + QPointF(-7, 4));
    p.drawLine(c + QPointF(0, 12), c + QPointF(7, 4));
}

void control_loop(QPainter &p, QSizeF size)
{
    p.fillRect(QRectF(QPointF(0, 0), size), ground);
    // View coordinates: y 0 is 40 px below the image's top in the stretched widget.
    p.scale(1.0, size.height() / 341.0);
    p.translate(0, 40);

    const qreal y = main_line_y;
    const QPointF split(322, y);
    const QPointF join(640, y);
    const QPointF offset_point(730, y);

    signal_line(p, {{31, y}, {118, y}});
    signal_line(p, {{182, y}, {235, y}});
    signal_line(p, {{250, 186}, {250, 143}}); // set point, from below
    signal_line(p, {{263, y}, {358, y}});
    signal_line(p, {split, {split.x(), 77}, {364, 77}});
    signal_line(p, {split, {split.x(), 232}, {358, 232}});
    signal_line(p, {{462, y}, {503, y}});
    signal_line(p, {{462, 232}, {503, 232}});
    signal_line(p, {{494, 77}, {500, 77}, {500, 56}, {join.x(), 56}, {join.x(), 113}});
    signal_line(p, {{597, y}, {625, y}});
    signal_line(p, {{597, 232}, {join.x(), 232}, {join.x(), 143}});
    signal_line(p, {{653, y}, {715, y}});
    signal_line(p, {{730, 152}, {730, 143}}); // offset, from below
    signal_line(p, {{743, y}, {796, y}});
    signal_line(p, {{874, y}, {944, y}});

    port(p, {22, y});
    sampling_block(p, {120, 104, 60, 48});
    summing_point(p, {250, y}, true);
    // The P field covers the left of its block.
    block(p, {366, 64, 128, 27});
    p.setPen(Qt::white);
    p.setFont(bold_font(13));
    p.drawText(QRectF(450, 64, 44, 27), Qt::AlignCenter, QStringLiteral("Kp"));
    block(p, {360, 108, 100, 40}, QStringLiteral("KI \u222B"));
    block(p, {360, 212, 100, 40}, QStringLiteral("KD d/dt"));
    limiter(p, {505, 110, 90, 38});
    low_pass(p, {505, 212, 90, 40});
    summing_point(p, join, false);
    summing_point(p, offset_point, false);
    limiter(p, {798, 110, 74, 38});
    port(p, {954, y});
}

} // namespace

std::vector<image_entry> pid_images()
{
    return {
        {"icon/pid/1.png", {990, 330}, control_loop, true},
    };
}
