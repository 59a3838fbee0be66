#pragma once

#include "lockin/measure_batch_intake.h"
#include "tools/analyser/raw_sample_capture.h"

#include "model/measurement_records.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class analyser_chart_interaction;

// What the oscilloscope and FFT windows do alike with the raw samples they
// receive, from one tick to the next. On the tick of a window built and
// docked in a tab: a waiting snapshot takes the chart as the tick found it,
// a running chart gathers the samples received into a capture of the
// setting its panel shows, a whole capture goes to the window, and the
// window's per-tick signals follow. Out of sight, the chart is put away.
// Either way the samples received go. When the panel comes to show another
// setting between two ticks (the user's choice, or a report it followed),
// the chart waits for that one from then on.
class raw_sample_display
{
public:
    using setting = raw_sample_capture::setting;

    struct hooks {
        // Built, and docked in a tab.
        std::function<bool()> in_view;
        std::function<bool()> running;
        // What the panel's boxes show; nothing without a panel.
        std::function<std::optional<setting>()> shown;
        // What the instrument reports, as the store holds it.
        std::function<setting()> reported;
        std::function<double()> clock_hz;
        std::function<analyser_chart_interaction &()> chart;
        // A waiting snapshot takes the chart's points and is sent.
        std::function<void()> serve_snapshot;
        std::function<bool()> snapshot_pending;
        // What the chart showed belongs to another setting: it goes, and the
        // chart shows the span of the coming capture.
        std::function<void(const setting &coming)> restarted;
        // A running tick's capture: whole, or empty while it gathers.
        std::function<void(const QVector<double> &capture)> take;
        // The per-tick signals after the gathering: markers, overload label, read-back.
        std::function<void()> tick_done;
    };

    raw_sample_display(const QString &window_name, hooks window_hooks);

    // Raw samples received since the last tick.
    void append(const app_measure_batch_ptr &batch);
    void append(const QVector<scope_measure_info_t> &samples);
    const measure_batch_intake<scope_measure_info_t> &intake() const { return incoming; }

    void tick();
    void follow_shown_setting();
    // The window was rebuilt: its next tick takes its setting as new.
    void forget();

private:
    void gather();
    void take();

    hooks window;
    // What came since the last tick, held as the batches themselves; the
    // tick takes it into `samples`, whose memory serves every tick.
    measure_batch_intake<scope_measure_info_t> incoming;
    QVector<scope_measure_info_t> samples;
    raw_sample_capture capture;
};
