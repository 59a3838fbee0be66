#include "tools/sweeper/sweep_engine.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/sys_config_types.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int mode_stopped = 0;
constexpr int mode_loop = 2;
constexpr int step_linear = 0;
constexpr int rall_query_code = 49;
// A point within this part of the step of stop is stop itself.
constexpr double stop_tolerance = 1e-9;

} // namespace

sweep_engine::sweep_engine(double tick_period_s, std::function<QString(int, double)> set_command,
                           std::function<bounds(int)> range)
    : tick_period(tick_period_s), set_command(std::move(set_command)), range(std::move(range))
{
}

QString sweep_engine::query_text()
{
    return make_query_command(rall_query_code, 1, {}, 0) + QLatin1Char(';');
}

QString sweep_engine::start(int mode)
{
    if (mode == mode_stopped)
        return QString();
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

QString sweep_engine::restart()
{
    return run_mode() == mode_stopped ? QString() : begin_pass();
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

QString sweep_engine::begin_pass()
{
    engine_state = state::stepping;
    settle_ticks = settle_ticks_per_start;
    step_tick_count = 0;
    stale_answers += int(queried_values.size());
    queried_values.clear();
    pass_given_up = false;
    point_number = 0;
    value = run.start;
    return set_command(run.p, value);
}

void sweep_engine::stop()
{
    const int32_t stopped = mode_stopped;
    store.set_sweeper_parameter(&stopped, cfg_sweep_run_state, 0);
}

sweep_engine::tick_result sweep_engine::tick()
{
    tick_result result;
    switch (engine_state) {
    case state::idle:
        break;
    case state::stepping:
        if (settle_ticks > 0) {
            step_tick_count = 0;
            // Whatever has not come by the end of the wait never will.
            if (--settle_ticks == 0)
                stale_answers = 0;
            break;
        }
        if (!queried_values.isEmpty())
            ++query_age;
        if (!step_time_elapsed() || waits_for_answer())
            break;
        step_tick_count = 0;
        result.commands << query();
        if (!end_reached()) {
            const QString command = advance();
            if (!command.isEmpty())
                result.commands << command;
        } else if (run_mode() == mode_loop) {
            engine_state = state::draining;
            drain_count = 0;
        } else {
            engine_state = state::finishing;
        }
        break;
    case state::draining:
        if (run_mode() == mode_stopped) {
            engine_state = state::idle;
        } else if (queried_values.isEmpty() || ++drain_count >= drain_ticks) {
            engine_state = state::idle;
            result.what = outcome::restart;
        }
        break;
    case state::finishing:
        stop();
        engine_state = state::idle;
        result.what = outcome::finished;
        break;
    }
    return result;
}

qint64 sweep_engine::point_gap(quint64 previous, quint64 last)
{
    return qAbs(qint64(qint32(quint32(last))) - qint64(qint32(quint32(previous))));
}

QVector<QPair<double, sweep_measure_info_t>> sweep_engine::pair_answers(const QVector<sweep_measure_info_t> &points)
{
    QVector<QPair<double, sweep_measure_info_t>> paired;
    for (const sweep_measure_info_t &point : points) {
        if (stale_answers > 0 || (engine_state == state::stepping && settle_ticks > 0)) {
            stale_answers = std::max(0, stale_answers - 1);
            continue;
        }
        if (pass_given_up || queried_values.isEmpty())
            continue;
        if (!answers_name_their_value()) {
            paired.append({queried_values.dequeue(), point});
            continue;
        }
        const int answered = answered_query(point);
        if (answered < 0)
            continue;
        // The queries before it will not be answered any more.
        const double measured_at = queried_values.at(answered);
        queried_values.erase(queried_values.begin(), queried_values.begin() + answered + 1);
        paired.append({measured_at, point});
    }
    return paired;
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

// The tick count stays while a step waits for an answer, so the step goes
// out on the tick the answer came.
bool sweep_engine::step_time_elapsed()
{
    if (run_mode() == mode_stopped)
        return false;
    ++step_tick_count;
    return double(step_tick_count) * tick_period >= step_time_in_use(run.step_time) - 1e-9 * tick_period;
}

bool sweep_engine::waits_for_answer()
{
    if (answers_name_their_value() || pass_given_up || queried_values.isEmpty())
        return false;
    if (query_age < drain_ticks)
        return true;
    give_up_pass();
    return false;
}

void sweep_engine::give_up_pass()
{
    const QString text = QStringLiteral("sweep: no answer to the query at %1; the rest of the pass is not charted")
                             .arg(queried_values.head());
    qWarning().noquote() << text;
    log_warn(text);
    pass_given_up = true;
    stale_answers += int(queried_values.size());
    queried_values.clear();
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
QString sweep_engine::advance()
{
    const double step = step_from(value);
    double next = value + step;
    if (run.step_type == step_linear)
        next = run.start + double(++point_number) * run.step;
    value = bounded(run.p, next >= run.stop - stop_tolerance * std::abs(step) ? run.stop : next);
    return set_command(run.p, value);
}

QString sweep_engine::query()
{
    queried_values.enqueue(value);
    query_age = 0;
    return query_text();
}

double sweep_engine::bounded(int p, double v) const
{
    if (!range)
        return v;
    const bounds limits = range(p);
    return std::max(limits.first, std::min(v, limits.second));
}

// The outstanding query nearest to the frequency the answer was measured
// at, if that lies within half a step of it; -1 when the answer names no
// value asked for.
int sweep_engine::answered_query(const sweep_measure_info_t &point) const
{
    const double measured = point.osc_freq[run.p];
    int nearest = -1;
    double distance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < queried_values.size(); ++i) {
        const double d = std::abs(queried_values.at(i) - measured);
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        return -1;
    const double at = queried_values.at(nearest);
    const double step = step_from(at);
    const double tolerance = std::max(0.5 * std::abs(step), 1e-9 * std::max(1.0, std::abs(at)));
    return distance <= tolerance ? nearest : -1;
}
