#pragma once

#include "tools/analyser/report_order.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <utility>

// Whole captures (raw-sample captures, spectrum blocks) that wait for the
// instrument's first report after their last record, which tells whether
// they were taken at the setting they were gathered for: the records carry
// no setting of their own, and a change the instrument made is reported
// only after it. A capture is confirmed once that report, or a later one,
// shows its setting; where it shows another, the capture goes, and every
// capture after it with it (the next gathers afresh).
//
// A report confirms together the captures taken since the one before, but
// the windows take at most one capture a tick: the confirmed ones are
// handed out in order, one a tick (next), so a window draws a capture every
// tick, each about one report interval after it was taken. No tick takes
// more than it draws, so the confirmed captures of one report are drawn
// before those of the next, and what is drawn only moves forward.
template <typename capture_type, typename setting_type>
class reported_captures
{
public:
    // The slowest report interval for which every capture is kept. A
    // window takes at most one capture a tick and draws one a tick while
    // any is confirmed, so those waiting for their report and those
    // confirmed but not yet drawn are together the captures of about one
    // report interval: one a tick, one more for the tick the report comes
    // in and one for the second capture of a tick that crosses a kind
    // write. Past that (slower reports) the oldest go, and the drawing
    // skips ahead to the next.
    static constexpr int slowest_report_ms = 10000;
    static constexpr int kept_for_tick(int tick_ms) { return slowest_report_ms / tick_ms + 2; }

    explicit reported_captures(int kept) : kept(kept) {}

    struct confirmed_capture {
        capture_type capture;
        setting_type at;
    };

    void add(capture_type capture, const setting_type &at, const report_order::place &last)
    {
        queue.push_back({std::move(capture), at, last, false});
        if (int(queue.size()) > kept)
            queue.pop_front();
    }
    // A capture waits for its report.
    bool waits_for_report() const { return !queue.empty() && !queue.back().confirmed; }
    // The captures confirmed and not yet handed out.
    int confirmed() const
    {
        return int(
            std::count_if(queue.cbegin(), queue.cend(), [](const held_capture &held) { return held.confirmed; }));
    }
    void clear() { queue.clear(); }

    // What a report dropped: the setting of the first capture that went,
    // and how many went with it.
    struct dropped_captures {
        setting_type at;
        int count = 0;
    };

    // The captures whose report the store holds are judged by the setting
    // it reports now (a later report than a capture's own judges it as
    // well: the capture goes on the safe side). What went, if any did.
    std::optional<dropped_captures> settle(const setting_type &reported)
    {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (it->confirmed)
                continue;
            if (!report_order::reported_after(it->last))
                break;
            if (it->at != reported) {
                const dropped_captures dropped{it->at, int(std::distance(it, queue.end()))};
                queue.erase(it, queue.end());
                return dropped;
            }
            it->confirmed = true;
        }
        return std::nullopt;
    }

    // The oldest confirmed capture, which leaves: one a tick.
    std::optional<confirmed_capture> next()
    {
        if (queue.empty() || !queue.front().confirmed)
            return std::nullopt;
        confirmed_capture out{std::move(queue.front().capture), queue.front().at};
        queue.pop_front();
        return out;
    }

private:
    struct held_capture {
        capture_type capture;
        setting_type at;
        report_order::place last;
        bool confirmed;
    };
    int kept;
    std::deque<held_capture> queue;
};
