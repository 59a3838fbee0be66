// The status bar's button icons and the white logo of the API command log's
// title band.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

namespace {

// The off button's power symbol, drawn in the button's red.
void power_icon(QPainter &p, QSizeF s)
{
    const QColor red(255, 0, 0);
    const QRectF ring(s.width() * 0.2, s.height() * 0.22, s.width() * 0.6, s.height() * 0.6);
    p.setPen(stroke(red, 2.2));
    p.drawArc(ring, 120 * 16, -240 * 16);
    p.drawLine(QPointF(s.width() / 2, s.height() * 0.1), QPointF(s.width() / 2, s.height() * 0.48));
}

// A sheet with text lines: the API command log.
void log_icon(QPainter &p, QSizeF s)
{
    const QRectF sheet(s.width() * 0.2, 1, s.width() * 0.6, s.height() - 2);
    p.setPen(stroke(text_grey, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(sheet, 1.5, 1.5);
    for (int line = 0; line < 3; ++line) {
        const qreal y = sheet.top() + sheet.height() * (0.3 + 0.2 * line);
        p.drawLine(QPointF(sheet.left() + 2.5, y), QPointF(sheet.right() - 2.5, y));
    }
}

// The letters in white over a short white bar, for a green ground.
void white_logo(QPainter &p, QSizeF s)
{
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = bold_font(20);
    font.setLetterSpacing(QFont::PercentageSpacing, 110);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s.width(), s.height() * 0.8), Qt::AlignCenter, QStringLiteral("KTX"));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal bar_width = s.width() * 0.56;
    p.drawRoundedRect(QRectF((s.width() - bar_width) / 2, s.height() * 0.8, bar_width, s.height() * 0.06), 1.5, 1.5);
}

} // namespace

std::vector<image_entry> status_bar_images()
{
    return {
        {"icon/function_menu/13.png", {22, 21}, power_icon},
        {"icon/function_menu/14.png", {20, 16}, log_icon},
        {"icon/logo/white_ktx_logo.png", {50, 40}, white_logo},
    };
}
