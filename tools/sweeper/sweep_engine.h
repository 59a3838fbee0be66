#pragma once

#include "model/device_state_store.h"
#include "model/measurement_records.h"

#include <QPair>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The stepping of one sweep: the swept value goes from the start value
// towards the stop value, one "RALL?" query per step time, and every answer
// is paired with the value it was measured at. The set-up is read from the
// sweeper group of the parameter store at every step, so an edit made
// during a run takes effect at the next step.
//
// Pairing: each query remembers the value it measures. A (re)start waits 50
// ticks before its first query; answers arriving meanwhile belong to
// queries of the run before and are dropped, and so are late ones still
// counted outstanding after the wait, so a restart or a lost answer never
// shifts a run's points. No commanded value lies beyond the stop value:
// steps are cut at stop, and a loop pass restarts at the end instead of
// stepping past it.
class sweep_engine
{
public:
    enum class state { idle, stepping, draining, finishing };
    enum class outcome { none, finished, restart };

    static constexpr int settle_ticks_per_start = 50;
    // Ticks a loop pass waits at its end for the answer of its last query.
    static constexpr int drain_ticks = 20;

    // set_command: the text that sets swept parameter p to a value, ";" ended.
    sweep_engine(double tick_period_s, std::function<QString(int p, double value)> set_command);

    // Mode 1 single, 2 loop (0 does nothing). Returns the start value's
    // command. A loop whose start is not below its stop runs once, as a
    // single sweep, and reports its set-up as invalid.
    QString start(int mode);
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
    bool step_time_elapsed();
    bool end_reached() const;
    QString advance();
    QString query();

    const double tick_period;
    const std::function<QString(int, double)> set_command;
    device_state_store store;
    state engine_state = state::finishing;
    double value = 0.0;
    int settle_ticks = 0;
    int step_tick_count = 0;
    int drain_count = 0;
    bool invalid_setup = false;
    // Values of the queries sent in this run and not yet answered, oldest first.
    QQueue<double> queried_values;
    // Answers still to come for queries of earlier runs.
    int stale_answers = 0;
};
