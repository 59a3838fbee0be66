#pragma once

#include <QVector>

// The oscilloscope's software trigger: the raw-sample stream carries no
// trigger, so each capture of L samples is searched for a level crossing in
// its middle half, and half a capture is shown starting a quarter capture
// before the crossing, with its time axis centred on the trigger sample.
class oscilloscope_trigger
{
public:
    static constexpr int rising_edge = 0; // any other edge value falls

    // The first sample at or past the level after an accepted crossing,
    // searched first from the centre over the next quarter, then over the
    // quarter before the centre; -1 when there is none (0 for an empty
    // capture). A crossing is rejected when the step after it turns back
    // (for a rising edge s[k+2] < s[k+1]); a step past the capture's end
    // never rejects. NaN never crosses.
    static int software_trigger_search(const QVector<double> &capture, double level, int edge);

    struct displayed_window {
        int start = 0;          // first capture sample shown
        int count = 0;          // samples shown
        double first_key_s = 0; // time of the first one; the next follow at dt
    };
    // The floor(L / 2) samples shown for a capture of n samples with the
    // trigger at `trigger`: from floor(L / 4) samples before it, or from
    // sample 0 when there is none (free running). Keys start at
    // -(n / 4) x dt, so a trigger sample sits at time 0.
    static displayed_window window_around(int trigger, int capture_size, int length, double dt);

private:
    static bool crosses(const QVector<double> &s, int k, double level, bool rising);
    static bool turns_back(const QVector<double> &s, int j, bool rising);
    static bool accepted(const QVector<double> &s, int k, double level, bool rising);
};
