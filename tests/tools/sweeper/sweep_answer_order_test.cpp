// Which query each answer goes to: scripts of queries, writes, answers and
// ticks of the clock, and where every answer lands. One query is in flight
// at a time; the next is asked once the answer is in or its wait is over.

#include "tools/sweeper/sweep_answer_order.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVector>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

// A query's wait while the answers come at once, and the bound of a late
// one, in ticks.
constexpr int wait = int(sweep_answer_order::shortest_wait_ns / 50000000);
// The wait before any answer has come.
constexpr int first_wait = int(sweep_answer_order::longest_wait_ns / 50000000);
constexpr int bound = int(sweep_answer_order::late_bound_ns / 50000000);
constexpr int level = -1;
constexpr int osc1 = 0;

// One line of a script. The script has a clock of 50 ms ticks; the
// instrument stamps its answer to a query when it reads the query: at the
// tick the query was written, or `late` ticks after, on a 200 MHz counter
// of its own (32 bits, any start). An answer arrives at the script's tick.
// Each query's line (line 2n for query n) follows its value's set line
// (2n - 1), which draws a status line: the instrument had taken line 2n - 1
// before it sent the answer to query n.
struct step {
    enum kind { ask, write, answer, unreadable, age, forget, give_up, reset_counter, learn } what;
    // answer: how the lines taken before it are known; counted_ahead: a
    // status line that no line drew was paired past its query, and the count
    // says its query's line was taken before it came.
    enum status_lines { all_came, one_lost, unknown, counted_ahead };
    int run = 0;
    double value = 0; // ask: the value asked; answer: oscillator 1's frequency
    int named = level; // ask: where the answer names its value
    int tag = 0;       // answer: the number of the query it answers (1: the first written); age: ticks
    int late = 0;      // answer: ticks from the query's write to its read; write: ticks since it began
    status_lines status = all_came;
};

step ask(int run, double value, int named = level) { return {step::ask, run, value, named, 0}; }
step write() { return {step::write}; }
// The write began `ago` ticks back: a busy window is told of it late.
step write_told_late(int ago) { return {step::write, 0, 0, level, 0, ago}; }
step answer(int query, double osc = 0) { return {step::answer, 0, osc, level, query}; }
step answer_read_late(int query, int late) { return {step::answer, 0, 0, level, query, late}; }
// The same, with one status line before it lost on the way, or none counted.
step answer_read_late(int query, int late, step::status_lines status)
{
    return {step::answer, 0, 0, level, query, late, status};
}
step answer(int query, step::status_lines status) { return answer_read_late(query, 0, status); }
step unreadable() { return {step::unreadable}; }
step age(int ticks) { return {step::age, 0, 0, level, ticks}; }
step forget(int run) { return {step::forget, run}; }
step give_up() { return {step::give_up}; }
// The instrument's counter starts anew (a reset): later stamps jump back.
step reset_counter() { return {step::reset_counter}; }
// The lines show since that the answer to query `query`, which came with
// one status line before it lost, is that query's.
step learn(int query) { return {step::learn, 0, 0, level, query}; }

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

// The lines taken before an answer with one status line lost: through
// line 2n - 3 of query n.
constexpr quint64 through_one_lost(int query) { return quint64(std::max(0, 2 * query - 3)); }

struct script_result {
    std::vector<landing> landed;
    sweep_answer_order order;
    // What the lines learnt of answers, by their `through`, and where the
    // order told them it placed one: {through, line}.
    std::map<quint64, quint64> learnt;
    std::vector<std::pair<quint64, quint64>> placed;
    // The lines surely taken where the count may have run ahead, by `through`.
    std::map<quint64, quint64> surely;
};

void run_script(const std::vector<step> &script, script_result &result)
{
    sweep_answer_order &order = result.order;
    order.set_stamp_clock(stamp_clock);
    const auto look_up = [](const std::map<quint64, quint64> &known, quint64 through) {
        const auto found = known.find(through);
        return found == known.end() ? std::nullopt : std::optional<quint64>(found->second);
    };
    order.follow_answer_lines({[look_up, &result](quint64 through) { return look_up(result.learnt, through); },
                               [&result](quint64 through, quint64 line) { result.placed.push_back({through, line}); },
                               [look_up, &result](quint64 through) { return look_up(result.surely, through); }});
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
            written_at.push_back(now - s.late);
            order.written((now - s.late) * tick_ns, sweep_answer_order::query_line{2 * quint64(written_at.size()),
                                                                                     2 * quint64(written_at.size()) - 1});
            break;
        case step::answer: {
            sweep_measure_info_t point{};
            point.osc_freq[0] = s.value;
            point.aux_in[0] = s.tag;
            // A query whose write is not told yet is read as its write begins.
            const qint64 read_at = (std::size_t(s.tag) <= written_at.size() ? written_at[std::size_t(s.tag - 1)] : now) + s.late;
            point.timestamp = (counter_start + quint64(read_at) * stamp_ticks_per_tick) & 0xFFFFFFFFu;
            std::optional<sweep_answer_order::lines_taken> taken =
                sweep_answer_order::lines_taken{quint64(2 * s.tag - 1), true};
            if (s.status == step::one_lost) {
                taken = sweep_answer_order::lines_taken{through_one_lost(s.tag), false};
            } else if (s.status == step::unknown) {
                taken.reset();
            } else if (s.status == step::counted_ahead) {
                taken = sweep_answer_order::lines_taken{quint64(2 * s.tag), false};
                result.surely[taken->through] = quint64(2 * s.tag - 1);
            }
            keep(order.take(point, now * tick_ns, taken));
            break;
        }
        case step::unreadable:
            keep(order.take(unreadable_sweep_point(), now * tick_ns));
            break;
        case step::age:
            for (int t = 0; t < s.tag; ++t) {
                ++now;
                keep(order.age(now * tick_ns));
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
        case step::learn:
            result.learnt[through_one_lost(s.tag)] = 2 * quint64(s.tag);
            break;
        }
    }
}

// The first query answered at once; then one query each `wait`, whose
// answer comes `late` ticks after its write.
std::vector<step> spaced_late_answers(int queries, int late)
{
    std::vector<step> script{ask(1, 1), write(), answer(1)};
    const int last_answer = (queries - 2) * wait + late;
    for (int t = 0; t <= last_answer; ++t) {
        if (t % wait == 0 && t / wait + 2 <= queries) {
            script.push_back(ask(1, t / wait + 2));
            script.push_back(write());
        }
        if (t >= late && (t - late) % wait == 0)
            script.push_back(answer((t - late) / wait + 2));
        script.push_back(age(1));
    }
    return script;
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
        {"an answer within its wait", {ask(1, 0.3), write(), age(wait - 1), answer(1)}, {{1, 0.3, 1}}, {0, 0}, 0},
        {"a query unanswered for its wait is late, counted missing", {ask(1, 0.3), write(), age(first_wait)}, {}, {1, 0},
         1},
        {"the wait starts when the query is written", {ask(1, 0.3), age(first_wait), write(), age(first_wait - 1)}, {}, {0, 0},
         1},
        {"a late query is lost for good at the bound", {ask(1, 0.3), write(), age(bound)}, {}, {1, 0}, 0},
        // The stamps are timed by an answer before.
        {"a late answer goes to its query by its stamp",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait + 40), answer(2)},
         {{1, 0.1, 1}, {1, 0.2, 2}}, {0, 0}, 0},
        {"a whole run's answers late, each to its own query",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(wait),
          ask(1, 0.4), write(), age(wait + 40), answer(2), answer(3), answer(4)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}, {1, 0.4, 4}}, {0, 0}, 0},
        // The answer after a lost one was read as soon after its write as
        // the answers before: it is its own query's, and the lost one is
        // lost for good.
        {"a lost answer: the next is its own query's",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), answer(3)},
         {{1, 0.1, 1}, {1, 0.3, 3}}, {1, 0}, 0},
        // Read as soon after its write as the answers before, but with
        // nothing to show that the next value's line was taken before it,
        // the answer may as well be the late query's: it waits.
        {"a lost answer, the lines taken before the next unknown: held while the next query is in flight",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
          answer_read_late(3, 0, step::unknown), age(wait - 1)},
         {{1, 0.1, 1}}, {1, 0}, 2},
        {"the same, once both are late: placed by its read's spacing from the last answer placed",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
          answer_read_late(3, 0, step::unknown), age(wait)},
         {{1, 0.1, 1}, {1, 0.3, 3}}, {1, 0}, 0},
        {"a lost answer, the next value's status line lost on the way: held while the next query is in flight",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
          answer_read_late(3, 0, step::one_lost), age(wait - 1)},
         {{1, 0.1, 1}}, {1, 0}, 2},
        // Nothing is on its way to tell it: the answer was read as far after
        // the last one placed as its own query was written, a wait closer
        // than the late one's.
        {"a lost answer, the next value's status line lost on the way, the last step: placed once both are late",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
          answer_read_late(3, 0, step::one_lost), age(wait)},
         {{1, 0.1, 1}, {1, 0.3, 3}}, {1, 0}, 0},
        // The reads before strayed by 100 ms from their writes' spacing:
        // so may this one.
        {"the same, the reads spread: placed within the spread seen",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(2), answer_read_late(2, 2), ask(1, 0.3),
          write(), age(2), answer(3), ask(1, 0.4), write(), age(wait), ask(1, 0.5), write(), age(2),
          answer_read_late(5, 2, step::one_lost), age(wait)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}, {1, 0.5, 5}}, {1, 0}, 0},
        // Read a second after its write, further than any read before: it
        // may be the late query's, held back as long.
        {"the same, read further from its write than the reads before: held",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(4),
          answer_read_late(3, 4, step::one_lost), age(wait)},
         {{1, 0.1, 1}}, {2, 0}, 2},
        // The next answer after them was read a step after it, as far
        // apart as the two queries after the lost one were written, and a
        // wait from the lost one's write: those two queries' answers.
        {"a lost answer, the next value's status line lost on the way: the answer after places both",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
          answer_read_late(3, 0, step::one_lost), age(2), ask(1, 0.4), write(), age(1),
          answer_read_late(4, 0, step::one_lost)},
         {{1, 0.1, 1}, {1, 0.3, 3}, {1, 0.4, 4}}, {1, 0}, 0},
        // The instrument's reads vary: the two answers' stamps lie 150 ms
        // further apart, or nearer, than the two queries' writes, and still
        // nearer them by far than any other pair's a wait apart.
        {"the same, the next answer read 150 ms later than its write",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
          answer_read_late(3, 0, step::one_lost), age(2), ask(1, 0.4), write(), age(4),
          answer_read_late(4, 3, step::one_lost)},
         {{1, 0.1, 1}, {1, 0.3, 3}, {1, 0.4, 4}}, {1, 0}, 0},
        {"the same, the answer after the fault read 150 ms late",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(3),
          answer_read_late(3, 3, step::one_lost), age(2), ask(1, 0.4), write(), age(1),
          answer_read_late(4, 0, step::one_lost)},
         {{1, 0.1, 1}, {1, 0.3, 3}, {1, 0.4, 4}}, {1, 0}, 0},
        // Before any answer is placed, with the step as long as a wait, two
        // pairs of writes lie about as far apart as the reads, the wrong
        // pair 50 ms nearer: neither is taken.
        {"two pairs of writes about as far apart as the reads: held",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), answer(2, step::unknown),
          age(first_wait - 1), ask(1, 0.3), write(), age(1), answer_read_late(3, 1, step::unknown)},
         {}, {2, 0}, 3},
        // From the connect on, the lines taken tell a late query's answer
        // from the next's.
        {"before any sure pair the lines taken tell a late query's answer from the next's",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), answer(2), age(first_wait)}, {{1, 0.2, 2}},
         {1, 0}, 0},
        // A link more than 10 s slow: the late query's write lies more than
        // a turn of the 32-bit stamp (21.5 s) before the next one's, whose
        // answer is read as it is written.
        {"an answer a stamp turn after a late query's write is its own query's",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), age(440), ask(1, 0.3), write(), age(1),
          answer(3)},
         {{1, 0.1, 1}, {1, 0.3, 3}}, {1, 0}, 0},
        {"the late answer of one, then the next's",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), answer(2),
          answer(3)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}}, {0, 0}, 0},
        // Held on the way out past the next query's write, then read with
        // it: the first could be either query's by its stamp, and the
        // answer after it settles it.
        {"an answer read long after the next write, then the next one",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(5),
          answer_read_late(2, wait + 4), answer_read_late(3, 4)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}}, {0, 0}, 0},
        // Let go 50 ms after the next write: still either query's.
        {"an answer read just after the next write, then the next one",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(1),
          answer_read_late(2, wait + 1), answer_read_late(3, 1)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}}, {0, 0}, 0},
        {"read long after the next write, alone, the lines taken unknown: held while both queries are open",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(5),
          answer_read_late(2, wait + 4, step::unknown), age(wait)},
         {{1, 0.1, 1}}, {2, 0}, 2},
        // An answer in doubt (read a tick after its own query's write, the
        // lines taken unknown, a lost answer before it) does not hold back
        // the one after it: read as far after the last answer placed as
        // its query was written, that one is placed as it comes, and the
        // one in doubt is decided by it.
        {"an answer in doubt holds back no answer that fits its query",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(1),
          answer_read_late(3, 1, step::unknown), ask(1, 0.4), write(), age(wait), ask(1, 0.5), write(), age(1),
          answer(5, step::unknown)},
         {{1, 0.1, 1}, {1, 0.5, 5}}, {3, 0}, 0},
        // The next value's line was not taken yet when the answer was sent:
        // the next query was not read.
        {"read long after the next write, alone: the lines taken place it",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(5),
          answer_read_late(2, wait + 4), age(wait)},
         {{1, 0.1, 1}, {1, 0.2, 2}}, {1, 0}, 1},
        // The next answer is lost: the one after it falls on its own
        // query's write, and the held one can be told apart no more.
        {"read just after the next write, the next answer lost",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(), age(1),
          answer_read_late(2, wait + 1, step::unknown), age(wait), ask(1, 0.4), write(), age(1), answer(4)},
         {{1, 0.1, 1}, {1, 0.4, 4}}, {2, 0}, 0},
        // The next query's write began before the answer was read, but the
        // window hears of it after the answer came.
        {"an answer waits for the told write of the query in flight",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), age(1), answer(3),
          age(wait + 2), write_told_late(wait + 2), age(1)},
         {{1, 0.1, 1}, {1, 0.3, 3}}, {1, 0}, 0},
        {"before any answer is placed, a late answer that could be either query's is held",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), answer(1, step::unknown), age(first_wait)},
         {}, {2, 0}, 2},
        {"before any answer is placed, the lines taken place a late answer",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), answer(1), age(first_wait)}, {{1, 0.1, 1}},
         {1, 0}, 1},
        // Nothing times the stamps yet: the first two answers that come are
        // read as far apart as the writes of the second and third queries,
        // not of the first and second (a wait apart).
        {"right after a connect the first answer lost: the next two are paired by their spacing",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), answer(2), age(2), ask(1, 0.3), write(),
          answer(3)},
         {{1, 0.2, 2}, {1, 0.3, 3}}, {1, 0}, 0},
        // Nothing placed times the stamps, and no status line tells where
        // an answer stands: each could be any open query's before its own.
        // Once the first query is given up, the answers to the fourth and
        // sixth queries, the fourth read 100 ms late, lie as far apart as
        // the second and fourth queries' writes; their own lie 100 ms
        // further, within what the arrivals allow: the pair is not taken,
        // and each answer is dropped, told, once the first query it could
        // be is given up.
        {"right after a connect answers 1, 3 and 5 lost, the lines taken unknown, reads spread: none placed by a "
         "spacing within the spread",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), age(1), answer(2, step::unknown), age(2),
          ask(1, 0.3), write(), age(first_wait), ask(1, 0.4), write(), age(3), answer_read_late(4, 2, step::unknown),
          age(2), ask(1, 0.5), write(), age(first_wait), ask(1, 0.6), write(), age(1), answer(6, step::unknown),
          age(bound)},
         {}, {6, 0}, 0},
        // The same once the first four answers were read at once: the three
        // spacings of their reads, none off, say nothing of the reads after
        // them. The answers to the eighth and ninth queries, the eighth read
        // 100 ms late, lie as far apart as the sixth and seventh queries'
        // writes; their own lie 100 ms further, within what the arrivals
        // allow: that pair is not taken.
        {"the first reads at once, then answers 5 and 7 lost, the lines taken unknown, reads spread: none placed "
         "by a spacing within the spread",
         {ask(1, 0.1), write(), answer(1), age(2), ask(1, 0.2), write(), answer(2, step::unknown), age(2),
          ask(1, 0.3), write(), answer(3, step::unknown), age(2), ask(1, 0.4), write(), answer(4, step::unknown),
          age(2), ask(1, 0.5), write(), age(wait), ask(1, 0.6), write(), age(1),
          answer_read_late(6, 1, step::unknown), age(2), ask(1, 0.7), write(), age(wait), ask(1, 0.8), write(),
          age(3), answer_read_late(8, 2, step::unknown), age(2), ask(1, 0.9), write(), age(1),
          answer(9, step::unknown), age(bound)},
         {{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.3, 3}, {1, 0.4, 4}, {1, 0.9, 9}}, {4, 0}, 0},
        {"an old run's late answer is never the new run's first",
         {ask(1, 0.2), write(), answer(1), ask(1, 0.3), write(), age(wait), ask(2, 0.1), write(), answer(2),
          answer(3)},
         {{1, 0.2, 1}, {1, 0.3, 2}, {2, 0.1, 3}}, {0, 0}, 0},
        {"a frequency answer names its query",
         {ask(1, 100, osc1), write(), age(first_wait), ask(1, 200, osc1), write(), answer(2, 200)}, {{1, 200, 2}}, {1, 0},
         0},
        {"a new run at the same frequency does not take the old run's answer",
         {ask(1, 300, osc1), write(), age(first_wait), ask(2, 300, osc1), write(), answer(1, 300), answer(2, 300)},
         {{1, 300, 1}, {2, 300, 2}}, {0, 0}, 0},
        {"an unreadable answer in time takes its query's place",
         {ask(1, 0.1), write(), unreadable(), ask(1, 0.2), write(), answer(2)}, {{1, 0.2, 2}}, {1, 0}, 0},
        {"an unreadable answer while a late query is open is held",
         {ask(1, 0.1), write(), age(first_wait), ask(1, 0.2), write(), unreadable(), age(first_wait)}, {}, {2, 0}, 2},
        // Past its own query's line by the count, the answer fits no query
        // open; by the lines surely taken it is its own query's.
        {"an answer told after a count that ran ahead lands by the lines surely taken",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), answer(2, step::counted_ahead)},
         {{1, 0.1, 1}, {1, 0.2, 2}}, {0, 0}, 0},
        {"an answer no query names is dropped",
         {ask(1, 100, osc1), write(), answer(1, 5000), answer(1, 100)}, {{1, 100, 1}}, {0, 0}, 0},
        {"a cleared run's answers go nowhere and keep their places",
         {ask(1, 0.3), write(), answer(1), ask(1, 0.4), write(), age(wait), ask(2, 0.1), write(), forget(1),
          answer(2), answer(3)},
         {{1, 0.3, 1}, {2, 0.1, 3}}, {0, 0}, 0},
        {"the instrument's counter starts anew",
         {ask(1, 0.1), write(), answer(1), age(4), reset_counter(), ask(1, 0.2), write(), age(1), answer(2)},
         {{1, 0.1, 1}, {1, 0.2, 2}}, {0, 0}, 0},
        {"another instrument: nothing open will come",
         {ask(1, 0.3), write(), age(first_wait), ask(2, 0.1), write(), give_up(), answer(1)}, {}, {1, 1}, 0},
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

// Answers that came and could not be placed are counted against the run of
// the first query they could have been: one held until that query is given
// up, and one with no query open, against the newest query's run.
TEST(sweep_answer_order, answers_that_could_not_be_placed_are_counted)
{
    const std::vector<step> late_answer{ask(1, 0.1), write(), age(first_wait), ask(2, 0.2), write(),
                                        answer(1, step::unknown)};
    script_result held;
    run_script(late_answer, held);
    EXPECT_EQ(held.order.unplaced(1), 0);
    EXPECT_EQ(held.order.awaited(1), 1);
    EXPECT_EQ(held.order.awaited(2), 1);
    std::vector<step> given_up = late_answer;
    given_up.push_back(age(bound));
    script_result dropped;
    run_script(given_up, dropped);
    EXPECT_EQ(dropped.order.unplaced(1), 1);
    EXPECT_EQ(dropped.order.unplaced(2), 0);
    EXPECT_EQ(dropped.order.awaited(1), 0);
    EXPECT_EQ(dropped.order.missing(1), 1);
    EXPECT_EQ(dropped.order.missing(2), 1);

    script_result none_open;
    run_script({ask(1, 0.1), write(), answer(1), ask(2, 0.2), write(), answer(2), answer(2)}, none_open);
    EXPECT_EQ(none_open.order.unplaced(1), 0);
    EXPECT_EQ(none_open.order.unplaced(2), 1);
}

// An answer that could be a late query's or the next one's is placed once
// the lines show which; an answer placed by the order where the lines
// taken before it were not all known tells the lines where it stood, one
// they placed or showed taken all tells nothing.
TEST(sweep_answer_order, the_lines_learnt_later_place_an_answer_and_hear_where_the_order_placed_one)
{
    const std::vector<step> held{ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait),
                                 ask(1, 0.3), write(), age(5), answer_read_late(2, wait + 4, step::one_lost),
                                 age(1)};
    script_result waiting;
    run_script(held, waiting);
    EXPECT_EQ(waiting.landed, (std::vector<landing>{{1, 0.1, 1}}));
    EXPECT_EQ(waiting.order.outstanding(), 2);

    std::vector<step> shown = held;
    shown.push_back(learn(2));
    shown.push_back(age(1));
    script_result learnt;
    run_script(shown, learnt);
    EXPECT_EQ(learnt.landed, (std::vector<landing>{{1, 0.1, 1}, {1, 0.2, 2}}));
    EXPECT_EQ(learnt.order.outstanding(), 1);
    EXPECT_TRUE(learnt.placed.empty());

    script_result paired;
    run_script({ask(1, 0.1), write(), answer(1), ask(1, 0.2), write(), age(wait), ask(1, 0.3), write(),
                answer_read_late(3, 0, step::one_lost), age(2), ask(1, 0.4), write(), age(1),
                answer_read_late(4, 0, step::one_lost)},
               paired);
    EXPECT_EQ(paired.placed,
              (std::vector<std::pair<quint64, quint64>>{{through_one_lost(3), 6}, {through_one_lost(4), 8}}));
}

// Right after a connect nothing times the stamps, and every answer comes
// late, past each wait: each could be any query's written before it came,
// until as many answers came as queries were asked. Then the order places
// them all; a query written after them is none of theirs.
TEST(sweep_answer_order, answers_all_late_before_any_pin_are_placed_once_the_order_is_full)
{
    constexpr int late = 260;
    std::vector<step> script;
    for (int q = 1; q <= 3; ++q) {
        script.push_back(ask(1, 0.1 * q));
        script.push_back(write());
        script.push_back(age(first_wait));
    }
    script.push_back(age(late - first_wait));
    script.push_back(answer(1));
    script.push_back(age(first_wait));
    script.push_back(answer(2));
    script.push_back(age(first_wait));
    // The next run's first query is handed to the link; its write is told
    // after the last answer came, which it cannot be.
    script.push_back(ask(2, 0.1));
    script.push_back(answer(3));
    script.push_back(age(1));
    script.push_back(write());
    script.push_back(age(1));
    script_result result;
    run_script(script, result);
    EXPECT_EQ(result.landed, (std::vector<landing>{{1, 0.1, 1}, {1, 0.2, 2}, {1, 0.30000000000000004, 3}}));
    EXPECT_EQ(result.order.missing(1), 0);
    EXPECT_EQ(result.order.unplaced(1), 0);
}

// Every answer comes 25 s after its query, longer than the 32-bit counter
// takes to wrap (21.5 s at 200 MHz), while a query goes out each second: a
// stamp could be read a wrap apart. The wrap is the one our clock leaves:
// the first read after the write of the oldest query open.
TEST(sweep_answer_order, the_wrap_of_a_stamp_is_chosen_by_our_clock)
{
    constexpr int queries = 40;
    constexpr int late = 500;
    script_result result;
    run_script(spaced_late_answers(queries, late), result);
    std::vector<landing> expected;
    for (int i = 1; i <= queries; ++i)
        expected.push_back({1, double(i), i});
    EXPECT_EQ(result.landed, expected);
    EXPECT_EQ(result.order.missing(1), 0);
    EXPECT_EQ(result.order.unplaced(1), 0);
}

// One query in flight: the next is asked once the answer is in or the
// wait is over; a slow link lengthens the wait, within bounds.
TEST(sweep_answer_order, one_query_in_flight_with_a_wait_learnt_from_the_answers)
{
    const struct {
        const char *name;
        std::vector<step> script;
        bool in_flight;
        qint64 wait_ns;
    } cases[] = {
        // Nothing answered yet: nothing times the stamps, the wait is the longest.
        {"nothing asked", {}, false, sweep_answer_order::longest_wait_ns},
        {"asked, not yet written", {ask(1, 0.3)}, true, sweep_answer_order::longest_wait_ns},
        {"written", {ask(1, 0.3), write()}, true, sweep_answer_order::longest_wait_ns},
        {"late", {ask(1, 0.3), write(), age(first_wait)}, false, sweep_answer_order::longest_wait_ns},
        {"answered at once", {ask(1, 0.3), write(), answer(1)}, false, sweep_answer_order::shortest_wait_ns},
        {"an answer held that could be the one in flight's frees it",
         {ask(1, 0.3), write(), age(first_wait), ask(1, 0.4), write(), answer(1, step::unknown)}, false,
         sweep_answer_order::longest_wait_ns},
        {"answered at once, then late", {ask(1, 0.3), write(), answer(1), ask(1, 0.4), write(), age(wait)}, false,
         sweep_answer_order::shortest_wait_ns},
        {"answered after 0.5 s", {ask(1, 0.3), write(), age(10), answer(1)}, false, 1500000000},
        {"answered late, after 25 s",
         {ask(1, 0.1), write(), answer(1), ask(1, 0.3), write(), age(500), answer(2)}, false,
         sweep_answer_order::longest_wait_ns},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script_result result;
        run_script(c.script, result);
        EXPECT_EQ(result.order.in_flight(), c.in_flight);
        EXPECT_EQ(result.order.wait_ns(), c.wait_ns);
    }
}

} // namespace
