#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Whether a capture has waited for the instrument's report clearly longer
// than the reports' interval, counted in the window's ticks (a late tick
// makes nothing late). The interval is the longer of the last two between
// the reports the window saw reach the store, and at most the slowest the
// drawing is built for: past that it can no longer draw every capture, and
// the chart stands still. A capture's wait runs from the later of the tick
// it began waiting and the last report: a report that did not confirm it
// came before it in the stream, and the next is due an interval later.
class report_lateness
{
public:
    explicit report_lateness(int slowest_interval_ticks);

    // A tick of the window: whether a report came since the last is read
    // from the store.
    void tick();
    // Whether a whole capture waits for its report now.
    void capture_waits(bool waits);
    // The capture has waited half an interval and a tick longer than one.
    bool late() const;
    // Another connection or window: nothing of its reports is known.
    void forget();

    // The caption's words while a capture is late: true whether the reports
    // stopped or come more slowly than the window keeps captures for.
    static QString late_text();

private:
    int slowest;
    qint64 ticks = 0;
    quint64 reports_seen = 0;
    std::optional<qint64> last_report_tick;
    // The last two intervals between reports, in ticks.
    int interval = 0;
    int interval_before = 0;
    std::optional<qint64> waiting_since;
};
