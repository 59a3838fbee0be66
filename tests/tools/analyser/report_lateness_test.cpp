// When a capture has waited for the instrument's report clearly longer than
// the reports' interval: steady reports, reports in bunches, reports slower
// than the drawing is built for, a capture that begins waiting well after
// the last report, and the next report that ends the wait.

#include "tools/analyser/report_lateness.h"

#include "model/device_state_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int slowest_ticks = 40;

struct lateness_case {
    const char *name;
    std::vector<int> intervals; // ticks between the reports before the wait
    int waits_from;             // the capture begins waiting at the tick after this many after the last report
    int late_from;              // the first tick after the last report that is late
};

const lateness_case lateness_cases[] = {
    {"steady reports", {10, 10, 10}, 0, 18},
    // A short interval after a long one: the next report is due a long one later.
    {"reports in bunches, short interval last", {20, 2, 20, 2}, 0, 33},
    {"reports in bunches, long interval last", {2, 20, 2, 20}, 0, 33},
    {"reports slower than the drawing is built for", {60, 60}, 0, 63},
    {"a capture that begins waiting after the last report", {10, 10}, 8, 26},
    {"no report seen yet", {}, 0, 63},
};

TEST(report_lateness_test, a_capture_is_late_once_it_waited_half_an_interval_and_a_tick_past_the_longer_of_the_last_two)
{
    for (const lateness_case &c : lateness_cases) {
        SCOPED_TRACE(c.name);
        device_state_store::reset_for_tests();
        report_lateness lateness(slowest_ticks);
        const auto report = [] { device_state_store().count_config_block(); };
        int since_report = 0;
        const auto tick = [&](bool waits) {
            lateness.tick();
            lateness.capture_waits(waits);
            ++since_report;
        };
        if (!c.intervals.empty()) {
            report();
            tick(false);
        }
        for (const int interval : c.intervals) {
            for (int t = 1; t < interval; ++t)
                tick(false);
            report();
            tick(false);
        }
        since_report = 0;
        for (int t = 0; t < c.waits_from; ++t)
            tick(false);
        while (since_report < c.late_from - 1) {
            tick(true);
            ASSERT_FALSE(lateness.late()) << "tick " << since_report << " after the last report";
        }
        tick(true);
        EXPECT_TRUE(lateness.late()) << "tick " << since_report << " after the last report";

        report();
        tick(true);
        EXPECT_FALSE(lateness.late()) << "after the next report";
    }
}

// A capture confirmed, then the next that waits: its wait runs from the
// last report, not from the first capture's.
TEST(report_lateness_test, a_wait_that_ends_and_begins_again_counts_from_its_new_start)
{
    device_state_store::reset_for_tests();
    report_lateness lateness(slowest_ticks);
    for (int r = 0; r < 3; ++r) {
        device_state_store().count_config_block();
        for (int t = 0; t < 10; ++t)
            lateness.tick();
    }
    lateness.capture_waits(true);
    for (int t = 0; t < 16; ++t)
        lateness.tick();
    lateness.capture_waits(false);
    for (int t = 0; t < 20; ++t)
        lateness.tick();
    lateness.capture_waits(true);
    EXPECT_FALSE(lateness.late());
    for (int t = 0; t < 17; ++t)
        lateness.tick();
    lateness.capture_waits(true);
    EXPECT_TRUE(lateness.late());
}

} // namespace
