// The parameter panels' images: the pictures under the block-picture pages
// (one demodulator, a frequency combination, an oscillator, a manual
// frequency, a reference input, the sample path, a signal input, a sine
// output). The pages place their widgets beside the pictures' elements, so
// the coordinates below follow the pages' forms.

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


// --- Blocks of the input, reference, sample and output paths. ---

const QColor sample_green(30, 100, 60);

// A coaxial connector: a ring with its centre pin.
void connector(QPainter &p, QPointF centre)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawEllipse(centre, 7, 7);
    p.setBrush(line_grey);
    p.drawEllipse(centre, 2, 2);
}

// A ground symbol hanging from `top`.
void ground(QPainter &p, QPointF top)
{
    p.setPen(stroke(line_grey, 1.6));
    p.drawLine(top, top + QPointF(0, 8));
    for (int bar = 0; bar < 3; ++bar) {
        const double half = 7 - 2.5 * bar;
        const double y = top.y() + 8 + 3 * bar;
        p.drawLine(QPointF(top.x() - half, y), QPointF(top.x() + half, y));
    }
}

// A rounded box with a caption.
void box(QPainter &p, QRectF area, const QString &caption, int pixel_size = 12)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawRoundedRect(area, 4, 4);
    p.setPen(text_grey);
    p.setFont(bold_font(pixel_size));
    p.drawText(area, Qt::AlignCenter, caption);
}

// A resistor as a zigzag between two points.
void resistor(QPainter &p, QPointF from, QPointF to)
{
    const QPointF along = (to - from) / 8;
    const QPointF across = QPointF(-along.y(), along.x()) * 0.8;
    QPainterPath zigzag;
    zigzag.moveTo(from);
    zigzag.lineTo(from + along);
    for (int step = 1; step < 7; ++step)
        zigzag.lineTo(from + along * (step + 0.5) + (step % 2 ? across : -across));
    zigzag.lineTo(to - along);
    zigzag.lineTo(to);
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(zigzag);
}

// An amplifier: a triangle pointing right.
void amplifier(QPainter &p, QRectF area)
{
    QPainterPath shape;
    shape.moveTo(area.topLeft());
    shape.lineTo(area.right(), area.center().y());
    shape.lineTo(area.bottomLeft());
    shape.closeSubpath();
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(block_fill);
    p.drawPath(shape);
}

// A box holding a series capacitor: the coupling.
void capacitor_block(QPainter &p, QRectF area)
{
    box(p, area, QString());
    const QPointF c = area.center();
    p.setPen(stroke(line_grey, 1.6));
    p.drawLine(QPointF(area.left() + 6, c.y()), QPointF(c.x() - 3, c.y()));
    p.drawLine(QPointF(c.x() + 3, c.y()), QPointF(area.right() - 6, c.y()));
    p.setPen(stroke(line_grey, 2.2));
    p.drawLine(QPointF(c.x() - 3, c.y() - 9), QPointF(c.x() - 3, c.y() + 9));
    p.drawLine(QPointF(c.x() + 3, c.y() - 9), QPointF(c.x() + 3, c.y() + 9));
}

// A box holding a termination: a resistor to ground.
void impedance_block(QPainter &p, QRectF area)
{
    box(p, area, QString());
    const double x = area.center().x();
    p.setPen(stroke(line_grey, 1.6));
    p.drawLine(QPointF(area.left(), area.top() + 10), QPointF(area.right(), area.top() + 10));
    resistor(p, QPointF(x, area.top() + 10), QPointF(x, area.bottom() - 12));
    ground(p, QPointF(x, area.bottom() - 12));
}

// A box holding a trigger edge: a square pulse with a marked rising edge.
void slope_block(QPainter &p, QRectF area)
{
    box(p, area, QString());
    const QRectF w = area.adjusted(8, 10, -8, -10);
    QPainterPath pulse;
    pulse.moveTo(w.left(), w.bottom());
    pulse.lineTo(w.left() + w.width() * 0.3, w.bottom());
    pulse.lineTo(w.left() + w.width() * 0.3, w.top());
    pulse.lineTo(w.left() + w.width() * 0.7, w.top());
    pulse.lineTo(w.left() + w.width() * 0.7, w.bottom());
    pulse.lineTo(w.right(), w.bottom());
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pulse);
    const double x = w.left() + w.width() * 0.3;
    p.setPen(Qt::NoPen);
    p.setBrush(accent_green);
    QPainterPath head;
    head.moveTo(x, w.center().y() - 5);
    head.lineTo(x - 4, w.center().y() + 2);
    head.lineTo(x + 4, w.center().y() + 2);
    head.closeSubpath();
    p.drawPath(head);
}

// A reference input: the connector, the edge detector and, with `impedance`,
// the termination.
draw_function ref_in_picture(bool impedance)
{
    return [impedance](QPainter &p, QSizeF size) {
        fill_ground(p, size);
        const double y = 90;
        if (impedance) {
            connector(p, QPointF(16, y));
            arrow(p, QPointF(23, y), QPointF(38, y));
            slope_block(p, QRectF(38, 68, 55, 44));
            arrow(p, QPointF(93, y), QPointF(108, y));
            impedance_block(p, QRectF(108, 68, 55, 44));
        } else {
            connector(p, QPointF(50, y));
            arrow(p, QPointF(57, y), QPointF(78, y));
            slope_block(p, QRectF(78, 68, 55, 44));
            arrow(p, QPointF(133, y), QPointF(size.width() - 4, y));
        }
    };
}

// The sample path, drawn where the page shows it (the picture lies 15 px
// left of and 70 px above the page, so it covers only part of the page and
// has no ground of its own): the demodulator results enter a buffer and go
// on to the PC.
void sample_picture(QPainter &p, QSizeF)
{
    const auto green_arrow = [&p](QPointF from, QPointF to) {
        p.setPen(stroke(sample_green, 2));
        p.drawLine(from, to);
        QPainterPath head;
        head.moveTo(to);
        head.lineTo(to + QPointF(-7, -3.5));
        head.lineTo(to + QPointF(-7, 3.5));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(sample_green);
        p.drawPath(head);
    };
    green_arrow(QPointF(20, 112), QPointF(108, 112));
    green_arrow(QPointF(20, 128), QPointF(108, 128));
    p.setPen(stroke(sample_green, 1.6));
    p.setBrush(block_fill);
    for (int bar = 0; bar < 3; ++bar)
        p.drawRect(QRectF(112, 102 + 12 * bar, 26, 9));
    p.drawLine(QPointF(125, 140), QPointF(125, 150));
    p.drawLine(QPointF(121, 146), QPointF(125, 150));
    p.drawLine(QPointF(129, 146), QPointF(125, 150));
    green_arrow(QPointF(142, 120), QPointF(157, 120));
    p.setPen(stroke(sample_green, 1.6));
    p.setBrush(block_fill);
    p.drawRoundedRect(QRectF(158, 104, 44, 32), 4, 4);
    p.setPen(sample_green);
    p.setFont(bold_font(14));
    p.drawText(QRectF(158, 104, 44, 32), Qt::AlignCenter, QStringLiteral("PC"));
}

// From the termination on, both signal-input paths are the same: coupling,
// amplifier, converter. The page's controls stand in the columns above and
// below the blocks.
void input_chain(QPainter &p, double y)
{
    arrow(p, QPointF(135, y), QPointF(180, y));
    capacitor_block(p, QRectF(180, y - 20, 40, 40));
    arrow(p, QPointF(220, y), QPointF(265, y));
    amplifier(p, QRectF(265, y - 18, 34, 36));
    arrow(p, QPointF(299, y), QPointF(325, y));
    box(p, QRectF(325, y - 20, 50, 40), QStringLiteral("ADC"));
}

// A voltage input: connectors A and B with their grounds; B joins through
// the differential switch (the page's button between x 55 and 80).
void voltage_input_picture(QPainter &p, QSizeF size)
{
    fill_ground(p, size);
    const double a = 95;
    const double b = 119;
    for (const auto &[y, caption] : {std::pair<double, const char *>{a, "A"}, {b, "B"}}) {
        connector(p, QPointF(20, y));
        p.setPen(text_grey);
        p.setFont(bold_font(10));
        p.drawText(QRectF(2, y - 7, 10, 14), Qt::AlignCenter, QString::fromLatin1(caption));
    }
    ground(p, QPointF(20, b + 7));
    line(p, QPointF(27, a), QPointF(95, a));
    line(p, QPointF(27, b), QPointF(55, b));
    line(p, QPointF(80, b), QPointF(95, b));
    impedance_block(p, QRectF(95, 85, 40, 44));
    input_chain(p, 107);
}

// A current input: one connector into a transimpedance amplifier with its
// feedback resistor.
void current_input_picture(QPainter &p, QSizeF size)
{
    fill_ground(p, size);
    const double y = 107;
    connector(p, QPointF(20, y));
    ground(p, QPointF(20, y + 7));
    line(p, QPointF(27, y), QPointF(95, y));
    amplifier(p, QRectF(95, y - 18, 34, 36));
    line(p, QPointF(88, y), QPointF(88, y - 30));
    resistor(p, QPointF(88, y - 30), QPointF(135, y - 30));
    line(p, QPointF(135, y - 30), QPointF(135, y));
    line(p, QPointF(129, y), QPointF(135, y));
    input_chain(p, y);
}

// A sine output: source selector, phase shifter, the gap of the page's
// switch (x 175 to 200), amplifier, offset adder, add-in adder, output
// connector and load; the TTL branch leaves after the selector.
draw_function sine_out_picture(bool add_in, bool ttl)
{
    return [add_in, ttl](QPainter &p, QSizeF size) {
        fill_ground(p, size);
        const double y = 75;
        const double ttl_y = 201;
        line(p, QPointF(40, 112), QPointF(60, 112));
        line(p, QPointF(60, 112), QPointF(60, y));
        arrow(p, QPointF(60, y), QPointF(75, y));
        multiplexer(p, QRectF(75, y - 20, 18, 40));
        line(p, QPointF(93, y), QPointF(126, y));
        circle(p, QPointF(140, y), 14, QStringLiteral("φ"), 13);
        line(p, QPointF(154, y), QPointF(175, y));
        arrow(p, QPointF(200, y), QPointF(250, y));
        amplifier(p, QRectF(250, y - 18, 36, 36));
        arrow(p, QPointF(286, y), QPointF(346, y));
        circle(p, QPointF(360, y), 14, QStringLiteral("+"), 15);
        arrow(p, QPointF(360, 52), QPointF(360, y - 14));
        const double output_x = 520;
        if (add_in) {
            arrow(p, QPointF(374, y), QPointF(439, y));
            circle(p, QPointF(453, y), 14, QStringLiteral("+"), 15);
            connector(p, QPointF(453, 160));
            line(p, QPointF(453, 153), QPointF(453, 130));
            arrow(p, QPointF(453, 105), QPointF(453, y + 14));
            arrow(p, QPointF(467, y), QPointF(output_x - 7, y));
        } else {
            arrow(p, QPointF(374, y), QPointF(output_x - 7, y));
        }
        connector(p, QPointF(output_x, y));
        line(p, QPointF(output_x + 7, y), QPointF(560, y));
        resistor(p, QPointF(560, y), QPointF(560, y + 40));
        ground(p, QPointF(560, y + 40));
        if (ttl) {
            line(p, QPointF(105, y), QPointF(105, ttl_y));
            line(p, QPointF(105, ttl_y), QPointF(128, ttl_y));
            circle(p, QPointF(140, ttl_y), 12, QStringLiteral("φ"), 12);
            line(p, QPointF(152, ttl_y), QPointF(175, ttl_y));
            arrow(p, QPointF(200, ttl_y), QPointF(output_x - 7, ttl_y));
            connector(p, QPointF(output_x, ttl_y));
        }
    };
}

} // namespace

std::vector<image_entry> panels_images()
{
    return {
        {"icon/lock_in/demodulator.png", {570, 460}, demodulator_picture, true},
        {"icon/lock_in/Equation.png", {400, 210}, equation_picture, true},
        {"icon/lock_in/7-2.png", {210, 210}, oscillator_picture, true},
        {"icon/lock_in/7-3.png", {210, 210}, manual_frequency_picture, true},
        {"icon/lock_in/ref_in_2.png", {170, 210}, ref_in_picture(true), true},
        {"icon/lock_in/ref_in.png", {170, 210}, ref_in_picture(false), true},
        {"icon/lock_in/sample.png", {210, 250}, sample_picture},
        {"icon/lock_in/8.png", {400, 210}, voltage_input_picture, true},
        {"icon/lock_in/8_2.png", {400, 210}, current_input_picture, true},
        {"icon/lock_in/10.png", {650, 230}, sine_out_picture(true, true), true},
        {"icon/lock_in/10_2.png", {650, 230}, sine_out_picture(true, false), true},
        {"icon/lock_in/10_3.png", {650, 230}, sine_out_picture(false, false), true},
        {"icon/lock_in/10_4.png", {650, 230}, sine_out_picture(false, true), true},
    };
}
