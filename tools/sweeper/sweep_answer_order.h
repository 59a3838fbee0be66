#pragma once

#include "model/measurement_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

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
// points. A query that names its value (an oscillator frequency, which the
// answer reports) takes only an answer measured at that value. Where more
// than one query could be the answer's, the answer's time stamp decides: the
// instrument stamps it when it reads the query, so answers keep the spacing
// of the writes of their queries however late they arrive. The offset
// between the instrument's stamps and the host's write times is learnt from
// an answer that can only be one query's (it is the only one written and
// unanswered), or from several answers held together whose spacings fit
// only one run of queries. Until an answer's query is certain, the answer
// waits; an answer that stays in doubt for the bound is dropped and its
// query stays lost, never guessed.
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
    // The oldest query not yet written went out on the link at `at_ns` of a
    // monotonic clock: its bound starts.
    void written(qint64 at_ns);
    // The oldest query not yet written never will be: a lost point.
    outcome withdrawn();
    outcome take(const sweep_measure_info_t &answer);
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
        int age_ticks = 0;
    };
    struct run_count {
        int asked = 0;
        int missing = 0;
    };

    void place(outcome &out);
    std::vector<std::size_t> candidates(const sweep_measure_info_t &answer, std::size_t from) const;
    std::optional<std::size_t> by_time(const sweep_measure_info_t &answer, const std::vector<std::size_t> &among,
                                       quint32 offset) const;
    std::optional<quint32> offset_from_held() const;
    quint32 offset_of(const sweep_measure_info_t &answer, const query &q) const;
    void drop_front(const QString &why);
    void assign(std::size_t index, const sweep_measure_info_t &point, outcome &out);
    void lose(const query &q, const QString &why, outcome &out);
    void count_missing(int run, int change, outcome &out);
    bool fits(const sweep_measure_info_t &answer, const query &q) const;
    static QString describe(const query &q);

    const int bound_ticks;
    double stamp_clock = 0.0;
    // Instrument stamp minus host write time, in stamp ticks modulo 2^32.
    std::optional<quint32> offset;
    quint64 next_number = 1;
    std::deque<query> queries;
    std::deque<held_answer> held;
    QHash<int, run_count> counts;
    QSet<int> forgotten;
};
