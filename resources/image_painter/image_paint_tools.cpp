/*
 * Supplies the shared colours, pen and font, and turns a table of images into files: paint_all
 * makes each entry's folder and paint_image runs its draw function on a fresh image, until the
 * table ends or one entry fails.
 */
#include "resources/image_painter/image_paint_tools.h"

#include <QFileInfo>
#include <QImage>

#include <cstdio>

const QColor text_grey(70, 80, 98);
const QColor accent_green(81, 132, 99);

QPen stroke(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QFont bold_font(int pixel_size)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixel_size);
    font.setBold(true);
    return font;
}

namespace {

bool paint_image(const QString &path, const image_entry &entry)
{
    QImage image(entry.size, entry.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(entry.opaque ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    entry.draw(painter, QSizeF(entry.size));
    // Painting must be finished before the image is saved.
    painter.end();
    // The suffix test is case-sensitive: ".JPG" would be written as PNG data.
    if (path.endsWith(QLatin1String(".jpg")))
        return image.save(path, "JPG", 92);
    return image.save(path, "PNG");
}

} // namespace

bool paint_all(const QDir &out, const std::vector<image_entry> &images)
{
    for (const image_entry &entry : images) {
        const QString path = out.filePath(entry.path);
        // mkpath also succeeds when the folder already exists. Files written before a failure
        // stay.
        if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")) || !paint_image(path, entry)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}
