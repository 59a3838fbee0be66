// The images of the instrument page, the function menu and the about box.

#include "resources/image_painter/image_families.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

namespace {

const QColor dark_green(0, 88, 38);
const QColor light_green(3, 183, 83);
const QColor menu_grey(80, 80, 80);

// The power symbol of the connect button: green when on, grey when off.
draw_function connect_icon(bool on)
{
    // Captures by value because the function runs later, from paint_all, when this call and its
    // argument are gone.
    return [on](QPainter &p, QSizeF s) {
        const QColor colour = on ? dark_green : QColor(170, 170, 170);
        // The ring is centred, as 0.28 + 0.44 + 0.28 = 1: on a 50 px icon it spans 14 to 36.
        const QRectF ring(s.width() * 0.28, s.height() * 0.28, s.width() * 0.44, s.height() * 0.44);
        p.setPen(stroke(colour, 3.2));
        p.drawArc(ring, 120 * 16, -240 * 16);
        p.drawLine(QPointF(s.width() / 2, s.height() * 0.2), QPointF(s.width() / 2, s.height() * 0.48));
    };
}

// A front panel: a display with a trace, BNC sockets and knobs; `inputs`
// sockets on the right, the model text in the top left corner.
draw_function instrument_picture(const QString &model, int inputs, const QColor &accent)
{
    return [model, inputs, accent](QPainter &p, QSizeF s) {
        // For the 310 x 140 pictures the body is 294 x 112 with its corner at (8, 14); the sizes
        // below follow from it.
        const QRectF body(8, 14, s.width() - 16, s.height() - 28);
        QLinearGradient shade(body.topLeft(), body.bottomLeft());
        shade.setColorAt(0, QColor(236, 239, 243));
        shade.setColorAt(1, QColor(196, 201, 209));
        p.setPen(stroke(QColor(140, 146, 156), 1.2));
        p.setBrush(shade);
        p.drawRoundedRect(body, 6, 6);
        // Without a pen the accent strip and the display get no outline; the strip sits 1 px
        // inside the body's own outline.
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRect(QRectF(body.left() + 1, body.top() + 1, body.width() - 2, 5));

        const QRectF display(body.left() + 14, body.top() + 18, body.width() * 0.42, body.height() - 36);
        p.setBrush(QColor(24, 34, 44));
        p.drawRoundedRect(display, 3, 3);
        QPainterPath trace;
        // Sixty steps over 4 pi give two full sine periods, with 4 px left free at each side. The
        // swing is 0.3 of the display height, about 23 px either way on a height of 76.
        for (int i = 0; i <= 60; ++i) {
            const qreal x = display.left() + 4 + (display.width() - 8) * i / 60.0;
            const qreal y = display.center().y() - qSin(i / 60.0 * 4 * M_PI) * display.height() * 0.3;
            // The first point must be a moveTo: lineTo on an empty path would draw a line from (0,
            // 0).
            i == 0 ? trace.moveTo(x, y) : trace.lineTo(x, y);
        }
        p.setPen(stroke(light_green, 1.4));
        // drawPath also fills with the current brush, so the display's dark brush has to be
        // cleared first.
        p.setBrush(Qt::NoBrush);
        p.drawPath(trace);

        p.setPen(stroke(QColor(90, 96, 106), 1.2));
        p.setBrush(QColor(120, 126, 136));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(display.right() + 22, body.top() + 30 + i * 28), 8, 8);
        // Sockets are right-aligned, 26 px apart, the last centred 20 px from the body's edge. On
        // a 310 px picture four sockets start at x = 282 - 78 = 204; a fifth would start at 178
        // and run into the lowest knob, centred at about 167 on the same height.
        const qreal socket_left = body.right() - 20 - (inputs - 1) * 26;
        for (int i = 0; i < inputs; ++i) {
            const QPointF centre(socket_left + i * 26, body.bottom() - 26);
            p.setBrush(QColor(200, 170, 60));
            p.drawEllipse(centre, 9, 9);
            p.setBrush(QColor(40, 40, 40));
            p.drawEllipse(centre, 3.5, 3.5);
        }
        p.setFont(bold_font(13));
        p.setPen(text_grey);
        // The text starts 40 px right of the display, clear of the knobs, which end at 30 px.
        p.drawText(QRectF(display.right() + 40, body.top() + 14, 120, 20), Qt::AlignLeft | Qt::AlignVCenter, model);
    };
}

// A right-pointing chevron (a folded tool-box item) or a down-pointing one.
draw_function chevron(bool down)
{
    // Points are fractions of the size: at 16 x 16 the right-pointing form runs from about (6, 4)
    // to (10, 8) and back to (6, 12).
    return [down](QPainter &p, QSizeF s) {
        p.setPen(stroke(text_grey, 1.8));
        QPainterPath path;
        const qreal w = s.width(), h = s.height();
        if (down) {
            path.moveTo(w * 0.25, h * 0.38);
            path.lineTo(w * 0.5, h * 0.63);
            path.lineTo(w * 0.75, h * 0.38);
        } else {
            path.moveTo(w * 0.38, h * 0.25);
            path.lineTo(w * 0.63, h * 0.5);
            path.lineTo(w * 0.38, h * 0.75);
        }
        p.drawPath(path);
    };
}

using glyph_function = std::function<void(QPainter &, QSizeF)>;

// A menu glyph drawn with the pen already set to the icon's colour.
draw_function menu_icon(const QColor &colour, const glyph_function &glyph)
{
    // Pen and brush are set here and the glyph sets neither, so one glyph serves both the grey and
    // the white icon.
    return [colour, glyph](QPainter &p, QSizeF s) {
        p.setPen(stroke(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        glyph(p, s);
    };
}

void wave(QPainter &p, QRectF box, qreal cycles, const std::function<qreal(qreal)> &amplitude)
{
    QPainterPath path;
    for (int i = 0; i <= 40; ++i) {
        const qreal t = i / 40.0;
        const qreal y = box.center().y() - qSin(t * cycles * 2 * M_PI) * amplitude(t) * box.height() / 2;
        i == 0 ? path.moveTo(box.left() + t * box.width(), y) : path.lineTo(box.left() + t * box.width(), y);
    }
    p.drawPath(path);
}

// The glyphs ignore the size they are given, except glyph_numeric, and use fixed coordinates for a
// 20 x 20 icon; another icon size needs new coordinates. Here eight spokes, 45 degrees apart, run
// from the ring at radius 5.5 out to 8.
const glyph_function glyph_config = [](QPainter &p, QSizeF) {
    p.drawEllipse(QPointF(10, 10), 3, 3);
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(QPointF(10 + 5.5 * qCos(a), 10 + 5.5 * qSin(a)), QPointF(10 + 8 * qCos(a), 10 + 8 * qSin(a)));
    }
    p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
};
// Three pins a side at 7, 10 and 13, each joining the edge of the square to a point 3 px outside
// it.
const glyph_function glyph_device = [](QPainter &p, QSizeF) {
    p.drawRoundedRect(QRectF(5, 5, 10, 10), 1.5, 1.5);
    for (int i = 0; i < 3; ++i) {
        const qreal c = 7 + i * 3;
        p.drawLine(QPointF(c, 2), QPointF(c, 5));
        p.drawLine(QPointF(c, 15), QPointF(c, 18));
        p.drawLine(QPointF(2, c), QPointF(5, c));
        p.drawLine(QPointF(15, c), QPointF(18, c));
    }
};
const glyph_function glyph_lock_in = [](QPainter &p, QSizeF) {
    wave(p, QRectF(2, 4, 16, 12), 1.5, [](qreal) { return 1.0; });
};
const glyph_function glyph_plotter = [](QPainter &p, QSizeF) {
    p.drawPolyline(QPolygonF({{2, 2}, {2, 18}, {18, 18}}));
    p.drawPolyline(QPolygonF({{4, 14}, {8, 9}, {11, 12}, {17, 5}}));
};
const glyph_function glyph_numeric = [](QPainter &p, QSizeF s) {
    p.setFont(bold_font(14));
    p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, QStringLiteral("1.234"));
};
// The swing shrinks linearly from full height at the left to 0.3 of it at the right.
const glyph_function glyph_sweeper = [](QPainter &p, QSizeF) {
    wave(p, QRectF(2, 4, 16, 12), 3.5, [](qreal t) { return 1.0 - 0.7 * t; });
};
// The line leaves the block's right side, passes below it and returns to the left side, closing a
// loop.
const glyph_function glyph_pid = [](QPainter &p, QSizeF) {
    p.drawRect(QRectF(6, 3, 8, 6));
    p.drawPolyline(QPolygonF({{14, 6}, {18, 6}, {18, 15}, {2, 15}, {2, 6}, {6, 6}}));
};
const glyph_function glyph_scope = [](QPainter &p, QSizeF) {
    p.drawRoundedRect(QRectF(2, 3, 16, 14), 2, 2);
    wave(p, QRectF(4, 5, 12, 10), 1.0, [](qreal) { return 0.8; });
};
const glyph_function glyph_fft = [](QPainter &p, QSizeF) {
    // Bar heights in pixels above the base line y = 18; the tallest, 14, ends at y = 4.
    const qreal heights[] = {6, 14, 9, 4, 11};
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(3 + i * 3.5, 18), QPointF(3 + i * 3.5, 18 - heights[i]));
};
const glyph_function glyph_aux = [](QPainter &p, QSizeF) {
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
    p.drawLine(QPointF(10, 17), QPointF(10, 19.5));
};
const glyph_function glyph_help = [](QPainter &p, QSizeF) {
    p.drawEllipse(QPointF(10, 10), 8, 8);
    QPainterPath mark;
    mark.moveTo(7.5, 8);
    mark.cubicTo(7.5, 4.5, 12.5, 4.5, 12.5, 8);
    mark.cubicTo(12.5, 10, 10, 10, 10, 12);
    p.drawPath(mark);
    // A single point shows as a round dot because the pen is 1.6 wide with round caps.
    p.drawPoint(QPointF(10, 14.8));
};
// Four periods under a half-sine envelope: zero at both ends, full height in the middle.
const glyph_function glyph_mod = [](QPainter &p, QSizeF) {
    wave(p, QRectF(2, 3, 16, 14), 4, [](qreal t) { return qAbs(qSin(t * M_PI)); });
};

// The maker's logo: three dots on a triangle and the name.
draw_function about_logo()
{
    return [](QPainter &p, QSizeF s) {
        p.setPen(Qt::NoPen);
        p.setBrush(dark_green);
        for (QPointF dot : {QPointF(16, 24), QPointF(40, 40), QPointF(16, 56)})
            p.drawEllipse(dot, 7, 7);
        p.setFont(bold_font(34));
        p.setPen(dark_green);
        // The text is centred on the image height, which on the 80 px logo is y = 40, level with
        // the middle dot.
        p.drawText(QRectF(56, 0, s.width() - 56, s.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KTX"));
    };
}

} // namespace

std::vector<image_entry> connect_images()
{
    // The .jpg entries are marked opaque since JPEG has no alpha channel; the margin around the
    // drawn body then comes out white.
    std::vector<image_entry> images = {
        {"icon/main_window/connect_on.png", {50, 50}, connect_icon(true)},
        {"icon/main_window/connect_off.png", {50, 50}, connect_icon(false)},
        {"icon/main_window/DA2011.jpg", {310, 140}, instrument_picture("DA2011", 1, dark_green), true},
        {"icon/main_window/ZI2012.jpg", {310, 140}, instrument_picture("ZI2012", 2, dark_green), true},
        {"icon/main_window/VA2041.jpg", {310, 140}, instrument_picture("VA2041", 4, QColor(30, 90, 160)), true},
        {"icon/main_window/QZ1300.jpg", {310, 140}, instrument_picture("QZ1300", 2, QColor(150, 90, 30)), true},
        {"icon/tab/Close.png", {16, 16}, chevron(false)},
        {"icon/logo/KTX_LOGO_About.png", {160, 80}, about_logo()},
    };
    // The number is the file name, not a position, so gaps such as 11 to 15 are fine. Each row
    // yields two images.
    const struct {
        int number;
        glyph_function glyph;
    } menu_glyphs[] = {
        {1, glyph_config}, {2, glyph_device}, {3, glyph_lock_in}, {4, glyph_plotter}, {5, glyph_numeric},
        {6, glyph_sweeper}, {7, glyph_pid},   {8, glyph_scope},   {9, glyph_fft},     {10, glyph_aux},
        {11, glyph_help},  {15, glyph_mod},
    };
    for (const auto &entry : menu_glyphs) {
        // Number 5 is the text glyph and needs the wider 55 x 20 image; this test must follow if
        // it is renumbered.
        const QSize size = entry.number == 5 ? QSize(55, 20) : QSize(20, 20);
        const QString stem = QStringLiteral("icon/function_menu/%1").arg(entry.number);
        // Glyph 5, for example, gives icon/function_menu/5.png in grey and 5_hover.png in white.
        images.push_back({stem + ".png", size, menu_icon(menu_grey, entry.glyph)});
        images.push_back({stem + "_hover.png", size, menu_icon(Qt::white, entry.glyph)});
    }
    return images;
}
