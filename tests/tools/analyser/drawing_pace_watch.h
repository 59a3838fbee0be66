#pragma once

// The pace of a raw-sample window's drawing, judged tick by tick against the
// captures the instrument's stream gave and its reports confirmed, not
// against the window's own counts. From the samples each tick received the
// watch gathers the captures as the window must (one a tick at most, across
// ticks while a tick brings less than a whole one), from the tick after the
// one that took the first capture it sees drawn, and so knows where each
// capture ends in the stream. A capture is surely confirmed once two
// reports reached the console after the tick that took it (the first may
// have stood before its last samples in the stream). Every capture is drawn,
// in the stream's order, at most one a tick, and no tick draws nothing while
// a confirmed one waits. A loaded machine may leave ticks with nothing
// confirmed (the link or the reports late); those draw nothing, and count
// as ticks all the same.
//
// That bounds the lag in events: a capture is drawn no later than as many
// ticks after its second report as captures were taken before it and not
// yet drawn.
//
// The window's counts say where the capture it drew ended; the watch holds
// a copy of the samples the window received and asks the test whether the
// drawing shows the samples that stood there, so a window that counts one
// capture and draws another is caught.

#include "link/app_measure_signal_info_t.h"
#include "lockin/measure_batch_intake.h"
#include "tools/analyser/raw_sample_display.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

class drawing_pace_watch
{
public:
    explicit drawing_pace_watch(int capture_length) : length(capture_length) {}

    // A report of the instrument reached the store.
    void report() { ++reports; }
    // A batch of samples as it reached the window, whose intake position is
    // now `end`: where the window took the batch, the samples stand just
    // before it. Where it did not (or took something else), the copy
    // starts afresh from `end`; the oldest go past a bound.
    void received(const QVector<double> &values, qint64 end)
    {
        if (end - values.size() != stream_start + qint64(stream.size())) {
            stream.clear();
            stream_start = end;
            return;
        }
        stream.insert(stream.end(), values.cbegin(), values.cend());
        const qint64 excess = qint64(stream.size()) - kept_samples;
        if (excess > 0) {
            stream.erase(stream.begin(), stream.begin() + excess);
            stream_start += excess;
        }
    }

    // The same from a batch of raw samples, whose first channel the
    // windows capture.
    void received(const app_measure_batch_ptr &batch, qint64 end)
    {
        const qsizetype count = measure_batch_intake_base::records_in(
            batch, app_measure_signal_info_t::type_raw_sample, sizeof(scope_measure_info_t));
        QVector<double> values(static_cast<int>(count));
        for (qsizetype i = 0; i < count; ++i) {
            scope_measure_info_t sample;
            std::memcpy(&sample, batch->data() + i * qsizetype(sizeof sample), sizeof sample);
            values[int(i)] = sample.first;
        }
        received(values, end);
    }

    // Whether the drawing of the tick shows these samples.
    using drawing_check = std::function<bool(const QVector<double> &samples)>;

    // A tick of the window, after its drawing: `drawn_now` captures reached
    // the chart in it, the last one as `shows` tells. Where the capture
    // drawn began in the samples received, if one was.
    std::optional<qint64> tick(const measure_batch_intake_base &intake, const raw_sample_display::drawing_count &now,
                               int drawn_now, const drawing_check &shows)
    {
        const qint64 received = intake.taken() - taken_before;
        taken_before = intake.taken();
        if (!seen) { // the counts so far are the window's before the watch
            seen = true;
            last = now;
            return std::nullopt;
        }
        const qint64 received_end = intake.taken() + intake.dropped();
        if (synced)
            gather(received, received_end);
        else
            unsynced_ticks.push_back({received_end - received, received_end, reports});
        ++ticks;
        drawings += drawn_now;
        if (drawn_now > 1)
            ++crowded;
        if (now.drawn - last.drawn != drawn_now)
            ++miscounted;
        if (drawn_now > 0 && now.last_drawn_end <= last.last_drawn_end)
            ++out_of_order;
        if (drawn_now > 0) {
            follow_drawing(now.last_drawn_end);
            check_samples(now.last_drawn_end, shows);
        } else if (confirmed_waits())
            ++waited_undrawn;
        if (drawn_now == 0 && !confirmed_waits())
            ++nothing_confirmed;
        last = now;
        if (drawn_now == 0)
            return std::nullopt;
        return now.last_drawn_end - length;
    }
    // From here on the ticks count afresh.
    void restart()
    {
        ticks = drawings = followed = stray = crowded = miscounted = waited_undrawn = out_of_order = nothing_confirmed =
            skipped = known_by_samples = unlike = 0;
    }
    QString told() const
    {
        return QStringLiteral("%1 drawings in %2 ticks (%3 with nothing confirmed), %9 of them followed in the "
                              "stream; %4 captures of the stream skipped, %10 drawings of none, %5 ticks drew nothing while one confirmed "
                              "waited, %6 drew more than one, %7 drew other than the window counted, %8 out of order; "
                              "%11 drawings held to the samples received, %12 of them showing others")
            .arg(drawings)
            .arg(ticks)
            .arg(nothing_confirmed)
            .arg(skipped)
            .arg(waited_undrawn)
            .arg(crowded)
            .arg(miscounted)
            .arg(out_of_order)
            .arg(followed)
            .arg(stray)
            .arg(known_by_samples)
            .arg(unlike);
    }

    int ticks = 0;
    int drawings = 0;
    // Drawings of captures the watch saw the stream give.
    int followed = 0;
    // Captures the stream gave that were never drawn, a later one drawn.
    int skipped = 0;
    // Drawings that end where no capture of the stream ended.
    int stray = 0;
    int waited_undrawn = 0;
    // Ticks that drew more than one capture.
    int crowded = 0;
    // Ticks whose drawing differs from the one the window counted.
    int miscounted = 0;
    int out_of_order = 0;
    int nothing_confirmed = 0;
    // Drawings whose samples the watch held, and those of them that show
    // other samples than stood where the window says the capture ended.
    int known_by_samples = 0;
    int unlike = 0;

private:
    // About 16 s of samples at 250 kHz.
    static constexpr qint64 kept_samples = qint64(1) << 22;

    struct taken_capture {
        qint64 end = 0; // in the samples received
        int reports_before = 0;
    };
    struct received_range {
        qint64 start = 0;
        qint64 end = 0;
        int reports_before = 0;
    };

    // A tick takes samples until a capture is whole and lets the rest go.
    void gather(qint64 received, qint64 received_end, int reports_before)
    {
        if (gathered + received < length) {
            gathered += received;
            return;
        }
        taken.push_back({received_end - received + (length - gathered), reports_before});
        gathered = 0;
    }
    void gather(qint64 received, qint64 received_end) { gather(received, received_end, reports); }
    bool confirmed_waits() const { return !taken.empty() && reports - taken.front().reports_before >= 2; }
    void follow_drawing(qint64 end)
    {
        if (!synced)
            sync(end);
        while (!taken.empty() && taken.front().end < end) {
            ++skipped;
            taken.pop_front();
        }
        if (!taken.empty() && taken.front().end == end) {
            ++followed;
            taken.pop_front();
        } else if (synced) {
            ++stray;
        }
    }
    void check_samples(qint64 end, const drawing_check &shows)
    {
        const qint64 first = end - length;
        if (first < stream_start || end > stream_start + qint64(stream.size()))
            return;
        const auto from = stream.cbegin() + (first - stream_start);
        QVector<double> samples(from, from + length);
        ++known_by_samples;
        if (!shows(samples))
            ++unlike;
    }
    // The window starts the capture after one drawn afresh on the tick
    // after the one that took it: from there the watch gathers as it must.
    // A capture taken before the watch began tells nothing.
    void sync(qint64 drawn_end)
    {
        const auto took = std::find_if(unsynced_ticks.cbegin(), unsynced_ticks.cend(), [&](const received_range &tick) {
            return drawn_end > tick.start && drawn_end <= tick.end;
        });
        if (took == unsynced_ticks.cend())
            return;
        synced = true;
        for (auto tick = std::next(took); tick != unsynced_ticks.cend(); ++tick)
            gather(tick->end - tick->start, tick->end, tick->reports_before);
        unsynced_ticks.clear();
        taken.push_front({drawn_end, 0}); // the one drawn now
    }

    int length;
    bool seen = false;
    bool synced = false;
    int reports = 0;
    qint64 taken_before = 0;
    qint64 gathered = 0;
    std::deque<taken_capture> taken;
    std::vector<received_range> unsynced_ticks;
    raw_sample_display::drawing_count last;
    // The samples received from intake position `stream_start` on.
    std::deque<double> stream;
    qint64 stream_start = 0;
};

// Every tick kept the pace.
inline void expect_pace_kept(const drawing_pace_watch &pace)
{
    EXPECT_GT(pace.followed, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.skipped, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.stray, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.waited_undrawn, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.crowded, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.miscounted, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.out_of_order, 0) << pace.told().toStdString();
    EXPECT_GT(pace.known_by_samples, 0) << pace.told().toStdString();
    EXPECT_EQ(pace.unlike, 0) << pace.told().toStdString();
}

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
    expect_pace_kept(pace);
}
