#pragma once

// How a change at the instrument's input shows in a window: the
// simulator's input is switched between 2 kHz and 1 kHz, each change off
// the phase of the last report. The instrument's first report of the new
// frequency stands after the change in its stream, and the samples received
// after that report reached the store stand after the report; so every
// capture gathered from them shows the change. That bounds the lag in
// events: the change is drawn no later than the first capture gathered
// after its report, which the pace of the drawing bounds in ticks. The
// seconds from the command to the first drawing that shows it are printed.

#include <QElapsedTimer>
#include <QLatin1String>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <utility>

class input_change_watch
{
public:
    // `position()`: where the next sample the window receives will stand
    // among those received; `reported_hz()`: oscillator 1's frequency as
    // the store holds it; `shows(shown_hz, hz)`: a drawing that shows a
    // sine of shown_hz shows one of hz.
    input_change_watch(std::function<qint64()> position, std::function<double()> reported_hz,
                       std::function<bool(double, double)> shows)
        : position(std::move(position)), reported_hz(std::move(reported_hz)), shows(std::move(shows))
    {
    }

    // A report reached the store.
    void report()
    {
        if (wanted_hz > 0 && after_report < 0 && reported_hz() == wanted_hz)
            after_report = position();
    }
    // The window drew the capture that began at `start` among the samples
    // received, showing a sine of `shown_hz`.
    void drawn(qint64 start, double shown_hz)
    {
        if (wanted_hz <= 0)
            return;
        const bool shown = shows(shown_hz, wanted_hz);
        if (shown && first_shown_s < 0)
            first_shown_s = since_change.elapsed() / 1000.0;
        if (after_report >= 0 && start >= after_report) {
            ++gathered_after_report;
            if (!shown)
                ++missed_after_report;
        }
    }

    // Each change shows in every capture gathered after its report, and so
    // at the latest in the first.
    void expect_changes_drawn(int report_ms, int wait_ms, const std::function<bool(QLatin1String)> &control)
    {
        const struct {
            const char *command;
            double hz;
        } changes[] = {{"apply FREQ1,2000", 2000}, {"apply FREQ1,1000", 1000}, {"apply FREQ1,2000", 2000}};
        QStringList lags;
        for (const auto &change : changes) {
            QTest::qWait(137 * report_ms / 1000); // off the phase of the last report
            wanted_hz = change.hz;
            after_report = -1;
            first_shown_s = -1;
            gathered_after_report = missed_after_report = 0;
            since_change.start();
            ASSERT_TRUE(control(QLatin1String(change.command)));
            // A watchdog: the drawings themselves bound the wait.
            ASSERT_TRUE(QTest::qWaitFor([&] { return gathered_after_report >= 2; }, wait_ms)) << change.command;
            EXPECT_EQ(missed_after_report, 0) << change.command << ": of " << gathered_after_report
                                              << " captures gathered after its report";
            lags << QString::number(first_shown_s, 'f', 2);
        }
        wanted_hz = 0;
        std::cout << "report every " << report_ms << " ms: a change at the input drawn after "
                  << lags.join(", ").toStdString() << " s" << std::endl;
    }

private:
    std::function<qint64()> position;
    std::function<double()> reported_hz;
    std::function<bool(double, double)> shows;
    double wanted_hz = 0;
    qint64 after_report = -1;
    QElapsedTimer since_change;
    double first_shown_s = -1;
    int gathered_after_report = 0;
    int missed_after_report = 0;
};
