// The oscilloscope's own icons: the run and single-shot buttons of its chart
// strip and the measurement kinds of its "New Measurement" picker.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

namespace {

// Pairs image paths and sizes with drawing functions, which set their own pen and brush before
// painting. The two strip buttons use fixed coordinates meant for their 24 x 24 entries, while the
// measurement kinds share one drawing that scales with the size it receives.
const QColor strip_grey(112, 112, 112);
const QColor kind_blue(79, 104, 211);

void run_icon(QPainter &p, QSizeF)
{
    p.setPen(Qt::NoPen);
    p.setBrush(accent_green);
    p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
}

void single_off_icon(QPainter &p, QSizeF)
{
    p.setPen(stroke(strip_grey, 1.8));
    // One pulse in five joined segments: baseline at y 17, top at y 6, since y grows downwards.
    p.drawLine(QPointF(3, 17), QPointF(8, 17));
    p.drawLine(QPointF(8, 17), QPointF(8, 6));
    p.drawLine(QPointF(8, 6), QPointF(15, 6));
    p.drawLine(QPointF(15, 6), QPointF(15, 17));
    p.drawLine(QPointF(15, 17), QPointF(21, 17));
}

// A measurement kind: a blue disc with a short symbol.
draw_function kind_icon(const char *symbol)
{
    // Captures only the pointer, so the text must outlive the returned function; string literals
    // do.
    return [symbol](QPainter &p, QSizeF size) {
        p.setPen(Qt::NoPen);
        p.setBrush(kind_blue);
        p.drawEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
        p.setPen(Qt::white);
        // Truncated to whole pixels: a height of 40 gives 12.8, so 12.
        p.setFont(bold_font(int(size.height() * 0.32)));
        // UTF-8 decoding keeps the mean's combining overline, which Latin-1 would split into
        // separate characters.
        p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, QString::fromUtf8(symbol));
    };
}

} // namespace

std::vector<image_entry> oscilloscope_images()
{
    const QSize kind_size(40, 40);
    return {
        {"icon/scope/run.png", {24, 24}, run_icon},
        {"icon/scope/single_off.png", {24, 24}, single_off_icon},
        {"icon/measure_type/Frequency_On.png", kind_size, kind_icon("f")},
        {"icon/measure_type/Period_On.png", kind_size, kind_icon("T")},
        {"icon/measure_type/Plus_Width_On.png", kind_size, kind_icon("W")},
        {"icon/measure_type/Mean_On.png", kind_size, kind_icon("x\u0305")},
        {"icon/measure_type/Rms_On.png", kind_size, kind_icon("rms")},
        {"icon/measure_type/Peak_On.png", kind_size, kind_icon("pk")},
        {"icon/measure_type/Peak-Peak_On.png", kind_size, kind_icon("pp")},
        {"icon/measure_type/Min_On.png", kind_size, kind_icon("min")},
        {"icon/measure_type/Max_On.png", kind_size, kind_icon("max")},
    };
}
