#pragma once

// The far end of the sweeper's commands in its tests: a fake instrument
// that follows the "FREQ" and "SLVL" commands and answers each "RALL?;" a
// number of ticks later with a point that tells what it was set to when it
// was asked: oscillator frequencies in osc_freq, output levels in aux_in[0]
// and aux_in[1], the time it read the query in the time stamp (32 bits of a
// 200 MHz counter that counts from 0 at its first tick); R, X and Theta of
// demodulator 1 follow from them. Answers keep their order; a stall holds
// them all back, as a loaded link does. Every other command line it takes
// is answered "success", in order with the answers: each answer carries the
// last line taken before it.

#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "model/sys_config_types.h"
#include "tools/sweeper/sweep_answer_order.h"

#include <QRegularExpression>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

class sweep_test_instrument
{
public:
    // Stamp counts per 50 ms tick of a 200 MHz counter.
    static constexpr quint64 stamp_ticks_per_tick = 10000000;
    int latency_ticks = 1;
    // Numbers of the queries whose answers never come, or come unreadable,
    // or come a tick after the query whatever the latency.
    QSet<int> lost_answers;
    QSet<int> prompt_answers;
    QSet<int> unreadable_answers;
    // Receiving this command stalls the answers for stall_ticks.
    QString stall_on;
    int stall_ticks = 0;
    QStringList received;
    // For each answer of the last tick, in order: the last line the
    // instrument had taken before it sent it (command_ledger::lines_taken),
    // all it had taken.
    QVector<quint64> due_lines_taken;
    QVector<bool> due_lines_sure;
    double freq[2] = {0, 0};
    double level[2] = {0, 0};

    // Each command comes as a line of its own, numbered from 1 as the link
    // numbers its lines.
    void receive(const QString &command)
    {
        received << command;
        drawing_before_last = taken;
        ++lines;
        if (command == stall_on)
            stall(stall_ticks);
        if (command == QLatin1String("RALL?;")) {
            sweep_measure_info_t point{};
            point.osc_freq[0] = freq[0];
            point.osc_freq[1] = freq[1];
            point.aux_in[0] = level[0];
            point.aux_in[1] = level[1];
            point.r[0] = 1e-3 * freq[0] + level[0];
            point.x[0] = -2 * point.r[0];
            point.theta[0] = 10 + 1e-2 * freq[0];
            point.timestamp = (quint64(now) * stamp_ticks_per_tick) & 0xFFFFFFFFu;
            if (unreadable_answers.contains(queries))
                point = unreadable_sweep_point();
            if (!lost_answers.contains(queries))
                in_flight.append({now + (prompt_answers.contains(queries) ? 1 : latency_ticks), point, taken});
            ++queries;
            return;
        }
        taken = lines;
        // The channel is left out on an instrument with one of its kind.
        static const QRegularExpression set(QStringLiteral("^(FREQ|SLVL)(?:([12]),)?([^;]+);$"));
        const QRegularExpressionMatch match = set.match(command);
        if (!match.hasMatch())
            return;
        const int channel = std::max(0, match.captured(2).toInt() - 1);
        (match.captured(1) == QLatin1String("FREQ") ? freq : level)[channel] = match.captured(3).toDouble();
    }
    // No answer comes for this many ticks; then all that are due come at once.
    void stall(int ticks) { stalled_until = now + ticks; }
    // The oldest answer held comes at the next tick, stall or not.
    void pass_one()
    {
        if (!in_flight.isEmpty())
            in_flight.front().passed = true;
    }
    // The answers due at this tick.
    QVector<sweep_measure_info_t> tick()
    {
        ++now;
        QVector<sweep_measure_info_t> due;
        due_lines_taken.clear();
        due_lines_sure.clear();
        for (int i = 0; i < in_flight.size();) {
            if (in_flight[i].passed || (now >= stalled_until && in_flight[i].due <= now)) {
                due.append(in_flight[i].point);
                due_lines_taken.append(in_flight[i].lines_taken);
                due_lines_sure.append(true);
                in_flight.removeAt(i);
            } else {
                ++i;
            }
        }
        return due;
    }
    // Where the last line received stands: each query's line follows
    // lines that draw a status line, but for another query's.
    sweep_answer_order::query_line last_line() const { return {lines, drawing_before_last}; }
    // The measured value of a swept parameter in an answer.
    static double measured(int p, const sweep_measure_info_t &point)
    {
        return p < 2 ? point.osc_freq[p] : point.aux_in[p - 2];
    }

private:
    struct answer {
        int due;
        sweep_measure_info_t point;
        quint64 lines_taken = 0;
        bool passed = false;
    };
    QVector<answer> in_flight;
    int queries = 0;
    // Lines received, the last of them that drew a status line, and the
    // one before the last line.
    quint64 lines = 0;
    quint64 taken = 0;
    quint64 drawing_before_last = 0;
    int now = 0;
    int stalled_until = 0;
};

// The sweep set-up of swept parameter p in the parameter store.
struct sweep_setup {
    int p = 0;
    double start = 100;
    double stop = 10000;
    double step = 100;
    double percent = 10;
    int step_type = 0;
    double step_time = 0.1;

    void store() const
    {
        device_state_store s;
        const int32_t parameter = p;
        const int32_t type = step_type;
        s.set_sweeper_parameter(&parameter, cfg_sweep_parameter, 0);
        s.set_sweeper_parameter(&type, cfg_sweep_step_type, 0);
        s.set_sweeper_parameter(&start, cfg_sweep_start, p);
        s.set_sweeper_parameter(&stop, cfg_sweep_stop, p);
        s.set_sweeper_parameter(&step, cfg_sweep_step, p);
        s.set_sweeper_parameter(&percent, cfg_sweep_step_percent, p);
        s.set_sweeper_parameter(&step_time, cfg_sweep_step_time, p);
    }
};
