// The parameter panels' images: the pictures under the block-picture pages
// (one demodulator, a frequency combination, an oscillator, a manual
// frequency). The pages place their widgets beside the
// pictures' elements, so the coordinates below follow the pages' forms.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

#include <cmath>

namespace {

const QColor page_ground(245, 245, 245);
const QColor line_grey(90, 98, 112);
const QColor block_fill(255, 255, 255);
const QColor source_green(81, 132, 99);

void fill_ground(QPainter &p, QSizeF size)
{
    p.fillRect(QRectF(QPointF(0, 0), size), page_ground);
}

// A line with a filled arrow head at `to`.
void arrow(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(stroke(line_grey, 1.6));
    p.drawLine(from, to);
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF along = (to - from) / length;
    const QPointF across(-along.y(), along.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to - along * 7 + across * 3.5);
    head.lineTo(to - along * 7 - across * 3.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(line_grey);
    p.drawPath(head);
}

void line(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(stroke(line_grey, 1.6));
    p.drawLine(from, to);
}

// A multiplexer: a trapezoid, wide on its input side (left).
void multiplexer(QPainter &p, QRectF box)
{
    QPainterPath shape;
    shape.moveTo(box.topLeft());
    shape.lineTo(box.right(), box.top() + box.height() / 4);
    shape.lineTo(box.right(), box.bottom() - box.height() / 4);
    shape.lineTo(box.bottomLeft());
    shape.closeSubpath();
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawPath(shape);
}

// A circle with a caption inside ("x", "xN", "PLL", ...).
void circle(QPainter &p, QPointF centre, double radius, const QString &caption, int pixel_size = 11)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawEllipse(centre, radius, radius);
    p.setPen(text_grey);
    p.setFont(bold_font(pixel_size));
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, caption);
}

// A mixer: a circle with a cross.
void mixer(QPainter &p, QPointF centre, double radius)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawEllipse(centre, radius, radius);
    const double d = radius * std::sqrt(0.5);
    p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
    p.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
}

// A signal source: a circle with one period of a sine inside.
void sine_source(QPainter &p, QPointF centre, double radius, const QColor &fill)
{
    p.setPen(stroke(fill == block_fill ? line_grey : fill.darker(130), 1.6));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    QPainterPath wave;
    const double half = radius * 0.65;
    for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        const QPointF point(centre.x() - half + 2 * half * t, centre.y() - half * 0.6 * std::sin(2 * M_PI * t));
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    p.setPen(stroke(fill == block_fill ? line_grey : Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

// A filter block: a box with a low-pass response drawn in it.
void low_pass_block(QPainter &p, QRectF box)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawRoundedRect(box, 4, 4);
    const QRectF plot = box.adjusted(box.width() * 0.25, box.height() * 0.3, -box.width() * 0.2, -box.height() * 0.3);
    QPainterPath response;
    response.moveTo(plot.left(), plot.top());
    response.lineTo(plot.center().x(), plot.top());
    response.quadTo(plot.right() - plot.width() * 0.2, plot.top(), plot.right(), plot.bottom());
    p.setBrush(Qt::NoBrush);
    p.drawPath(response);
}

// The sync filter: a box averaging over whole periods, drawn as a sum sign.
void sync_block(QPainter &p, QRectF box)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawRoundedRect(box, 4, 4);
    p.setPen(text_grey);
    p.setFont(bold_font(18));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("Σ"));
}

// One demodulator: the input enters through a multiplexer into the mixer,
// X and Y leave it through the low-pass and the sync filter; the reference
// enters through a second multiplexer and rises through the harmonic and the
// phase shift into the mixer.
void demodulator_picture(QPainter &p, QSizeF size)
{
    fill_ground(p, size);
    const QPointF mixer_centre(140, 92);
    const double mixer_radius = 15;
    line(p, QPointF(0, 92), QPointF(104, 92));
    multiplexer(p, QRectF(104, 70, 18, 44));
    arrow(p, QPointF(122, 92), mixer_centre - QPointF(mixer_radius, 0));

    // X and Y out of the mixer, through both filters, to their labels at the
    // right edge.
    for (const double y : {78.0, 107.0}) {
        line(p, QPointF(mixer_centre.x() + 8, y), QPointF(350, y));
        line(p, QPointF(436, y), QPointF(490, y));
        arrow(p, QPointF(540, y), QPointF(552, y));
    }
    mixer(p, mixer_centre, mixer_radius);
    low_pass_block(p, QRectF(350, 70, 86, 46));
    sync_block(p, QRectF(490, 70, 50, 46));

    // The reference path.
    line(p, QPointF(0, 340), QPointF(110, 340));
    multiplexer(p, QRectF(110, 318, 18, 44));
    line(p, QPointF(128, 340), QPointF(140, 340));
    line(p, QPointF(140, 340), QPointF(140, 277));
    circle(p, QPointF(140, 262), 15, QStringLiteral("xN"));
    line(p, QPointF(140, 247), QPointF(140, 227));
    circle(p, QPointF(140, 212), 15, QStringLiteral("φ"), 13);
    arrow(p, QPointF(140, 197), mixer_centre + QPointF(0, mixer_radius));
}

// A frequency combination: A x F1 + B x F2.
void equation_picture(QPainter &p, QSizeF size)
{
    fill_ground(p, size);
    const QPointF sum(372, 125);
    for (const auto &[y, caption] : {std::pair<double, const char *>{82, "xA"}, {167, "xB"}}) {
        line(p, QPointF(30, y), QPointF(322, y));
        sine_source(p, QPointF(17, y), 12, block_fill);
        circle(p, QPointF(335, y), 13, QString::fromLatin1(caption));
        arrow(p, QPointF(335, y + (y < sum.y() ? 13 : -13)), sum + QPointF(-9, y < sum.y() ? -9 : 9));
    }
    circle(p, sum, 13, QStringLiteral("+"), 16);
    arrow(p, sum + QPointF(13, 0), QPointF(size.width() - 1, sum.y()));
}

// An oscillator: the reference enters a multiplexer, which feeds the PLL.
void oscillator_picture(QPainter &p, QSizeF size)
{
    fill_ground(p, size);
    multiplexer(p, QRectF(45, 70, 18, 40));
    arrow(p, QPointF(63, 90), QPointF(98, 90));
    circle(p, QPointF(120, 90), 22, QStringLiteral("PLL"));
    line(p, QPointF(142, 90), QPointF(size.width(), 90));
}

// A manual frequency: a source with its output to the right edge.
void manual_frequency_picture(QPainter &p, QSizeF size)
{
    fill_ground(p, size);
    arrow(p, QPointF(168, 152), QPointF(size.width() - 1, 152));
    sine_source(p, QPointF(150, 152), 18, source_green);
}

} // namespace

std::vector<image_entry> panels_images()
{
    return {
        {"icon/lock_in/demodulator.png", {570, 460}, demodulator_picture, true},
        {"icon/lock_in/Equation.png", {400, 210}, equation_picture, true},
        {"icon/lock_in/7-2.png", {210, 210}, oscillator_picture, true},
        {"icon/lock_in/7-3.png", {210, 210}, manual_frequency_picture, true},
    };
}
