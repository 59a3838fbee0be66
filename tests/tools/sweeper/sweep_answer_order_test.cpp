// Which query each answer goes to: scripts of queries, writes, answers and
// ticks of the bound, and where every answer lands.

#include "tools/sweeper/sweep_answer_order.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVector>

#include <vector>

namespace {

constexpr int bound = 200;
constexpr int level = -1;
constexpr int osc1 = 0;

// One line of a script. The script has a clock of 50 ms ticks; the
// instrument stamps its answer to a query when it reads the query: at the
// tick the query was written, or `late` ticks after, on a 200 MHz counter
// of its own (32 bits, any start). An answer arrives at the script's tick.
struct step {
    enum kind { ask, write, answer, unreadable, age, forget, give_up, reset_counter } what;
    int run = 0;
    double value = 0; // ask: the value asked; answer: oscillator 1's frequency
    int named = level; // ask: where the answer names its value
    int tag = 0;       // answer: the number of the query it answers (1: the first written); age: ticks
    int late = 0;      // answer: ticks from the query's write to its read
};

step ask(int run, double value, int named = level) { return {step::ask, run, value, named, 0}; }
step write() { return {step::write}; }
step answer(int query, double osc = 0) { return {step::answer, 0, osc, level, query}; }
step answer_read_late(int query, int late) { return {step::answer, 0, 0, level, query, late}; }
step unreadable() { return {step::unreadable}; }
step age(int ticks) { return {step::age, 0, 0, level, ticks}; }
step forget(int run) { return {step::forget, run}; }
step give_up() { return {step::give_up}; }
// The instrument's counter starts anew (a reset): later stamps jump back.
step reset_counter() { return {step::reset_counter}; }

struct landing {
    int run;
    double value;
    int tag;
    bool operator==(const landing &o) const { return run == o.run && value == o.value && tag == o.tag; }
};

void PrintTo(const landing &l, std::ostream *out)
{
    *out << "{run " << l.run << " at " << l.value << ": answer to query " << l.tag << "}";
}

constexpr qint64 tick_ns = 50000000;
constexpr double stamp_clock = 2e8;
constexpr quint64 stamp_ticks_per_tick = 10000000;
// The instrument's counter at the script's tick 0: it wraps within the script.
constexpr quint64 stamp_start = 0xFFF00000u;

struct script_result {
    std::vector<landing> landed;
    sweep_answer_order order{bound};
};

void run_script(const std::vector<step> &script, script_result &result)
{
    sweep_answer_order &order = result.order;
    order.set_stamp_clock(stamp_clock);
    const auto keep = [&](const sweep_answer_order::outcome &out) {
        for (const auto &placed : out.answers)
            result.landed.push_back({placed.run, placed.value, int(placed.point.aux_in[0])});
    };
    qint64 now = 0;
    quint64 counter_start = stamp_start;
    std::vector<qint64> written_at;
    for (const step &s : script) {
        switch (s.what) {
        case step::ask:
            order.ask(s.run, s.value, s.named, 0.5);
            break;
        case step::write:
            written_at.push_back(now);
            order.written(now * tick_ns);
            break;
        case step::answer: {
            sweep_measure_info_t point{};
            point.osc_freq[0] = s.value;
            point.aux_in[0] = s.tag;
            const qint64 read_at = written_at.at(std::size_t(s.tag - 1)) + s.late;
            point.timestamp = (counter_start + quint64(read_at) * stamp_ticks_per_tick) & 0xFFFFFFFFu;
            keep(order.take(point, now * tick_ns));
            break;
        }
        case step::unreadable:
            keep(order.take(unreadable_sweep_point(), now * tick_ns));
            break;
        case step::age:
            for (int t = 0; t < s.tag; ++t) {
                ++now;
                keep(order.age());
            }
            break;
        case step::forget:
            order.forget(s.run);
            break;
        case step::give_up:
            keep(order.give_up_all());
            break;
        case step::reset_counter:
            counter_start -= 0x40000000u;
            break;
        }
    }
}

TEST(sweep_answer_order, each_answer_lands_at_its_own_run_and_value)
{
    const struct {
        const char *name;
        std::vector<step> script;
        std::vector<landing> landed;
        // Missing points of runs 1 and 2 at the end.
        int missing[2];
        int outstanding;
    } cases[] = {
        {"answers in order", {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), answer(2)},
         {{1, 0.1, 1}, {1, 0.2, 2}}, {0, 0}, 0},
        {"an answer late by less than the bound", {ask(1, 0.3), write(), age(bound - 1), answer(1)},
         {{1, 0.3, 1}}, {0, 0}, 0},
        {"a query unanswered for the bound counts lost", {ask(1, 0.3), write(), age(bound)}, {}, {1, 0}, 1},
        {"the bound starts when the query is written", {ask(1, 0.3), age(bound), write(), age(bound - 1)}, {},
         {0, 0}, 1},
        {"a late answer after the bound still goes to its query", {ask(1, 0.3), write(), age(bound + 40), answer(1)},
         {{1, 0.3, 1}}, {0, 0}, 0},
        // Every answer late by more than the bound: their spacing fits only
        // the queries they answer, once the last is in.
        {"a whole run's answers late past the bound",
         {ask(1, 0.1), write(), age(2), ask(1, 0.2), write(), age(2), ask(1, 0.3), write(), age(bound + 40), answer(1),
          answer(2), answer(3)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}}, {0, 0}, 0},
        // Evenly spaced queries whose first answer never came: the answers
        // fit the first two queries as well as the last two. Once none has
        // come for the bound, each is dropped and the first query it could
        // have answered is lost.
        {"in doubt, the answers wait and are then dropped, their points lost",
         {ask(1, 0.1), write(), age(2), ask(1, 0.2), write(), age(2), ask(1, 0.3), write(), age(bound + 40), answer(2),
          answer(3), age(bound)},
         {}, {3, 0}, 1},
        // Timed by earlier answers, read as soon as written: an answer read
        // well after an outstanding query's write, longer than any answer
        // waited lately, is not that query's, once the next answer agrees.
        {"timed: the answer after a lost one is its own query's",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(bound), ask(1, 0.3), write(), answer(3), age(2),
          ask(1, 0.4), write(), answer(4)},
         {{1, 0.1, 1}, {1, 0.3, 3}, {1, 0.4, 4}}, {1, 0}, 0},
        {"timed: with no answer after it, it is dropped in doubt",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(bound), ask(1, 0.3), write(), answer(3),
          age(bound)},
         {{1, 0.1, 1}}, {2, 0}, 1},
        {"timed: the lost one's late answer, then the next's",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(bound), ask(1, 0.3), write(), answer(2),
          answer(3)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}}, {0, 0}, 0},
        // Read late, at the next query's write, and the next read at once:
        // by its delay alone the first would be the next query's.
        {"an answer read a step late, then the next one at once",
         {ask(1, 0.1), write(), answer(1), age(2), ask(1, 0.2), write(), age(2), ask(1, 0.3), write(), age(1),
          answer_read_late(2, 2), answer(3)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}}, {0, 0}, 0},
        {"timed: the new run's answer while the old run's query is lost",
         {ask(1, 0.2), write(), answer(1), ask(1, 0.3), write(), age(bound), ask(2, 0.1), write(), answer(3), age(2),
          ask(2, 0.2), write(), answer(4)},
         {{1, 0.2, 1}, {2, 0.1, 3}, {2, 0.2, 4}}, {1, 0}, 0},
        {"timed: answers at the same frequency, each to its own run",
         {ask(1, 200, osc1), write(), answer(1, 200), ask(1, 300, osc1), write(), age(bound), ask(2, 300, osc1),
          write(), answer(3, 300), age(2), ask(2, 400, osc1), write(), answer(4, 400)},
         {{1, 200, 1}, {2, 300, 3}, {2, 400, 4}}, {1, 0}, 0},
        {"an old run's late answer is never the new run's first",
         {ask(1, 0.3), write(), age(bound), ask(2, 0.1), write(), answer(1), answer(2)},
         {{1, 0.3, 1}, {2, 0.1, 2}}, {0, 0}, 0},
        {"a frequency answer skips the queries it does not name",
         {ask(1, 100, osc1), ask(1, 200, osc1), ask(1, 300, osc1), write(), write(), write(), answer(2, 200),
          answer(3, 300)},
         {{1, 200, 2}, {1, 300, 3}}, {1, 0}, 0},
        {"a frequency answer names an expired query of its run",
         {ask(1, 100, osc1), ask(1, 200, osc1), write(), write(), age(bound), answer(2, 200)}, {{1, 200, 2}},
         {1, 0}, 0},
        {"a new run at the same frequency does not take the old run's answer",
         {ask(1, 300, osc1), write(), age(bound), ask(2, 300, osc1), write(), answer(1, 300), answer(2, 300)},
         {{1, 300, 1}, {2, 300, 2}}, {0, 0}, 0},
        {"a level run after a frequency run held at 3 kHz",
         {ask(1, 3000, osc1), write(), age(bound), ask(2, 0.1), write(), answer(1, 3000), answer(2, 3000)},
         {{1, 3000, 1}, {2, 0.1, 2}}, {0, 0}, 0},
        {"an unreadable answer takes its query's place",
         {ask(1, 0.1), write(), unreadable(), ask(1, 0.2), write(), answer(2)}, {{1, 0.2, 2}}, {1, 0}, 0},
        {"an unreadable late answer leaves its point lost",
         {ask(1, 0.1), write(), age(bound), unreadable()}, {}, {1, 0}, 0},
        {"an unreadable answer that could be either query's is dropped",
         {ask(1, 0.1), write(), ask(1, 0.2), write(), unreadable()}, {}, {0, 0}, 2},
        {"an answer no query names is dropped",
         {ask(1, 100, osc1), write(), answer(1, 5000), answer(1, 100)}, {{1, 100, 1}}, {0, 0}, 0},
        {"a cleared run's answers go nowhere and keep their places",
         {ask(1, 0.3), write(), age(2), ask(2, 0.1), write(), forget(1), answer(1), answer(2)}, {{2, 0.1, 2}}, {0, 0},
         0},
        {"the instrument's counter starts anew",
         {ask(1, 0.1), write(), answer(1), age(4), reset_counter(), ask(1, 0.2), write(), age(1), answer(2)},
         {{1, 0.1, 1}, {1, 0.2, 2}}, {0, 0}, 0},
        {"another instrument: nothing outstanding will come",
         {ask(1, 0.3), write(), ask(2, 0.1), write(), give_up(), answer(1)}, {}, {1, 1}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script_result result;
        run_script(c.script, result);
        EXPECT_EQ(result.landed, c.landed);
        EXPECT_EQ(result.order.missing(1), c.missing[0]);
        EXPECT_EQ(result.order.missing(2), c.missing[1]);
        EXPECT_EQ(result.order.outstanding(), c.outstanding);
    }
}

// A run sends a query while no other run's query is live; its own may be
// several, since its answers are told apart by what they carry.
TEST(sweep_answer_order, a_run_waits_only_for_another_runs_live_queries)
{
    const struct {
        const char *name;
        std::vector<step> script;
        int run;
        bool may_ask;
    } cases[] = {
        {"nothing outstanding", {}, 2, true},
        {"an earlier run's live query", {ask(1, 0.3), write()}, 2, false},
        {"an earlier run's query counted lost", {ask(1, 0.3), write(), age(bound)}, 2, true},
        {"a level run's own queries in flight", {ask(1, 0.3), write(), ask(1, 0.4), write()}, 1, true},
        {"a frequency run's own queries in flight", {ask(1, 100, osc1), ask(1, 200, osc1)}, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script_result result;
        run_script(c.script, result);
        EXPECT_EQ(result.order.may_ask(c.run), c.may_ask);
    }
}

} // namespace
