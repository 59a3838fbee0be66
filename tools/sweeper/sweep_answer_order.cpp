#include "tools/sweeper/sweep_answer_order.h"

#include "model/app_log.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// An answer's time fits a query within this part of the time between the
// query's write and its neighbours', so no two queries' windows overlap.
constexpr double stamp_window_share = 0.45;
// At most this far apart, seconds, whatever the spacing.
constexpr double stamp_window_max_s = 1.0;

void tell(const QString &text)
{
    qWarning().noquote() << text;
    log_warn(text);
}

// The instrument's time-stamp field is 32 bits of its counter.
quint32 stamp_of(const sweep_measure_info_t &answer)
{
    return quint32(answer.timestamp);
}

} // namespace

sweep_answer_order::outcome &sweep_answer_order::outcome::operator+=(const outcome &other)
{
    answers += other.answers;
    changed_runs += other.changed_runs;
    return *this;
}

sweep_answer_order::sweep_answer_order(int bound_ticks) : bound_ticks(bound_ticks) {}

void sweep_answer_order::set_stamp_clock(double ticks_per_s)
{
    const double clock = std::isfinite(ticks_per_s) && ticks_per_s > 0 ? ticks_per_s : 0.0;
    if (clock != stamp_clock)
        offset.reset();
    stamp_clock = clock;
}

quint64 sweep_answer_order::ask(int run, double value, int named_by, double tolerance)
{
    query q;
    q.number = next_number++;
    q.run = run;
    q.value = value;
    q.named_by = named_by;
    q.tolerance = tolerance;
    queries.push_back(q);
    if (!forgotten.contains(run))
        ++counts[run].asked;
    return q.number;
}

void sweep_answer_order::written(qint64 at_ns)
{
    for (query &q : queries) {
        if (!q.written) {
            q.written = true;
            q.written_ns = at_ns;
            return;
        }
    }
}

sweep_answer_order::outcome sweep_answer_order::withdrawn()
{
    outcome out;
    for (auto q = queries.begin(); q != queries.end(); ++q) {
        if (!q->written) {
            lose(*q, QStringLiteral("it never reached the instrument"), out);
            queries.erase(q);
            break;
        }
    }
    return out;
}

// An unreadable answer carries no time: it takes a query's place only where
// it can be no other's.
sweep_answer_order::outcome sweep_answer_order::take(const sweep_measure_info_t &answer)
{
    outcome out;
    if (!is_unreadable_sweep_point(answer)) {
        held.push_back({answer, 0});
        place(out);
    } else if (const std::vector<std::size_t> only = candidates(answer, 0); held.empty() && only.size() == 1) {
        assign(only.front(), answer, out);
    } else {
        tell(QStringLiteral("sweep: an unreadable answer could be one of %1 queries; dropped").arg(only.size()));
    }
    return out;
}

sweep_answer_order::outcome sweep_answer_order::age()
{
    outcome out;
    for (query &q : queries) {
        if (!q.written || q.expired || ++q.age_ticks < bound_ticks)
            continue;
        q.expired = true;
        tell(QStringLiteral("sweep: no answer within the bound to %1; counted lost unless it still comes")
                 .arg(describe(q)));
        count_missing(q.run, 1, out);
    }
    for (held_answer &answer : held)
        ++answer.age_ticks;
    while (!held.empty() && held.front().age_ticks >= bound_ticks)
        drop_front(QStringLiteral("fits more than one query and its time did not settle which"));
    place(out);
    return out;
}

void sweep_answer_order::forget(int run)
{
    forgotten.insert(run);
    counts.remove(run);
}

sweep_answer_order::outcome sweep_answer_order::give_up_all()
{
    outcome out;
    for (const query &q : queries)
        lose(q, QStringLiteral("the instrument changed before it answered"), out);
    queries.clear();
    if (!held.empty())
        tell(QStringLiteral("sweep: %1 answer(s) of the instrument before were not placed").arg(held.size()));
    held.clear();
    offset.reset();
    return out;
}

bool sweep_answer_order::may_ask(int run) const
{
    return std::none_of(queries.cbegin(), queries.cend(),
                        [run](const query &q) { return !q.expired && q.run != run; });
}

int sweep_answer_order::live(int run) const
{
    int n = 0;
    for (const query &q : queries)
        n += q.run == run && !q.expired ? 1 : 0;
    return n;
}

int sweep_answer_order::asked(int run) const
{
    return counts.value(run).asked;
}

int sweep_answer_order::missing(int run) const
{
    return counts.value(run).missing;
}

// The held answers in arrival order, each to the one query it can be:
// the only one written that it fits, or the one its time fits.
void sweep_answer_order::place(outcome &out)
{
    while (!held.empty()) {
        const sweep_measure_info_t front = held.front().point;
        const std::vector<std::size_t> fitting = candidates(front, 0);
        if (fitting.empty()) {
            drop_front(QStringLiteral("fits no query outstanding"));
        } else if (fitting.size() == 1) {
            held.pop_front();
            assign(fitting.front(), front, out);
        } else if (offset) {
            const std::optional<std::size_t> at = by_time(front, fitting, *offset);
            if (at) {
                held.pop_front();
                assign(*at, front, out);
            } else {
                drop_front(QStringLiteral("was stamped at a time no query outstanding was written"));
            }
        } else if (const std::optional<quint32> learnt = offset_from_held()) {
            offset = learnt;
        } else {
            return;
        }
    }
}

// The written queries from `from` on that the answer fits, in order.
std::vector<std::size_t> sweep_answer_order::candidates(const sweep_measure_info_t &answer, std::size_t from) const
{
    std::vector<std::size_t> found;
    for (std::size_t i = from; i < queries.size(); ++i) {
        if (queries[i].written && fits(answer, queries[i]))
            found.push_back(i);
    }
    return found;
}

// The one query among `among` whose write the answer's stamp fits, given
// the offset of the instrument's stamps.
std::optional<std::size_t> sweep_answer_order::by_time(const sweep_measure_info_t &answer,
                                                      const std::vector<std::size_t> &among, quint32 at) const
{
    if (stamp_clock <= 0)
        return std::nullopt;
    std::optional<std::size_t> found;
    for (std::size_t n = 0; n < among.size(); ++n) {
        const query &q = queries[among[n]];
        double window_s = stamp_window_max_s;
        for (std::size_t m : {n - 1, n + 1}) {
            if (m < among.size())
                window_s = std::min(window_s, stamp_window_share * 1e-9 *
                                                  double(std::abs(queries[among[m]].written_ns - q.written_ns)));
        }
        const double distance_s = double(qint32(offset_of(answer, q) - at)) / stamp_clock;
        if (std::abs(distance_s) > window_s)
            continue;
        if (found)
            return std::nullopt;
        found = among[n];
    }
    return found;
}

// The offset under which every held answer fits a query of its own, in
// order, when exactly one query for the first answer gives such an offset.
std::optional<quint32> sweep_answer_order::offset_from_held() const
{
    if (stamp_clock <= 0)
        return std::nullopt;
    std::optional<quint32> found;
    for (std::size_t first : candidates(held.front().point, 0)) {
        const quint32 at = offset_of(held.front().point, queries[first]);
        std::size_t previous = first;
        bool all_fit = true;
        for (std::size_t j = 1; j < held.size() && all_fit; ++j) {
            const std::optional<std::size_t> next =
                by_time(held[j].point, candidates(held[j].point, previous + 1), at);
            all_fit = next.has_value();
            previous = next.value_or(previous);
        }
        if (!all_fit)
            continue;
        if (found)
            return std::nullopt;
        found = at;
    }
    return found;
}

// The offset that puts the answer's stamp at the query's write.
quint32 sweep_answer_order::offset_of(const sweep_measure_info_t &answer, const query &q) const
{
    const auto written_ticks = qint64(std::llround(double(q.written_ns) * stamp_clock / 1e9));
    return stamp_of(answer) - quint32(quint64(written_ticks));
}

void sweep_answer_order::drop_front(const QString &why)
{
    tell(QStringLiteral("sweep: an answer (oscillator 1 at %1 Hz, stamp %2) %3; dropped")
             .arg(held.front().point.osc_freq[0])
             .arg(stamp_of(held.front().point))
             .arg(why));
    held.pop_front();
}

// The answer is query `index`'s; the queries before it were lost.
void sweep_answer_order::assign(std::size_t index, const sweep_measure_info_t &point, outcome &out)
{
    for (std::size_t i = 0; i < index; ++i)
        lose(queries[i], QStringLiteral("a later query was answered"), out);
    const query q = queries[index];
    queries.erase(queries.begin(), queries.begin() + std::ptrdiff_t(index) + 1);
    if (is_unreadable_sweep_point(point)) {
        if (!forgotten.contains(q.run))
            tell(QStringLiteral("sweep: the answer to %1 could not be read").arg(describe(q)));
        if (!q.expired)
            count_missing(q.run, 1, out);
        return;
    }
    // Certain pairs keep the offset up to date with the clocks' drift.
    if (stamp_clock > 0)
        offset = offset_of(point, q);
    if (forgotten.contains(q.run)) {
        qDebug().noquote() << QStringLiteral("sweep: the answer to %1 goes nowhere: its run was cleared")
                                  .arg(describe(q));
        return;
    }
    if (q.expired) {
        tell(QStringLiteral("sweep: the answer to %1 came late and is kept").arg(describe(q)));
        count_missing(q.run, -1, out);
    }
    out.answers.append({q.run, q.value, q.number, point});
}

// Lost for good; an expired query was counted when it expired.
void sweep_answer_order::lose(const query &q, const QString &why, outcome &out)
{
    if (forgotten.contains(q.run))
        return;
    if (q.expired) {
        qDebug().noquote() << QStringLiteral("sweep: %1 is lost for good: %2").arg(describe(q), why);
        return;
    }
    tell(QStringLiteral("sweep: %1 got no answer: %2").arg(describe(q), why));
    count_missing(q.run, 1, out);
}

void sweep_answer_order::count_missing(int run, int change, outcome &out)
{
    if (forgotten.contains(run))
        return;
    counts[run].missing += change;
    out.changed_runs.insert(run);
}

bool sweep_answer_order::fits(const sweep_measure_info_t &answer, const query &q) const
{
    if (q.named_by < 0 || is_unreadable_sweep_point(answer))
        return true;
    return std::abs(answer.osc_freq[q.named_by] - q.value) <= q.tolerance;
}

QString sweep_answer_order::describe(const query &q)
{
    return QStringLiteral("the query at %1 of run %2").arg(q.value, 0, 'g', 15).arg(q.run);
}
