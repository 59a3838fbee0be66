#pragma once

// How a change at the instrument's input shows in a window: the
// simulator's input is switched between 2 kHz and 1 kHz, each change off
// the phase of the last report. The instrument's first report of the new
// frequency stands after the change in its stream, and the samples the
// window received after it handled that report stand after the report; so
// every capture gathered from them shows the change. Which report is the
// first is read from the reports the window handles, each in turn, never
// from the store: the configuration thread may have moved the store on to
// a later report by then. That bounds the lag in
// events: the change is drawn no later than the first capture gathered
// after its report, which the pace of the drawing bounds in ticks. The
// seconds from the command to the first drawing that shows it are printed.

#include "link/config_packet_struct_info.h"

#include <QElapsedTimer>
#include <QLatin1String>
#include <QVector>
#include <QtEndian>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <utility>

class input_change_watch
{
public:
    // `position()`: where the next sample the window receives will stand
    // among those received; `shows(shown_hz, hz)`: a drawing that shows a
    // sine of shown_hz shows one of hz.
    input_change_watch(std::function<qint64()> position, std::function<bool(double, double)> shows)
        : position(std::move(position)), shows(std::move(shows))
    {
    }

    // The window handles the instrument's reports (configuration blocks of
    // the fixed layout of the eight-demodulator models), in stream order.
    void report(const QVector<config_data_struct::config_packet_struct_info> &blocks)
    {
        report_at(blocks, position());
    }
    // The same, judged later: `at` was position() as the window handled them.
    void report_at(const QVector<config_data_struct::config_packet_struct_info> &blocks, qint64 at)
    {
        for (const config_data_struct::config_packet_struct_info &block : blocks) {
            const std::optional<double> hz = oscillator_1_hz(block.payload);
            if (!hz) {
                ADD_FAILURE() << "a report of " << block.payload.size() << " bytes, not of the fixed layout";
                continue;
            }
            if (awaiting_report() && *hz == wanted_hz)
                after_report = at;
        }
    }
    // A change is made and its first report not handled yet.
    bool awaiting_report() const { return wanted_hz > 0 && after_report < 0; }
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
    // Oscillator 1's frequency as a report of the fixed layout (2310 or
    // 2360 bytes) holds it: a little-endian double at byte 78.
    static std::optional<double> oscillator_1_hz(const QByteArray &payload)
    {
        constexpr int at = 78;
        if (payload.size() != 2310 && payload.size() != 2360)
            return std::nullopt;
        const quint64 bits = qFromLittleEndian<quint64>(payload.constData() + at);
        double hz = 0;
        std::memcpy(&hz, &bits, sizeof hz);
        return hz;
    }

    std::function<qint64()> position;
    std::function<bool(double, double)> shows;
    double wanted_hz = 0;
    qint64 after_report = -1;
    QElapsedTimer since_change;
    double first_shown_s = -1;
    int gathered_after_report = 0;
    int missed_after_report = 0;
};
