#pragma once

#include "tools/plotter/plotter_series_buffer.h"
#include "tools/plotter/plotter_signal.h"

#include "model/measurement_records.h"

#include <QPair>
#include <QVector>
#include <QtGlobal>

// The steps from a tick's demodulator records to one graph's points, in
// instrument time: the records' 40-bit time-stamp counters divided by the
// DDS clock, never the host clock. A record whose value is not finite is
// left out alone, by the same test on the screen and in the export, so the
// records around it stay.
class plotter_data_path
{
public:
    // Where one graph stands in instrument time. It counts only while the
    // graph's chart series holds points, so an emptied graph starts afresh.
    struct graph_clock {
        bool thinning_started = false;
        quint64 thinning_reference = 0; // time stamp of the last record that passed
        bool drawing_started = false;
        quint64 last_drawn = 0;         // time stamp of the last record drawn
        double elapsed_s = 0.0;         // its key on the graph's time line
    };

    static bool is_plottable(double value);

    // The records that lie at least step_s after the last one that passed.
    // A fresh graph (no points, or no thinning yet) takes the first record
    // of the batch; no record passes when step_s is not above 0.
    static QVector<rxy_measure_info_t> thin_records(const QVector<rxy_measure_info_t> &batch,
                                                    const plotter_signal::field &selected, double step_s,
                                                    double clock_hz, bool fresh, graph_clock &clock);

    // Keys (elapsed seconds on the graph's time line) and values of the
    // records. A graph that holds points continues from its clock; otherwise
    // its time line continues from last_key at the batch's first record.
    static QPair<QVector<double>, QVector<double>> timed_points(const QVector<rxy_measure_info_t> &records,
                                                                const plotter_signal::field &selected,
                                                                double clock_hz, bool continues, double last_key,
                                                                graph_clock &clock);

    // Every record's raw time-stamp counter and value, for the export buffer.
    static plotter_series_buffer::points counter_points(const QVector<rxy_measure_info_t> &records,
                                                         const plotter_signal::field &selected);
};
