#include "toolkit/lock_in_animation.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

lock_in_animation::lock_in_animation(QWidget *parent)
    : QWidget(parent), group(new QParallelAnimationGroup(this))
{
}

bool lock_in_animation::set_pos_animations(const QList<QWidget *> &widgets, const QList<QPoint> &starts,
                                           const QList<QPoint> &ends)
{
    if (widgets.size() < pos_animation_count || starts.size() < pos_animation_count || ends.size() < pos_animation_count)
        return false;
    for (int k = 0; k < pos_animation_count; ++k) {
        pos_record &record = pos_records[k];
        delete record.animation;
        record.widget = widgets[k];
        record.animation = new QPropertyAnimation(widgets[k], "pos", this);
        connect(record.animation, &QPropertyAnimation::finished, this, &lock_in_animation::pos_animation_finished);
        record.start = starts[k];
        record.end = ends[k];
    }
    return true;
}

void lock_in_animation::start_pos_animations(int duration_ms)
{
    for (pos_record &record : pos_records) {
        if (record.animation == nullptr || record.widget == nullptr
            || record.animation->state() == QAbstractAnimation::Running)
            continue;
        record.animation->setDuration(duration_ms);
        record.animation->setStartValue(record.start);
        record.animation->setEndValue(record.end);
        record.animation->start();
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
    group->clear();
    if (outgoing_slide != nullptr)
        group->addAnimation(outgoing_slide);
    if (incoming_slide != nullptr) {
        group->addAnimation(incoming_slide);
        // The end of the incoming slide releases the pair, once control is back in the event loop.
        const QPointer<QPropertyAnimation> outgoing = outgoing_slide;
        QPropertyAnimation *incoming = incoming_slide;
        connect(incoming, &QAbstractAnimation::finished, this, [incoming, outgoing]() {
            incoming->deleteLater();
            if (outgoing != nullptr)
                outgoing->deleteLater();
        });
    }
    group->start();
}
