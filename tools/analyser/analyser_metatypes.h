#pragma once

// Data that the analyser windows hand to their own drawing slots through
// queued connections, declared once for every window that includes it.

#include <QMetaType>
#include <QSharedPointer>
#include <QVector>

// One capture's values (the oscilloscope's drawing).
Q_DECLARE_METATYPE(QSharedPointer<QVector<qreal>>)
