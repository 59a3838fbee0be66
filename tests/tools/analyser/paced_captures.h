#pragma once

// A raw-sample window's drawing pace on a hand-made stream: a whole capture
// comes every tick, numbered from 1, and the instrument's reports follow a
// schedule of intervals in ticks. A report confirms every capture before it;
// the window draws the confirmed ones in order, one a tick, none skipped
// while one waits, and so each at most one report interval after the tick
// that took it.

#include <gtest/gtest.h>

#include <QVector>

#include <algorithm>
#include <functional>

struct report_schedule {
    const char *name;
    // Ticks from one report to the next, repeated.
    QVector<int> intervals;
};

inline const report_schedule report_schedules[] = {
    {"a report every tick", {1}},
    {"every 0.5 s", {2, 3}},
    {"every 2 s", {10}},
    {"bunched: 6 ticks, then the next at once", {6, 1}},
};

// `append(n)`: capture n's samples reach the window; `report()`: the next
// report reaches the store; `tick()`: a tick, returning the numbers of the
// captures it drew.
inline void expect_paced_drawing(const report_schedule &schedule, int captures,
                                 const std::function<void(int)> &append, const std::function<void()> &report,
                                 const std::function<QVector<int>()> &tick)
{
    SCOPED_TRACE(schedule.name);
    const int longest = *std::max_element(schedule.intervals.cbegin(), schedule.intervals.cend());
    int next_report = schedule.intervals.first();
    int interval = 0;
    int confirmed = 0; // the last capture a report confirmed
    int drawn = 0;
    for (int n = 1; n <= captures; ++n) {
        append(n);
        if (n == next_report) {
            report();
            confirmed = n;
            interval = (interval + 1) % schedule.intervals.size();
            next_report += schedule.intervals[interval];
        }
        const QVector<int> drawn_now = tick();
        const QVector<int> expected = drawn < confirmed ? QVector<int>{drawn + 1} : QVector<int>{};
        ASSERT_EQ(drawn_now, expected) << "tick " << n;
        if (!drawn_now.isEmpty()) {
            drawn = drawn_now.first();
            EXPECT_LE(n - drawn, longest) << "capture " << drawn << " drawn " << n - drawn << " ticks after";
        }
    }
}
