#pragma once

// The pace of a raw-sample window's drawing, judged tick by tick against
// the window's own count of the captures its reports confirmed: every
// capture confirmed is drawn, in the stream's order, one a tick, and no
// tick draws nothing while a confirmed one waits. A loaded machine may
// leave ticks with nothing confirmed (the link or the analysis late); those
// draw nothing, and count as ticks all the same.

#include "tools/analyser/raw_sample_display.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <iostream>

class drawing_pace_watch
{
public:
    // A tick of the window, after its drawing: `drawn_now` captures reached
    // the chart in it.
    void tick(const raw_sample_display::drawing_count &now, int drawn_now)
    {
        if (!seen) { // the counts so far are the window's before the watch
            seen = true;
            last = now;
            return;
        }
        ++ticks;
        drawings += drawn_now;
        if (now.drawn - last.drawn != drawn_now || drawn_now > 1)
            ++miscounted;
        if (drawn_now == 0 && now.confirmed > now.drawn)
            ++waited_undrawn;
        if (drawn_now > 0 && now.last_drawn_end <= last.last_drawn_end)
            ++out_of_order;
        if (drawn_now == 0 && now.confirmed == now.drawn)
            ++nothing_confirmed;
        last = now;
    }
    // From here on the ticks count afresh.
    void restart()
    {
        ticks = drawings = miscounted = waited_undrawn = out_of_order = nothing_confirmed = 0;
    }
    QString told() const
    {
        return QStringLiteral("%1 drawings in %2 ticks (%3 with nothing confirmed); %4 ticks drew nothing while one "
                              "waited, %5 drew other than one counted, %6 out of order")
            .arg(drawings)
            .arg(ticks)
            .arg(nothing_confirmed)
            .arg(waited_undrawn)
            .arg(miscounted)
            .arg(out_of_order);
    }

    int ticks = 0;
    int drawings = 0;
    // Ticks whose drawing differs from the one the window counted, or drew
    // more than one.
    int miscounted = 0;
    int waited_undrawn = 0;
    int out_of_order = 0;
    int nothing_confirmed = 0;

private:
    bool seen = false;
    raw_sample_display::drawing_count last;
};

// Watches a running window for 50 ticks and 10 drawings at least, prints
// the pace, and expects every tick to keep it.
inline void expect_drawing_paced(drawing_pace_watch &pace, int report_ms, int timeout_ms)
{
    pace.restart();
    QElapsedTimer run;
    run.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pace.ticks >= 50 && pace.drawings >= 10; }, timeout_ms))
        << pace.told().toStdString();
    std::cout << "report every " << report_ms << " ms: " << pace.told().toStdString() << ", "
              << pace.drawings / (run.elapsed() / 1000.0) << " drawings a second" << std::endl;
    EXPECT_EQ(pace.waited_undrawn, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.miscounted, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.out_of_order, 0) << pace.told().toStdString();
}
