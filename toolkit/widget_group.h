#pragma once

#include <QObject>
#include <QVector>

// One control shown by several widgets. The owning window decides what the
// shown value and the repeat count mean; the toolkit only clears them.
struct widget_group {
    QVector<QObject *> widgets;
    double value = 0;        // last shown value: an int or a real, as the owner reads it
    quint8 repeat_count = 0;
};

using widget_group_t = widget_group;
