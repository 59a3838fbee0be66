// The main window's images: the logos, the title-bar buttons and the
// style sheet's drop-down arrow.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>
#include <QPolygonF>

namespace {

// Supplies the main window's pictures as rows of path, pixel size and drawing function; building
// the list paints nothing. The factories return lambdas that hold their settings by value, so a
// row stays usable after shell_images returns. The logos scale with the size they are handed,
// while the glyphs and the arrow use fixed coordinates that fit the size in their row.
const QColor brand_green(0, 83, 38);

// The letters in the brand green over a short accent bar.
draw_function logo_icon(int letter_px)
{
    return [letter_px](QPainter &p, QSizeF size) {
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font = bold_font(letter_px);
        font.setLetterSpacing(QFont::PercentageSpacing, 110);
        p.setFont(font);
        p.setPen(brand_green);
        p.drawText(QRectF(0, 0, size.width(), size.height() * 0.8), Qt::AlignCenter, QStringLiteral("KTX"));
        p.setPen(Qt::NoPen);
        p.setBrush(accent_green);
        const qreal bar_width = size.width() * 0.56;
        // For the 80 x 50 logo the bar is 44.8 px wide and starts at x 17.6, which centres it; it
        // runs from y 39 to 42.
        p.drawRoundedRect(QRectF((size.width() - bar_width) / 2, size.height() * 0.78, bar_width, size.height() * 0.06),
                          2, 2);
    };
}

// Title-bar glyphs, 16 x 16 with 1.5 px strokes.
draw_function glyph_icon(const QColor &colour, void (*glyph)(QPainter &))
{
    // The colour is copied because callers may pass a temporary, as the Qt::white row does.
    return [colour, glyph](QPainter &p, QSizeF) {
        p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        glyph(p);
    };
}

void minimize_glyph(QPainter &p)
{
    p.drawLine(QPointF(2.5, 8.5), QPointF(13.5, 8.5));
}

void maximize_glyph(QPainter &p)
{
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

// Two stacked frames: the window can be restored.
void restore_glyph(QPainter &p)
{
    p.drawRect(QRectF(2.5, 5.5, 8, 8));
    QPainterPath back;
    // The path stays open: it starts and ends on the front frame's edge, so the corner hidden
    // behind that frame is not drawn.
    back.moveTo(5.5, 5.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(13.5, 2.5);
    back.lineTo(13.5, 10.5);
    back.lineTo(10.5, 10.5);
    p.drawPath(back);
}

void close_glyph(QPainter &p)
{
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
}

void down_arrow(QPainter &p, QSizeF)
{
    p.setPen(Qt::NoPen);
    p.setBrush(text_grey);
    p.drawPolygon(QPolygonF({QPointF(1, 2.5), QPointF(11, 2.5), QPointF(6, 8)}));
}

} // namespace

std::vector<image_entry> shell_images()
{
    return {
        {"icon/logo/KTX_LOGO_2.png", {80, 50}, logo_icon(26)},
        {"icon/logo/KTX_LOGO.png", {120, 61}, logo_icon(32)},
        {"icon/main_window/minimize-button1.png", {16, 16}, glyph_icon(text_grey, minimize_glyph)},
        {"icon/main_window/maximize-button1.png", {16, 16}, glyph_icon(text_grey, maximize_glyph)},
        {"icon/main_window/maximize-button2.png", {16, 16}, glyph_icon(text_grey, restore_glyph)},
        {"icon/main_window/close-button1.png", {16, 16}, glyph_icon(text_grey, close_glyph)},
        {"icon/main_window/close-button2.png", {16, 16}, glyph_icon(Qt::white, close_glyph)},
        {"icon/tab/Down.png", {12, 10}, down_arrow},
    };
}
