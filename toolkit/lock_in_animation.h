#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;
class QTimeLine;

// Page transitions of the main window's page stack: an outgoing and an
// incoming "geometry" slide that run in parallel, and three widgets moved
// together along straight lines.
class lock_in_animation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pos_animation_count = 3;
    static constexpr int slide_duration_ms = 500;
    // The moved widgets are small and slow (the logo's dots, about 50 px a
    // second), and each frame costs a paint and a flush to the display: about
    // 16 frames a second (3 px steps) keep them moving evenly while the idle
    // start page stays under 1 % of a core.
    static constexpr int pos_frame_ms = 63;

    explicit lock_in_animation(QWidget *parent = nullptr);

    // Takes the first three entries of each list; false (and nothing changes) when a list is shorter.
    bool set_pos_animations(const QList<QWidget *> &widgets, const QList<QPoint> &starts, const QList<QPoint> &ends);
    // Moves the widgets from their starts to their ends, at an even speed, in
    // duration_ms; a move still running goes on undisturbed.
    void start_pos_animations(int duration_ms);
    void set_slide_animation(QWidget *widget, const QRect &from, const QRect &to, bool incoming);
    void start_slide();

    // One more "pos" animation of a single widget, from start to end.
    void set_spare_pos_animation(QWidget *widget, const QPoint &start, const QPoint &end);
    // Forward: start to end in 500 ms with an elastic finish; backward: end
    // to start in 200 ms at an even speed.
    void run_spare_pos_animation(bool forward);

signals:
    // The widgets have reached their end points.
    void pos_animation_finished();

private:
    struct pos_record
    {
        QPointer<QWidget> widget;
        QPoint start;
        QPoint end;
    };

    void move_to(qreal progress);

    pos_record pos_records[pos_animation_count];
    bool pos_prepared = false;
    QParallelAnimationGroup *group;
    QTimeLine *pos_timeline;
    // A slide animation is released when its slide ends or the next slide clears the group.
    QPointer<QPropertyAnimation> incoming_slide;
    QPointer<QPropertyAnimation> outgoing_slide;
    QPropertyAnimation *spare_pos = nullptr;
    QPoint spare_start;
    QPoint spare_end;
};
