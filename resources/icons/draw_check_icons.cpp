// Draws the check-mark icons of the tree list: 11.png (empty box) and
// 12.png (ticked box), 30 x 30 px with a transparent background.
// Run after changing the drawing and commit the result:
//   cmake --build build-test --target draw_check_icons
//   build-test/toolkit/draw_check_icons resources/icon/lock_in
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

namespace {

constexpr int icon_side = 30;
const QColor frame_color(3, 183, 83);

QImage draw_box(bool ticked)
{
    QImage image(icon_side, icon_side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2.5, 2.5, icon_side - 5, icon_side - 5);
    painter.setPen(QPen(ticked ? frame_color : QColor(140, 140, 140), 2.5));
    painter.setBrush(ticked ? frame_color : QColor(Qt::white));
    painter.drawRoundedRect(box, 4, 4);
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(8, 15.5);
        tick.lineTo(13, 20.5);
        tick.lineTo(22, 10);
        painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool saved = draw_box(false).save(folder + "/11.png") && draw_box(true).save(folder + "/12.png");
    if (!saved) {
        std::fprintf(stderr, "cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
