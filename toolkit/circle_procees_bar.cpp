/*
 * Draws a ring, an arc over it whose length follows the value, and on request a dot and a
 * percentage. The setters store colours, widths, range and flags; a resize turns the widths into
 * the square and dot position that painting reads, so the widths belong before the first resize.
 * The animation moves the value through the curve_start_value property, whose setter requests a
 * repaint at each step.
 */
#include "toolkit/circle_procees_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Qt measures arcs in sixteenths of a degree.
constexpr float full_turn_sixteenths = 360.0f * 16.0f;

} // namespace

circle_procees_bar::circle_procees_bar(QWidget *parent)
    : QWidget(parent)
{
}

void circle_procees_bar::set_start_angle(int degrees, bool clockwise)
{
    start_angle = degrees;
    this->clockwise = clockwise;
}

void circle_procees_bar::set_arc_width(float width)
{
    arc_width = width;
}

void circle_procees_bar::set_circle_width(float width)
{
    circle_width = width;
}

void circle_procees_bar::set_range(float minimum, float maximum)
{
    range_minimum = minimum;
    range_maximum = maximum;
}

void circle_procees_bar::set_circle_color(const QColor &color)
{
    circle_color = color;
}

void circle_procees_bar::set_arc_colors(const QColor &arc, const QColor &gradient_end)
{
    arc_color = arc;
    gradient_end_color = gradient_end;
}

void circle_procees_bar::set_text_color(const QColor &color)
{
    text_color = color;
}

void circle_procees_bar::set_text_font(const QFont &font)
{
    percent_font = font;
}

void circle_procees_bar::add_draw_flags(int flags)
{
    draw_flags |= flags;
}

float circle_procees_bar::curve_start_value() const
{
    return value;
}

void circle_procees_bar::set_curve_start_value(float value)
{
    this->value = value;
    update();
}

int circle_procees_bar::span_sixteenths() const
{
    // An empty range or a value far outside it must not reach the integer cast:
    // more than a full turn draws the same full circle.
    if (!(range_maximum > range_minimum))
        return 0;
    float span = (value - range_minimum) / (range_maximum - range_minimum) * full_turn_sixteenths;
    if (!std::isfinite(span))
        return 0;
    span = std::clamp(span, -full_turn_sixteenths, full_turn_sixteenths);
    // Qt counts positive spans counter-clockwise, so clockwise ones are negated: 25 in a range of
    // 0 to 100 gives 1440, a quarter turn, or -1440 clockwise.
    return static_cast<int>(clockwise ? -span : span);
}

QString circle_procees_bar::percent_text() const
{
    return QString::number(value / range_maximum * 100, 'f', 2) + QLatin1Char('%');
}

const QFont &circle_procees_bar::text_font() const
{
    return percent_font;
}

float circle_procees_bar::inner_diameter() const
{
    // The ring's pens are centred on the circle of square_side.
    return square_side - std::max(arc_width, circle_width);
}

void circle_procees_bar::set_outside_circle_dynamicvalue(uchar value)
{
    // The name must match the Q_PROPERTY, since the animation looks it up by string. The animation
    // deletes itself once it stops; the widget, as its parent, deletes it if destroyed sooner.
    auto *animation = new QPropertyAnimation(this, "curve_start_value", this);
    animation->setDuration(value_animation_ms);
    animation->setStartValue(this->value);
    animation->setEndValue(float(value));
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Half of a pen's width falls outside the square it follows, so the square is inset by half the
// thicker pen plus one pixel. With a shortest side of 100 and widths of 10 and 6, inner is 90, the
// square starts at 6 and is 88 wide, and the ring's outer edge runs from 1 to 99; the dot sits at
// (50, 95).
void circle_procees_bar::update_geometry()
{
    const float thickest = std::max(arc_width, circle_width);
    const float shortest_side = float(std::min(width(), height()));
    const float inner = shortest_side - thickest;
    square_side = inner - 2;
    square_origin = 1 + thickest / 2;
    // The bottom centre of the ring, where the arc starts for a start angle of 270 degrees.
    dot_x = int(square_side / 2 + square_origin);
    dot_y = int(inner + thickest / 2);
}

void circle_procees_bar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Eight times the thicker pen, 80 pixels for a width of 10, leaves the ring a hole.
    const int minimum = int(8 * std::max(arc_width, circle_width));
    setMinimumSize(minimum, minimum);
    update_geometry();
}

void circle_procees_bar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(square_origin, square_origin, square_side, square_side);

    // Asking for the gradient or the dot brings the background circle along; the arc below needs
    // no flag.
    if (draw_flags & (draw_circle | draw_gradient | draw_dot)) {
        painter.setPen(QPen(circle_color, int(circle_width)));
        painter.drawEllipse(square);
    }

    QPen arc_pen(arc_color, int(arc_width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (draw_flags & draw_gradient) {
        // The gradient runs down the widget, so the colour depends on height, not on progress
        // along the arc.
        QLinearGradient gradient(0, 0, 0, square_side);
        gradient.setColorAt(0, arc_color);
        gradient.setColorAt(1, gradient_end_color);
        arc_pen.setBrush(gradient);
    }
    painter.setPen(arc_pen);
    painter.drawArc(square, start_angle * 16, span_sixteenths());

    // The dot is a third of the arc width across, which below 3 would truncate to nothing.
    if ((draw_flags & draw_dot) && arc_width >= 3) {
        painter.setPen(Qt::white);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(int(dot_x - arc_width / 6), int(dot_y - arc_width / 6), int(arc_width / 3),
                                  int(arc_width / 3)));
    }

    if (draw_flags & draw_text) {
        painter.setPen(text_color);
        painter.setFont(percent_font);
        painter.drawText(QRect(int(square_origin), int(square_origin), int(square_side), int(square_side)),
                         Qt::AlignCenter, percent_text());
    }
}
