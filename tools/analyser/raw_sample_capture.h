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
//
// A capture is gathered for the setting the panel shows, and only while the
// instrument reports that setting: samples taken at another (the instrument
// has not yet taken a new choice, or the panel not yet followed a report)
// would be drawn under boxes and axes that say otherwise. The setting
// includes the kind of the source's signal input, whose unit the axes show.
class raw_sample_capture
{
public:
    // What a capture is gathered for, in the instrument's counts. A rate
    // divider that gives no valid rate is no change of rate: the
    // instrument's samples keep coming as before.
    struct setting {
        int rate_divider = 0;
        int length = 0;
        int source = 0;
        // The source setting of the source's signal input (a current input
        // above 1); -1 for a source that is no signal input.
        int input_kind = -1;
        bool in_amperes() const { return input_kind > 1; }
        bool operator==(const setting &other) const;
        bool operator!=(const setting &other) const { return !(*this == other); }
    };

    // A running tick first takes the setting the instrument reports and the
    // one the panel shows: true when either is new (or none was taken), and
    // the gathering starts afresh. What the chart shows belongs to neither.
    bool follow(const setting &reported, const setting &shown);
    // Then gathers the samples received[first, end) (their first input's
    // values) while the instrument reports the setting shown: a whole
    // capture once gathered, else empty. `taken_end` is the index after the
    // last sample taken.
    QVector<double> gather(const QVector<scope_measure_info_t> &received, int first, int end, int &taken_end);
    // A stopped tick: the gathering starts afresh, and the capture shown is
    // kept only while the panel shows the setting it was taken at. True when
    // the shown setting is new: what the chart shows belongs to none. A
    // capture cleared so is told in the caption until the chart runs again.
    bool hold(const setting &shown);
    // The window was undocked or rebuilt: the next tick takes its setting as
    // new, whatever the last one was.
    void forget();
    // The samples to come are not of the kind of those gathered so far (the
    // console wrote another kind of the source's input): the capture starts
    // again from the next sample, at the same setting, and the caption
    // tells its progress again.
    void restart()
    {
        samples.clear();
        taken = false;
    }
    // The samples of the capture gathered so far.
    int gathered() const { return samples.size(); }
    // What the caption tells of the instrument's reports (raw_sample_display
    // waits for them): a whole capture waits for the report after it (told
    // while the first of the setting waits, and whenever one waits clearly
    // longer than the reports' interval: late_report), or the capture waits
    // for the first report after the console's write of the kind of the
    // source's input.
    enum class report_wait { none, capture_report, late_report, kind_report };
    void set_report_wait(report_wait wait) { waiting_for = wait; }
    // A capture was drawn: its report showed its setting.
    void drawn();
    // A capture of `at` went: the report after it showed `reported`.
    // Told in the caption while the next is gathered, as the console's
    // doing where that report is the first after its write of the kind.
    void dropped(const setting &at, const setting &reported, bool kind_by_console);
    // The setting shown, which the capture to come is taken at.
    const setting &current() const { return shown_setting; }
    const setting &reported() const { return reported_setting; }

    // The caption over the chart: shown with the count gathered and the
    // count needed while the first capture of the setting gathers (or what
    // it waits for of the instrument, or why one went); hidden once one is
    // drawn (the next gathers behind it, where a caption coming
    // and going with every tick's count would only flicker), unless a
    // report is late: the chart stands still, and says why. On a stopped
    // chart it is hidden, unless a setting changed under a capture shown,
    // which went: then it tells which.
    void show_progress(QLabel *label, bool running) const;
    // The caption text for a count of samples gathered of a count needed.
    static QString progress_text(int gathered, int needed);
    // The caption of a stopped chart whose capture went when the setting
    // changed from `before` to `now`.
    static QString cleared_text(const setting &before, const setting &now);
    // The caption's words for a whole capture that waits for its report,
    // for a capture that waits for the report of a kind the console wrote,
    // and for a capture that went when the report after it showed `now`.
    // One that waits clearly longer than the reports' interval is told in
    // report_lateness's words.
    static QString capture_report_text();
    static QString kind_report_text();
    static QString dropped_text(const setting &before, const setting &now, bool kind_by_console);

private:
    bool chosen = false;
    setting shown_setting;
    setting reported_setting;
    QVector<double> samples;
    // A capture of this setting was drawn since it was chosen.
    bool taken = false;
    report_wait waiting_for = report_wait::none;
    // Why the last capture of this setting went; empty when none did.
    QString dropped_because;
    // Why a stopped chart lost its capture; empty when it did not.
    QString cleared_because;
};
