#pragma once

#include "model/measurement_records.h"

#include <QVector>

class QLabel;

// One capture of raw samples for the oscilloscope or the FFT, gathered
// across ticks: at a low rate or a long length a tick brings only part of a
// capture, and the samples of several ticks make it up. Where one tick
// brings a whole capture, its first `length` samples are the capture, as
// before. The samples after a capture's last one are dropped with the rest
// of the tick, so every capture is a run of consecutive samples; so are the
// samples gathered so far when a tick's samples are missed (the window
// stopped or undocked) or when the rate, length or source changes.
class raw_sample_capture
{
public:
    // What a capture is gathered for. A rate divider that gives no valid rate
    // is no change of rate: the instrument's samples keep coming as before.
    struct setting {
        int rate_divider = 0;
        int length = 0;
        int source = 0;
        bool operator==(const setting &other) const;
        bool operator!=(const setting &other) const { return !(*this == other); }
    };

    struct tick_result {
        // The tick took a setting: the first tick's, or a changed one.
        bool new_setting = false;
        // The setting changed: what the chart shows belongs to the old one.
        bool restarted = false;
        // A whole capture, gathered by this tick; else empty.
        QVector<double> capture;
    };

    // One running tick with its received samples (the first input's values).
    tick_result tick(const setting &now, const QVector<scope_measure_info_t> &samples);
    // The tick's samples were not taken: the gathering starts afresh.
    void interrupt();
    const setting &current() const { return gathered_for; }

    // The caption over the chart: shown with the count gathered and the
    // count needed while the first capture of the setting gathers; hidden
    // once one is drawn (the next gathers behind it, where a caption coming
    // and going with every tick's count would only flicker) and while the
    // chart is stopped.
    void show_progress(QLabel *label, bool running) const;
    // The caption text for a count of samples gathered of a count needed.
    static QString progress_text(int gathered, int needed);

private:
    bool chosen = false;
    setting gathered_for;
    QVector<double> samples;
    // A capture of this setting was taken since it was chosen.
    bool taken = false;
};
