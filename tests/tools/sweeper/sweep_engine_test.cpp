// The sweep engine against a fake instrument: the commands it sends tick by
// tick, and the values it pairs the answers with.

#include "tools/sweeper/sweep_engine.h"
#include "tools/sweeper/sweep_ui_manager.h"

#include "tests/common/edited_instrument.h"
#include "tests/tools/sweeper/sweep_test_instrument.h"
#include "tests/tools/sweeper/sweep_test_models.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

namespace {

constexpr double tick_s = 0.05;
constexpr int loop_mode = 2;
constexpr int single_mode = 1;

QStringList texts_of(const QVector<sweep_engine::command> &commands)
{
    QStringList texts;
    for (const sweep_engine::command &command : commands)
        texts << command.text;
    return texts;
}

struct sweep_log {
    // Per tick, the commands it sent (the start's command at tick -1 is first).
    QVector<QStringList> ticks;
    QVector<QPair<double, sweep_measure_info_t>> pairs;
    QVector<int> pair_runs; // run of each pair: 1 for the run driven first
    int runs = 0;
    bool finished = false;
    int first_run = 0;

    void collect(const sweep_answer_order::outcome &placed)
    {
        for (const sweep_answer_order::placed_answer &answer : placed.answers) {
            pairs << qMakePair(answer.value, answer.point);
            pair_runs << answer.run - first_run + 1;
        }
    }

    QStringList commands() const
    {
        QStringList all;
        for (const QStringList &t : ticks)
            all += t;
        return all;
    }
    // The values of the set commands, in order.
    QVector<double> set_values() const
    {
        static const QRegularExpression set(QStringLiteral("^(?:FREQ|SLVL)(?:[12],)?([^;]+);$"));
        QVector<double> values;
        for (const QString &c : commands()) {
            const QRegularExpressionMatch m = set.match(c);
            if (m.hasMatch())
                values.append(m.captured(1).toDouble());
        }
        return values;
    }
};

class sweep_engine_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(da2011.parsed_ok);
        ASSERT_TRUE(model.update_description());
        sweep_ui_manager::write_store_defaults();
        engine.set_stamp_clock(model.description().dds_clock);
    }

    // Another instrument: what the engine asked of the one before is lost.
    void new_instrument()
    {
        instrument = sweep_test_instrument();
        engine.instrument_changed();
    }

    // A command reaches the instrument as it is written to the link.
    void send(const sweep_engine::command &command)
    {
        if (command.text.isEmpty())
            return;
        instrument.receive(command.text);
        engine.commands_written({command.id}, 0, instrument.last_line());
    }

    sweep_answer_order::outcome take_due_answers()
    {
        const QVector<sweep_measure_info_t> due = instrument.tick();
        std::vector<std::optional<sweep_answer_order::lines_taken>> taken;
        for (const quint64 through : instrument.due_lines_taken)
            taken.push_back(sweep_answer_order::lines_taken{through, true});
        return engine.take_answers(due, taken);
    }

    // One tick of the window: 50 ms pass, the answers come in, the bound
    // ages, the engine steps and its commands go out.
    sweep_engine::tick_result window_tick(sweep_log &log)
    {
        clock_ns += tick_ns;
        log.collect(take_due_answers());
        log.collect(engine.age_queries());
        const sweep_engine::tick_result result = engine.tick();
        for (const sweep_engine::command &command : result.commands)
            send(command);
        return result;
    }

    // Starts in `mode` and ticks until `until` holds or max_ticks passed; a
    // restart starts the next pass as the window does.
    sweep_log drive(int mode, int max_ticks, const std::function<bool(const sweep_log &)> &until = {})
    {
        sweep_log log;
        const sweep_engine::command start = engine.start(mode);
        send(start);
        log.first_run = engine.run_number();
        log.ticks << QStringList{start.text};
        log.runs = 1;
        for (int t = 0; t < max_ticks; ++t) {
            const sweep_engine::tick_result result = window_tick(log);
            QStringList tick = texts_of(result.commands);
            if (result.what == sweep_engine::outcome::finished)
                log.finished = true;
            if (result.what == sweep_engine::outcome::restart) {
                const sweep_engine::command restart = engine.restart();
                send(restart);
                tick << restart.text;
                ++log.runs;
            }
            log.ticks << tick;
            if (until && until(log))
                break;
        }
        return log;
    }

    void expect_paired_with_what_was_measured(const sweep_log &log, int p)
    {
        // Commands carry 15 significant digits.
        for (const auto &pair : log.pairs)
            EXPECT_NEAR(pair.first, sweep_test_instrument::measured(p, pair.second), 1e-12 * pair.first)
                << "answer to query " << pair.second.timestamp;
    }

    edited_instrument da2011{"da2011_capability.json"};
    sweep_ui_manager model;
    sweep_test_instrument instrument;
    static constexpr qint64 tick_ns = 50000000;
    qint64 clock_ns = 0;
    sweep_engine engine{tick_s, [this](int p, double value) { return model.make_set_command(p, value); }, {},
                        [this] { return clock_ns; }};
};

TEST_F(sweep_engine_test, single_run_sends_the_start_at_once_then_a_query_each_step_time_and_the_next_value_once_answered)
{
    const struct {
        const char *name;
        sweep_setup setup;
        int points;
        QVector<double> first_values;
        double last_value;
    } cases[] = {
        {"linear 100 Hz", {0, 100, 10000, 100, 10, 0, 0.1}, 100, {100, 200, 300}, 10000},
        // A percent step of 10 raises the value by 10 %; the 49th step is cut at stop.
        {"10 percent", {0, 100, 10000, 100, 10, 1, 0.1}, 50, {100, 110, 121}, 10000},
        {"oscillator 2, 0.25 s", {1, 1000, 2000, 250, 10, 0, 0.25}, 5, {1000, 1250, 1500}, 2000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setup.store();
        new_instrument();
        // Until the last answer, which arrives after the finish and still pairs.
        const int points = c.points;
        const sweep_log log = drive(single_mode, 2000, [points](const sweep_log &l) {
            return l.finished && l.pairs.size() == points;
        });
        ASSERT_TRUE(log.finished);
        const QString osc = QString::number(c.setup.p + 1);
        EXPECT_EQ(log.ticks[0], QStringList{QStringLiteral("FREQ%1,%2;").arg(osc).arg(c.setup.start)});
        // The settle: 50 ticks without a command, then the step time's ticks.
        const int step_ticks = int(std::ceil(c.setup.step_time / tick_s - 1e-9));
        for (int t = 1; t <= 50 + step_ticks - 1; ++t)
            EXPECT_TRUE(log.ticks[t].isEmpty()) << "tick " << t;
        // One query in flight: the next value goes out at the tick its
        // query's answer comes (one tick later), and stands its step time.
        int queries = 0;
        int last_set = 50;
        int last_query = 0;
        for (int t = 50 + step_ticks; t < log.ticks.size(); ++t) {
            if (log.ticks[t].isEmpty())
                continue;
            ASSERT_EQ(log.ticks[t].size(), 1) << "tick " << t;
            if (log.ticks[t][0] == "RALL?;") {
                ++queries;
                EXPECT_EQ(t - last_set, step_ticks) << "tick " << t;
                last_query = t;
            } else {
                EXPECT_TRUE(log.ticks[t][0].startsWith("FREQ")) << "tick " << t;
                EXPECT_EQ(t - last_query, 1) << "tick " << t;
                last_set = t;
            }
        }
        EXPECT_EQ(queries, c.points);
        const QVector<double> values = log.set_values();
        ASSERT_EQ(values.size(), c.points);
        for (int i = 0; i < c.first_values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.first_values[i]);
        EXPECT_DOUBLE_EQ(values.last(), c.last_value);
        EXPECT_EQ(std::count_if(values.begin(), values.end(), [&](double v) { return v > c.setup.stop; }), 0);
        EXPECT_EQ(engine.outstanding_queries(), 0);
        expect_paired_with_what_was_measured(log, c.setup.p);
    }
}

TEST_F(sweep_engine_test, every_answer_pairs_with_the_value_it_was_measured_at)
{
    sweep_setup{0, 100, 3000, 100, 10, 0, 0.1}.store();
    for (int latency : {1, 2, 5}) {
        SCOPED_TRACE(latency);
        new_instrument();
        instrument.latency_ticks = latency;
        const sweep_log log = drive(single_mode, 2000, [](const sweep_log &l) { return l.pairs.size() == 30; });
        ASSERT_EQ(log.pairs.size(), 30);
        expect_paired_with_what_was_measured(log, 0);
        EXPECT_DOUBLE_EQ(log.pairs.first().first, 100);
        EXPECT_DOUBLE_EQ(log.pairs.last().first, 3000);
    }
}

// Linear point i is start + i * step, computed afresh (summed steps would
// fall short of 0.9 V by rounding and set it twice), and the last point is
// cut to stop, as a percent step is: the stop typed is always measured. A
// point within a part in 1e9 of a step of stop is stop itself.
TEST_F(sweep_engine_test, a_run_ends_at_its_stop_value_and_commands_nothing_above_it)
{
    const struct {
        const char *name;
        sweep_setup setup;
        QVector<double> values;
    } cases[] = {
        {"100 Hz to 900 Hz by 300 Hz", {0, 100, 900, 300, 10, 0, 0.1}, {100, 400, 700, 900}},
        {"100 Hz to 1000 Hz by 300 Hz, stop on a step", {0, 100, 1000, 300, 10, 0, 0.1}, {100, 400, 700, 1000}},
        {"stop a hair above a step", {0, 100, 1000.0000001, 300, 10, 0, 0.1}, {100, 400, 700, 1000.0000001}},
        {"stop a hair below a step", {0, 100, 999.9999999, 300, 10, 0, 0.1}, {100, 400, 700, 999.9999999}},
        {"stop beyond a hair above a step", {0, 100, 1000.000001, 300, 10, 0, 0.1}, {100, 400, 700, 1000, 1000.000001}},
        {"0.1 V to 0.45 V by 0.1 V", {2, 0.1, 0.45, 0.1, 10, 0, 0.1}, {0.1, 0.2, 0.3, 0.4, 0.45}},
        {"0.1 V to 0.9 V by 0.1 V", {2, 0.1, 0.9, 0.1, 10, 0, 0.1}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
        {"0 V to 0.7 V by 0.1 V", {2, 0.0, 0.7, 0.1, 10, 0, 0.1}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
        {"step above the span", {2, 0.1, 0.9, 250, 10, 0, 0.1}, {0.1, 0.9}},
        {"50 percent", {2, 0.1, 0.5, 0.1, 50, 1, 0.1}, {0.1, 0.15, 0.225, 0.3375, 0.5}},
        {"start at stop", {2, 0.5, 0.5, 0.1, 10, 0, 0.1}, {0.5}},
        {"start above stop, downward step", {2, 0.9, 0.1, -0.1, 10, 0, 0.1}, {0.9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setup.store();
        new_instrument();
        const sweep_log log = drive(single_mode, 2000, [](const sweep_log &l) { return l.finished; });
        ASSERT_TRUE(log.finished);
        const QVector<double> values = log.set_values();
        ASSERT_EQ(values.size(), c.values.size());
        for (int i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-12 * std::max(1.0, c.values[i])) << i;
        // Rising, each value once, none after the start above stop.
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end(), std::greater_equal<double>()), values.end());
        EXPECT_TRUE(std::all_of(values.begin() + 1, values.end(), [&](double v) { return v <= c.setup.stop; }));
        EXPECT_EQ(instrument.received.count(QStringLiteral("RALL?;")), c.values.size());
        EXPECT_TRUE(log.commands().first().startsWith(c.setup.p < 2 ? "FREQ" : "SLVL"));
    }
}

// A zero step, or one that moves away from stop, never ends the run.
TEST_F(sweep_engine_test, a_step_that_never_reaches_stop_runs_until_stop_is_pressed)
{
    const struct {
        const char *name;
        sweep_setup setup;
        QVector<double> first_values;
    } cases[] = {
        {"zero step", {0, 100, 900, 0, 10, 0, 0.1}, {100, 100, 100, 100}},
        {"downward step", {0, 500, 900, -100, 10, 0, 0.1}, {500, 400, 300, 200}},
        {"percent step from 0", {2, 0, 0.5, 0.1, 10, 1, 0.1}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setup.store();
        new_instrument();
        const sweep_log log = drive(single_mode, 400);
        EXPECT_FALSE(log.finished);
        const QVector<double> values = log.set_values();
        ASSERT_GE(values.size(), c.first_values.size());
        EXPECT_EQ(values.mid(0, c.first_values.size()), c.first_values);
        engine.stop();
    }
}

TEST_F(sweep_engine_test, loop_restarts_at_the_end_and_answers_in_flight_stay_in_their_pass)
{
    sweep_setup{0, 100, 500, 100, 10, 0, 0.1}.store();
    const struct {
        const char *name;
        int latency;
        QSet<int> lost;
        // Points of passes 1 and 2.
        int first_pass;
        int second_pass;
    } cases[] = {
        {"answers one tick late", 1, {}, 5, 5},
        // An answer slower than the step time is still in flight at the end:
        // the pass waits for it.
        {"answers three ticks late", 3, {}, 5, 5},
        // The last answer of pass 1 never comes: the pass waits a bounded
        // time, and pass 2 pairs as if nothing happened.
        {"last answer of pass 1 lost", 1, {4}, 4, 5},
        {"an answer in the middle lost", 1, {2}, 4, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        new_instrument();
        instrument.latency_ticks = c.latency;
        instrument.lost_answers = c.lost;
        const sweep_log log = drive(loop_mode, 2000, [](const sweep_log &l) { return l.runs == 3; });
        ASSERT_EQ(log.runs, 3);
        EXPECT_FALSE(log.finished);
        EXPECT_EQ(log.pair_runs.count(1), c.first_pass);
        EXPECT_EQ(log.pair_runs.count(2), c.second_pass);
        if (c.lost.isEmpty())
            expect_paired_with_what_was_measured(log, 0);
        // After a loss, only the answers of the pass that lost one may slip.
        for (int i = 0; i < log.pairs.size(); ++i) {
            if (log.pair_runs[i] == 2) {
                EXPECT_NEAR(log.pairs[i].first, log.pairs[i].second.osc_freq[0], 1e-9) << i;
            }
        }
        // A pass never steps past the end: after 500 Hz comes 100 Hz.
        const QVector<double> values = log.set_values();
        EXPECT_EQ(values.mid(0, 11), (QVector<double>{100, 200, 300, 400, 500, 100, 200, 300, 400, 500, 100}));
    }
}

// A run keeps the set-up of its start: a settings page loaded meanwhile (the
// store changed under it) moves neither its range, its step, its step time
// nor its parameter; neither does it move the next loop pass.
TEST_F(sweep_engine_test, a_run_keeps_the_set_up_it_was_started_with)
{
    for (int mode : {single_mode, loop_mode}) {
        SCOPED_TRACE(mode);
        sweep_setup started{2, 0.1, 0.5, 0.1, 10, 0, 0.1};
        started.store();
        new_instrument();
        drive(mode, 2000, [](const sweep_log &l) { return l.set_values().size() == 2; });
        sweep_setup{2, 0.3, 10, 250, 10, 0, 2}.store();
        sweep_setup{0, 100, 10000, 100, 10, 1, 0.1}.store();
        QVector<int> query_ticks;
        sweep_log log;
        for (int t = 0; t < 200 && instrument.received.count(QStringLiteral("SLVL0.1;")) < 2; ++t) {
            const sweep_engine::tick_result result = window_tick(log);
            if (texts_of(result.commands).contains(QStringLiteral("RALL?;")))
                query_ticks << t;
            if (result.what == sweep_engine::outcome::restart)
                send(engine.restart());
            if (result.what == sweep_engine::outcome::finished)
                break;
        }
        QStringList sets = instrument.received.filter(QRegularExpression(QStringLiteral("^(SLVL|FREQ)")));
        const QStringList expected{"SLVL0.1;", "SLVL0.2;", "SLVL0.3;", "SLVL0.4;", "SLVL0.5;"};
        EXPECT_EQ(sets.mid(0, 5), expected);
        if (mode == loop_mode) {
            EXPECT_EQ(sets.value(5), "SLVL0.1;");
        } else {
            EXPECT_EQ(sets.size(), 5);
        }
        // Still one query every third tick: the answer a tick after the
        // query, then the 0.1 s step time of the start.
        for (int i = 1; i < 3 && i < query_ticks.size(); ++i)
            EXPECT_EQ(query_ticks[i] - query_ticks[i - 1], 3) << i;
        EXPECT_EQ(engine.run_parameter(), 2);
        engine.stop();
    }
}

TEST_F(sweep_engine_test, stop_mid_run_sends_nothing_more_and_still_pairs_the_answers_in_flight)
{
    sweep_setup{0, 100, 10000, 100, 10, 0, 0.1}.store();
    instrument.latency_ticks = 3;
    sweep_log log = drive(single_mode, 2000, [](const sweep_log &l) { return l.set_values().size() == 10; });
    engine.stop();
    const int sent = log.commands().size();
    for (int t = 0; t < 100; ++t)
        EXPECT_TRUE(window_tick(log).commands.isEmpty());
    EXPECT_EQ(instrument.received.size(), sent);
    EXPECT_EQ(log.pairs.size(), 9);
    expect_paired_with_what_was_measured(log, 0);

    // Stopped during the settle, a run never queries.
    new_instrument();
    send(engine.start(single_mode));
    engine.stop();
    for (int t = 0; t < 200; ++t)
        EXPECT_TRUE(engine.tick().commands.isEmpty());
}

TEST_F(sweep_engine_test, a_loop_with_start_not_below_stop_runs_once_and_reports_the_set_up)
{
    for (double start : {10000.0, 20000.0}) {
        SCOPED_TRACE(start);
        sweep_setup{0, start, 10000, 100, 10, 0, 0.1}.store();
        new_instrument();
        const sweep_log log = drive(loop_mode, 300);
        EXPECT_TRUE(engine.last_start_was_invalid());
        EXPECT_TRUE(log.finished);
        EXPECT_EQ(log.runs, 1);
        EXPECT_EQ(instrument.received.count(QStringLiteral("RALL?;")), 1);
        int32_t mode = -1;
        device_state_store().get_sweeper_parameter(&mode, cfg_sweep_run_state, 0);
        EXPECT_EQ(mode, 0);
    }
}

TEST_F(sweep_engine_test, set_values_reach_the_instrument_with_full_precision)
{
    const struct {
        int p;
        double value;
        const char *command;
    } cases[] = {
        {0, 1000123, "FREQ1,1000123;"},
        {1, 12345.678, "FREQ2,12345.678;"},
        {2, 0.123456789, "SLVL0.123456789;"},
        {2, 1e-7, "SLVL1e-07;"},
    };
    for (const auto &c : cases) {
        sweep_setup setup;
        setup.p = c.p;
        setup.start = c.value;
        setup.stop = c.value * 2;
        setup.store();
        EXPECT_EQ(engine.start(single_mode).text, c.command);
    }
}

// Answers come in the order of the queries, but one may never come, or
// come unreadable. A frequency sweep's answer names the frequency it was
// measured at; a level sweep's names nothing, so its steps wait for each
// answer in turn, and a lost one holds the run up for the bound twice: once
// until it counts lost, once until the answer after it is surely not its
// late answer. Either way the run goes on to its end and counts what it
// lost.
TEST_F(sweep_engine_test, a_lost_or_late_answer_never_moves_the_answers_after_it)
{
    const struct {
        const char *name;
        int p;
        int latency;
        QSet<int> lost;
        QSet<int> unreadable;
        int points;
    } cases[] = {
        {"frequency, one answer lost", 0, 1, {3}, {}, 9},
        {"frequency, two lost, answers later than a step", 0, 5, {3, 4}, {}, 8},
        {"frequency, the last answer lost", 0, 1, {9}, {}, 9},
        {"frequency, one answer unreadable", 0, 1, {}, {3}, 9},
        {"level, answers later than a step", 2, 5, {}, {}, 10},
        {"level, one answer lost", 2, 1, {3}, {}, 9},
        {"level, two answers lost in a row", 2, 1, {3, 4}, {}, 8},
        {"level, one answer unreadable", 2, 1, {}, {3}, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sweep_setup setup{c.p, 100, 1000, 100, 10, 0, 0.1};
        if (c.p >= 2)
            setup = {c.p, 0.5, 5, 0.5, 10, 0, 0.1};
        setup.store();
        new_instrument();
        instrument.latency_ticks = c.latency;
        instrument.lost_answers = c.lost;
        instrument.unreadable_answers = c.unreadable;
        const sweep_log log = drive(single_mode, 3000);
        ASSERT_TRUE(log.finished);
        EXPECT_EQ(log.pairs.size(), c.points);
        expect_paired_with_what_was_measured(log, c.p);
        // Every value of the run was commanded and queried.
        EXPECT_EQ(instrument.received.count(QStringLiteral("RALL?;")), 10);
        EXPECT_EQ(engine.answers().asked(log.first_run), 10);
        EXPECT_EQ(engine.answers().missing(log.first_run), 10 - c.points);
    }
}

// Answers held back on a loaded link come seconds late, all at once. Each
// goes to its own query; held past its wait, a point counts missing until
// its answer comes, and then counts again. The run goes on meanwhile, one
// query each wait.
TEST_F(sweep_engine_test, late_answers_go_to_their_own_values)
{
    const struct {
        const char *name;
        sweep_setup setup;
        const char *stall_on;
        int stall_ticks;
        int points;
        int most_missing; // while the answers were held
        int latency = 1;
    } cases[] = {
        // A stall longer than a wait: the query held counts missing until
        // its answer comes; a longer one, the queries after it too.
        {"level, 1 s steps, 2.5 s", {2, 0.1, 0.9, 0.1, 10, 0, 1}, "SLVL0.3;", 50, 9, 1},
        {"level, 0.1 s steps, 1.5 s", {2, 0.1, 0.9, 0.1, 10, 0, 0.1}, "SLVL0.3;", 30, 9, 1},
        {"frequency, 0.1 s steps, 2.5 s", {0, 100, 3000, 100, 10, 0, 0.1}, "FREQ1,300;", 50, 30, 2},
        // Held 13 s: a query each wait of 1 s and its step passes its wait
        // before the answers come.
        {"level, held past the bound", {2, 0.1, 0.9, 0.1, 10, 0, 1}, "SLVL0.3;", 260, 9, 6},
        {"frequency, held past the bound", {0, 100, 3000, 100, 10, 0, 0.1}, "FREQ1,300;", 260, 30, 11},
        // Every answer but the first 12 s late: each query's wait ends
        // before its answer comes, and every answer still lands at its own
        // level by its stamp, timed by the first.
        {"level, every answer later than any wait", {2, 0.1, 0.5, 0.1, 10, 0, 0.1}, "", 0, 5, 4, 240},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setup.store();
        new_instrument();
        instrument.stall_on = QString::fromLatin1(c.stall_on);
        instrument.stall_ticks = c.stall_ticks;
        instrument.latency_ticks = c.latency;
        instrument.prompt_answers = {0};
        int most_missing = 0;
        const sweep_log log = drive(single_mode, 3000, [&](const sweep_log &l) {
            most_missing = std::max(most_missing, engine.answers().missing(l.first_run));
            return l.finished && engine.outstanding_queries() == 0;
        });
        ASSERT_TRUE(log.finished);
        EXPECT_EQ(log.pairs.size(), c.points);
        expect_paired_with_what_was_measured(log, c.setup.p);
        EXPECT_EQ(engine.answers().missing(log.first_run), 0);
        EXPECT_EQ(most_missing, c.most_missing);
        EXPECT_EQ(std::count(log.pair_runs.begin(), log.pair_runs.end(), 1), c.points);
    }
}

// The answer to a query of the run before, held past the new run's start,
// goes to that run at its value; the new run's first point is its own. The
// new run's first query waits until the earlier query is answered or counted
// lost.
TEST_F(sweep_engine_test, an_earlier_runs_answer_never_becomes_the_next_runs_point)
{
    const struct {
        const char *name;
        sweep_setup first;
        const char *stall_on;
        // The set command after the held query: it is out, the run is left.
        const char *left_after;
        bool stopped_first;
        QVector<double> first_values;
    } cases[] = {
        {"level run, 3 s steps, Single at once", {2, 0.1, 0.9, 0.1, 10, 0, 3}, "SLVL0.3;", "SLVL0.4;", false,
         {0.1, 0.2, 0.3}},
        {"frequency run held at 3 kHz and stopped", {0, 1000, 5000, 1000, 10, 0, 0.1}, "FREQ1,3000;",
         "FREQ1,4000;", true, {1000, 2000, 3000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.first.store();
        new_instrument();
        instrument.stall_on = QString::fromLatin1(c.stall_on);
        instrument.stall_ticks = 600;
        sweep_log log = drive(single_mode, 3000, [&](const sweep_log &) {
            return instrument.received.contains(QString::fromLatin1(c.left_after));
        });
        if (c.stopped_first)
            engine.stop();
        sweep_setup{2, 0.1, 0.9, 0.1, 10, 0, 0.1}.store();
        send(engine.start(single_mode));
        const int second_run = engine.run_number() - log.first_run + 1;
        const int queries = instrument.received.count(QStringLiteral("RALL?;"));
        for (int t = 0; t < 3000 && instrument.received.count(QStringLiteral("RALL?;")) == queries; ++t)
            window_tick(log);
        // The held answers come once the new run's first query is out.
        instrument.stall(0);
        for (int t = 0; t < 3000 && (engine.current_state() != sweep_engine::state::idle ||
                                     engine.outstanding_queries() > 0); ++t) {
            if (window_tick(log).what == sweep_engine::outcome::finished)
                log.finished = true;
        }
        ASSERT_TRUE(log.finished);
        QVector<double> first_run, second;
        for (int i = 0; i < log.pairs.size(); ++i) {
            const bool first = log.pair_runs[i] == 1;
            EXPECT_TRUE(first || log.pair_runs[i] == second_run) << i;
            (first ? first_run : second) << log.pairs[i].first;
            const double measured = sweep_test_instrument::measured(first ? c.first.p : 2, log.pairs[i].second);
            EXPECT_NEAR(log.pairs[i].first, measured, 1e-12 * measured) << i;
        }
        ASSERT_EQ(first_run.size(), c.first_values.size());
        for (int i = 0; i < first_run.size(); ++i)
            EXPECT_NEAR(first_run[i], c.first_values[i], 1e-12 * c.first_values[i]) << i;
        ASSERT_EQ(second.size(), 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(second[i], 0.1 * (i + 1), 1e-12) << i;
        EXPECT_EQ(engine.answers().missing(log.first_run), 0);
        EXPECT_EQ(engine.answers().missing(log.first_run + 1), 0);
    }
}

// A value stands for its step time from the moment its command is written
// to the link, however long the link holds it back: no query goes out
// before that, and none while the engine's last line waits for the link.
// The time is the clock's, not a count of ticks: a write between two ticks
// moves the query to the first tick a whole step time after it.
TEST_F(sweep_engine_test, a_step_counts_from_the_write_of_its_set_command)
{
    const struct {
        double step_time;
        // When in a tick period the link writes the engine's line.
        qint64 write_after_ns;
    } cases[] = {{0.1, 0}, {0.25, 0}, {0.1, 30000000}, {0.25, 49000000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step_time << " s, written " << c.write_after_ns << " ns into a tick");
        sweep_setup{0, 100, 400, 100, 10, 0, c.step_time}.store();
        new_instrument();
        // What the engine sends waits until the test writes it; a tick
        // comes every 50 ms.
        qint64 written_ns = 0;
        QVector<sweep_engine::command> held{engine.start(single_mode)};
        const auto tick_held = [&] {
            clock_ns += tick_ns;
            engine.age_queries();
            held += engine.tick().commands;
        };
        for (int t = 0; t < 200; ++t)
            tick_held();
        EXPECT_EQ(texts_of(held), QStringList{"FREQ1,100;"});
        for (int value = 200; value <= 400; value += 100) {
            SCOPED_TRACE(value);
            clock_ns += c.write_after_ns;
            written_ns = clock_ns;
            for (const sweep_engine::command &command : held)
                engine.commands_written({command.id});
            held.clear();
            clock_ns -= c.write_after_ns;
            int t = 0;
            while (t < 400 && held.isEmpty()) {
                tick_held();
                ++t;
            }
            // The start value's step follows the settle, of whole ticks.
            const qint64 settle_ns = value == 200 ? sweep_engine::settle_ticks_per_start * tick_ns : 0;
            EXPECT_GE(clock_ns - written_ns, settle_ns + qint64(c.step_time * 1e9) - (value == 200 ? tick_ns : 0));
            EXPECT_LT(clock_ns - written_ns, settle_ns + qint64(c.step_time * 1e9) + tick_ns);
            EXPECT_EQ(texts_of(held), QStringList{"RALL?;"});
            // Unanswered, the query holds the next value for its wait: the
            // longest, as no answer has come yet.
            engine.commands_written({held[0].id});
            held.clear();
            const qint64 asked_ns = clock_ns;
            while (t < 400 && held.isEmpty()) {
                tick_held();
                ++t;
            }
            EXPECT_EQ(clock_ns - asked_ns, sweep_answer_order::longest_wait_ns);
            EXPECT_EQ(texts_of(held), QStringList{QStringLiteral("FREQ1,%1;").arg(value)});
            // Nothing more while the engine's last line waits for the link.
            for (int u = 0; u < 100; ++u)
                tick_held();
            EXPECT_EQ(held.size(), 1);
        }
        engine.stop();
    }
}

// Between ticks, the engine says when the standing value will have stood
// its step time, and its query goes out exactly then: not a nanosecond
// sooner, and not at the next tick. While the query waits on anything else
// (the settle, the set command's write, the answer in flight) or has gone
// out, there is no time to wait for.
TEST_F(sweep_engine_test, a_query_is_due_when_its_step_time_is_over_between_ticks)
{
    const struct {
        double step_time;
        qint64 write_after_ns;
    } cases[] = {{0.1, 0}, {0.1, 30000000}, {0.25, 49000000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step_time << " s, written " << c.write_after_ns << " ns into a tick");
        sweep_setup{0, 100, 300, 100, 10, 0, c.step_time}.store();
        new_instrument();
        const qint64 step_ns = qint64(c.step_time * 1e9);
        const sweep_engine::command first = engine.start(single_mode);
        EXPECT_EQ(engine.ns_until_query(), -1);
        send(first);
        for (int t = 0; t < sweep_engine::settle_ticks_per_start; ++t) {
            EXPECT_EQ(engine.ns_until_query(), -1);
            clock_ns += tick_ns;
            ASSERT_TRUE(engine.tick().commands.isEmpty());
        }
        EXPECT_EQ(engine.ns_until_query(), step_ns);
        for (int value = 200; value <= 300; value += 100) {
            SCOPED_TRACE(value);
            clock_ns += step_ns - 1;
            EXPECT_EQ(engine.ns_until_query(), 1);
            EXPECT_TRUE(engine.step_when_ready().commands.isEmpty());
            clock_ns += 1;
            EXPECT_EQ(engine.ns_until_query(), 0);
            const sweep_engine::tick_result asked = engine.step_when_ready();
            ASSERT_EQ(texts_of(asked.commands), QStringList{"RALL?;"});
            EXPECT_EQ(engine.ns_until_query(), -1);
            send(asked.commands[0]);
            // The answer frees the next value, whose step counts from its write.
            clock_ns += tick_ns;
            engine.take_answers(instrument.tick());
            const sweep_engine::tick_result next = engine.step_when_ready();
            ASSERT_EQ(texts_of(next.commands), QStringList{QStringLiteral("FREQ1,%1;").arg(value)});
            EXPECT_EQ(engine.ns_until_query(), -1);
            clock_ns += c.write_after_ns;
            send(next.commands[0]);
            EXPECT_EQ(engine.ns_until_query(), step_ns);
        }
        engine.stop();
        EXPECT_EQ(engine.ns_until_query(), -1);
    }
}

// A busy window hears of a write late, even after the answer came; the
// write began earlier, and the instrument read the query at once. Each
// answer is its own query's.
TEST_F(sweep_engine_test, a_query_counts_from_the_start_of_its_write_however_late_it_is_told)
{
    sweep_setup{2, 0.1, 0.9, 0.1, 10, 0, 0.1}.store();
    new_instrument();
    constexpr int told_late_ticks = 3;
    struct written_line {
        qint64 at_ns;
        quint64 id;
    };
    std::deque<written_line> untold;
    const auto write = [&](const sweep_engine::command &command) {
        if (command.text.isEmpty())
            return;
        instrument.receive(command.text);
        untold.push_back({clock_ns, command.id});
    };
    sweep_log log;
    write(engine.start(single_mode));
    log.first_run = engine.run_number();
    for (int t = 0; t < 3000 && !(log.finished && engine.outstanding_queries() == 0); ++t) {
        clock_ns += tick_ns;
        while (!untold.empty() && untold.front().at_ns + told_late_ticks * tick_ns <= clock_ns) {
            engine.commands_written({untold.front().id}, clock_ns - untold.front().at_ns);
            untold.pop_front();
        }
        log.collect(engine.take_answers(instrument.tick()));
        log.collect(engine.age_queries());
        const sweep_engine::tick_result result = engine.tick();
        log.finished = log.finished || result.what == sweep_engine::outcome::finished;
        for (const sweep_engine::command &command : result.commands)
            write(command);
    }
    ASSERT_TRUE(log.finished);
    EXPECT_EQ(log.pairs.size(), 9);
    expect_paired_with_what_was_measured(log, 2);
    EXPECT_EQ(engine.answers().missing(log.first_run), 0);
}

// The link drops what it will never write (a reset takes the place of the
// queue, a disconnect clears it, a line is refused). A query dropped is a
// lost point; a value dropped was never set, so the run stops rather than
// chart its points at it. Nothing waits for the dropped texts: the next run
// goes as usual.
TEST_F(sweep_engine_test, texts_the_link_never_writes_lose_their_point_or_stop_the_run)
{
    for (bool value_dropped : {false, true}) {
        SCOPED_TRACE(value_dropped);
        sweep_setup{0, 100, 1000, 100, 10, 0, 0.1}.store();
        new_instrument();
        sweep_log log = drive(single_mode, 2000, [](const sweep_log &l) { return l.pairs.size() == 3; });
        // Ticks without the link writing anything, as a link that holds
        // them: the query at 400 Hz, or once it is answered, 500 Hz.
        QVector<sweep_engine::command> held;
        const auto hold_next = [&] {
            for (int t = 0; held.isEmpty() && t < 400; ++t) {
                clock_ns += tick_ns;
                log.collect(engine.take_answers(instrument.tick()));
                held = engine.tick().commands;
            }
            ASSERT_EQ(held.size(), 1);
        };
        ASSERT_NO_FATAL_FAILURE(hold_next());
        ASSERT_EQ(held[0].text, "RALL?;");
        if (value_dropped) {
            send(held[0]);
            held.clear();
            ASSERT_NO_FATAL_FAILURE(hold_next());
            ASSERT_EQ(held[0].text, "FREQ1,500;");
        }
        const sweep_engine::drop_result dropped = engine.commands_dropped({held[0].id});
        EXPECT_EQ(dropped.lost.changed_runs.contains(log.first_run), !value_dropped);
        EXPECT_EQ(dropped.run_stopped, value_dropped);
        for (int t = 0; t < 400; ++t) {
            if (window_tick(log).what == sweep_engine::outcome::finished)
                log.finished = true;
        }
        EXPECT_EQ(log.finished, !value_dropped);
        EXPECT_EQ(log.pairs.size(), value_dropped ? 4 : 9);
        EXPECT_EQ(engine.answers().missing(log.first_run), value_dropped ? 0 : 1);
        EXPECT_EQ(engine.outstanding_queries(), 0);
        expect_paired_with_what_was_measured(log, 0);

        const sweep_log next = drive(single_mode, 2000, [](const sweep_log &l) { return l.pairs.size() == 10; });
        EXPECT_EQ(next.pairs.size(), 10);
    }
}

// The channel part follows the rule the panels use: oscillator commands
// always name their oscillator, sine-output commands as the model table says.
// A parameter is offered only where the instrument has its oscillator or
// output and can address it.
TEST(sweep_ui_manager_commands, channels_follow_the_model_table)
{
    const auto three_oscillators = [](instrument_description &d) {
        d.lock_in.oscillators.insert(QStringLiteral("Channel2"), d.lock_in.oscillators.first());
    };
    const auto one_oscillator = [](instrument_description &d) {
        d.lock_in.oscillators = {{d.lock_in.oscillators.firstKey(), d.lock_in.oscillators.first()}};
    };
    const struct {
        const char *name;
        edited_instrument::record_edit_function edit;
        const char *commands[4];
        bool offered[4];
    } cases[] = {
        // The DA2011 lists "Sine Out2 Amplitude" but has one sine output.
        {"DA2011", {}, {"FREQ1,100;", "FREQ2,100;", "SLVL0.5;", ""}, {true, true, true, false}},
        {"DA2011 with three oscillators", three_oscillators, {"FREQ1,100;", "FREQ2,100;", "SLVL0.5;", ""},
         {true, true, true, false}},
        {"DA2011 with one oscillator", one_oscillator, {"FREQ1,100;", "FREQ2,100;", "SLVL0.5;", ""},
         {true, false, true, false}},
        {"ZI2012 with one sine output", as_zi2012, {"FREQ1,100;", "FREQ2,100;", "SLVL1,0.5;", "SLVL2,0.5;"},
         {true, true, true, false}},
        {"ZI2012 with two sine outputs", as_zi2012_with_two_outputs,
         {"FREQ1,100;", "FREQ2,100;", "SLVL1,0.5;", "SLVL2,0.5;"}, {true, true, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edited_instrument instrument("da2011_capability.json", c.edit);
        ASSERT_TRUE(instrument.parsed_ok);
        sweep_ui_manager model;
        ASSERT_TRUE(model.update_description());
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(model.make_set_command(p, p < 2 ? 100 : 0.5), c.commands[p]) << p;
            EXPECT_EQ(model.offers_sweep_source(p), c.offered[p]) << p;
        }
    }
}

} // namespace
