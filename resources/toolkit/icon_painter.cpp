// Draws the toolkit's icons into PNG files at build time, so they can be
// restyled here instead of being kept as binary files.
// Usage: toolkit_icon_painter <output directory> [toolkit|shell]
// "toolkit" (the default) paints into icon/lock_in/ and icon/scope/ below the
// directory; "shell" paints the main window's logos, title-bar buttons and
// style-sheet arrow into icon/logo/, icon/main_window/ and icon/tab/.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Renders one of two fixed icon tables into PNG files and reports the outcome as the exit code.
// main picks the table, paint_all walks it in order and creates the folders, and paint_icon runs
// the row's drawing function on a fresh image. The factories only capture their settings by value;
// drawing happens later, when paint_icon calls the result. Apart from the logos, the drawings use
// fixed pixel coordinates, so changing a size in a table means adjusting the drawing too.
const QColor green(81, 132, 99);
const QColor light_grey(200, 200, 200);
const QColor dark_grey(112, 112, 112);
const QColor text_grey(70, 80, 98);

using draw_function = std::function<void(QPainter &)>;

// Each icon gets its own image and painter, so pens, brushes and fonts set by one drawing cannot
// leak into the next. The result is false when the file cannot be saved; saving does not create
// folders, so the target folder must exist by then.
bool paint_icon(const QString &path, QSize size, const draw_function &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill, garbage would show wherever the
    // icon leaves the ground open.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting has to be finished before the image is read for saving.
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
        // The 16 px knob keeps a 2 px margin inside the track, which spans x 2 to 46. Switched on
        // it covers 28 to 44, switched off 4 to 20.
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
        // The painter starts without a brush, so the open path is stroked as a chevron and not
        // filled as a triangle.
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
            // The outline pen was switched off for the filled box, so the tick needs a pen of its
            // own.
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

const QColor scope_on(0, 120, 215);
const QColor scope_off(112, 112, 112);

// Round caps and joins let separately drawn lines meet without notches, which draw_arrow relies on
// at its tip.
QPen stroke(const QColor &colour)
{
    return QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A line from `from` to `to` with an open arrow head at `to`.
void draw_arrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // Scales the line to unit length, so the head has the same size on long and short arrows. The
    // two points must differ, or this divides by zero. From (12, 12) to (12, 3) the direction is
    // (0, -1), back is (12, 7) and the head's strokes end at (15.5, 7) and (8.5, 7).
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    const QPointF back = to - direction * 4;
    p.drawLine(to, back + normal * 3.5);
    p.drawLine(to, back - normal * 3.5);
}

// The zero tick of a time or frequency axis: a blue disc with a white ring.
void zero_badge(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(79, 104, 211));
    p.drawEllipse(QRectF(0.5, 0, 17, 17));
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    // Shares the disc's centre (9, 8.5) and is taller than wide, so it reads as the digit 0.
    p.drawEllipse(QRectF(6, 3.5, 6, 10));
}

// Drag and zoom along one axis: a double arrow, vertical or horizontal.
draw_function zoom_axis_icon(bool vertical, bool on)
{
    return [vertical, on](QPainter &p) {
        p.setPen(stroke(on ? scope_on : scope_off));
        const QPointF centre(12, 12);
        // Both arrows start at the centre and reach 9 px out; the vertical pair ends at (12, 3)
        // and (12, 21). The short bar drawn afterwards crosses them at right angles.
        const QPointF reach = vertical ? QPointF(0, 9) : QPointF(9, 0);
        draw_arrow(p, centre, centre - reach);
        draw_arrow(p, centre, centre + reach);
        const QPointF across = vertical ? QPointF(5, 0) : QPointF(0, 5);
        p.drawLine(centre - across, centre + across);
    };
}

// Auto range: a frame with arrows pushing out to its corners.
draw_function auto_range_icon(bool on)
{
    return [on](QPainter &p) {
        const QColor colour = on ? scope_on : scope_off;
        p.setPen(QPen(colour, 1.4, Qt::DashLine));
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        // Replaces the dashed pen of the frame, which would otherwise break up the short arrows as
        // well.
        p.setPen(stroke(colour));
        const QPointF centre(12, 12);
        // Starting at 30 % of the way leaves the middle open: for the corner (5, 5) the arrow runs
        // from (9.9, 9.9) to (5, 5).
        for (const QPointF corner : {QPointF(5, 5), QPointF(19, 5), QPointF(5, 19), QPointF(19, 19)})
            draw_arrow(p, centre + (corner - centre) * 0.3, corner);
    };
}

// A logarithmic scale on the key (x) or value (y) axis: two axes and a curve
// that flattens along the logarithmic one.
draw_function log_axis_icon(bool key_axis, bool on)
{
    return [key_axis, on](QPainter &p) {
        const QColor colour = on ? scope_on : scope_off;
        p.setPen(stroke(colour));
        p.drawLine(QPointF(4, 3), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(21, 20));
        QPainterPath curve;
        // y grows downwards, so both curves climb from the lower left. The first rises steeply and
        // then levels out; the second starts nearly flat and then turns steep.
        if (key_axis) {
            curve.moveTo(6, 18);
            curve.cubicTo(7, 8, 12, 6, 20, 5);
        } else {
            curve.moveTo(6, 18);
            curve.cubicTo(14, 17, 17, 12, 19, 4);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        // The 6 is a point size, so the letter's pixel height depends on the image's resolution,
        // unlike the logo's pixel-sized font.
        p.setFont(QFont(QStringLiteral("Arial"), 6, QFont::Bold));
        p.drawText(QRectF(12, 10, 10, 9), Qt::AlignCenter, key_axis ? QStringLiteral("x") : QStringLiteral("y"));
    };
}

// One output file. The drawing function receives only the painter, so a drawing that depends on
// the size has to capture it, as logo_icon does.
struct icon_entry {
    const char *path; // below the output directory
    QSize size;
    draw_function draw;
};

// Stops at the first icon that fails and leaves the files already written in place. An empty list
// counts as success.
bool paint_all(const QDir &out, const std::vector<icon_entry> &icons)
{
    for (const icon_entry &icon : icons) {
        const QString path = out.filePath(QString::fromLatin1(icon.path));
        // mkpath creates missing parents and also succeeds when the folder exists. The order
        // matters: painting is tried only once the folder is there.
        if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")) || !paint_icon(path, icon.size, icon.draw)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

const QColor brand_green(0, 83, 38);

// The letters in the brand green over a short accent bar.
draw_function logo_icon(QSize size, int letter_px)
{
    return [size, letter_px](QPainter &p) {
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        // A pixel size keeps the letters in proportion to the image whatever its resolution.
        font.setPixelSize(letter_px);
        font.setLetterSpacing(QFont::PercentageSpacing, 110);
        p.setFont(font);
        p.setPen(brand_green);
        p.drawText(QRectF(0, 0, size.width(), size.height() * 0.8), Qt::AlignCenter, QStringLiteral("KTX"));
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        const qreal bar_width = size.width() * 0.56;
        // For the 120 x 61 logo the bar is 67.2 px wide from x 26.4, and its top at y 47.58 lies
        // just inside the text box, which ends at 48.8.
        p.drawRoundedRect(QRectF((size.width() - bar_width) / 2, size.height() * 0.78, bar_width, size.height() * 0.06),
                          2, 2);
    };
}

// Title-bar glyphs, 16 x 16 with 1.5 px strokes.
draw_function glyph_icon(const QColor &colour, const draw_function &draw)
{
    // Holds a copy of the function: the plain glyph functions are wrapped in a temporary
    // draw_function that is gone once the table row is built.
    return [colour, draw](QPainter &p) {
        p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        draw(p);
    };
}

void minimize_glyph(QPainter &p)
{
    // The square caps add half the pen width at each end, so the stroke covers x 1.75 to 14.25.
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
    // Traces only the visible part of the rear frame, from the front frame's top edge round to its
    // right edge.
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

// The logo rows give their size twice, for the image and for the drawing; change both together.
std::vector<icon_entry> shell_icons()
{
    return {
        {"icon/logo/KTX_LOGO_2.png", {80, 50}, logo_icon({80, 50}, 26)},
        {"icon/logo/KTX_LOGO.png", {120, 61}, logo_icon({120, 61}, 32)},
        {"icon/main_window/minimize-button1.png", {16, 16}, glyph_icon(text_grey, minimize_glyph)},
        {"icon/main_window/maximize-button1.png", {16, 16}, glyph_icon(text_grey, maximize_glyph)},
        {"icon/main_window/maximize-button2.png", {16, 16}, glyph_icon(text_grey, restore_glyph)},
        {"icon/main_window/close-button1.png", {16, 16}, glyph_icon(text_grey, close_glyph)},
        {"icon/main_window/close-button2.png", {16, 16}, glyph_icon(Qt::white, close_glyph)},
        {"icon/tab/Down.png", {12, 10}, down_arrow},
    };
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which loads the platform plugin in its constructor.
    // The offscreen plugin lets the tool run on a build machine without a display, and this
    // overrides a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Read after the application object has removed the options Qt handles itself from argc and
    // argv. With a wrong argument count this falls back to the default and the next test rejects
    // the call.
    const QString set = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("toolkit");
    if ((argc != 2 && argc != 3) || (set != QLatin1String("toolkit") && set != QLatin1String("shell"))) {
        std::fprintf(stderr, "usage: %s <output directory> [toolkit|shell]\n", argv[0]);
        // 2 marks a wrong call, which keeps it apart from 1 for an icon that could not be written.
        return 2;
    }
    // A relative directory is resolved against the current working directory.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (set == QLatin1String("shell"))
        return paint_all(out, shell_icons()) ? 0 : 1;
    const QColor blue(0, 120, 215);
    // The colour passed in the "off" switch rows has no effect, because switch_icon paints the
    // track light grey then.
    const std::vector<icon_entry> icons = {
        {"icon/lock_in/switch_on.png", {48, 32}, switch_icon(true, green)},
        {"icon/lock_in/switch_off.png", {48, 32}, switch_icon(false, green)},
        {"icon/lock_in/switch_on_2.png", {48, 32}, switch_icon(true, blue)},
        {"icon/lock_in/switch_off_2.png", {48, 32}, switch_icon(false, blue)},
        {"icon/lock_in/1.png", {16, 14}, chevron_icon(true)},
        {"icon/lock_in/2.png", {16, 14}, chevron_icon(false)},
        {"icon/lock_in/11.png", {21, 21}, tick_box_icon(false)},
        {"icon/lock_in/12.png", {21, 21}, tick_box_icon(true)},
        {"icon/scope/ASIX_ZERO.png", {18, 17}, zero_badge},
        {"icon/scope/vertical_on.png", {24, 24}, zoom_axis_icon(true, true)},
        {"icon/scope/vertical_off.png", {24, 24}, zoom_axis_icon(true, false)},
        {"icon/scope/horizontal_on.png", {24, 24}, zoom_axis_icon(false, true)},
        {"icon/scope/horizontal_off.png", {24, 24}, zoom_axis_icon(false, false)},
        {"icon/scope/auto_range_on.png", {24, 24}, auto_range_icon(true)},
        {"icon/scope/auto_range_off.png", {24, 24}, auto_range_icon(false)},
        {"icon/scope/x_log_on.png", {24, 24}, log_axis_icon(true, true)},
        {"icon/scope/x_log_off.png", {24, 24}, log_axis_icon(true, false)},
        {"icon/scope/y_log_on.png", {24, 24}, log_axis_icon(false, true)},
        {"icon/scope/y_log_off.png", {24, 24}, log_axis_icon(false, false)},
    };
    return paint_all(out, icons) ? 0 : 1;
}
