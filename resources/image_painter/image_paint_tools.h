#pragma once

// What every family of build-time images shares: the table entry of one
// image, the common pens and colours, and the loop that paints a table into
// files below an output folder.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QSize>

#include <functional>
#include <vector>

// Draws one image; the size is that of the whole image in pixels.
using draw_function = std::function<void(QPainter &, QSizeF)>;

struct image_entry {
    QString path; // below the output folder; ".jpg" saves a JPEG, anything else a PNG
    QSize size;
    draw_function draw;
    bool opaque = false; // painted on white instead of on a transparent ground
};

extern const QColor text_grey;
extern const QColor accent_green;

// A solid pen with round caps and joins.
QPen stroke(const QColor &colour, qreal width);

// Bold Arial, sized in pixels so the text keeps its size in the image.
QFont bold_font(int pixel_size);

// Paints every entry, making the folders it needs; reports the first file it
// cannot write on stderr and returns false.
bool paint_all(const QDir &out, const std::vector<image_entry> &images);
