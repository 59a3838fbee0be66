#include "toolkit/cached_drop_shadow.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<float> gaussian_kernel(qreal blur_radius)
{
    const double sigma = std::max(0.5, double(blur_radius) / 2);
    const int reach = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[size_t(i + reach)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
        sum += kernel[size_t(i + reach)];
    }
    for (float &weight : kernel)
        weight = float(weight / sum);
    return kernel;
}

// One pass along rows (step 1) or columns (step width) of an alpha plane.
void blur_pass(std::vector<float> &plane, int lines, int length, int step, int line_step,
               const std::vector<float> &kernel)
{
    const int reach = int(kernel.size() / 2);
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        float *first = plane.data() + size_t(l) * size_t(line_step);
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[size_t(i) * size_t(step)];
        for (int i = 0; i < length; ++i) {
            float sum = 0;
            for (int k = std::max(-reach, -i); k <= std::min(reach, length - 1 - i); ++k)
                sum += kernel[size_t(k + reach)] * line[size_t(i + k)];
            first[size_t(i) * size_t(step)] = sum;
        }
    }
}

// The alpha of a premultiplied image, blurred as a shadow of that blur
// radius (a Gaussian with half the radius as its deviation), in black.
void blur_alpha(QImage &image, qreal blur_radius)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<float> plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(row[x]));
    }
    const std::vector<float> kernel = gaussian_kernel(blur_radius);
    blur_pass(plane, height, width, 1, width, kernel);
    blur_pass(plane, width, height, width, 1, kernel);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(plane[size_t(y) * size_t(width) + size_t(x)])), 0, 255));
    }
}

} // namespace

cached_drop_shadow::cached_drop_shadow(QObject *parent)
    : QGraphicsDropShadowEffect(parent)
{
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, &cached_drop_shadow::forget_shadow);
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, &cached_drop_shadow::forget_shadow);
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, &cached_drop_shadow::forget_shadow);
}

// Qt widens every rectangle of the widget that it marks for repainting by
// this, and paints the effect within the bounds of all such rectangles,
// while what lies below is painted again only within the rectangles
// themselves. Widened around a part, such as a bar that shrank, the bounds
// take in shadow over a ground not painted again, and the shadow darkens
// there with every repaint.
QRectF cached_drop_shadow::boundingRectFor(const QRectF &rect) const
{
    const QRectF whole = sourceBoundingRect();
    if (whole.contains(rect) && rect != whole)
        return rect;
    return QGraphicsDropShadowEffect::boundingRectFor(rect);
}

void cached_drop_shadow::draw(QPainter *painter)
{
    // A resize of the widget tells the effect nothing, so the size is checked here.
    auto *widget = qobject_cast<QWidget *>(parent());
    if (widget && (shadow.isNull() || widget->size() != shadow_for))
        make_shadow(widget);
    if (!shadow.isNull())
        painter->drawImage(shadow_at, shadow);
    drawSource(painter);
}

// The widget drawn once into a padded image, moved by the offset; its
// outline blurred, in the shadow's colour. Drawn by hand rather than through
// sourcePixmap(), whose cached copy would stand in for the widget at later
// draws.
void cached_drop_shadow::make_shadow(QWidget *widget)
{
    shadow = QImage();
    shadow_for = widget->size();
    if (widget->size().isEmpty())
        return;
    const QRect padded = boundingRectFor(QRectF(widget->rect())).toAlignedRect();
    QImage outline(padded.size(), QImage::Format_ARGB32_Premultiplied);
    outline.fill(Qt::transparent);
    widget->render(&outline, offset().toPoint() - padded.topLeft(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    blur_alpha(outline, blurRadius());
    {
        QPainter tint(&outline);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(outline.rect(), color());
    }
    shadow = outline;
    shadow_at = padded.topLeft();
}

void cached_drop_shadow::forget_shadow()
{
    shadow = QImage();
    update();
}
