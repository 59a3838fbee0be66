/*
 * Finds where a capture crosses a level and works out which part of it to show. The functions keep
 * no state: software_trigger_search gives a sample index or -1, and window_around turns that into
 * a start, a count and a first time.
 */
#include "tools/oscilloscope/oscilloscope_trigger.h"

#include <algorithm>

int oscilloscope_trigger::software_trigger_search(const QVector<double> &capture, double level, int edge)
{
    const int n = capture.size();
    if (n == 0)
        return 0;
    const bool rising = edge == rising_edge;
    const int half = n / 2;
    const int quarter = n / 4;
    // For 1000 samples this tries k from 500 to 748, and the loop below tries 250 to 499. The
    // result is k + 1, the sample that reached the level.
    for (int k = half; k <= half + quarter - 2; ++k) {
        if (accepted(capture, k, level, rising))
            return k + 1;
    }
    for (int k = half - quarter; k <= half - 1; ++k) {
        if (accepted(capture, k, level, rising))
            return k + 1;
    }
    return -1;
}

oscilloscope_trigger::displayed_window oscilloscope_trigger::window_around(int trigger, int capture_size,
                                                                          int length, double dt)
{
    displayed_window shown;
    const int lead = std::max(length, 0) / 4;
    // Both tests keep the half-length window inside the length: with 1000, a trigger at 600 starts
    // it at 350, while one at 200 leaves the start at 0.
    if (trigger >= lead && trigger + lead <= length)
        shown.start = trigger - lead;
    // The clamp shortens the window when the capture ends early and never lets the count go
    // negative.
    shown.count = std::clamp(capture_size - shown.start, 0, std::max(length, 0) / 2);
    shown.first_key_s = -(capture_size * 0.5 * 0.5) * dt;
    return shown;
}

bool oscilloscope_trigger::crosses(const QVector<double> &s, int k, double level, bool rising)
{
    return rising ? s[k] < level && level <= s[k + 1] : s[k] > level && level >= s[k + 1];
}

bool oscilloscope_trigger::turns_back(const QVector<double> &s, int j, bool rising)
{
    return rising ? s[j] > s[j + 1] : s[j + 1] > s[j];
}

// The walk over the steps after a crossing: the crossing step never turns
// back, so the second step decides; a third that turns back, or a walk that
// reaches the capture's end, accepts.
bool oscilloscope_trigger::accepted(const QVector<double> &s, int k, double level, bool rising)
{
    if (k < 0 || k + 1 >= s.size() || !crosses(s, k, level, rising))
        return false;
    return !(k + 2 < s.size() && turns_back(s, k + 1, rising));
}
