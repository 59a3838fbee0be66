// Draws the project's icons into PNG files at build time, so they can be
// restyled here instead of being kept as binary files.
// Usage: toolkit_icon_painter <output directory> [toolkit|shell]
// "toolkit" (the default) paints the toolkit's icons, "shell" the main
// window's logos, title-bar buttons and style-sheet arrow.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor green(81, 132, 99);
const QColor light_grey(200, 200, 200);
const QColor dark_grey(112, 112, 112);
const QColor text_grey(70, 80, 98);

using draw_function = std::function<void(QPainter &)>;

bool paint_icon(const QString &path, QSize size, const draw_function &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return image.save(path, "PNG");
}

// A pill-shaped switch, knob right and coloured when on.
draw_function switch_icon(bool on, const QColor &on_colour)
{
    return [on, on_colour](QPainter &p) {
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
    return [points_right](QPainter &p) {
        QPen pen(text_grey, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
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
    return [ticked](QPainter &p) {
        const QRectF box(2.5, 2.5, 16, 16);
        if (ticked) {
            p.setPen(Qt::NoPen);
            p.setBrush(green);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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

const QColor brand_green(0, 83, 38);

// The letters in the brand green over a short accent bar.
draw_function logo_icon(QSize size, int letter_px)
{
    return [size, letter_px](QPainter &p) {
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPixelSize(letter_px);
        font.setLetterSpacing(QFont::PercentageSpacing, 110);
        p.setFont(font);
        p.setPen(brand_green);
        p.drawText(QRectF(0, 0, size.width(), size.height() * 0.8), Qt::AlignCenter, QStringLiteral("KTX"));
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        const qreal bar_width = size.width() * 0.56;
        p.drawRoundedRect(QRectF((size.width() - bar_width) / 2, size.height() * 0.78, bar_width, size.height() * 0.06),
                          2, 2);
    };
}

// Title-bar glyphs, 16 x 16 with 1.5 px strokes.
draw_function glyph_icon(const QColor &colour, const draw_function &draw)
{
    return [colour, draw](QPainter &p) {
        p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        draw(p);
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

void down_arrow(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(text_grey);
    p.drawPolygon(QPolygonF({QPointF(1, 2.5), QPointF(11, 2.5), QPointF(6, 8)}));
}

struct icon_entry {
    const char *name;
    QSize size;
    draw_function draw;
};

std::vector<icon_entry> toolkit_icons()
{
    const QColor blue(0, 120, 215);
    return {
        {"switch_on.png", {48, 32}, switch_icon(true, green)},
        {"switch_off.png", {48, 32}, switch_icon(false, green)},
        {"switch_on_2.png", {48, 32}, switch_icon(true, blue)},
        {"switch_off_2.png", {48, 32}, switch_icon(false, blue)},
        {"1.png", {16, 14}, chevron_icon(true)},
        {"2.png", {16, 14}, chevron_icon(false)},
        {"11.png", {21, 21}, tick_box_icon(false)},
        {"12.png", {21, 21}, tick_box_icon(true)},
    };
}

std::vector<icon_entry> shell_icons()
{
    return {
        {"KTX_LOGO_2.png", {80, 50}, logo_icon({80, 50}, 26)},
        {"KTX_LOGO.png", {120, 61}, logo_icon({120, 61}, 32)},
        {"minimize-button1.png", {16, 16}, glyph_icon(text_grey, minimize_glyph)},
        {"maximize-button1.png", {16, 16}, glyph_icon(text_grey, maximize_glyph)},
        {"maximize-button2.png", {16, 16}, glyph_icon(text_grey, restore_glyph)},
        {"close-button1.png", {16, 16}, glyph_icon(text_grey, close_glyph)},
        {"close-button2.png", {16, 16}, glyph_icon(Qt::white, close_glyph)},
        {"Down.png", {12, 10}, down_arrow},
    };
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString set = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("toolkit");
    if ((argc != 2 && argc != 3) || (set != QLatin1String("toolkit") && set != QLatin1String("shell"))) {
        std::fprintf(stderr, "usage: %s <output directory> [toolkit|shell]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const std::vector<icon_entry> icons = set == QLatin1String("shell") ? shell_icons() : toolkit_icons();
    for (const auto &icon : icons) {
        const QString path = out.filePath(QString::fromLatin1(icon.name));
        if (!paint_icon(path, icon.size, icon.draw)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
