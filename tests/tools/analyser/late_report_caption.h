#pragma once

// A chart window whose reports come late: a whole capture (or spectrum
// block) comes every tick and reports come at an interval, so the chart
// draws under no caption; then one report comes late. While a capture has waited no longer
// than the report is due, nothing shows; once it has clearly waited longer,
// the caption says what the chart waits for; the report takes it away.

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>

#include <functional>

struct late_report_case {
    const char *name;
    int report_ticks;    // the interval of the reports before
    int late_by_ticks;   // the late report comes this many ticks after the last
    int quiet_through;   // ticks after the last report without a caption
    int told_from;       // ticks after the last report from which the caption shows
};

// At 200 ms ticks: reports every second that stop for 4 s, and a report
// every 30 s, which no chart keeps every capture for (the window keeps 10 s).
inline const late_report_case late_report_cases[] = {
    {"reports every second, then none for 4 s", 5, 20, 5, 10},
    {"a report every 30 s", 150, 150, 50, 100},
};

// `take()`: a capture's samples and a tick; `report()`: the next report
// reaches the store.
inline void expect_late_report_told(const late_report_case &c, const std::function<void()> &take,
                                    const std::function<void()> &report, const QLabel *caption)
{
    SCOPED_TRACE(c.name);
    const QString late_text = QStringLiteral(
        "The chart stands still until the instrument's next report of its settings, which is slow to come.");
    for (int interval = 0; interval < 3; ++interval) {
        for (int tick = 0; tick < c.report_ticks; ++tick)
            take();
        report();
    }
    take();
    ASSERT_FALSE(caption->isVisible()) << caption->text().toStdString();
    for (int waited = 2; waited < c.late_by_ticks; ++waited) {
        take();
        if (waited <= c.quiet_through) {
            ASSERT_FALSE(caption->isVisible()) << "tick " << waited;
        }
        if (waited >= c.told_from) {
            ASSERT_TRUE(caption->isVisible()) << "tick " << waited;
            ASSERT_EQ(caption->text(), late_text);
        }
    }
    report();
    take();
    EXPECT_FALSE(caption->isVisible()) << caption->text().toStdString();
}
