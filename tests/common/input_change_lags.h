#pragma once

// The time a change at the instrument's input takes to show in a window:
// the simulator's input is switched between 2 kHz and 1 kHz, each change
// off the phase of the last report, and the seconds from the command to the
// first drawing that shows it are printed.

#include <QElapsedTimer>
#include <QLatin1String>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

// `control` sends a simulator command, `forget_drawn` clears what was drawn
// so far, `shows` tells whether the last drawing shows the input at hz.
inline void print_input_change_lags(int report_ms, int wait_ms, const std::function<bool(QLatin1String)> &control,
                                    const std::function<void()> &forget_drawn,
                                    const std::function<bool(double)> &shows)
{
    const struct {
        const char *command;
        double hz;
    } changes[] = {{"apply FREQ1,2000", 2000}, {"apply FREQ1,1000", 1000}, {"apply FREQ1,2000", 2000}};
    QStringList lags;
    for (const auto &change : changes) {
        QTest::qWait(137 * report_ms / 1000); // off the phase of the last report
        forget_drawn();
        QElapsedTimer since_change;
        ASSERT_TRUE(control(QLatin1String(change.command)));
        since_change.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(change.hz); }, wait_ms));
        lags << QString::number(since_change.elapsed() / 1000.0, 'f', 2);
    }
    std::cout << "report every " << report_ms << " ms: a change at the input drawn after "
              << lags.join(", ").toStdString() << " s" << std::endl;
}
