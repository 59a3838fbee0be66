/*
 * Draws the dot as an antialiased ellipse filling the widget's rectangle, on a background Qt fills
 * before paintEvent runs.
 */
#include "shell/logo_dot.h"

#include <QPainter>

logo_dot::logo_dot(const QColor &color, QWidget *parent) : QWidget(parent), color(color)
{
    setAutoFillBackground(true);
}

void logo_dot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect());
}
