/*
 * Counts window ticks between changes of the store's block number and tells from them whether a
 * waiting capture is overdue.
 */
#include "tools/analyser/report_lateness.h"

#include "model/newest_config_block.h"

#include <algorithm>

report_lateness::report_lateness(int slowest_interval_ticks) : slowest(slowest_interval_ticks)
{
    forget();
}

void report_lateness::tick()
{
    ++ticks;
    const quint64 reports = newest_config_block::read().block;
    if (reports == reports_seen)
        return;
    reports_seen = reports;
    if (last_report_tick) {
        // The first interval measured leaves interval_before at slowest, so late keeps its longest
        // patience until a third report has come.
        interval_before = interval;
        interval = int(std::min<qint64>(ticks - *last_report_tick, slowest));
    }
    last_report_tick = ticks;
}

void report_lateness::capture_waits(bool waits)
{
    if (!waits)
        waiting_since.reset();
    else if (!waiting_since)
        waiting_since = ticks;
}

bool report_lateness::late() const
{
    if (!waiting_since)
        return false;
    const qint64 from = std::max(*waiting_since, last_report_tick.value_or(*waiting_since));
    const int expected = std::max(interval, interval_before);
    // Intervals of 4 and 3 ticks give 4 + 2 + 1 = 7, so the capture is late from the eighth tick
    // on.
    return ticks - from > expected + expected / 2 + 1;
}

void report_lateness::forget()
{
    // Blocks already in the store are taken as seen, so the next tick does not mistake them for a
    // report.
    reports_seen = newest_config_block::read().block;
    last_report_tick.reset();
    interval = interval_before = slowest;
    waiting_since.reset();
}

QString report_lateness::late_text()
{
    return QStringLiteral("The chart stands still until the instrument's next report of its settings, which is slow "
                          "to come.");
}
