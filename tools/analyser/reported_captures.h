#pragma once

#include "tools/analyser/report_order.h"

#include <algorithm>
#include <cstddef>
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
// capture after it of another setting than the one reported with it. One of
// the setting reported was gathered from a report that showed it, so it
// waits for its own.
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
    // At most `count` captures are kept from now on; the oldest go.
    void keep_at_most(int count)
    {
        kept = count;
        trim();
    }

    struct confirmed_capture {
        capture_type capture;
        setting_type at;
    };

    void add(capture_type capture, const setting_type &at, const report_order::place &last)
    {
        queue.push_back({std::move(capture), at, last, false});
        trim();
    }
    int held() const { return int(queue.size()); }
    // The oldest captures go while `goes` holds for them; how many went.
    template <typename predicate>
    int drop_oldest_while(predicate goes)
    {
        int went = 0;
        for (; !queue.empty() && goes(queue.front().capture); ++went)
            queue.pop_front();
        return went;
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
        std::optional<dropped_captures> dropped;
        for (std::size_t i = 0; i < queue.size();) {
            held_capture &held = queue[i];
            if (!held.confirmed && !report_order::reported_after(held.last))
                break;
            if (!held.confirmed && held.at != reported) {
                dropped = drop_from(i, reported);
                continue;
            }
            held.confirmed = true;
            ++i;
        }
        return dropped;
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

    void trim()
    {
        while (int(queue.size()) > kept)
            queue.pop_front();
    }
    // From `first` on, the captures of another setting than `reported` go.
    dropped_captures drop_from(std::size_t first, const setting_type &reported)
    {
        const auto from = queue.begin() + std::ptrdiff_t(first);
        const setting_type at = from->at;
        const auto kept_end = std::stable_partition(
            from, queue.end(), [&reported](const held_capture &held) { return held.at == reported; });
        const int went = int(std::distance(kept_end, queue.end()));
        queue.erase(kept_end, queue.end());
        return {at, went};
    }

    int kept;
    std::deque<held_capture> queue;
};
