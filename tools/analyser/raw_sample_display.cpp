#include "tools/analyser/raw_sample_display.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/analyser_window.h"
#include "tools/analyser/raw_sample_controls.h"
#include "tools/analyser/raw_sample_rate.h"

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <algorithm>

raw_sample_display::raw_sample_display(tool_window_kind kind, const QString &window_name, analyser_window &window,
                                       window_side &side)
    : window(window), side(side), incoming(window_name),
      waiting(decltype(waiting)::kept_for_tick(tool_window_figures_of(kind).tick_period_ms)),
      lateness(decltype(waiting)::slowest_report_ms / tool_window_figures_of(kind).tick_period_ms)
{
}

void raw_sample_display::append(const app_measure_batch_ptr &batch)
{
    incoming.add(batch, report_order::arrival_tag());
}

void raw_sample_display::append(const QVector<scope_measure_info_t> &received)
{
    incoming.add(received, report_order::arrival_tag());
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
}

// Out of sight, the chart shows nothing of before when it is opened again,
// unless a waiting snapshot still asks for it.
void raw_sample_display::tick()
{
    lateness.tick();
    if (in_view()) {
        samples_start = incoming.taken() + incoming.dropped();
        incoming.take_into(samples, starts);
        places = report_order::taken(starts);
        const std::optional<anew_marks::span> run = run_presses.take(samples_start, samples.size());
        gather(anew_writes.take(samples_start, samples.size()), run ? run->last : 0);
        window.tick_signals_send();
    } else {
        anew_writes.clear();
        run_presses.clear();
        start.forget_kind_write();
        kind_write_reported = true;
        drop_waiting();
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
    drop_waiting();
    start.forget_kind_write();
    kind_write_reported = true;
    capture.forget();
    lateness.forget();
}

void raw_sample_display::set_running(bool running)
{
    if (running && !chart_running) {
        drop_waiting();
        capture.restart();
        run_presses.mark(intake_position());
    }
    chart_running = running;
}

void raw_sample_display::drop_waiting()
{
    counted.confirmed -= waiting.confirmed();
    waiting.clear();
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
// samples before a write of the input's kind may complete a capture, which
// its report judges; with those after it the capture starts again, from the
// first report after the write. A capture whose report is in the store by
// the end of the tick may be drawn in it. A stopped chart draws nothing that
// waits. The store is read once: what the tick draws is of the setting it
// follows.
void raw_sample_display::gather(const std::optional<anew_marks::span> &anew, int from)
{
    window.sample_save_process();
    if (chart_running) {
        const setting reported = reported_now();
        if (anew) {
            take(reported, from, std::max(from, anew->first));
            capture.restart();
            start.kind_written();
            kind_write_reported = false;
        }
        take(reported, anew ? std::max(from, anew->last) : from, samples.size());
        const QVector<double> drawn = settle(reported);
        lateness.capture_waits(waiting.waits_for_report());
        capture.set_report_wait(report_wait());
        side.capture_taken(drawn, capture.current());
    } else {
        drop_waiting();
        start.forget_kind_write();
        kind_write_reported = true;
        if (const std::optional<setting> now_shown = shown(); now_shown && capture.hold(*now_shown))
            side.capture_restarted(capture.current());
    }
    capture.show_progress(window.chart_interaction().gathering_label(), chart_running);
}

// A capture of a new setting gathers from the store's newest report on: the
// samples before it may be of the setting before. The captures that wait
// are of a setting the panel no longer shows, or their report judges them.
void raw_sample_display::follow(const setting &reported)
{
    const setting now_shown = shown().value_or(reported);
    const bool other_shown = now_shown != capture.current();
    if (!capture.follow(reported, now_shown))
        return;
    if (other_shown)
        drop_waiting();
    start.from_newest_report();
    side.capture_restarted(capture.current());
}

void raw_sample_display::take(const setting &reported, int first, int end)
{
    follow(reported);
    int taken_end = first;
    QVector<double> whole = capture.gather(samples, start.first_to_gather(places, first, end), end, taken_end);
    if (!whole.isEmpty())
        waiting.add({std::move(whole), samples_start + taken_end}, capture.current(), places.at(taken_end - 1));
}

// The captures that wait are all of the setting the chart shows: another
// shown clears them (follow).
QVector<double> raw_sample_display::settle(const setting &reported)
{
    const int confirmed_before = waiting.confirmed();
    if (const auto dropped = waiting.settle(reported))
        capture.dropped(dropped->at, reported, !kind_write_reported);
    counted.confirmed += waiting.confirmed() - confirmed_before;
    kind_write_reported = kind_write_reported || !start.waits_for_kind_report();
    auto next = waiting.next();
    if (!next)
        return {};
    capture.drawn();
    ++counted.drawn;
    counted.last_drawn_end = next->capture.end;
    return std::move(next->capture.samples);
}

// What the capture waits for of the instrument: the report after a kind
// write, else the one after a whole capture, late or not.
raw_sample_capture::report_wait raw_sample_display::report_wait() const
{
    using wait = raw_sample_capture::report_wait;
    if (start.waits_for_kind_report())
        return wait::kind_report;
    if (!waiting.waits_for_report())
        return wait::none;
    return lateness.late() ? wait::late_report : wait::capture_report;
}

// A divider without a valid rate is no change of rate: the instrument's
// samples keep coming as before.
raw_sample_capture::setting raw_sample_display::reported_now() const
{
    setting reported = side.reported_setting();
    if (!raw_sample_rate::rate_hz(side.adc_clock_hz(), reported.rate_divider))
        reported.rate_divider = capture.reported().rate_divider;
    return reported;
}
