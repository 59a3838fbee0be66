#pragma once

// What the oscilloscope's tests share: a panel record of the DA2011's
// oscilloscope lists (shortened), and raw-sample captures of a sine.

#include "tools/oscilloscope/osci_menu.h"

#include "tests/tools/analyser/da2011_raw_sample_lists.h"

#include "model/measurement_records.h"

#include <QVector>

#include <cmath>

inline osci_menu::description_record da2011_panel_record()
{
    osci_menu::description_record record;
    record.adc_clock_hz = da2011_adc_clock_hz;
    record.options = da2011_raw_sample_lists();
    return record;
}

// n raw samples of offset + amplitude sin(2 pi k / period + phase); the
// second input carries zeros.
inline QVector<scope_measure_info_t> sine_samples(int n, double period_samples, double amplitude = 0.5,
                                                  double offset = 0, double phase = 0.3)
{
    constexpr double pi = 3.14159265358979323846;
    QVector<scope_measure_info_t> samples(n);
    for (int k = 0; k < n; ++k)
        samples[k] = {offset + amplitude * std::sin(2 * pi * k / period_samples + phase), 0.0};
    return samples;
}
