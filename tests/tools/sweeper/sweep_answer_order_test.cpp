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

// One line of a script.
struct step {
    enum kind { ask, write, answer, unreadable, age, forget, give_up } what;
    int run = 0;
    double value = 0; // ask: the value asked; answer: oscillator 1's frequency
    int named = level; // ask: where the answer names its value
    int tag = 0;       // answer: tells the answer apart; age: ticks
};

step ask(int run, double value, int named = level) { return {step::ask, run, value, named, 0}; }
step write() { return {step::write}; }
step answer(int tag, double osc = 0) { return {step::answer, 0, osc, level, tag}; }
step unreadable() { return {step::unreadable}; }
step age(int ticks) { return {step::age, 0, 0, level, ticks}; }
step forget(int run) { return {step::forget, run}; }
step give_up() { return {step::give_up}; }

struct landing {
    int run;
    double value;
    int tag;
    bool operator==(const landing &o) const { return run == o.run && value == o.value && tag == o.tag; }
};

void PrintTo(const landing &l, std::ostream *out)
{
    *out << "{run " << l.run << " at " << l.value << ": answer " << l.tag << "}";
}

struct script_result {
    std::vector<landing> landed;
    sweep_answer_order order{bound};
};

void run_script(const std::vector<step> &script, script_result &result)
{
    sweep_answer_order &order = result.order;
    const auto keep = [&](const sweep_answer_order::outcome &out) {
        for (const auto &placed : out.answers)
            result.landed.push_back({placed.run, placed.value, int(placed.point.timestamp)});
    };
    for (const step &s : script) {
        switch (s.what) {
        case step::ask:
            order.ask(s.run, s.value, s.named, 0.5);
            break;
        case step::write:
            order.written();
            break;
        case step::answer: {
            sweep_measure_info_t point{};
            point.osc_freq[0] = s.value;
            point.timestamp = quint64(s.tag);
            keep(order.take(point));
            break;
        }
        case step::unreadable:
            keep(order.take(unreadable_sweep_point()));
            break;
        case step::age:
            for (int t = 0; t < s.tag; ++t)
                keep(order.age());
            break;
        case step::forget:
            order.forget(s.run);
            break;
        case step::give_up:
            keep(order.give_up_all());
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
        {"a late answer, then the next query's: each to its own",
         {ask(1, 0.3), write(), age(bound), ask(1, 0.4), write(), answer(1), answer(2)},
         {{1, 0.3, 1}, {1, 0.4, 2}}, {0, 0}, 0},
        {"one answer after a lost one waits for the next query's bound",
         {ask(1, 0.3), write(), age(bound), ask(1, 0.4), write(), answer(2), age(bound - 1)}, {}, {1, 0}, 2},
        {"then it is the next query's, and the lost one is lost for good",
         {ask(1, 0.3), write(), age(bound), ask(1, 0.4), write(), answer(2), age(bound)}, {{1, 0.4, 2}}, {1, 0}, 0},
        {"an old run's late answer is never the new run's first",
         {ask(1, 0.3), write(), age(bound), ask(2, 0.1), write(), answer(1), answer(2)},
         {{1, 0.3, 1}, {2, 0.1, 2}}, {0, 0}, 0},
        {"the new run's answer, the old one lost",
         {ask(1, 0.3), write(), age(bound), ask(2, 0.1), write(), answer(2), age(bound)}, {{2, 0.1, 2}}, {1, 0}, 0},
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
        {"nor the old run the new run's, once the new query's bound has passed",
         {ask(1, 300, osc1), write(), age(bound), ask(2, 300, osc1), write(), answer(2, 300), age(bound)},
         {{2, 300, 2}}, {1, 0}, 0},
        {"a level run after a frequency run held at 3 kHz",
         {ask(1, 3000, osc1), write(), age(bound), ask(2, 0.1), write(), answer(1, 3000), answer(2, 3000)},
         {{1, 3000, 1}, {2, 0.1, 2}}, {0, 0}, 0},
        {"answers that make the same point need no wait",
         {ask(1, 100, osc1), write(), age(bound), ask(1, 100, osc1), write(), answer(1, 100)}, {{1, 100, 1}},
         {0, 0}, 1},
        {"an unreadable answer takes its query's place",
         {ask(1, 0.1), ask(1, 0.2), write(), write(), unreadable(), answer(2)}, {{1, 0.2, 2}}, {1, 0}, 0},
        {"an unreadable late answer leaves its point lost",
         {ask(1, 0.1), write(), age(bound), unreadable()}, {}, {1, 0}, 0},
        {"an answer no query names is dropped",
         {ask(1, 100, osc1), write(), answer(1, 5000), answer(2, 100)}, {{1, 100, 2}}, {0, 0}, 0},
        {"a cleared run's answers go nowhere and keep their places",
         {ask(1, 0.3), write(), ask(2, 0.1), write(), forget(1), answer(1), answer(2)}, {{2, 0.1, 2}}, {0, 0}, 0},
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

// A run sends a query while no other run's query is live; a level run, or
// any run behind a query counted lost, keeps one in flight.
TEST(sweep_answer_order, a_run_asks_only_where_its_answer_cannot_be_mistaken)
{
    const struct {
        const char *name;
        std::vector<step> script;
        int run;
        bool names_value;
        bool may_ask;
    } cases[] = {
        {"nothing outstanding", {}, 2, false, true},
        {"an earlier run's live query", {ask(1, 0.3), write()}, 2, true, false},
        {"an earlier run's query counted lost", {ask(1, 0.3), write(), age(bound)}, 2, false, true},
        {"a level run's own query in flight", {ask(1, 0.3), write()}, 1, false, false},
        {"a frequency run's own queries in flight", {ask(1, 100, osc1), ask(1, 200, osc1)}, 1, true, true},
        {"a frequency query in flight behind a lost one",
         {ask(1, 100, osc1), write(), age(bound), ask(1, 200, osc1)}, 1, true, false},
        {"a lost query ahead, nothing in flight", {ask(1, 100, osc1), write(), age(bound)}, 1, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script_result result;
        run_script(c.script, result);
        EXPECT_EQ(result.order.may_ask(c.run, c.names_value), c.may_ask);
    }
}

} // namespace
