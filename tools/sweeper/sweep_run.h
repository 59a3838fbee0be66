#pragma once

#include "model/measurement_records.h"

#include <QString>
#include <QVector>

class QCPGraph;

// One run of the sweeper, as its history row, its curve and its run file
// read it. Every query the run sent holds a place, in sending order, at the
// value it measures; a place's point is its answer, or none while the
// answer is missing (awaited or lost). A missing point is a gap in the curve
// and a row of "nan" in the file, so every other point stays at its value.
class sweep_run
{
public:
    sweep_run(int id, int parameter, double key_factor, const QString &started);

    // The engine's number of the run, given with its answers.
    int id() const { return run_id; }
    // The run's name for the user: numbered in the order runs sent their
    // first query, 0 before that. It stays with the run whatever rows go.
    int number() const { return name_number; }
    void set_number(int number) { name_number = number; }
    // The swept parameter: the curve's key unit.
    int parameter() const { return swept; }
    const QString &started() const { return start_time; }
    // The chart's graph the run is drawn in.
    QCPGraph *graph() const { return curve; }
    void set_graph(QCPGraph *graph) { curve = graph; }

    // Points lost or overdue, of the queries sent, the answers that came
    // and could not be placed, as the answers' order counts them, and the
    // points whose query is still in flight. While the run goes on, a
    // point in flight is not yet due: only a run that no longer runs tells
    // it as awaited.
    void set_missing(int missing, int asked, int unplaced = 0, int in_flight = 0, bool running = false);
    int missing() const { return missing_count; }
    int asked() const { return asked_count; }
    // "k of n points missing", "a awaited" once the run no longer runs, and
    // how many answers could not be placed; empty for a run that lacks
    // none. The window and the run file say the same.
    QString missing_text() const;
    // For a run file: "incomplete: " and what the window says, with the
    // points in flight awaited whether or not the run goes on (their rows
    // are "nan"); empty for a whole run.
    QString file_state() const;
    // The start time, with the points missing when there are any.
    QString history_text() const;

    // A query of the run, measuring `value` (as commanded).
    void add_query(quint64 number, double value);
    // The answer to query `number`. False when the run sent no such query.
    bool place(quint64 number, const sweep_measure_info_t &point);

    // The points answered, in place order.
    QVector<sweep_measure_info_t> points() const;
    // The curve: every place up to the last answered one, its key as shown
    // and its value in the display class, NaN where the answer is missing.
    QVector<double> keys() const;
    QVector<double> values(const QString &display_class) const;
    // The file's rows: one per place, a missing answer as a row of NaN.
    QVector<sweep_measure_info_t> rows() const;

private:
    // The packed point first, where its doubles stay aligned.
    struct point_place {
        sweep_measure_info_t point{};
        quint64 query = 0;
        double key = 0.0;
        bool answered = false;
    };
    int drawn_places() const;

    int run_id = 0;
    int swept = 0;
    // Shown over commanded value (a level at 50 ohm: 0.5).
    double key_factor = 1.0;
    QString start_time;
    QCPGraph *curve = nullptr;
    int name_number = 0;
    int missing_count = 0;
    int asked_count = 0;
    int unplaced_count = 0;
    int in_flight_count = 0;
    bool still_running = false;
    QVector<point_place> places;
};
