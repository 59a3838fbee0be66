#pragma once

// The DA2011's raw-sample lists (shortened) as the oscilloscope and FFT
// panels take them: the 4 MHz clock's rates, lengths and sources.

#include "tools/analyser/raw_sample_controls.h"

constexpr double da2011_adc_clock_hz = 4e6;

inline raw_sample_controls::lists da2011_raw_sample_lists()
{
    return {{"4 MHz", "2 MHz", "1 MHz", "500 kHz", "250 kHz"},
            {"312.5 kHz", "156.25 kHz", "78.125 kHz"},
            {"16384", "8192", "4096"},
            {"Sigin1", "Sigin2", "Auxin1", "Auxin2"}};
}
