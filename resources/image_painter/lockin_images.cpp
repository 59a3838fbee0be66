// The lock-in window's block picture of one demodulator's signal chain. The
// channel view places its pages over the blocks and its Qt Quick lines over
// the joins, so the picture draws the frames, their captions and the path
// of the data out of the trigger block.

#include "resources/image_painter/image_families.h"

#include <QPainterPath>

namespace {

const QColor block_fill(250, 251, 252);
const QColor block_border(214, 219, 227);
const QColor caption_grey(132, 140, 154);

struct block {
    QRectF frame; // where the channel view puts the page
    const char *caption;
    QPointF caption_at; // baseline start of the caption
};

void draw_block(QPainter &p, const block &b)
{
    p.setPen(QPen(block_border, 1));
    p.setBrush(block_fill);
    p.drawRoundedRect(b.frame.adjusted(-5.5, -5.5, 5.5, 5.5), 8, 8);
    p.setPen(caption_grey);
    p.setFont(bold_font(10));
    p.drawText(b.caption_at, QString::fromLatin1(b.caption));
}

// The records leave the trigger block for the host: a line with an arrow head.
void draw_data_out(QPainter &p)
{
    p.setPen(stroke(accent_green, 2));
    const QPointF from(1326, 188);
    const QPointF to(1398, 188);
    p.drawLine(from, to);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to + QPointF(-8, -5));
    head.lineTo(to + QPointF(-8, 5));
    head.closeSubpath();
    p.setBrush(accent_green);
    p.drawPath(head);
    p.setPen(caption_grey);
    p.setFont(bold_font(10));
    p.drawText(QPointF(1340, 180), QStringLiteral("DATA"));
}

void block_picture(QPainter &p, QSizeF)
{
    const block blocks[] = {
        {{21, 17, 401, 211}, "SIGNAL INPUT", {24, 9}},
        {{21, 267, 171, 211}, "REFERENCE", {24, 259}},
        {{212, 267, 211, 211}, "OSCILLATOR", {215, 259}},
        {{480, 17, 570, 461}, "DEMODULATOR", {483, 9}},
        {{1110, 63, 210, 250}, "TRIGGER", {1113, 55}},
    };
    for (const block &b : blocks)
        draw_block(p, b);
    draw_data_out(p);
}

} // namespace

std::vector<image_entry> lockin_images()
{
    return {
        {"icon/lock_in/3-1.png", {1411, 491}, block_picture, true},
    };
}
