#include "tools/sweeper/sweep_answer_order.h"

#include "model/app_log.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The read delay beyond the soonest that makes a query taken as lost:
// this many times the longest of the latest answers', and at least the floor.
constexpr double read_delay_factor = 3.0;
constexpr qint64 read_delay_floor_ns = 50000000;
constexpr std::size_t read_delays_kept = 32;
// How far apart the instrument's clock and ours may run, as a share of the
// time between two stamps.
constexpr double clock_drift = 1e-3;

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
    if (clock != stamp_clock) {
        soonest_arrival.reset();
        soonest_read.reset();
        read_delays_ns.clear();
    }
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
// it can be no other's, the only one sent, with no answer waiting.
sweep_answer_order::outcome sweep_answer_order::take(const sweep_measure_info_t &answer, qint64 arrived_ns)
{
    outcome out;
    quiet_ticks = 0;
    if (!is_unreadable_sweep_point(answer)) {
        const held_answer arrived{answer, arrived_ns};
        check_clock(arrived);
        learn_arrival(arrived);
        held.push_back(arrived);
        place(out);
        return out;
    }
    if (held.empty() && queries.size() == 1 && queries.front().written)
        assign(0, {answer, arrived_ns}, out);
    else
        tell(QStringLiteral("sweep: an unreadable answer could be one of %1 queries; dropped").arg(queries.size()));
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
    // A query told written since may be the one a held answer waits for.
    place(out);
    if (held.empty()) {
        quiet_ticks = 0;
    } else if (++quiet_ticks >= bound_ticks) {
        drop_in_doubt(out);
        quiet_ticks = 0;
    }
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
    soonest_arrival.reset();
    soonest_read.reset();
    read_delays_ns.clear();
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

// The held answers in arrival order, each once one query is left to it.
// By order, values and stamps alone that is certain; the read delay is
// trusted only where the answers held agree with it, the front one and at
// least one after it.
void sweep_answer_order::place(outcome &out)
{
    while (!held.empty()) {
        const spans certain = spans_with_a_placed_front();
        if (certain.of_held.empty())
            return;
        std::optional<std::size_t> at;
        if (certain.of_held.front().first == certain.of_held.front().last) {
            at = certain.of_held.front().first;
        } else if (const spans timed = find_spans(true); timed.all_fit && timed.of_held.size() >= 2 &&
                                                         timed.of_held.front().first == timed.of_held.front().last) {
            at = timed.of_held.front().first;
        }
        // Placed only once the query's write is told, so that the next told
        // write is the next query's.
        if (!at || !queries[*at].written)
            return;
        const held_answer front = held.front();
        held.pop_front();
        assign(*at, front, out);
    }
}

// No answer came for the bound, so none will settle the held ones that are
// still in doubt: each is dropped, and the first query it could have
// answered is lost either way (its answer is either this one or none).
void sweep_answer_order::drop_in_doubt(outcome &out)
{
    while (!held.empty()) {
        const spans certain = spans_with_a_placed_front();
        if (certain.of_held.empty())
            return;
        const std::size_t first = certain.of_held.front().first;
        if (!queries[first].written)
            return;
        drop_front(QStringLiteral("could be the answer to more than one query"));
        for (std::size_t i = 0; i <= first; ++i)
            lose(queries[i], QStringLiteral("its answer could not be told from another query's"), out);
        queries.erase(queries.begin(), queries.begin() + std::ptrdiff_t(first) + 1);
        place(out);
    }
}

// The spans by order, values and stamps alone, once the front answer has
// a place: the front answers that fit no query are dropped first.
sweep_answer_order::spans sweep_answer_order::spans_with_a_placed_front()
{
    spans certain = find_spans(false);
    while (!held.empty() && certain.of_held.empty()) {
        drop_front(QStringLiteral("fits no query outstanding"));
        certain = find_spans(false);
    }
    return certain;
}

// For each held answer in turn, the first place after the answers before
// it, then from the last answer back, the last place before the answers
// after it. Stops at the first answer left without a place.
sweep_answer_order::spans sweep_answer_order::find_spans(bool by_delay) const
{
    spans found;
    std::size_t next = 0;
    for (const held_answer &answer : held) {
        std::size_t j = next;
        while (j < queries.size() && !may_answer(answer, queries[j], by_delay))
            ++j;
        if (j == queries.size()) {
            found.all_fit = false;
            break;
        }
        found.of_held.push_back({j, j});
        next = j + 1;
    }
    std::size_t limit = queries.size();
    for (std::size_t i = found.of_held.size(); i-- > 0;) {
        std::size_t j = limit;
        while (--j > found.of_held[i].first && !may_answer(held[i], queries[j], by_delay)) {
        }
        found.of_held[i].last = j;
        limit = j;
    }
    return found;
}

bool sweep_answer_order::may_answer(const held_answer &answer, const query &q, bool by_delay) const
{
    if (!fits(answer.point, q))
        return false;
    // Sent, and the link has not told its write yet: it may well be the one.
    if (!q.written)
        return true;
    if (q.written_ns > read_no_later(answer))
        return false;
    if (!by_delay)
        return true;
    const std::optional<qint64> earliest = read_no_earlier(answer);
    return !earliest || *earliest - q.written_ns <= delay_limit_ns();
}

// No later than it arrived, nor than the stamp of the answer that reached us
// soonest after its stamp allows.
qint64 sweep_answer_order::read_no_later(const held_answer &answer) const
{
    qint64 latest = answer.arrived_ns;
    if (const std::optional<qint64> gap = stamp_gap_ns(answer, soonest_arrival)) {
        const auto drift = qint64(clock_drift * double(std::abs(*gap)));
        latest = std::min(latest, soonest_arrival->latest_ns + *gap + drift);
    }
    return latest;
}

// No earlier than the answer read soonest after its query's write allows.
std::optional<qint64> sweep_answer_order::read_no_earlier(const held_answer &answer) const
{
    const std::optional<qint64> gap = stamp_gap_ns(answer, soonest_read);
    if (!gap)
        return std::nullopt;
    const auto drift = qint64(clock_drift * double(std::abs(*gap)));
    return soonest_read->earliest_ns + *gap - drift;
}

// The time between the pin's stamp and the answer's, where the 32-bit
// stamps tell it for certain: the answer was read after the oldest query
// written and before it arrived, so the gap lies in a range that must be
// shorter than half the counter's period.
std::optional<qint64> sweep_answer_order::stamp_gap_ns(const held_answer &answer,
                                                       const std::optional<stamp_pin> &pin) const
{
    if (!pin || stamp_clock <= 0 || queries.empty() || !queries.front().written)
        return std::nullopt;
    const double half_period_ns = 2147483648.0 / stamp_clock * 1e9;
    const qint64 widest = answer.arrived_ns - pin->earliest_ns;
    const qint64 narrowest = queries.front().written_ns - pin->latest_ns;
    if (double(widest) >= half_period_ns || double(-narrowest) >= half_period_ns)
        return std::nullopt;
    const auto ticks = qint32(stamp_of(answer.point) - pin->stamp);
    return qint64(std::llround(double(ticks) / stamp_clock * 1e9));
}

qint64 sweep_answer_order::delay_limit_ns() const
{
    const qint64 longest =
        read_delays_ns.empty() ? 0 : *std::max_element(read_delays_ns.cbegin(), read_delays_ns.cend());
    return std::max(read_delay_floor_ns, qint64(read_delay_factor * double(longest)));
}

// An answer is read after the oldest query outstanding was written and
// before it arrives. Bounds from the pins that say otherwise mean the
// instrument's counter jumped (a reset): what was learnt of it is void.
void sweep_answer_order::check_clock(const held_answer &answer)
{
    if (queries.empty() || !queries.front().written)
        return;
    const std::optional<qint64> earliest = read_no_earlier(answer);
    if (read_no_later(answer) >= queries.front().written_ns && (!earliest || *earliest <= answer.arrived_ns))
        return;
    tell(QStringLiteral("sweep: the instrument's time stamps jumped; its answers are timed afresh"));
    soonest_arrival.reset();
    soonest_read.reset();
    read_delays_ns.clear();
}

// An answer that reached us sooner after its stamp than the pin allows is
// the new pin.
void sweep_answer_order::learn_arrival(const held_answer &answer)
{
    if (stamp_clock <= 0 || queries.empty() || !queries.front().written)
        return;
    const std::optional<qint64> gap = stamp_gap_ns(answer, soonest_arrival);
    if (gap && soonest_arrival->latest_ns + *gap <= answer.arrived_ns)
        return;
    soonest_arrival = stamp_pin{stamp_of(answer.point), queries.front().written_ns, answer.arrived_ns};
}

// A certain pair read sooner after its query's write than the pin allows is
// the new pin; the delay of every pair is kept.
void sweep_answer_order::learn_read(const held_answer &answer, const query &q)
{
    if (stamp_clock <= 0)
        return;
    std::optional<qint64> earliest = read_no_earlier(answer);
    if (!earliest || *earliest < q.written_ns) {
        soonest_read = stamp_pin{stamp_of(answer.point), q.written_ns, answer.arrived_ns};
        earliest = q.written_ns;
    }
    read_delays_ns.push_back(*earliest - q.written_ns);
    if (read_delays_ns.size() > read_delays_kept)
        read_delays_ns.pop_front();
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
void sweep_answer_order::assign(std::size_t index, const held_answer &answer, outcome &out)
{
    for (std::size_t i = 0; i < index; ++i)
        lose(queries[i], QStringLiteral("a later query was answered"), out);
    const query q = queries[index];
    if (is_unreadable_sweep_point(answer.point)) {
        queries.erase(queries.begin(), queries.begin() + std::ptrdiff_t(index) + 1);
        if (!forgotten.contains(q.run))
            tell(QStringLiteral("sweep: the answer to %1 could not be read").arg(describe(q)));
        if (!q.expired)
            count_missing(q.run, 1, out);
        return;
    }
    learn_read(answer, q);
    queries.erase(queries.begin(), queries.begin() + std::ptrdiff_t(index) + 1);
    if (forgotten.contains(q.run)) {
        qDebug().noquote() << QStringLiteral("sweep: the answer to %1 goes nowhere: its run was cleared")
                                  .arg(describe(q));
        return;
    }
    if (q.expired) {
        tell(QStringLiteral("sweep: the answer to %1 came late and is kept").arg(describe(q)));
        count_missing(q.run, -1, out);
    }
    out.answers.append({q.run, q.value, q.number, answer.point});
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
