#include "tools/sweeper/sweep_engine.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/sys_config_types.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int mode_stopped = 0;
constexpr int mode_loop = 2;
constexpr int step_linear = 0;
constexpr int rall_query_code = 49;
// A point within this part of the step of stop is stop itself.
constexpr double stop_tolerance = 1e-9;

} // namespace

qint64 sweep_engine::steady_now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

sweep_engine::sweep_engine(double tick_period_s, std::function<QString(int, double)> set_command,
                           std::function<bounds(int)> range, clock now)
    : tick_period(tick_period_s),
      set_command(std::move(set_command)),
      range(std::move(range)),
      now(now ? std::move(now) : clock(steady_now_ns))
{
}

QString sweep_engine::query_text()
{
    return make_query_command(rall_query_code, 1, {}, 0) + QLatin1Char(';');
}

sweep_engine::command sweep_engine::start(int mode)
{
    if (mode == mode_stopped)
        return {};
    run = stored_setup();
    invalid_setup = mode == mode_loop && !(run.start < run.stop);
    if (invalid_setup) {
        const QString text =
            QStringLiteral("sweep: loop with start %1 not below stop %2 runs once").arg(run.start).arg(run.stop);
        qWarning().noquote() << text;
        log_warn(text);
        mode = 1;
    }
    const int32_t stored_mode = mode;
    store.set_sweeper_parameter(&stored_mode, cfg_sweep_run_state, 0);
    return begin_pass();
}

sweep_engine::command sweep_engine::restart()
{
    return run_mode() == mode_stopped ? command{} : begin_pass();
}

// Start and stop within the parameter's range.
sweep_engine::run_setup sweep_engine::stored_setup() const
{
    run_setup setup;
    setup.p = swept_parameter();
    int32_t step_type = 0;
    store.get_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    setup.step_type = step_type;
    setup.step = sweeper_value(cfg_sweep_step, setup.p);
    setup.percent = sweeper_value(cfg_sweep_step_percent, setup.p);
    setup.step_time = sweeper_value(cfg_sweep_step_time, setup.p);
    setup.start = bounded(setup.p, sweeper_value(cfg_sweep_start, setup.p));
    setup.stop = bounded(setup.p, sweeper_value(cfg_sweep_stop, setup.p));
    return setup;
}

sweep_engine::command sweep_engine::begin_pass()
{
    engine_state = state::stepping;
    settle_ticks = settle_ticks_per_start;
    asked_at_value = false;
    ++run_id;
    point_number = 0;
    value = run.start;
    return sent(set_command(run.p, value));
}

// A text handed out is waited for on the link.
sweep_engine::command sweep_engine::sent(const QString &text)
{
    if (text.isEmpty())
        return {};
    const quint64 id = next_id++;
    unwritten.enqueue({id, run_id, text == query_text()});
    return {text, id};
}

void sweep_engine::stop()
{
    const int32_t stopped = mode_stopped;
    store.set_sweeper_parameter(&stopped, cfg_sweep_run_state, 0);
}

// One query in flight: the next set command goes out once the answer to
// the query before it is in or its wait is over, and the query at a value
// once the value has stood its step time. A new run's first query waits
// for the answer in flight of the run before.
sweep_engine::tick_result sweep_engine::tick()
{
    tick_result result;
    switch (engine_state) {
    case state::idle:
        break;
    case state::stepping:
        // The value stands from the moment its command is on the link.
        if (!unwritten.isEmpty())
            break;
        // The first step time follows the settle.
        if (settle_ticks > 0) {
            if (--settle_ticks == 0)
                value_written_ns = now();
            break;
        }
        result = step_when_ready();
        break;
    case state::finishing:
        stop();
        engine_state = state::idle;
        result.what = outcome::finished;
        break;
    }
    return result;
}

sweep_engine::tick_result sweep_engine::step_when_ready()
{
    tick_result result;
    if (!free_to_step())
        return result;
    if (asked_at_value)
        step_on(result);
    else if (step_time_elapsed())
        result.commands << query(result);
    return result;
}

qint64 sweep_engine::ns_until_query() const
{
    if (!free_to_step() || asked_at_value || run_mode() == mode_stopped)
        return -1;
    return std::max<qint64>(0, step_time_ns() - (now() - value_written_ns));
}

// The value stands from the moment its command is on the link, and its
// step time from the end of the settle.
bool sweep_engine::free_to_step() const
{
    return engine_state == state::stepping && unwritten.isEmpty() && settle_ticks == 0 && !order.in_flight();
}

// The value's query is done with: the next value, the next pass or the end.
void sweep_engine::step_on(tick_result &result)
{
    if (run_mode() == mode_stopped)
        return;
    if (!end_reached()) {
        const command next = advance();
        if (!next.text.isEmpty())
            result.commands << next;
    } else if (run_mode() == mode_loop) {
        engine_state = state::idle;
        result.what = outcome::restart;
    } else {
        engine_state = state::finishing;
    }
}

// The link writes every window's texts in the order they were handed over,
// so the engine's own come in its order among them.
void sweep_engine::commands_written(const QVector<quint64> &ids, qint64 began_ago_ns,
                                    std::optional<sweep_answer_order::query_line> line)
{
    for (quint64 id : ids) {
        if (unwritten.isEmpty() || id != unwritten.head().id)
            continue;
        const sent_text text = unwritten.dequeue();
        if (text.is_query)
            order.written(now() - std::max<qint64>(began_ago_ns, 0), line);
        else if (text.run == run_id)
            value_written_ns = now();
    }
}

// A query that never went out is a lost point; a value never set cannot be
// measured, and neither can the values after it, which the steps count
// from it.
sweep_engine::drop_result sweep_engine::commands_dropped(const QVector<quint64> &ids)
{
    drop_result result;
    for (quint64 id : ids) {
        if (unwritten.isEmpty() || id != unwritten.head().id)
            continue;
        const sent_text dropped = unwritten.dequeue();
        if (dropped.is_query)
            result.lost += order.withdrawn();
        else if (dropped.run == run_id && engine_state != state::idle)
            result.run_stopped = true;
    }
    if (result.run_stopped) {
        const QString message = QStringLiteral("sweep: a value of run %1 never reached the instrument; the run stops")
                                    .arg(run_id);
        qWarning().noquote() << message;
        log_warn(message);
        stop();
        engine_state = state::idle;
    }
    return result;
}

sweep_answer_order::outcome sweep_engine::take_answers(
    const QVector<sweep_measure_info_t> &points, const std::vector<std::optional<sweep_answer_order::lines_taken>> &taken)
{
    sweep_answer_order::outcome out;
    for (int i = 0; i < points.size(); ++i)
        out += order.take(points[i], now(), std::size_t(i) < taken.size() ? taken[std::size_t(i)] : std::nullopt);
    return out;
}

sweep_answer_order::outcome sweep_engine::age_queries()
{
    return order.age(now());
}

sweep_answer_order::outcome sweep_engine::instrument_changed()
{
    stop();
    engine_state = state::idle;
    unwritten.clear();
    return order.give_up_all();
}

int sweep_engine::swept_parameter() const
{
    int32_t p = 0;
    store.get_sweeper_parameter(&p, cfg_sweep_parameter, 0);
    return p;
}

int sweep_engine::run_mode() const
{
    int32_t mode = 0;
    store.get_sweeper_parameter(&mode, cfg_sweep_run_state, 0);
    return mode;
}

double sweep_engine::sweeper_value(int code, int p) const
{
    double v = 0.0;
    store.get_sweeper_parameter(&v, code, p);
    return v;
}

double sweep_engine::step_time_in_use(double stored_s) const
{
    const double ticks = std::ceil(std::max(minimum_step_time_s, stored_s) / tick_period - 1e-9);
    return std::max(1.0, ticks) * tick_period;
}

// From the write of the value's set command.
bool sweep_engine::step_time_elapsed() const
{
    return run_mode() != mode_stopped && now() - value_written_ns >= step_time_ns();
}

qint64 sweep_engine::step_time_ns() const
{
    return qint64(std::llround(1e9 * step_time_in_use(run.step_time)));
}

// The size of the step from a value.
double sweep_engine::step_from(double at) const
{
    return run.step_type == step_linear ? run.step : at * run.percent / 100.0;
}

// A step that moves away from stop, or none, never ends the run.
bool sweep_engine::end_reached() const
{
    return value >= run.stop - stop_tolerance * std::abs(step_from(value));
}

// The next point, cut to stop.
sweep_engine::command sweep_engine::advance()
{
    const double step = step_from(value);
    double next = value + step;
    if (run.step_type == step_linear)
        next = run.start + double(++point_number) * run.step;
    value = bounded(run.p, next >= run.stop - stop_tolerance * std::abs(step) ? run.stop : next);
    asked_at_value = false;
    return sent(set_command(run.p, value));
}

// A frequency answer names the value it was measured at: it fits its query
// within half a step.
sweep_engine::command sweep_engine::query(tick_result &result)
{
    const bool named = answers_name_their_value();
    const double tolerance = std::max(0.5 * std::abs(step_from(value)), 1e-9 * std::max(1.0, std::abs(value)));
    result.asked << asked_query{run_id, value, order.ask(run_id, value, named ? run.p : -1, tolerance)};
    asked_at_value = true;
    return sent(query_text());
}

double sweep_engine::bounded(int p, double v) const
{
    if (!range)
        return v;
    const bounds limits = range(p);
    return std::max(limits.first, std::min(v, limits.second));
}
