/*
 * Holds one run's queries with their answers and derives from them the curve, the file rows and
 * the texts on missing points. Queries are added as they are sent, and answers then find their
 * place by query number. The missing counts are set from outside, not counted from the places.
 */
#include "tools/sweeper/sweep_run.h"

#include "tools/sweeper/sweep_ui_manager.h"

#include <QStringList>

#include <limits>

sweep_run::sweep_run(int id, int parameter, double key_factor, const QString &started)
    : run_id(id), swept(parameter), key_factor(key_factor), start_time(started)
{
}

void sweep_run::set_missing(int missing, int asked, int unplaced, int in_flight, bool running)
{
    missing_count = missing;
    asked_count = asked;
    unplaced_count = unplaced;
    in_flight_count = in_flight;
    still_running = running;
}

namespace {

// With 2 missing of 20 and 3 awaited this gives "2 of 20 points missing, 3 awaited"; an unplaced
// answer adds a part after "; ". With no count above zero the list, and so the text, is empty.
QString state_text(int missing, int asked, int unplaced, int awaited)
{
    QStringList parts;
    if (missing > 0 && awaited > 0)
        parts << QStringLiteral("%1 of %2 points missing, %3 awaited").arg(missing).arg(asked).arg(awaited);
    else if (missing > 0)
        parts << QStringLiteral("%1 of %2 points missing").arg(missing).arg(asked);
    else if (awaited > 0)
        parts << QStringLiteral("%1 of %2 points awaited").arg(awaited).arg(asked);
    if (unplaced > 0)
        parts << QStringLiteral("%1 answer(s) came that could not be placed").arg(unplaced);
    return parts.join(QStringLiteral("; "));
}

} // namespace

QString sweep_run::missing_text() const
{
    return state_text(missing_count, asked_count, unplaced_count, still_running ? 0 : in_flight_count);
}

QString sweep_run::file_state() const
{
    const QString state = state_text(missing_count, asked_count, unplaced_count, in_flight_count);
    return state.isEmpty() ? state : QStringLiteral("incomplete: ") + state;
}

// A run that lost points is never shown as a whole one.
QString sweep_run::history_text() const
{
    // Both texts go into one arg() call, so a "%1" inside either would not be replaced.
    const QString missing = missing_text();
    return missing.isEmpty() ? start_time : QStringLiteral("%1 (%2)").arg(start_time, missing);
}

void sweep_run::add_query(quint64 number, double value)
{
    // The key is scaled once, here: a factor of 0.5 stores a value of 1.0 as 0.5.
    places.append({{}, number, key_factor * value, false});
}

bool sweep_run::place(quint64 number, const sweep_measure_info_t &point)
{
    // A second answer with the same number overwrites the first.
    for (point_place &at : places) {
        if (at.query == number) {
            at.answered = true;
            at.point = point;
            return true;
        }
    }
    return false;
}

QVector<sweep_measure_info_t> sweep_run::points() const
{
    QVector<sweep_measure_info_t> answered;
    for (const point_place &at : places) {
        if (at.answered)
            answered.append(at.point);
    }
    return answered;
}

// Places after the last answer are still awaited: nothing to draw yet.
int sweep_run::drawn_places() const
{
    // With places 1, 2 and 4 of 5 answered this gives 4: place 3 becomes a gap and place 5 is left
    // out.
    int n = int(places.size());
    while (n > 0 && !places[n - 1].answered)
        --n;
    return n;
}

QVector<double> sweep_run::keys() const
{
    QVector<double> shown;
    for (int i = 0; i < drawn_places(); ++i)
        shown.append(places[i].key);
    return shown;
}

QVector<double> sweep_run::values(const QString &display_class) const
{
    // The same bound as in keys() keeps both vectors equally long.
    QVector<double> shown;
    for (int i = 0; i < drawn_places(); ++i)
        shown.append(places[i].answered ? sweep_ui_manager::point_value(display_class, places[i].point)
                                        : std::numeric_limits<double>::quiet_NaN());
    return shown;
}

QVector<sweep_measure_info_t> sweep_run::rows() const
{
    // Unlike the curve, this includes the unanswered places at the end.
    QVector<sweep_measure_info_t> all;
    for (const point_place &at : places)
        all.append(at.answered ? at.point : unreadable_sweep_point());
    return all;
}
