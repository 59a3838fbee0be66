#include "tools/sweeper/sweep_engine.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/sys_config_types.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr int mode_stopped = 0;
constexpr int mode_loop = 2;
constexpr int step_linear = 0;
constexpr int rall_query_code = 49;

} // namespace

sweep_engine::sweep_engine(double tick_period_s, std::function<QString(int, double)> set_command)
    : tick_period(tick_period_s), set_command(std::move(set_command))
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
    const int p = swept_parameter();
    const double start_value = sweeper_value(cfg_sweep_start, p);
    invalid_setup = mode == mode_loop && !(start_value < sweeper_value(cfg_sweep_stop, p));
    if (invalid_setup) {
        const QString text = QStringLiteral("sweep: loop with start %1 not below stop %2 runs once")
                                 .arg(start_value)
                                 .arg(sweeper_value(cfg_sweep_stop, p));
        qWarning().noquote() << text;
        log_warn(text);
        mode = 1;
    }
    const int32_t stored_mode = mode;
    store.set_sweeper_parameter(&stored_mode, cfg_sweep_run_state, 0);
    engine_state = state::stepping;
    settle_ticks = settle_ticks_per_start;
    step_tick_count = 0;
    stale_answers += int(queried_values.size());
    queried_values.clear();
    value = start_value;
    return set_command(p, value);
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
        if (!step_time_elapsed())
            break;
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
        if (queried_values.isEmpty())
            continue;
        paired.append({queried_values.dequeue(), point});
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

bool sweep_engine::step_time_elapsed()
{
    if (run_mode() == mode_stopped)
        return false;
    ++step_tick_count;
    if (double(step_tick_count) * tick_period < sweeper_value(cfg_sweep_step_time, swept_parameter()))
        return false;
    step_tick_count = 0;
    return true;
}

bool sweep_engine::end_reached() const
{
    return value >= sweeper_value(cfg_sweep_stop, swept_parameter());
}

// The next value, cut at the stop value.
QString sweep_engine::advance()
{
    const int p = swept_parameter();
    int32_t step_type = 0;
    store.get_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    if (step_type == step_linear)
        value += sweeper_value(cfg_sweep_step, p);
    else
        value += value * sweeper_value(cfg_sweep_step_percent, p) / 100.0;
    const double stop_value = sweeper_value(cfg_sweep_stop, p);
    if (value > stop_value)
        value = stop_value;
    return set_command(p, value);
}

QString sweep_engine::query()
{
    queried_values.enqueue(value);
    return query_text();
}
