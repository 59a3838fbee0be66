#pragma once

#include "model/measurement_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// Which query each "RALL?" answer belongs to. The instrument answers the
// queries in the order they were written, one answer each, but an answer
// may come seconds late or never. Every query keeps its run and the value it
// measures, in sending order, across the starts and ends of runs, so an
// answer goes to its own run at its own value however late it is.
//
// An answer belongs to one of the queries written and not yet answered; the
// queries before the one it answers will never be answered: they are lost
// points. What narrows the queries an answer can be:
// - the value it names: a query of an oscillator frequency takes only an
//   answer measured at that frequency;
// - the order: held answers take queries in their own order;
// - its time stamp, which the instrument sets when it reads the query. An
//   answer read before a query's write began cannot be that query's. When
//   the stamp was read is bounded from above by the answer that reached us
//   soonest after its stamp, and from below by the pair read soonest after
//   its write.
// - the read delay seen so far: a query the answer would have had to wait
//   for much longer than any answer lately did is taken as lost. That is an
//   assumption, so it places an answer only when the next answer agrees with
//   it; where the answers that follow contradict it (a burst of late reads),
//   it is not used.
// An answer goes to a query only when exactly one remains; until then it
// waits. Answers still in doubt when none has come for the bound are
// dropped, and the queries they could have answered first are counted lost:
// a point is never guessed.
//
// A query unanswered for the bound after it was written is counted lost,
// but stays in the order, "lost unless answered": an answer that comes
// later still goes to it. An unreadable answer takes its query's place as a
// lost point where that query is certain, and is dropped otherwise (its
// query then counts lost once a later one is answered). The answers to a
// forgotten run are dropped; its queries keep their places.
class sweep_answer_order
{
public:
    // An answer placed at its query.
    struct placed_answer {
        int run = 0;
        double value = 0.0;
        // The query's number: numbers rise in sending order.
        quint64 query = 0;
        sweep_measure_info_t point{};
    };
    struct outcome {
        QVector<placed_answer> answers;
        // Runs whose count of missing points changed.
        QSet<int> changed_runs;

        outcome &operator+=(const outcome &other);
    };

    explicit sweep_answer_order(int bound_ticks);

    // Ticks per second of the instrument's answer time stamps; 0: unknown,
    // and no answer is placed by its time.
    void set_stamp_clock(double ticks_per_s);
    // A query of `run` measuring `value`. named_by >= 0: the answer reports
    // the value as its osc_freq[named_by], within `tolerance`. Returns its
    // number.
    quint64 ask(int run, double value, int named_by, double tolerance);
    // The write of the oldest query not yet written began at `at_ns` of a
    // monotonic clock: its bound starts.
    void written(qint64 at_ns);
    // The oldest query not yet written never will be: a lost point.
    outcome withdrawn();
    // An answer that reached the application at `arrived_ns`, on the clock
    // of the writes.
    outcome take(const sweep_measure_info_t &answer, qint64 arrived_ns);
    // One tick of the bound for every written query and held answer.
    outcome age();
    // The run is gone: its answers go nowhere.
    void forget(int run);
    // The instrument is no longer the one asked: nothing outstanding will
    // be answered.
    outcome give_up_all();

    // Whether `run` may send a query now: no other run has a live query.
    bool may_ask(int run) const;
    // Queries still awaiting an answer, the expired ones included.
    int outstanding() const { return int(queries.size()); }
    // Those of `run` not yet expired.
    int live(int run) const;
    int asked(int run) const;
    // Points of `run` lost so far, for good or until a late answer comes.
    int missing(int run) const;

private:
    struct query {
        quint64 number = 0;
        int run = 0;
        double value = 0.0;
        int named_by = -1;
        double tolerance = 0.0;
        bool written = false;
        qint64 written_ns = 0;
        int age_ticks = 0;
        bool expired = false;
    };
    struct held_answer {
        sweep_measure_info_t point{};
        qint64 arrived_ns = 0;
    };
    struct run_count {
        int asked = 0;
        int missing = 0;
    };
    // A stamp whose time on our clock lies within [earliest_ns, latest_ns].
    struct stamp_pin {
        quint32 stamp = 0;
        qint64 earliest_ns = 0;
        qint64 latest_ns = 0;
    };
    // Where each held answer can go, in order: the first and last place
    // left to it by the answers before and after it.
    struct span {
        std::size_t first = 0;
        std::size_t last = 0;
    };
    struct spans {
        std::vector<span> of_held;
        // Whether every held answer found a place after the ones before.
        bool all_fit = true;
    };

    void place(outcome &out);
    void drop_in_doubt(outcome &out);
    spans spans_with_a_placed_front();
    spans find_spans(bool by_delay) const;
    bool may_answer(const held_answer &answer, const query &q, bool by_delay) const;
    qint64 read_no_later(const held_answer &answer) const;
    std::optional<qint64> read_no_earlier(const held_answer &answer) const;
    std::optional<qint64> stamp_gap_ns(const held_answer &answer, const std::optional<stamp_pin> &pin) const;
    qint64 delay_limit_ns() const;
    void check_clock(const held_answer &answer);
    void learn_arrival(const held_answer &answer);
    void learn_read(const held_answer &answer, const query &q);
    void drop_front(const QString &why);
    void assign(std::size_t index, const held_answer &answer, outcome &out);
    void lose(const query &q, const QString &why, outcome &out);
    void count_missing(int run, int change, outcome &out);
    bool fits(const sweep_measure_info_t &answer, const query &q) const;
    static QString describe(const query &q);

    const int bound_ticks;
    double stamp_clock = 0.0;
    // The answer that reached us soonest after its stamp, and the one read
    // soonest after its query's write began.
    std::optional<stamp_pin> soonest_arrival;
    std::optional<stamp_pin> soonest_read;
    // How long the latest placed answers waited to be read, beyond the
    // soonest read, newest last.
    std::deque<qint64> read_delays_ns;
    // Ticks since the last answer came.
    int quiet_ticks = 0;
    quint64 next_number = 1;
    std::deque<query> queries;
    std::deque<held_answer> held;
    QHash<int, run_count> counts;
    QSet<int> forgotten;
};
