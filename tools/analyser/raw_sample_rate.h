#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The raw-sample stream's rate as the oscilloscope and FFT use it: the ADC
// clock divided by the instrument's rate divider, as it runs, unrounded. A
// divider of 0 or below, a rate at or below 0, or a divider that does not
// fit the instrument's 32 bits is no valid rate: callers then skip whatever
// depends on the rate instead of computing with infinities.
class raw_sample_rate
{
public:
    static std::optional<double> rate_hz(double clock_hz, qint64 divider);
    // Seconds between two samples, 1 / rate_hz().
    static std::optional<double> interval_s(double clock_hz, qint64 divider);
    // The divider that runs a listed rate ("976.6 Hz"): round(clock / rate),
    // the nearest the clock gives where no whole divider gives the rate.
    // Nothing for a text that does not read as a rate, or when the divider
    // would be 0 or above 32 bits.
    static std::optional<quint32> divider_of_rate_text(const QString &text, double clock_hz);
    // Whether a listed rate's text gives the rate to the digits it is
    // written with, four significant ones at least: "976.6 Hz" gives
    // 976.5625 Hz, not 977.04 Hz; "1 MHz" gives 1.0004 MHz, not 1.333 MHz.
    static bool text_gives_rate(const QString &text, double rate_hz);
};
