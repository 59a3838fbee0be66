#pragma once

#include "lockin/anew_marks.h"
#include "lockin/measure_batch_intake.h"
#include "lockin/tool_window_table.h"
#include "tools/analyser/raw_sample_capture.h"
#include "tools/analyser/gather_start.h"
#include "tools/analyser/report_lateness.h"
#include "tools/analyser/report_order.h"
#include "tools/analyser/reported_captures.h"

#include "model/measurement_records.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

class analyser_window;
class raw_sample_controls;

// What the oscilloscope and FFT windows do alike with the raw samples they
// receive, from one tick to the next. On the tick of a window built and
// docked in a tab: a waiting snapshot takes the chart as the tick found it,
// a running chart gathers the samples received into a capture of the
// setting its panel shows, a whole capture goes to the window, and the
// window's per-tick signals follow. Out of sight, the chart is put away.
// Either way the samples received go. When the panel comes to show another
// setting between two ticks (the user's choice, a report it followed, or
// another kind of the source's input), the chart waits for that one from
// then on; a stopped chart shows nothing of the setting before.
//
// Raw samples carry no setting, and the instrument reports a change (its
// own, or one the console wrote) only after it, in stream order
// (report_order). So a whole capture goes to the window only once the
// store holds the instrument's first report after its last sample, and only
// if that report shows the capture's setting; else it goes, and the caption
// says why. The captures a report confirms are drawn in order, one a tick
// (reported_captures). A capture of a setting taken from a report (the
// store's changed, or came to agree with the panel) gathers only samples
// sent after that report. Where the console's write of the kind (voltage or current) of the
// source's input was taken, the capture starts again and gathers only from
// the first report after that place on. Once a capture has waited for its
// report clearly longer than the reports' interval, the caption says so
// (report_lateness).
//
// Run starts afresh: the captures that wait go, and the capture to come
// gathers only samples the window received after the press. Run reaches no
// instrument, so the press has no place in the instrument's stream; its
// place is where it falls among the batches received, which come in the
// stream's order (an anew mark, as for a kind write). Nothing received by
// then is drawn after it, however late the tick that takes it; what was
// still on the link counts as after.
class raw_sample_display
{
public:
    using setting = raw_sample_capture::setting;

    // What differs between the two windows.
    class window_side
    {
    public:
        // The panel's boxes; none while the window has no panel.
        virtual const raw_sample_controls *sample_controls() const = 0;
        // What the instrument reports, as the store holds it.
        virtual setting reported_setting() const = 0;
        virtual double adc_clock_hz() const = 0;
        // The signal input (0 for input 1) that a source index is; -1 for a
        // source that is none.
        virtual int source_input(int source) const = 0;
        // What the chart showed belongs to another setting: it goes, and the
        // chart shows the axes, unit and span of the coming capture.
        virtual void capture_restarted(const setting &coming) = 0;
        // A running tick's capture: whole (its report showed `at`, the
        // setting it was taken at), or empty while none is to be drawn.
        virtual void capture_taken(const QVector<double> &capture, const setting &at) = 0;

    protected:
        ~window_side() = default;
    };

    raw_sample_display(tool_window_kind kind, const QString &window_name, analyser_window &window,
                       window_side &side);

    // Raw samples received since the last tick.
    void append(const app_measure_batch_ptr &batch);
    void append(const QVector<scope_measure_info_t> &samples);
    const measure_batch_intake<scope_measure_info_t> &intake() const { return incoming; }
    // The samples received from now on follow the place where the
    // instrument took the console's write of the kind of the signal inputs
    // in `inputs` (bit n: input n + 1).
    void samples_anew(int inputs);
    // The samples of the capture gathered so far.
    int gathered() const { return capture.gathered(); }

    void tick();
    void follow_shown_setting();
    // The panel names a source whose signal input has this source setting
    // (-1: none), as the store holds it now.
    void show_input_kind(int kind);
    // The window's panel was made: its commands and read-back move the chart
    // to the setting they show.
    template <class panel>
    void follow_panel(panel *menu);
    // The window was rebuilt: its next tick takes its setting as new.
    void forget();

    bool running() const { return chart_running; }
    // Run after Stop: the chart keeps what it shows until a capture gathered
    // from now on is drawn, and the caption tells its progress meanwhile.
    void set_running(bool running);

    // What the drawing did so far, for a look at its pace: the captures
    // confirmed (less those that went undrawn with a new setting or a Run),
    // those drawn, and where the last one drawn ended in the samples
    // received.
    struct drawing_count {
        qint64 confirmed = 0;
        qint64 drawn = 0;
        qint64 last_drawn_end = -1;
    };
    const drawing_count &drawings() const { return counted; }

private:
    bool in_view() const;
    std::optional<setting> shown() const;
    qint64 intake_position() const { return incoming.taken() + incoming.dropped() + incoming.held(); }
    // `anew`: where the samples taken at this tick cross a write of the
    // kind of the source's input; `from`: the first sample after a Run
    // press.
    void gather(const std::optional<anew_marks::span> &anew = std::nullopt, int from = 0);
    // The captures that wait go: of a setting no longer shown, of before
    // Run, or of a chart stopped or out of sight.
    void drop_waiting();
    // The capture takes the setting the instrument reports and the one the
    // panel shows.
    void follow(const setting &reported);
    // Gathers samples[first, end) into the capture; a whole one waits for
    // its report.
    void take(const setting &reported, int first, int end);
    // The captures whose report came are judged; the next confirmed one is
    // drawn (else empty).
    QVector<double> settle(const setting &reported);
    raw_sample_capture::report_wait report_wait() const;
    raw_sample_capture::setting reported_now() const;

    analyser_window &window;
    window_side &side;
    bool chart_running = true;
    int shown_input_kind = -1;
    // What came since the last tick, held as the batches themselves; the
    // tick takes it into `samples`, whose memory serves every tick.
    measure_batch_intake<scope_measure_info_t> incoming;
    QVector<scope_measure_info_t> samples;
    // The intake position of samples[0].
    qint64 samples_start = 0;
    // Where the batches of `samples` begin, and so where each sample stood.
    QVector<measure_batch_intake_base::batch_start> starts;
    report_order::taken places;
    raw_sample_capture capture;
    // A whole capture, and the intake position after its last sample.
    struct placed_capture {
        QVector<double> samples;
        qint64 end = 0;
    };
    reported_captures<placed_capture, raw_sample_capture::setting> waiting;
    gather_start start;
    report_lateness lateness;
    drawing_count counted;
    // The writes of the kind of the source's input since the last tick.
    anew_marks anew_writes;
    // The Run presses since the last tick.
    anew_marks run_presses;
    // The report after the console's last write of the kind came: a
    // capture that report drops went by the write.
    bool kind_write_reported = true;
};

template <class panel>
void raw_sample_display::follow_panel(panel *menu)
{
    QObject::connect(menu, &panel::command_signal, menu, [this] { follow_shown_setting(); });
}
