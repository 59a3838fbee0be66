#pragma once

#include <QColor>
#include <QWidget>

// One dot of the start page's moving logo: a filled circle on the strip's
// background (the window colour it inherits), so that it is opaque. Moving an
// opaque widget shifts its pixels and repaints only the strip it uncovers;
// the logo moves its dots about 16 times a second for as long as the start
// page is up, and a see-through, style-sheet dot costs a repaint of the strip
// and of the rounded background under it at each of them.
class logo_dot : public QWidget
{
    Q_OBJECT

public:
    logo_dot(const QColor &color, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color;
};
