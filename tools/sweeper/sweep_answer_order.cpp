#include "tools/sweeper/sweep_answer_order.h"

#include "model/app_log.h"

#include <QDebug>

#include <cmath>
#include <cstddef>

namespace {

void tell(const QString &text)
{
    qWarning().noquote() << text;
    log_warn(text);
}

} // namespace

sweep_answer_order::outcome &sweep_answer_order::outcome::operator+=(const outcome &other)
{
    answers += other.answers;
    changed_runs += other.changed_runs;
    return *this;
}

sweep_answer_order::sweep_answer_order(int bound_ticks) : bound_ticks(bound_ticks) {}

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

void sweep_answer_order::written()
{
    for (query &q : queries) {
        if (!q.written) {
            q.written = true;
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

sweep_answer_order::outcome sweep_answer_order::take(const sweep_measure_info_t &answer)
{
    outcome out;
    held.push_back({answer, 0});
    place(out);
    return out;
}

sweep_answer_order::outcome sweep_answer_order::age()
{
    outcome out;
    std::size_t rival_expired = queries.size();
    for (std::size_t i = 0; i < queries.size(); ++i) {
        query &q = queries[i];
        if (!q.written || q.expired || ++q.age_ticks < bound_ticks)
            continue;
        q.expired = true;
        tell(QStringLiteral("sweep: no answer within the bound to %1; counted lost unless it still comes")
                 .arg(describe(q)));
        count_missing(q.run, 1, out);
        if (!held.empty() && held.front().rival == q.number)
            rival_expired = i;
    }
    // The rival's own bound has passed with no second answer: the held
    // answer is the rival's, and the expired queries before it are lost.
    if (rival_expired < queries.size())
        assign(rival_expired, out);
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
    return out;
}

bool sweep_answer_order::may_ask(int run, bool answers_name_value) const
{
    bool expired_ahead = false;
    bool own_live = false;
    for (const query &q : queries) {
        if (q.expired) {
            expired_ahead = true;
            continue;
        }
        if (q.run != run)
            return false;
        own_live = true;
    }
    return !own_live || (answers_name_value && !expired_ahead && held.empty());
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

// The held answers in arrival order, each to the oldest query it fits,
// unless that one has expired and a live query of another point fits too:
// then only a second answer settles it.
void sweep_answer_order::place(outcome &out)
{
    while (!held.empty()) {
        held_answer &answer = held.front();
        std::size_t first = 0;
        while (first < queries.size() && !fits(answer.point, queries[first]))
            ++first;
        if (first == queries.size()) {
            tell(QStringLiteral("sweep: an answer (oscillator 1 at %1 Hz) fits no query outstanding; dropped")
                     .arg(answer.point.osc_freq[0]));
            held.pop_front();
            continue;
        }
        if (queries[first].expired && held.size() < 2) {
            for (std::size_t i = first + 1; i < queries.size(); ++i) {
                const query &q = queries[i];
                if (!q.expired && fits(answer.point, q) && !same_point(q, queries[first])) {
                    answer.rival = q.number;
                    return;
                }
            }
        }
        assign(first, out);
    }
}

// The front answer is query `index`'s; the queries before it were lost.
void sweep_answer_order::assign(std::size_t index, outcome &out)
{
    const sweep_measure_info_t point = held.front().point;
    held.pop_front();
    for (std::size_t i = 0; i < index; ++i)
        lose(queries[i], QStringLiteral("a later query was answered"), out);
    const query q = queries[index];
    queries.erase(queries.begin(), queries.begin() + std::ptrdiff_t(index) + 1);
    if (forgotten.contains(q.run)) {
        qDebug().noquote() << QStringLiteral("sweep: the answer to %1 goes nowhere: its run was cleared")
                                  .arg(describe(q));
        return;
    }
    if (is_unreadable_sweep_point(point)) {
        tell(QStringLiteral("sweep: the answer to %1 could not be read").arg(describe(q)));
        if (!q.expired)
            count_missing(q.run, 1, out);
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

// Either query's answer would make the same point.
bool sweep_answer_order::same_point(const query &a, const query &b)
{
    return a.run == b.run && a.value == b.value;
}

QString sweep_answer_order::describe(const query &q)
{
    return QStringLiteral("the query at %1 of run %2").arg(q.value, 0, 'g', 15).arg(q.run);
}
