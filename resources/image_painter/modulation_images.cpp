// The block pictures of the modulation panels. The panels place their
// controls over the blocks, so every block is drawn around the place its
// controls take and the signal lines run between them.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

#include <cmath>

namespace {

const QColor block_fill(250, 251, 252);
const QColor block_border(214, 219, 227);
const QColor line_grey(120, 128, 142);
const QColor caption_grey(132, 140, 154);

void frame(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(block_border, 1.2));
    p.setBrush(block_fill);
    p.drawRoundedRect(r, 6, 6);
}

void caption(QPainter &p, const QPointF &at, const QString &text, int pixels = 10)
{
    p.setPen(caption_grey);
    p.setFont(bold_font(pixels));
    p.drawText(at, text);
}

// A line through the points, with a filled arrow head at the last one.
void arrow(QPainter &p, const std::vector<QPointF> &points)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    p.drawPath(path);
    const QPointF tip = points.back();
    const QPointF from = points[points.size() - 2];
    const double length = std::hypot(tip.x() - from.x(), tip.y() - from.y());
    const QPointF direction = (tip - from) / length;
    const QPointF normal(-direction.y(), direction.x());
    QPainterPath head(tip);
    head.lineTo(tip - direction * 7 + normal * 3.5);
    head.lineTo(tip - direction * 7 - normal * 3.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(line_grey);
    p.drawPath(head);
}

void line(QPainter &p, const std::vector<QPointF> &points)
{
    p.setPen(stroke(line_grey, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    p.drawPath(path);
}

void junction(QPainter &p, const QPointF &at)
{
    p.setPen(Qt::NoPen);
    p.setBrush(line_grey);
    p.drawEllipse(at, 3, 3);
}

// A round node with a symbol: a mixer "x", a sum "+", or a letter.
void node(QPainter &p, const QPointF &centre, double radius, const QString &symbol)
{
    p.setPen(QPen(line_grey, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    p.setPen(text_grey);
    p.setFont(bold_font(int(radius * 1.4)));
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, symbol);
}

void mixer(QPainter &p, const QPointF &centre, double radius)
{
    p.setPen(QPen(line_grey, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    const double d = radius * 0.6;
    p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
    p.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
}

// A sine source: a circle holding one period of a sine.
void sine_source(QPainter &p, const QPointF &centre, double radius)
{
    p.setPen(QPen(line_grey, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    QPainterPath wave;
    const double w = radius * 1.3;
    for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        const QPointF point(centre.x() - w / 2 + t * w, centre.y() - std::sin(t * 2 * M_PI) * radius * 0.45);
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    p.setPen(stroke(accent_green, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

// An amplifier: a triangle pointing right.
void amplifier(QPainter &p, const QRectF &r)
{
    QPainterPath triangle(r.topLeft());
    triangle.lineTo(r.right(), r.center().y());
    triangle.lineTo(r.bottomLeft());
    triangle.closeSubpath();
    p.setPen(QPen(line_grey, 1.6));
    p.setBrush(Qt::white);
    p.drawPath(triangle);
}

void symbol_box(QPainter &p, const QRectF &r, const QString &symbol)
{
    p.setPen(QPen(line_grey, 1.6));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(text_grey);
    p.setFont(bold_font(13));
    p.drawText(r, Qt::AlignCenter, symbol);
}

// --- side-band demodulation (520 x 370) ---

// Each side band: its source, an order, a sum with the carrier's order, and
// the demodulator that follows the result; the carrier has its own.
void side_band_picture(QPainter &p, QSizeF)
{
    const double demod_y[] = {150, 207, 264};
    // Wide enough for a source list of the instrument's longest names.
    for (double top : {85.0, 170.0, 255.0})
        frame(p, QRectF(1.5, top, 127, 68));
    for (double top : {128.0, 215.0, 300.0}) {
        frame(p, QRectF(162, top, 76, 44));
        caption(p, QPointF(167, top + 11), QStringLiteral("x N"), 9);
    }
    for (double y : demod_y) {
        frame(p, QRectF(412, y - 22, 98, 44));
        arrow(p, {QPointF(280, y), QPointF(412, y)});
    }
    // Sources into their orders; each source's caption stands above its arrow.
    arrow(p, {QPointF(128.5, 119), QPointF(148, 119), QPointF(148, 150), QPointF(162, 150)});
    arrow(p, {QPointF(128.5, 204), QPointF(148, 204), QPointF(148, 237), QPointF(162, 237)});
    arrow(p, {QPointF(128.5, 289), QPointF(148, 289), QPointF(148, 322), QPointF(162, 322)});
    // The upper side band: upper order plus carrier; the lower the same below.
    arrow(p, {QPointF(238, 150), QPointF(258, 150)});
    arrow(p, {QPointF(238, 322), QPointF(268, 322), QPointF(268, 274)});
    line(p, {QPointF(238, 237), QPointF(250, 237), QPointF(250, 207), QPointF(280, 207)});
    arrow(p, {QPointF(268, 207), QPointF(268, 160)});
    arrow(p, {QPointF(268, 207), QPointF(268, 254)});
    junction(p, QPointF(268, 207));
    node(p, QPointF(268, 150), 10, QStringLiteral("+"));
    node(p, QPointF(268, 264), 10, QStringLiteral("+"));
    line(p, {QPointF(278, 150), QPointF(280, 150)});
    line(p, {QPointF(278, 264), QPointF(280, 264)});
    caption(p, QPointF(140, 357), QStringLiteral("f = N1 x CARRIER + N2 x SIDE BAND"), 9);
}

// --- PM demodulation (1010 x 370) ---

// One demodulator: the signal into a mixer fed by the reference through a
// harmonic multiplier and a phase shift, then the low-pass and sync filters.
// `x1` shifts the left and filter columns, `x2` the middle column.
void pm_block(QPainter &p, double x1, double x2)
{
    frame(p, QRectF(12 + x1, 32, 458, 334));
    // Low-pass and sync filter around their controls.
    frame(p, QRectF(303 + x1, 128, 127, 112));
    caption(p, QPointF(398 + x1, 141), QStringLiteral("LPF"), 9);
    frame(p, QRectF(431 + x1, 128, 34, 58));
    // Signal up to the mixer, on to the filters.
    arrow(p, {QPointF(75 + x1, 160), QPointF(75 + x1, 100), QPointF(275 + x2, 100)});
    mixer(p, QPointF(287 + x2, 100), 12);
    arrow(p, {QPointF(299 + x2, 100), QPointF(366 + x1, 100), QPointF(366 + x1, 128)});
    arrow(p, {QPointF(430 + x1, 168), QPointF(431 + x1, 168)});
    // Reference up through the harmonic and the phase shift to the mixer.
    line(p, {QPointF(115 + x1, 352), QPointF(287 + x2, 352), QPointF(287 + x2, 282)});
    node(p, QPointF(287 + x2, 272), 10, QStringLiteral("N"));
    line(p, {QPointF(287 + x2, 262), QPointF(287 + x2, 232)});
    node(p, QPointF(287 + x2, 222), 10, QStringLiteral("φ"));
    arrow(p, {QPointF(287 + x2, 212), QPointF(287 + x2, 112)});
    line(p, {QPointF(251 + x2, 272), QPointF(277 + x2, 272)});
}

void pm_picture(QPainter &p, QSizeF)
{
    pm_block(p, 0, 0);
    pm_block(p, 475, 470);
    // The first demodulator's phase output is the second one's signal.
    arrow(p, {QPointF(465, 168), QPointF(515, 168)});
    caption(p, QPointF(474, 160), QStringLiteral("θ"), 12);
    arrow(p, {QPointF(940, 168), QPointF(1000, 168)});
    caption(p, QPointF(950, 160), QStringLiteral("OUT"), 9);
}

// --- generation (570 x 370, stretched into 540 x 370) ---

// The modulating wave and the carrier meet in the modulator: a multiplier
// in AM, a variable phase shifter in FM and PM; then the offset is added and
// the sum leaves through the output port.
draw_function generation_picture(bool multiplier)
{
    return [multiplier](QPainter &p, QSizeF size) {
        // Drawn in the page's coordinates, where the controls sit.
        p.scale(size.width() / 540.0, 1.0);
        frame(p, QRectF(12, 55, 290, 135));
        frame(p, QRectF(12, 198, 515, 110));
        sine_source(p, QPointF(65, 108), 16);
        amplifier(p, QRectF(140, 92, 42, 32));
        arrow(p, {QPointF(81, 108), QPointF(140, 108)});
        sine_source(p, QPointF(60, 250), 16);
        amplifier(p, QRectF(140, 234, 42, 32));
        symbol_box(p, QRectF(225, 236, 50, 28), QStringLiteral("φ"));
        arrow(p, {QPointF(76, 250), QPointF(140, 250)});
        arrow(p, {QPointF(182, 250), QPointF(225, 250)});
        arrow(p, {QPointF(275, 250), QPointF(309, 250)});
        arrow(p, {QPointF(182, 108), QPointF(325, 108), QPointF(325, 234)});
        if (multiplier)
            mixer(p, QPointF(325, 250), 15);
        else
            symbol_box(p, QRectF(309, 236, 34, 28), QStringLiteral("Δφ"));
        arrow(p, {QPointF(341, 250), QPointF(383, 250)});
        node(p, QPointF(395, 250), 12, QStringLiteral("+"));
        arrow(p, {QPointF(395, 273), QPointF(395, 262)});
        arrow(p, {QPointF(407, 250), QPointF(452, 250)});
    };
}

} // namespace

std::vector<image_entry> modulation_images()
{
    return {
        {"icon/modem/am_fm.png", {520, 370}, side_band_picture, true},
        {"icon/modem/pm.png", {1010, 370}, pm_picture, true},
        {"icon/modem/am_generation.png", {570, 370}, generation_picture(true), true},
        {"icon/modem/fm_generation.png", {570, 370}, generation_picture(false), true},
        {"icon/modem/pm_generation.png", {570, 370}, generation_picture(false), true},
    };
}
