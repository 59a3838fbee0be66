#pragma once

#include "model/device_state_store.h"
#include "model/measurement_records.h"

#include <QPair>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

// The stepping of one sweep: the swept value goes from the start value
// towards the stop value, one "RALL?" query per step time, and every answer
// is paired with the value it was measured at. A start takes the set-up
// (swept parameter, start, stop, step and step time) from the sweeper group
// of the parameter store and the run keeps it to its end, whatever the store
// says meanwhile; a loop pass restarts with it. No value outside the swept
// parameter's range is commanded.
//
// Pairing: each query remembers the value it measures. A (re)start waits 50
// ticks before its first query; answers arriving meanwhile belong to
// queries of the run before and are dropped, and so are late ones still
// counted outstanding after the wait. Answers come in the order of the
// queries, but one may never come. A frequency sweep's answer carries the
// oscillator frequency it was measured at and pairs with the query of that
// value (the queries before it lost their answers). A level sweep's answer
// carries nothing of the kind, so one query at a time is in flight: the next
// step waits for the answer, and when none comes in time the rest of the
// pass is left uncharted rather than paired with the wrong levels.
//
// Linear point i is start + i * step, computed afresh so that rounding never
// adds up; percent steps go from the point before. Either way the last point
// is cut to stop, so the stop value is always measured (a point within a
// part in 1e9 of the step of stop is stop itself, never a second value
// beside it). No commanded value lies beyond the stop value, and a loop pass
// restarts at the end instead of stepping past it.
class sweep_engine
{
public:
    enum class state { idle, stepping, draining, finishing };
    enum class outcome { none, finished, restart };

    static constexpr int settle_ticks_per_start = 50;
    // Ticks a loop pass waits at its end for the answer of its last query,
    // and a level step for the answer of the step before.
    static constexpr int drain_ticks = 20;
    static constexpr double minimum_step_time_s = 0.1;

    using bounds = std::pair<double, double>;
    // set_command: the text that sets swept parameter p to a value, ";" ended.
    // range: the lowest and highest value of swept parameter p; none: unbounded.
    sweep_engine(double tick_period_s, std::function<QString(int p, double value)> set_command,
                 std::function<bounds(int p)> range = {});

    // Mode 1 single, 2 loop (0 does nothing). Returns the start value's
    // command. A loop whose start is not below its stop runs once, as a
    // single sweep, and reports its set-up as invalid.
    QString start(int mode);
    // The next loop pass, with the set-up of the run before.
    QString restart();
    // Run mode 0: the engine stands still until the next start; answers to
    // queries already sent are still paired.
    void stop();

    struct tick_result {
        QStringList commands;
        outcome what = outcome::none;
    };
    // One 50 ms tick of a docked window.
    tick_result tick();

    // Received answers with the values they were measured at, in order;
    // answers of earlier runs are left out.
    QVector<QPair<double, sweep_measure_info_t>> pair_answers(const QVector<sweep_measure_info_t> &points);

    state current_state() const { return engine_state; }
    // Run mode of the store: 0 stopped, 1 single, 2 loop.
    int run_mode() const;
    // The swept parameter of the store, and one of its values.
    int swept_parameter() const;
    // The parameter of the run started last.
    int run_parameter() const { return run.p; }
    // The time one step takes for a stored step time: at least the minimum,
    // on whole ticks.
    double step_time_in_use(double stored_s) const;
    double sweeper_value(int code, int p) const;
    double current_value() const { return value; }
    int outstanding_queries() const { return int(queried_values.size()); }
    // True once a loop with start at or above stop was turned into one pass.
    bool last_start_was_invalid() const { return invalid_setup; }

    static QString query_text();
    // The gap between two point indexes, from their low 32 bits taken as
    // signed numbers, as the instrument's point counter wraps there.
    static qint64 point_gap(quint64 previous, quint64 last);

private:
    // What a start takes from the store and the run keeps.
    struct run_setup {
        int p = 0;
        int step_type = 0;
        double start = 0.0;
        double stop = 0.0;
        double step = 0.0;
        double percent = 0.0;
        double step_time = 0.0;
    };

    run_setup stored_setup() const;
    QString begin_pass();
    double step_from(double at) const;
    bool step_time_elapsed();
    bool waits_for_answer();
    void give_up_pass();
    bool end_reached() const;
    QString advance();
    QString query();
    double bounded(int p, double v) const;
    bool answers_name_their_value() const { return run.p < 2; }
    int answered_query(const sweep_measure_info_t &point) const;

    const double tick_period;
    const std::function<QString(int, double)> set_command;
    const std::function<bounds(int)> range;
    device_state_store store;
    run_setup run;
    // The number of the point commanded last, 0 at the start value.
    int point_number = 0;
    state engine_state = state::finishing;
    double value = 0.0;
    int settle_ticks = 0;
    int step_tick_count = 0;
    int drain_count = 0;
    bool invalid_setup = false;
    // Values of the queries sent in this run and not yet answered, oldest first.
    QQueue<double> queried_values;
    // Ticks since the last query went out.
    int query_age = 0;
    // An answer of this pass was lost where answers do not name their value:
    // the pass's later answers are dropped.
    bool pass_given_up = false;
    // Answers still to come for queries of earlier runs.
    int stale_answers = 0;
};
