#include "tools/sweeper/sweep_run.h"

#include "tools/sweeper/sweep_ui_manager.h"

#include <QStringList>

#include <algorithm>
#include <limits>

sweep_run::sweep_run(int id, int parameter, double key_factor, const QString &started)
    : run_id(id), swept(parameter), key_factor(key_factor), start_time(started)
{
}

void sweep_run::set_missing(int missing, int asked, int unplaced)
{
    missing_count = missing;
    asked_count = asked;
    unplaced_count = unplaced;
}

QString sweep_run::missing_text() const
{
    QStringList parts;
    if (missing_count > 0)
        parts << QStringLiteral("%1 of %2 points missing").arg(missing_count).arg(asked_count);
    if (unplaced_count > 0)
        parts << QStringLiteral("%1 answer(s) came that could not be placed").arg(unplaced_count);
    return parts.join(QStringLiteral("; "));
}

// Places without an answer are missing for good, or awaited.
QString sweep_run::file_state(int awaited) const
{
    int unanswered = 0;
    for (const point_place &at : places)
        unanswered += at.answered ? 0 : 1;
    awaited = std::min(awaited, unanswered);
    const int lost = unanswered - awaited;
    const int n = int(places.size());
    if (lost > 0 && awaited > 0)
        return QStringLiteral("incomplete: %1 of %2 points missing, %3 awaited").arg(lost).arg(n).arg(awaited);
    if (awaited > 0)
        return QStringLiteral("incomplete: %1 of %2 points awaited").arg(awaited).arg(n);
    if (lost > 0)
        return QStringLiteral("incomplete: %1 of %2 points missing").arg(lost).arg(n);
    return QString();
}

// A run that lost points is never shown as a whole one.
QString sweep_run::history_text() const
{
    const QString missing = missing_text();
    return missing.isEmpty() ? start_time : QStringLiteral("%1 (%2)").arg(start_time, missing);
}

void sweep_run::add_query(quint64 number, double value)
{
    places.append({{}, number, key_factor * value, false});
}

bool sweep_run::place(quint64 number, const sweep_measure_info_t &point)
{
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
    QVector<double> shown;
    for (int i = 0; i < drawn_places(); ++i)
        shown.append(places[i].answered ? sweep_ui_manager::point_value(display_class, places[i].point)
                                        : std::numeric_limits<double>::quiet_NaN());
    return shown;
}

QVector<sweep_measure_info_t> sweep_run::rows() const
{
    QVector<sweep_measure_info_t> all;
    for (const point_place &at : places)
        all.append(at.answered ? at.point : unreadable_sweep_point());
    return all;
}
