#pragma once

#include "tools/sweeper/sweep_answer_order.h"

#include "model/device_state_store.h"
#include "model/measurement_records.h"

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The stepping of one sweep: the swept value goes from the start value
// towards the stop value, one "RALL?" query per step time, and every answer
// is paired with the value it was measured at. A start takes the set-up
// (swept parameter, start, stop, step and step time) from the sweeper group
// of the parameter store and the run keeps it to its end, whatever the store
// says meanwhile; a loop pass restarts with it. No value outside the swept
// parameter's range is commanded.
//
// Timing counts from the link: the settle after a (re)start waits until
// everything the engine sent has been written to the link
// (commands_written), and each step lasts at least its step time, on a
// monotonic clock, from the write of its set command, so a line held back on
// a busy link never shortens the time a value stands before it is measured.
// The engine knows its own texts by the ids it gives them, which the link
// hands back.
//
// One query in flight (sweep_answer_order): the next value is set once the
// answer to the query before is in or its wait is over, so an answer in
// time has one query it can be, and a lost one is a query without one. A
// late answer goes to its own run at its own value by the time the
// instrument stamped it, or nowhere: never a guess. A run's first query
// waits for the answer in flight of the run before.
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
    enum class state { idle, stepping, finishing };
    enum class outcome { none, finished, restart };

    static constexpr int settle_ticks_per_start = 50;
    static constexpr double minimum_step_time_s = 0.1;

    using bounds = std::pair<double, double>;
    // Nanoseconds of a monotonic clock.
    using clock = std::function<qint64()>;
    // A text to send and the id the link gives back with it (0: none).
    struct command {
        QString text;
        quint64 id = 0;
    };
    // A query sent: its run, the value it measures and its number.
    struct asked_query {
        int run = 0;
        double value = 0.0;
        quint64 number = 0;
    };

    // set_command: the text that sets swept parameter p to a value, ";" ended.
    // range: the lowest and highest value of swept parameter p; none: unbounded.
    // now: the clock the steps are timed on; none: the steady clock.
    sweep_engine(double tick_period_s, std::function<QString(int p, double value)> set_command,
                 std::function<bounds(int p)> range = {}, clock now = {});

    // Mode 1 single, 2 loop (0 does nothing). Returns the start value's
    // command. A loop whose start is not below its stop runs once, as a
    // single sweep, and reports its set-up as invalid.
    command start(int mode);
    // The next loop pass, with the set-up of the run before.
    command restart();
    // Run mode 0: the engine stands still until the next start; answers to
    // queries already sent still go to their run.
    void stop();

    struct tick_result {
        QVector<command> commands;
        // The query among the commands, if any.
        QVector<asked_query> asked;
        outcome what = outcome::none;
    };
    // One 50 ms tick of a docked window.
    tick_result tick();
    // Answers came or the step time is over: where the one in flight is in,
    // the next value goes out now, and where the value has stood its step
    // time, its query; neither waits for the next tick.
    tick_result step_when_ready();
    // Nanoseconds until the standing value has stood its step time and its
    // query may go out; -1 while the query waits on something else (the
    // settle, a write, the answer in flight) or has gone out.
    qint64 ns_until_query() const;
    // Ids of the texts the link has just written, in order (every window's);
    // the write began `began_ago_ns` before now. A query counts from the
    // start of its write (its answer cannot be read sooner), a step from now
    // (its value cannot stand longer than that). The ids are of one line;
    // line: where it stands on its connection (command_ledger).
    void commands_written(const QVector<quint64> &ids, qint64 began_ago_ns = 0,
                          std::optional<sweep_answer_order::query_line> line = std::nullopt);
    struct drop_result {
        sweep_answer_order::outcome lost;
        // A value of the run going on was never set: the run has stopped.
        bool run_stopped = false;
    };
    // Ids of the texts the link will never write (every window's).
    drop_result commands_dropped(const QVector<quint64> &ids);

    // Answers received now, each placed at its own run and value;
    // taken[i]: the lines the instrument had taken before points[i], where
    // known.
    sweep_answer_order::outcome take_answers(
        const QVector<sweep_measure_info_t> &points,
        const std::vector<std::optional<sweep_answer_order::lines_taken>> &taken = {});
    // The answers' waits and bounds; runs on every tick, docked or not.
    sweep_answer_order::outcome age_queries();
    // Nanoseconds until the wait of a query in flight is over; -1 for none.
    qint64 ns_until_late() const { return order.ns_until_late(now()); }
    // Ticks per second of the instrument's time stamps.
    void set_stamp_clock(double ticks_per_s) { order.set_stamp_clock(ticks_per_s); }
    void follow_answer_lines(sweep_answer_order::answer_lines lines) { order.follow_answer_lines(std::move(lines)); }
    // A run removed: answers to its queries go nowhere.
    void forget_run(int run) { order.forget(run); }
    // Another instrument (or the same anew) is connected: what was asked of
    // the one before is lost, and nothing sent to it waits to be written.
    sweep_answer_order::outcome instrument_changed();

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
    // The number of the run started last, given with its answers.
    int run_number() const { return run_id; }
    const sweep_answer_order &answers() const { return order; }
    // Queries still awaiting an answer, the ones counted lost included.
    int outstanding_queries() const { return order.outstanding(); }
    // True once a loop with start at or above stop was turned into one pass.
    bool last_start_was_invalid() const { return invalid_setup; }

    static QString query_text();
    static qint64 steady_now_ns();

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
    command begin_pass();
    command sent(const QString &text);
    double step_from(double at) const;
    bool step_time_elapsed() const;
    bool free_to_step() const;
    qint64 step_time_ns() const;
    bool end_reached() const;
    command advance();
    command query(tick_result &result);
    void step_on(tick_result &result);
    double bounded(int p, double v) const;
    bool answers_name_their_value() const { return run.p < 2; }

    const double tick_period;
    const std::function<QString(int, double)> set_command;
    const std::function<bounds(int)> range;
    const clock now;
    device_state_store store;
    run_setup run;
    // Every pass is a run of its own.
    int run_id = 0;
    // The number of the point commanded last, 0 at the start value.
    int point_number = 0;
    state engine_state = state::finishing;
    double value = 0.0;
    int settle_ticks = 0;
    // When the set command of the value standing was written.
    qint64 value_written_ns = 0;
    // The query at the value standing has gone out.
    bool asked_at_value = false;
    bool invalid_setup = false;
    sweep_answer_order order;
    // What the engine sent and the link has not written yet, oldest first,
    // with the run that sent it.
    struct sent_text {
        quint64 id = 0;
        int run = 0;
        bool is_query = false;
    };
    QQueue<sent_text> unwritten;
    quint64 next_id = 1;
};
