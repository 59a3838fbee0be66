/*
 * Reduces batches of demodulator records to points a graph or an export can take. thin_records()
 * drops records that follow too closely, timed_points() turns records into seconds on the graph's
 * axis, and counter_points() keeps the raw counter as the key. The first two carry their place
 * from batch to batch in separate fields of the graph_clock, so a graph must pass its own clock
 * each time, with records in time order.
 */
#include "tools/plotter/plotter_data_path.h"

#include "model/lock_in_math.h"

#include <cmath>

bool plotter_data_path::is_plottable(double value)
{
    return std::isfinite(value);
}

QVector<rxy_measure_info_t> plotter_data_path::thin_records(const QVector<rxy_measure_info_t> &batch,
                                                           const plotter_signal::field &selected, double step_s,
                                                           double clock_hz, bool fresh, graph_clock &clock)
{
    QVector<rxy_measure_info_t> passed;
    // Written as a negation so that a NaN step is caught too. The clock is left as it was.
    if (!(step_s > 0))
        return passed;
    passed.reserve(batch.size());
    bool started = !fresh && clock.thinning_started;
    quint64 reference = clock.thinning_reference;
    for (const rxy_measure_info_t &record : batch) {
        if (!is_plottable(plotter_signal::value_of(record, selected)))
            continue;
        // The reference moves only when a record passes, so short gaps add up. With a step of 1 s,
        // records at 0, 0.6, 1.2, 1.8 and 2.4 s pass at 0, 1.2 and 2.4 s.
        if (started && lock_in_math::clock_delta_seconds(reference, record.timestamp, clock_hz) < step_s)
            continue;
        started = true;
        reference = record.timestamp;
        passed.append(record);
    }
    clock.thinning_started = started;
    clock.thinning_reference = reference;
    return passed;
}

QPair<QVector<double>, QVector<double>> plotter_data_path::timed_points(const QVector<rxy_measure_info_t> &records,
                                                                        const plotter_signal::field &selected,
                                                                        double clock_hz, bool continues,
                                                                        double last_key, graph_clock &clock)
{
    QPair<QVector<double>, QVector<double>> points;
    points.first.reserve(records.size());
    points.second.reserve(records.size());
    bool started = continues && clock.drawing_started;
    quint64 last = clock.last_drawn;
    // When not continuing, the first plottable record lands exactly on last_key, with no time
    // added. With last_key 10 and records 0.5 s apart, the keys are 10, 10.5 and 11.
    double elapsed = started ? clock.elapsed_s : last_key;
    for (const rxy_measure_info_t &record : records) {
        const double value = plotter_signal::value_of(record, selected);
        if (!is_plottable(value))
            continue;
        // A skipped record does not move "last", so the next difference spans the gap and the time
        // line loses nothing.
        if (started)
            elapsed += lock_in_math::clock_delta_seconds(last, record.timestamp, clock_hz);
        started = true;
        last = record.timestamp;
        points.first.append(elapsed);
        points.second.append(value);
    }
    clock.drawing_started = started;
    clock.last_drawn = last;
    clock.elapsed_s = elapsed;
    return points;
}

plotter_series_buffer::points plotter_data_path::counter_points(const QVector<rxy_measure_info_t> &records,
                                                                 const plotter_signal::field &selected)
{
    plotter_series_buffer::points points;
    points.first.reserve(records.size());
    points.second.reserve(records.size());
    for (const rxy_measure_info_t &record : records) {
        const double value = plotter_signal::value_of(record, selected);
        if (!is_plottable(value))
            continue;
        // A 40-bit counter fits a qint64 without loss. No difference is taken here, so a counter
        // that wraps shows up as a smaller key.
        points.first.append(qint64(record.timestamp));
        points.second.append(value);
    }
    return points;
}
