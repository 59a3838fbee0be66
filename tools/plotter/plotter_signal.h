#pragma once

#include "model/measurement_records.h"

#include <QString>
#include <QtGlobal>

// What a plotter signal name ("R Demod3", "Theta Demod1", "Osc2 Freq")
// selects of a demodulator record, and the unit of its value axis.
class plotter_signal
{
public:
    enum component { r = 0, x = 1, y = 2, theta = 3, oscillator = 4, none = 5 };

    struct field {
        // The name's first number minus 1; a name without a number gives 65535.
        quint16 channel_index = 0;
        component part = none;
    };

    // The first of "R Demod", "X Demod", "Y Demod", "Theta Demod" and "Osc"
    // that the name contains, and the channel of its first number.
    static field field_of(const QString &name);
    // The record's value of the field. A channel the record does not carry
    // (demodulators 1 to 8, oscillators 1 and 2) and a name without a
    // component word give 0.
    static double value_of(const rxy_measure_info_t &record, const field &selected);
    // Value-axis kind: 2 degrees for "Theta", 3 hertz for "Osc"; otherwise
    // channels 1 to 4 follow signal input 1 and the rest input 2, whose
    // source code 2 (the current input) gives 1 amperes and any other 0 volts.
    static int unit_kind(const QString &name, int input_1_source, int input_2_source);

private:
    static quint32 channel_number(const QString &name);
};
