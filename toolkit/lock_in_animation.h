#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;

// Page transitions of the main window's page stack: an outgoing and an
// incoming "geometry" slide that run in parallel, and three "pos" animations.
class lock_in_animation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pos_animation_count = 3;
    static constexpr int slide_duration_ms = 500;

    explicit lock_in_animation(QWidget *parent = nullptr);

    // Takes the first three entries of each list; false (and nothing changes) when a list is shorter.
    bool set_pos_animations(const QList<QWidget *> &widgets, const QList<QPoint> &starts, const QList<QPoint> &ends);
    // Starts each position animation that is not running; a running one goes on undisturbed.
    void start_pos_animations(int duration_ms);
    void set_slide_animation(QWidget *widget, const QRect &from, const QRect &to, bool incoming);
    void start_slide();

signals:
    // One of the position animations has reached its end point.
    void pos_animation_finished();

private:
    struct pos_record
    {
        QPointer<QWidget> widget;
        QPointer<QPropertyAnimation> animation;
        QPoint start;
        QPoint end;
    };

    pos_record pos_records[pos_animation_count];
    QParallelAnimationGroup *group;
    // A slide animation is released when its slide ends or the next slide clears the group.
    QPointer<QPropertyAnimation> incoming_slide;
    QPointer<QPropertyAnimation> outgoing_slide;
};
