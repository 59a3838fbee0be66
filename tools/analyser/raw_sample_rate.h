#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The raw-sample stream's rate as the oscilloscope and FFT use it: the ADC
// clock divided by the instrument's rate divider, rounded to whole hertz
// (halves away from zero). A divider of 0 or below, a rate that rounds to 0,
// or a divider that does not fit the instrument's 32 bits is no valid rate:
// callers then skip whatever depends on the rate instead of computing with
// infinities.
class raw_sample_rate
{
public:
    static std::optional<double> rate_hz(double clock_hz, qint64 divider);
    // Seconds between two samples, 1 / rate_hz().
    static std::optional<double> interval_s(double clock_hz, qint64 divider);
    // The divider that selects a listed rate ("500 kHz"): round(clock / R)
    // with R the rate rounded to whole hertz. Nothing for a text that does
    // not read as a rate, or when the divider would be 0 or above 32 bits.
    static std::optional<quint32> divider_of_rate_text(const QString &text, double clock_hz);
};
