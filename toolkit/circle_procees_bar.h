#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// Circular progress indicator: a background circle, an arc proportional to the
// value, an optional dot at the arc's start and an optional percentage text.
class circle_procees_bar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float curve_start_value READ curve_start_value WRITE set_curve_start_value)

public:
    // Bits of draw_flags; other bits have no effect.
    enum draw_flag
    {
        draw_text = 1,
        draw_circle = 2,
        draw_gradient = 4,
        draw_dot = 8,
    };

    static constexpr int value_animation_ms = 500;

    explicit circle_procees_bar(QWidget *parent = nullptr);

    // These only store; the ring shows them at its next paint.
    void set_start_angle(int degrees, bool clockwise);
    void set_arc_width(float width);
    void set_circle_width(float width);
    void set_range(float minimum, float maximum);
    void set_circle_color(const QColor &color);
    void set_arc_colors(const QColor &arc, const QColor &gradient_end);
    void set_text_color(const QColor &color);
    void set_text_font(const QFont &font);
    void add_draw_flags(int flags);

    float curve_start_value() const;
    void set_curve_start_value(float value);

    // The arc's span in sixteenths of a degree, negative when clockwise.
    int span_sixteenths() const;
    // The percentage text: the value divided by the maximum (not by the range).
    QString percent_text() const;
    const QFont &text_font() const;
    // Diameter of the free disc inside the ring, where the percentage text is drawn.
    float inner_diameter() const;

public slots:
    // Moves the value to the new one in an animation; an earlier one still running is not stopped.
    void set_outside_circle_dynamicvalue(uchar value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void update_geometry();

    float value = 0;
    bool clockwise = false;
    int start_angle = 0;
    float arc_width = 0;
    float circle_width = 0;
    float range_minimum = 0;
    float range_maximum = 100;
    int dot_x = 0;
    int dot_y = 0;
    float square_origin = 0;
    float square_side = 0;
    int draw_flags = 0;
    QColor circle_color;
    QColor arc_color;
    QColor gradient_end_color;
    QColor text_color;
    QFont percent_font;
};
