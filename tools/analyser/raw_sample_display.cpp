#include "tools/analyser/raw_sample_display.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/raw_sample_rate.h"

#include "toolkit/qcustomplot_header.h"

raw_sample_display::raw_sample_display(const QString &window_name, hooks window_hooks)
    : window(std::move(window_hooks)), incoming(window_name)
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

// Out of sight, the chart shows nothing of before when it is opened again,
// unless a waiting snapshot still asks for it.
void raw_sample_display::tick()
{
    if (window.in_view()) {
        incoming.take_into(samples);
        gather();
        window.tick_done();
    } else {
        capture.forget();
        analyser_chart_interaction &chart = window.chart();
        if (!window.snapshot_pending() && chart.graph()->dataCount() > 0)
            chart.clear_drawn(0, 0);
    }
    samples.clear();
    incoming.discard();
}

void raw_sample_display::follow_shown_setting()
{
    const std::optional<setting> shown = window.shown();
    if (window.in_view() && shown && *shown != capture.current())
        gather();
}

void raw_sample_display::forget()
{
    capture.forget();
}

// A waiting snapshot takes the chart before a new setting clears it. A
// stopped chart starts its gathering afresh.
void raw_sample_display::gather()
{
    window.serve_snapshot();
    const bool running = window.running();
    if (running)
        take();
    else
        capture.interrupt();
    capture.show_progress(window.chart().gathering_label(), running);
}

// A divider without a valid rate is no change of rate: the instrument's
// samples keep coming as before.
void raw_sample_display::take()
{
    setting reported = window.reported();
    if (!raw_sample_rate::rate_hz(window.clock_hz(), reported.rate_divider))
        reported.rate_divider = capture.reported().rate_divider;
    const raw_sample_capture::tick_result gathered =
        capture.tick(reported, window.shown().value_or(reported), samples);
    if (gathered.new_setting)
        window.restarted(capture.current());
    window.take(gathered.capture);
}
