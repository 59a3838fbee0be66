#pragma once

// Data that the analyser and plotter windows hand to their own drawing slots
// through queued connections, declared once for every window that includes it.

#include "model/measurement_records.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QVector>

#include <utility>

// A spectrum of the FFT and spectrum windows: (frequencies, levels or magnitudes).
using spectrum_points = std::pair<QVector<qreal>, QVector<qreal>>;

// One capture's values (the oscilloscope's drawing).
Q_DECLARE_METATYPE(QSharedPointer<QVector<qreal>>)
// One plotter graph's thinned demodulator records of a tick.
Q_DECLARE_METATYPE(QSharedPointer<QVector<rxy_measure_info_t>>)
// A spectrum to draw (the FFT and spectrum windows).
Q_DECLARE_METATYPE(QSharedPointer<spectrum_points>)
