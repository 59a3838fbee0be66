#pragma once

// A drop shadow for a widget whose outline does not change with what it
// shows, such as a tile of live readings. The stock effect renders the whole
// widget into a pixmap and blurs it again at every repaint, and a label
// that changes inside the widget repaints all of it; on a page of tiles
// updated ten times a second that was most of the connected console's CPU.
// This one makes the shadow once per size and set-up, from the widget's own
// outline, and paints the widget directly over it; only what changed is
// painted again.

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPoint>
#include <QSize>

class cached_drop_shadow : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit cached_drop_shadow(QObject *parent = nullptr);

    // A part of the widget brings no shadow with it: the shadow follows the
    // outline, not what is shown inside. Any other rectangle, such as the
    // widget's place in its parent before a move, takes the shadow in.
    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    void make_shadow(QWidget *widget);
    void forget_shadow();

    QImage shadow;
    QPoint shadow_at;
    QSize shadow_for;
};
