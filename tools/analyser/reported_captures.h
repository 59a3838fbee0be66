#pragma once

#include "tools/analyser/report_order.h"

#include <deque>
#include <optional>
#include <utility>

// Whole captures (raw-sample captures, spectrum blocks) that wait for the
// instrument's first report after their last record, which tells whether
// they were taken at the setting they were gathered for: the records carry
// no setting of their own, and a change the instrument made is reported
// only after it. A capture is drawn once that report, or a later one, shows
// its setting; where it shows another, the capture goes. A report that
// comes after several captures confirms them together: the newest is
// drawn, the others being of before it (drawn later, they would show the
// past after the chart moved on).
template <typename capture_type, typename setting_type>
class reported_captures
{
public:
    // Captures that wait at most: a report interval of several seconds at
    // a capture a tick. Past it the oldest goes, a newer one confirmed with
    // it being drawn in its place.
    static constexpr int kept = 16;

    struct outcome {
        // The newest capture whose report came and shows its setting.
        std::optional<capture_type> confirmed;
        // The setting of a capture whose report showed another: every
        // capture waiting went with it.
        std::optional<setting_type> dropped_at;
    };

    void add(capture_type capture, const setting_type &at, const report_order::place &last)
    {
        waiting.push_back({std::move(capture), at, last});
        if (int(waiting.size()) > kept)
            waiting.pop_front();
    }
    bool empty() const { return waiting.empty(); }
    void clear() { waiting.clear(); }

    // The captures whose report the store holds leave, judged by the
    // setting it reports now (a later report than a capture's own judges it
    // as well: the capture goes on the safe side).
    outcome settle(const setting_type &reported)
    {
        outcome result;
        while (!waiting.empty() && report_order::reported_after(waiting.front().last)) {
            if (waiting.front().at != reported) {
                result.dropped_at = waiting.front().at;
                result.confirmed.reset();
                waiting.clear();
                return result;
            }
            result.confirmed = std::move(waiting.front().capture);
            waiting.pop_front();
        }
        return result;
    }

private:
    struct waiting_capture {
        capture_type capture;
        setting_type at;
        report_order::place last;
    };
    std::deque<waiting_capture> waiting;
};
