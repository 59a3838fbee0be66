#pragma once

#include "model/measurement_records.h"

#include <QString>

// What the name of an AUX or CH output source says. The instrument lists its
// sources by name ("DC OUT", "X-Demod1" .. "Theta-Demod8", "AUXIN1" ..
// "AUXIN4"); its source index is the position in that list, while the source
// number used here is fixed by the name: 0 DC OUT, 1-8 X, 9-16 Y, 17-24 R,
// 25-32 Theta of demodulators 1-8, 33-36 AUX inputs 1-4.
class aux_source_names
{
public:
    enum class source_kind { dc, aux_input, phase, amplitude };

    static constexpr int dc_number = 0;
    static constexpr int demodulators = 8;
    static constexpr int aux_inputs = 4;
    static constexpr int last_number = 4 * demodulators + aux_inputs;

    // Case-sensitive: "DC OUT" before "AUXIN" before "Theta"; anything else
    // is an amplitude (X, Y or R).
    static source_kind kind_of(const QString &name);
    // The source number of a name; 0 for "DC OUT" and for a name whose
    // trailing number names no demodulator or AUX input.
    static int number_of(const QString &name);
    // The measured value that feeds an output of that source number; 0 for
    // DC OUT and for a number outside 1..36.
    static double measured_value(int number, const rxy_measure_info_t &record);
    // The signal input (0 or 1) whose demodulator a source number 1..32
    // reads: demodulators 5-8 read input 2 when the instrument has two
    // inputs. False for any other number, which reads no signal input.
    static bool input_of_source(int number, int instrument_channels, int *input);
};
