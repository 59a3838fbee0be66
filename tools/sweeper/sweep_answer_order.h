#pragma once

#include "model/measurement_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <deque>

// Which query each "RALL?" answer belongs to. The instrument answers the
// queries in the order they were written, one answer each, but an answer
// may come seconds late or never. Every query keeps its run and the value it
// measures, in sending order, across the starts and ends of runs, so an
// answer goes to its own run at its own value however late it is.
//
// An answer belongs to the oldest query it can belong to, and the queries
// before that one will never be answered: they are lost points. A query
// that names its value (an oscillator frequency, which the answer reports)
// takes only an answer measured at that value. A query unanswered for the
// bound after it was written is counted lost, but stays in the order, "lost
// unless answered": an answer that comes later still goes to it. Such an
// expired query ahead of a live one of another run or value makes the next
// answer ambiguous; it waits until a second answer comes (the first was the
// expired query's, late) or the live query's own bound passes (the expired
// one is lost for good and the answer is the live query's). A caller keeps
// one query in flight while an expired one is ahead (may_ask), so a second
// answer can only be the live query's.
//
// An unreadable answer takes its query's place as a lost point. The answers
// to a forgotten run are dropped; its queries keep their places.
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

    // A query of `run` measuring `value`. named_by >= 0: the answer reports
    // the value as its osc_freq[named_by], within `tolerance`. Returns its
    // number.
    quint64 ask(int run, double value, int named_by, double tolerance);
    // The oldest query not yet written went out on the link: its bound
    // starts.
    void written();
    // The oldest query not yet written never will be: a lost point.
    outcome withdrawn();
    outcome take(const sweep_measure_info_t &answer);
    // One tick of the bound for every written query.
    outcome age();
    // The run is gone: its answers go nowhere.
    void forget(int run);
    // The instrument is no longer the one asked: nothing outstanding will
    // be answered.
    outcome give_up_all();

    // Whether `run` may send a query now: no other run has a live query,
    // and `run` itself has none in flight unless its answers name their
    // values and no expired query is ahead.
    bool may_ask(int run, bool answers_name_value) const;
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
        int age_ticks = 0;
        bool expired = false;
    };
    struct held_answer {
        sweep_measure_info_t point{};
        // The live query the answer may belong to instead of an expired one
        // ahead of it; 0: none.
        quint64 rival = 0;
    };
    struct run_count {
        int asked = 0;
        int missing = 0;
    };

    void place(outcome &out);
    void assign(std::size_t index, outcome &out);
    void lose(const query &q, const QString &why, outcome &out);
    void count_missing(int run, int change, outcome &out);
    bool fits(const sweep_measure_info_t &answer, const query &q) const;
    static bool same_point(const query &a, const query &b);
    static QString describe(const query &q);

    const int bound_ticks;
    quint64 next_number = 1;
    std::deque<query> queries;
    std::deque<held_answer> held;
    QHash<int, run_count> counts;
    QSet<int> forgotten;
};
