/*
 * Drives three kinds of widget movement. A time line moves a fixed set of widgets together through
 * move_to(), a parallel group runs the outgoing and incoming slides, and a spare animation moves
 * one widget back and forth. Each is prepared by its set method before its start or run method has
 * something to move. Slides must be set anew for each run, while the other two keep their end
 * points and can be started again.
 */
#include "toolkit/lock_in_animation.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimeLine>

lock_in_animation::lock_in_animation(QWidget *parent)
    : QWidget(parent), group(new QParallelAnimationGroup(this)), pos_timeline(new QTimeLine(1000, this))
{
    pos_timeline->setUpdateInterval(pos_frame_ms);
    pos_timeline->setEasingCurve(QEasingCurve::Linear);
    // The time line's last frame is its end value.
    connect(pos_timeline, &QTimeLine::valueChanged, this, &lock_in_animation::move_to);
    connect(pos_timeline, &QTimeLine::finished, this, &lock_in_animation::pos_animation_finished);
}

bool lock_in_animation::set_pos_animations(const QList<QWidget *> &widgets, const QList<QPoint> &starts,
                                           const QList<QPoint> &ends)
{
    if (widgets.size() < pos_animation_count || starts.size() < pos_animation_count || ends.size() < pos_animation_count)
        return false;
    // Ends a move still running before its records change under it; stop() does not emit finished,
    // so that move sends no pos_animation_finished.
    pos_timeline->stop();
    for (int k = 0; k < pos_animation_count; ++k)
        pos_records[k] = {widgets[k], starts[k], ends[k]};
    pos_prepared = true;
    return true;
}

void lock_in_animation::start_pos_animations(int duration_ms)
{
    if (!pos_prepared || pos_timeline->state() == QTimeLine::Running)
        return;
    pos_timeline->setDuration(duration_ms);
    // Puts the widgets at their starts at once, without waiting for the time line to report a
    // value.
    move_to(0.0);
    pos_timeline->start();
}

// Truncated toward zero, as a "pos" property animation places a widget.
void lock_in_animation::move_to(qreal progress)
{
    for (const pos_record &record : pos_records) {
        // The pointer turns null when its widget is destroyed; the others keep moving.
        if (record.widget == nullptr)
            continue;
        const QPoint span = record.end - record.start;
        // From x 100 to 90 at progress 0.25 the step is -2.5, cut to -2, so the widget stands at
        // 98.
        record.widget->move(record.start.x() + int(span.x() * progress), record.start.y() + int(span.y() * progress));
    }
}

void lock_in_animation::set_slide_animation(QWidget *widget, const QRect &from, const QRect &to, bool incoming)
{
    auto *animation = new QPropertyAnimation(widget, "geometry", this);
    animation->setDuration(slide_duration_ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::Linear);
    if (incoming)
        incoming_slide = animation;
    else
        outgoing_slide = animation;
}

void lock_in_animation::start_slide()
{
    // clear() deletes the animations of the last slide, which sets their QPointers to null. Newly
    // set ones are not in the group yet and survive, so this must come before they are added.
    group->clear();
    if (outgoing_slide != nullptr)
        group->addAnimation(outgoing_slide);
    if (incoming_slide != nullptr) {
        group->addAnimation(incoming_slide);
        // The end of the incoming slide releases the pair, once control is back in the event loop.
        const QPointer<QPropertyAnimation> outgoing = outgoing_slide;
        QPropertyAnimation *incoming = incoming_slide;
        connect(incoming, &QAbstractAnimation::finished, this, [incoming, outgoing]() {
            // Deferred because this runs inside the animation's own finished signal, where
            // deleting it directly would destroy the sender.
            incoming->deleteLater();
            if (outgoing != nullptr)
                outgoing->deleteLater();
        });
    }
    group->start();
}

void lock_in_animation::set_spare_pos_animation(QWidget *widget, const QPoint &start, const QPoint &end)
{
    // Drops the previous animation, even a running one, so that two never move widgets at the same
    // time.
    delete spare_pos;
    spare_pos = new QPropertyAnimation(widget, "pos", this);
    spare_start = start;
    spare_end = end;
}

void lock_in_animation::run_spare_pos_animation(bool forward)
{
    // The target widget may be gone; the animation then has nothing to move.
    if (!spare_pos || !spare_pos->targetObject())
        return;
    spare_pos->stop();
    spare_pos->setDuration(forward ? 500 : 200);
    spare_pos->setEasingCurve(forward ? QEasingCurve::OutElastic : QEasingCurve::Linear);
    // Both ends are set on every run, so a reversal midway starts from the stored end point, not
    // from where the widget stands.
    spare_pos->setStartValue(forward ? spare_start : spare_end);
    spare_pos->setEndValue(forward ? spare_end : spare_start);
    spare_pos->start();
}
