#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

// The automatic measurements of an oscilloscope capture, one per tile kind
// (measure_menu::measure_menu_mode), each over the whole capture: frequency,
// period and pulse width from the mid-level crossings of the trigger edge's
// direction, and the levels mean, rms (of a sine with the capture's
// peak-to-peak), peak, peak-to-peak, maximum and minimum.
class scope_measurements
{
public:
    // (value as a double, unit text) per kind, in the kinds' order. A kind
    // outside 0..8 contributes nothing. Without a valid sample rate the
    // frequency, period and pulse width carry no value (an invalid QVariant),
    // so their tiles keep what they show.
    using measurement_list = QList<QPair<QVariant, QString>>;

    static measurement_list compute(const QList<int> &kinds, const QVector<double> &capture,
                                    std::optional<double> rate_hz, int edge, bool amperes);
};
