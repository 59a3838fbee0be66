#include "tools/analyser/raw_sample_display.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/analyser_window.h"
#include "tools/analyser/raw_sample_controls.h"
#include "tools/analyser/raw_sample_rate.h"

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <algorithm>

raw_sample_display::raw_sample_display(const QString &window_name, analyser_window &window, window_side &side)
    : window(window), side(side), incoming(window_name)
{
}

void raw_sample_display::append(const app_measure_batch_ptr &batch)
{
    incoming.add(batch);
}

void raw_sample_display::append(const QVector<scope_measure_info_t> &received)
{
    incoming.add(received);
}

// A write of the kind of another input changes nothing here. The sources
// both shown and reported count: either may be the one the samples are of.
void raw_sample_display::samples_anew(int inputs)
{
    const auto concerns = [&](int source) {
        const int input = side.source_input(source);
        return input >= 0 && input < 32 && (unsigned(inputs) >> input & 1u) != 0;
    };
    const std::optional<setting> now_shown = shown();
    if (!concerns(side.reported_setting().source) && !(now_shown && concerns(now_shown->source)))
        return;
    anew_writes.mark(intake_position());
    after_kind_write.sent();
    kind_unreported = true;
}

// Out of sight, the chart shows nothing of before when it is opened again,
// unless a waiting snapshot still asks for it.
void raw_sample_display::tick()
{
    kind_unreported = after_kind_write.waiting();
    if (in_view()) {
        const qint64 buffer_start = incoming.taken() + incoming.dropped();
        incoming.take_into(samples);
        gather(anew_writes.take(buffer_start, samples.size()));
        window.tick_signals_send();
    } else {
        anew_writes.clear();
        capture.forget();
        analyser_chart_interaction &chart = window.chart_interaction();
        if (!window.snapshot_pending() && chart.graph()->dataCount() > 0)
            chart.clear_drawn(0, 0);
    }
    samples.clear();
    incoming.discard();
}

void raw_sample_display::follow_shown_setting()
{
    const std::optional<setting> now_shown = shown();
    if (in_view() && now_shown && *now_shown != capture.current())
        gather();
}

void raw_sample_display::show_input_kind(int kind)
{
    shown_input_kind = kind;
    follow_shown_setting();
}

void raw_sample_display::forget()
{
    capture.forget();
}

bool raw_sample_display::in_view() const
{
    return window.is_built() && lock_in_component_tools::is_in_tab_widget(&window);
}

// What the boxes show, with the kind of the input the panel named last.
std::optional<raw_sample_display::setting> raw_sample_display::shown() const
{
    const raw_sample_controls *controls = side.sample_controls();
    if (!controls)
        return std::nullopt;
    setting boxes = controls->shown_setting();
    boxes.input_kind = shown_input_kind;
    return boxes;
}

// A waiting snapshot takes the chart before a new setting clears it. The
// samples before a write of the input's kind may complete a capture; with
// those after it the capture starts again, and gathers only once the kind
// written is reported. A capture is drawn only under the setting it was
// taken at: one taken before a new setting of the same tick goes.
void raw_sample_display::gather(const std::optional<anew_marks::span> &anew)
{
    window.sample_save_process();
    if (chart_running) {
        raw_sample_capture::tick_result before_write;
        if (anew) {
            QVector<scope_measure_info_t> after = samples.mid(anew->last);
            samples.resize(anew->first);
            before_write = take();
            capture.restart();
            samples = std::move(after);
        }
        if (kind_unreported)
            samples.clear();
        raw_sample_capture::tick_result gathered = take();
        if (gathered.capture.isEmpty() && !gathered.new_setting)
            gathered.capture.swap(before_write.capture);
        side.capture_taken(gathered.capture);
    } else if (const std::optional<setting> now_shown = shown(); now_shown && capture.hold(*now_shown))
        side.capture_restarted(capture.current());
    capture.show_progress(window.chart_interaction().gathering_label(), chart_running);
}

// A divider without a valid rate is no change of rate: the instrument's
// samples keep coming as before.
raw_sample_capture::tick_result raw_sample_display::take()
{
    setting reported = side.reported_setting();
    if (!raw_sample_rate::rate_hz(side.adc_clock_hz(), reported.rate_divider))
        reported.rate_divider = capture.reported().rate_divider;
    raw_sample_capture::tick_result gathered = capture.tick(reported, shown().value_or(reported), samples);
    if (gathered.new_setting)
        side.capture_restarted(capture.current());
    return gathered;
}
