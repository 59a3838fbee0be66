// Draws the toolkit's icons into PNG files at build time, so they can be
// restyled here instead of being kept as binary files.
// Usage: toolkit_icon_painter <output directory>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const QColor blue(0, 120, 215);
    const struct {
        const char *name;
        QSize size;
        draw_function draw;
    } icons[] = {
        {"switch_on.png", {48, 32}, switch_icon(true, green)},
        {"switch_off.png", {48, 32}, switch_icon(false, green)},
        {"switch_on_2.png", {48, 32}, switch_icon(true, blue)},
        {"switch_off_2.png", {48, 32}, switch_icon(false, blue)},
        {"1.png", {16, 14}, chevron_icon(true)},
        {"2.png", {16, 14}, chevron_icon(false)},
        {"11.png", {21, 21}, tick_box_icon(false)},
        {"12.png", {21, 21}, tick_box_icon(true)},
    };
    for (const auto &icon : icons) {
        const QString path = out.filePath(QString::fromLatin1(icon.name));
        if (!paint_icon(path, icon.size, icon.draw)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
