#include "tools/sweeper/sweep_answer_order.h"

#include "model/app_log.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A query waits this many times the longest round trip of the latest answers.
constexpr double wait_factor = 3.0;
constexpr std::size_t delays_kept = 16;
// Two reads are taken for two writes when their spacing lies nearer the
// writes' than any other candidates' by this factor and by at least the
// margin: the instrument's read delays vary, but far less than a wait
// (a second or more) that separates the candidates.
constexpr double nearer_by = 3.0;
constexpr double least_margin_ns = 50e6;
// A spacing from an answer placed is taken within this many times the most
// the reads placed before strayed from their writes' spacing, and at least
// what a quick link's read delays vary by.
constexpr double spread_factor = 1.5;
constexpr double least_spread_ns = 20e6;
// How far apart the instrument's clock and ours may run, as a share of the
// time between two stamps.
constexpr double clock_drift = 1e-3;
// What the mapping of a stamp to our clock may be off by in rounding.
constexpr double read_rounding_ns = 1000;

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

void keep(std::deque<qint64> &delays, qint64 delay)
{
    delays.push_back(std::max<qint64>(delay, 0));
    if (delays.size() > delays_kept)
        delays.pop_front();
}

qint64 longest(const std::deque<qint64> &delays)
{
    return delays.empty() ? 0 : *std::max_element(delays.cbegin(), delays.cend());
}

} // namespace

sweep_answer_order::outcome &sweep_answer_order::outcome::operator+=(const outcome &other)
{
    answers += other.answers;
    changed_runs += other.changed_runs;
    return *this;
}

void sweep_answer_order::set_stamp_clock(double ticks_per_s)
{
    const double clock = std::isfinite(ticks_per_s) && ticks_per_s > 0 ? ticks_per_s : 0.0;
    if (clock != stamp_clock) {
        pin.reset();
        last_placed.reset();
        read_spreads_ns.clear();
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
    newest_run = run;
    if (!forgotten.contains(run))
        ++counts[run].asked;
    return q.number;
}

void sweep_answer_order::written(qint64 at_ns, std::optional<query_line> line)
{
    for (query &q : queries) {
        if (!q.written) {
            q.written = true;
            q.written_ns = at_ns;
            q.line = line;
            q.wait_ns = wait_ns();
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

sweep_answer_order::outcome sweep_answer_order::take(const sweep_measure_info_t &answer, qint64 arrived_ns,
                                                     std::optional<lines_taken> taken)
{
    outcome out;
    held.push_back({answer, arrived_ns, taken, std::nullopt, std::nullopt});
    place(out);
    return out;
}

sweep_answer_order::outcome sweep_answer_order::age(qint64 now_ns)
{
    outcome out;
    for (query &q : queries) {
        if (!q.written || q.late || now_ns - q.written_ns < q.wait_ns)
            continue;
        q.late = true;
        tell(QStringLiteral("sweep: no answer within %1 ms to %2; counted missing unless it still comes")
                 .arg(q.wait_ns / 1000000)
                 .arg(describe(q)));
        count_missing(q.run, 1, out);
    }
    place(out);
    while (!queries.empty() && queries.front().late && now_ns - queries.front().written_ns >= late_bound_ns) {
        give_up_front(QStringLiteral("no answer within the bound"), out);
        place(out);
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
    pin.reset();
    last_placed.reset();
    round_trips_ns.clear();
    read_spreads_ns.clear();
    return out;
}

// An answer held may be the answer to any query written before it came.
bool sweep_answer_order::in_flight() const
{
    const qint64 answered_until = held.empty() ? std::numeric_limits<qint64>::min() : held.back().arrived_ns;
    return std::any_of(queries.cbegin(), queries.cend(), [answered_until](const query &q) {
        return !q.late && (!q.written || q.written_ns > answered_until);
    });
}

int sweep_answer_order::awaited(int run) const
{
    return int(std::count_if(queries.cbegin(), queries.cend(), [run](const query &q) { return q.run == run; }));
}

int sweep_answer_order::in_flight(int run) const
{
    return int(
        std::count_if(queries.cbegin(), queries.cend(), [run](const query &q) { return q.run == run && !q.late; }));
}

qint64 sweep_answer_order::ns_until_late(qint64 now_ns) const
{
    qint64 soonest = -1;
    for (const query &q : queries) {
        if (!q.written || q.late)
            continue;
        const qint64 left = std::max<qint64>(0, q.written_ns + q.wait_ns - now_ns);
        soonest = soonest < 0 ? left : std::min(soonest, left);
    }
    return soonest;
}

// Until an answer has come, nothing times the stamps: a late answer could
// not be placed, so the first queries wait as long as any.
qint64 sweep_answer_order::wait_ns() const
{
    if (round_trips_ns.empty())
        return longest_wait_ns;
    return std::clamp(qint64(wait_factor * double(longest(round_trips_ns))), shortest_wait_ns, longest_wait_ns);
}

// The held answers in arrival order, each once one query is left to it.
// While a query's write is not told, it may be the one: nothing is placed,
// since the next told write is that query's. The answers before one the
// order places are open to more than one query, and the answers after it
// cannot tell them apart any more: they go. With none left to one query,
// the first is placed by the spacing of its read from the next answer's,
// or, with every query open late (no answer after it is on its way), from
// the last answer placed.
void sweep_answer_order::place(outcome &out)
{
    while (!held.empty()) {
        if (std::any_of(queries.cbegin(), queries.cend(), [](const query &q) { return !q.written; }))
            return;
        // An answer placed may show the lines of those after it.
        learn_answer_lines();
        const std::vector<span> spans = find_spans();
        if (spans.empty() && judge_by_lines_surely_taken())
            continue;
        if (spans.empty())
            drop_front(QStringLiteral("fits no query open"), out);
        else if (!place_one_query_left(spans, out) && !place_pair_by_spacing(spans, out) &&
                 !place_by_last_read(spans, out) && !place_past_the_one_in_doubt(spans, out))
            return;
    }
}

void sweep_answer_order::learn_answer_lines()
{
    if (!ledger.line_of)
        return;
    for (held_answer &answer : held) {
        if (answer.taken && !answer.taken->all && !answer.line)
            answer.line = ledger.line_of(answer.taken->through);
    }
}

// The front answer fits no query by the lines the count gave, which may
// have run ahead (a status line that no line drew paired past its query):
// it is judged by the lines surely taken instead.
bool sweep_answer_order::judge_by_lines_surely_taken()
{
    held_answer &front = held.front();
    if (!front.taken || front.taken->all || front.line || front.surely_through || !ledger.surely_through)
        return false;
    const std::optional<quint64> surely = ledger.surely_through(front.taken->through);
    if (!surely || *surely >= front.taken->through)
        return false;
    front.surely_through = surely;
    return true;
}

// The first held answer left with one query, after the ones in doubt.
bool sweep_answer_order::place_one_query_left(const std::vector<span> &spans, outcome &out)
{
    const auto one = std::find_if(spans.cbegin(), spans.cend(), [](const span &s) { return s.first == s.last; });
    if (one == spans.cend())
        return false;
    const quint64 one_number = queries[one->first].number;
    // The first answer in doubt, read as far before the one left to one
    // query as its query was written before that one's, goes there. An
    // unreadable answer's stamp tells nothing.
    if (one != spans.cbegin() && one == std::next(spans.cbegin()) && !is_unreadable_sweep_point(held[1].point)) {
        place_in_doubt_before(spans.front(), read_of(held[1], queries[one->first]), 0, out);
    } else {
        for (auto doubt = spans.cbegin(); doubt != one; ++doubt)
            drop_front(QStringLiteral("could be the answer to more than one query"), out);
    }
    const held_answer front = held.front();
    held.pop_front();
    assign(std::size_t(std::find_if(queries.cbegin(), queries.cend(),
                                    [&](const query &q) { return q.number == one_number; }) -
                       queries.cbegin()),
           front, out);
    return true;
}

// The answer in doubt at the front goes to the query among `candidates`
// whose write lay as far before `after`'s query's as its read before
// `after`'s, or is dropped.
void sweep_answer_order::place_in_doubt_before(const span &candidates, const placed_read &after, double floor_ns,
                                               outcome &out)
{
    if (const std::optional<std::size_t> q = by_read_spacing(held.front(), candidates, after, floor_ns, false)) {
        const held_answer front = held.front();
        held.pop_front();
        assign(*q, front, out);
        return;
    }
    drop_front(QStringLiteral("could be the answer to more than one query"), out);
}

// The answer after the first one in doubt, read as far after the last
// answer placed as one of its candidates was written after that answer's
// query, goes there at once; the one in doubt is decided by it.
bool sweep_answer_order::place_past_the_one_in_doubt(const std::vector<span> &spans, outcome &out)
{
    if (spans.size() < 2 || spans[0].first == spans[0].last)
        return false;
    if (!last_placed)
        return place_from_the_first_pair(spans, out);
    const std::optional<std::size_t> q = by_read_spacing(held[1], spans[1], *last_placed, 0, true);
    if (!q || *q <= spans[0].first)
        return false;
    const quint64 number = queries[*q].number;
    place_in_doubt_before({spans[0].first, std::min(spans[0].last, *q - 1)}, read_of(held[1], queries[*q]), 0, out);
    const held_answer next = held.front();
    held.pop_front();
    assign(index_of(number), next, out);
    return true;
}

// With no answer placed yet (the first answers of a connection lost or in
// doubt), the first two answers after the front that their spacing pairs
// place the first of them; each answer before it is decided, back from
// there, by its read's spacing from the one after it, within the round
// trips of the pair, or dropped.
bool sweep_answer_order::place_from_the_first_pair(const std::vector<span> &spans, outcome &out)
{
    for (std::size_t i = 1; i + 1 < spans.size(); ++i) {
        const std::optional<std::pair<std::size_t, std::size_t>> pair =
            pair_by_spacing(spans, i, double(spread_by_arrivals_ns(spans, i)));
        if (!pair)
            continue;
        const double floor_ns = double(std::max(held[i].arrived_ns - queries[pair->first].written_ns,
                                                held[i + 1].arrived_ns - queries[pair->second].written_ns));
        std::vector<std::optional<quint64>> numbers(i + 1);
        numbers[i] = queries[pair->first].number;
        std::size_t after = pair->first;
        for (std::size_t j = i; j-- > 0;) {
            const std::size_t last = std::min(spans[j].last, after - 1);
            if (after == 0 || last < spans[j].first)
                continue;
            const std::optional<std::size_t> q =
                by_read_spacing(held[j], {spans[j].first, last}, read_of(held[j + 1], queries[after]), floor_ns, false);
            if (q) {
                numbers[j] = queries[*q].number;
                after = *q;
            }
        }
        for (const std::optional<quint64> &number : numbers) {
            if (!number) {
                drop_front(QStringLiteral("could be the answer to more than one query"), out);
                continue;
            }
            const held_answer front = held.front();
            held.pop_front();
            assign(index_of(*number), front, out);
        }
        return true;
    }
    return false;
}

std::size_t sweep_answer_order::index_of(quint64 number) const
{
    return std::size_t(std::find_if(queries.cbegin(), queries.cend(), [&](const query &q) { return q.number == number; }) -
                       queries.cbegin());
}

sweep_answer_order::placed_read sweep_answer_order::read_of(const held_answer &answer, const query &q)
{
    return {stamp_of(answer.point), q.written_ns};
}

// Where the reads placed were not seen to stray often enough to tell how
// far they may, nothing bounds it but that each read lies before its
// answer came: after the latest candidate's write by at most that.
qint64 sweep_answer_order::spread_by_arrivals_ns(const std::vector<span> &spans, std::size_t at) const
{
    return std::max(held[at].arrived_ns - queries[spans[at].last].written_ns,
                    held[at + 1].arrived_ns - queries[spans[at + 1].last].written_ns);
}

// The first two held answers, when the spacing pairs them. A few reads
// that strayed little say nothing of the next ones: until as many
// spacings as are kept were seen, the pair is clear of the arrivals too.
bool sweep_answer_order::place_pair_by_spacing(const std::vector<span> &spans, outcome &out)
{
    if (spans.size() < 2)
        return false;
    const double spread_ns = read_spreads_ns.size() < delays_kept ? double(spread_by_arrivals_ns(spans, 0)) : 0.0;
    const std::optional<std::pair<std::size_t, std::size_t>> pair = pair_by_spacing(spans, 0, spread_ns);
    if (!pair)
        return false;
    const held_answer first = held.front();
    held.pop_front();
    assign(pair->first, first, out);
    const held_answer second = held.front();
    held.pop_front();
    assign(pair->second - pair->first - 1, second, out);
    return true;
}

// Held answers `at` and the one after it, read about as far apart as the
// writes of one pair of their candidates, and clearly not as far as any
// other's.
std::optional<std::pair<std::size_t, std::size_t>> sweep_answer_order::pair_by_spacing(const std::vector<span> &spans,
                                                                                        std::size_t at,
                                                                                        double spread_ns) const
{
    if (stamp_clock <= 0 || spans.size() < at + 2)
        return std::nullopt;
    const held_answer &a = held[at];
    const held_answer &b = held[at + 1];
    if (is_unreadable_sweep_point(a.point) || is_unreadable_sweep_point(b.point))
        return std::nullopt;
    const double apart_ns = read_apart_ns(b, stamp_of(a.point));
    std::vector<spacing_candidate> candidates;
    for (std::size_t qa = spans[at].first; qa <= spans[at].last; ++qa) {
        for (std::size_t qb = std::max(qa + 1, spans[at + 1].first); qb <= spans[at + 1].last; ++qb) {
            if (may_answer(a, queries[qa]) && may_answer(b, queries[qb]))
                candidates.push_back(
                    {qa, qb, std::abs(apart_ns - double(queries[qb].written_ns - queries[qa].written_ns))});
        }
    }
    const std::optional<spacing_candidate> best = clearly_nearest(candidates, spread_ns);
    if (!best)
        return std::nullopt;
    return std::make_pair(best->first, best->second);
}

// The first held answer, with every query open late: read as far after the
// last answer placed as one candidate was written after that answer's
// query. (An answer the instrument held back longer waits.)
bool sweep_answer_order::place_by_last_read(const std::vector<span> &spans, outcome &out)
{
    if (!last_placed || std::any_of(queries.cbegin(), queries.cend(), [](const query &q) { return !q.late; }))
        return false;
    const std::optional<std::size_t> q = by_read_spacing(held.front(), spans.front(), *last_placed, 0, true);
    if (!q)
        return false;
    const held_answer front = held.front();
    held.pop_front();
    assign(*q, front, out);
    return true;
}

// The query of the held answer, of those in `candidates`, whose write lay
// as far from `other`'s query's as the answer's read from `other`'s (read
// before it or after it), within what the reads strayed by, and clearly
// nearer than any other candidate's.
std::optional<std::size_t> sweep_answer_order::by_read_spacing(const held_answer &answer, const span &candidates,
                                                                const placed_read &other, double floor_ns,
                                                                bool other_before) const
{
    if (stamp_clock <= 0 || is_unreadable_sweep_point(answer.point))
        return std::nullopt;
    const double apart_ns = other_before ? read_apart_ns(answer, other.stamp)
                                         : double(quint32(other.stamp - stamp_of(answer.point))) / stamp_clock * 1e9;
    std::vector<spacing_candidate> found;
    for (std::size_t q = candidates.first; q <= candidates.last; ++q) {
        const double written_apart_ns = double(other_before ? queries[q].written_ns - other.written_ns
                                                            : other.written_ns - queries[q].written_ns);
        if (written_apart_ns > 0 && may_answer(answer, queries[q]))
            found.push_back({q, q, std::abs(apart_ns - written_apart_ns)});
    }
    const std::optional<spacing_candidate> best = clearly_nearest(found, 0);
    if (!best)
        return std::nullopt;
    // A placed read lay between its query's write and its arrival: reads
    // strayed from their writes by no more than the longest round trip.
    const double strayed_ns =
        std::max({spread_factor * double(longest(read_spreads_ns)), double(longest(round_trips_ns)), floor_ns});
    if (best->off_ns > std::max(least_spread_ns, strayed_ns))
        return std::nullopt;
    return best->first;
}

// The candidate whose spacing is off least, where every other is off by
// several times as much and by the margin.
std::optional<sweep_answer_order::spacing_candidate>
sweep_answer_order::clearly_nearest(const std::vector<spacing_candidate> &candidates, double spread_ns) const
{
    const auto best = std::min_element(candidates.cbegin(), candidates.cend(),
                                       [](const spacing_candidate &x, const spacing_candidate &y) { return x.off_ns < y.off_ns; });
    if (best == candidates.cend())
        return std::nullopt;
    // A candidate off by no more than the reads were seen to stray may be
    // the one, however much nearer another lies.
    const double least_other = std::max({nearer_by * best->off_ns, best->off_ns + least_margin_ns,
                                         spread_factor * double(longest(read_spreads_ns)), spread_ns});
    for (auto other = candidates.cbegin(); other != candidates.cend(); ++other) {
        if (other != best && other->off_ns <= least_other)
            return std::nullopt;
    }
    return *best;
}

// The oldest query open is given up; an answer held that could be its
// cannot be placed any more.
void sweep_answer_order::give_up_front(const QString &why, outcome &out)
{
    const std::vector<span> spans = find_spans();
    if (!spans.empty() && spans.front().first == 0)
        drop_front(QStringLiteral("could be the answer to a query given up"), out);
    lose(queries.front(), why, out);
    queries.pop_front();
}

// For each held answer in turn, the first query after the answers before
// it, then from the last answer back, the last query before the answers
// after it. Stops at the first answer left without a query.
std::vector<sweep_answer_order::span> sweep_answer_order::find_spans() const
{
    std::vector<span> found;
    std::size_t next = 0;
    for (const held_answer &answer : held) {
        std::size_t j = next;
        while (j < queries.size() && !may_answer(answer, queries[j]))
            ++j;
        if (j == queries.size())
            break;
        found.push_back({j, j});
        next = j + 1;
    }
    std::size_t limit = queries.size();
    for (std::size_t i = found.size(); i-- > 0;) {
        std::size_t j = limit;
        while (--j > found[i].first && !may_answer(held[i], queries[j])) {
        }
        found[i].last = j;
        limit = j;
    }
    return found;
}

// Written before the answer arrived and, by its stamp, before it was read;
// and read by the lines taken before the answer came.
bool sweep_answer_order::may_answer(const held_answer &answer, const query &q) const
{
    return q.written && q.written_ns <= answer.arrived_ns && fits(answer.point, q) &&
           !ruled_out_by_lines(answer, q) && read_after_write(answer, q);
}

// The instrument had taken the query's line (which it answers once its
// queries are answered) or a later one before it sent the answer; or, all
// it had taken known, not yet the line ahead of the query's that draws a
// status line, so it had not read the query; or the lines show the answer
// another line's.
bool sweep_answer_order::ruled_out_by_lines(const held_answer &answer, const query &q) const
{
    if (!answer.taken || !q.line)
        return false;
    if (answer.line)
        return *answer.line != q.line->number;
    if (answer.surely_through.value_or(answer.taken->through) >= q.line->number)
        return true;
    return answer.taken->all && q.line->drawing_before && answer.taken->through < *q.line->drawing_before;
}

// The stamp allows a read between the query's write and the answer's
// arrival. It tells nothing where it allows none between the write of the
// oldest query open and the arrival: the instrument's counter jumped.
bool sweep_answer_order::read_after_write(const held_answer &answer, const query &q) const
{
    const auto oldest = std::find_if(queries.cbegin(), queries.cend(), [](const query &o) { return o.written; });
    if (oldest == queries.cend() || !read_from(answer, oldest->written_ns))
        return true;
    return read_from(answer, q.written_ns).has_value();
}

// When the instrument read the answer's query, on our clock, from the pin:
// the earliest read the stamp allows that is not before `from_ns`. None
// without a pin, for an unreadable answer, or where that read would follow
// the arrival.
std::optional<sweep_answer_order::mapped_read> sweep_answer_order::read_from(const held_answer &answer,
                                                                             qint64 from_ns) const
{
    if (!pin || stamp_clock <= 0 || is_unreadable_sweep_point(answer.point))
        return std::nullopt;
    const double period_ns = 4294967296.0 / stamp_clock * 1e9;
    const double pin_mid = 0.5 * double(pin->earliest_ns + pin->latest_ns);
    const double pin_spread = 0.5 * double(pin->latest_ns - pin->earliest_ns);
    const double base = pin_mid + double(quint32(stamp_of(answer.point) - pin->stamp)) / stamp_clock * 1e9;
    // A read within the spread before `from_ns` may be the one: it turns
    // no wrap further.
    const double from_spread = pin_spread + clock_drift * std::abs(double(from_ns) - pin_mid) + read_rounding_ns;
    const double read = base + std::ceil((double(from_ns) - from_spread - base) / period_ns) * period_ns;
    const double spread = pin_spread + clock_drift * std::abs(read - pin_mid) + read_rounding_ns;
    if (read - spread > double(answer.arrived_ns))
        return std::nullopt;
    return mapped_read{qint64(std::llround(read)), qint64(std::ceil(spread))};
}

// The pair narrows when the stamps are read: between the write and the
// arrival, and within what the pin before allows. A pair outside it means
// the instrument's counter jumped: the pair is the new pin.
void sweep_answer_order::learn_pin(const held_answer &answer, const query &q)
{
    if (stamp_clock <= 0)
        return;
    stamp_pin pair{stamp_of(answer.point), q.written_ns, answer.arrived_ns};
    if (const std::optional<mapped_read> mapped = read_from(answer, q.written_ns)) {
        const qint64 earliest = std::max(pair.earliest_ns, mapped->read_ns - mapped->spread_ns);
        const qint64 latest = std::min(pair.latest_ns, mapped->read_ns + mapped->spread_ns);
        if (earliest <= latest) {
            pair.earliest_ns = earliest;
            pair.latest_ns = latest;
        } else {
            tell(QStringLiteral("sweep: the instrument's time stamps jumped; its answers are timed afresh"));
        }
    }
    pin = pair;
}

// How far the spacing of this answer's read from the last placed one's
// strayed from the spacing of their queries' writes: what the instrument's
// read delays vary by.
void sweep_answer_order::learn_read_spread(const held_answer &answer, const query &q)
{
    if (last_placed && stamp_clock > 0) {
        const double written_apart_ns = double(q.written_ns - last_placed->written_ns);
        // Past half a turn of the stamps, their spacing tells nothing.
        if (written_apart_ns >= 0 && written_apart_ns < 2147483648.0 / stamp_clock * 1e9)
            keep(read_spreads_ns, qint64(std::abs(read_apart_ns(answer, last_placed->stamp) - written_apart_ns)));
    }
    last_placed = read_of(answer, q);
}

double sweep_answer_order::read_apart_ns(const held_answer &answer, quint32 from_stamp) const
{
    return double(quint32(stamp_of(answer.point) - from_stamp)) / stamp_clock * 1e9;
}

// Counted against the run of the first query open, the one it could first
// have been; with none open, against the newest query's.
void sweep_answer_order::drop_front(const QString &why, outcome &out)
{
    tell(QStringLiteral("sweep: an answer (oscillator 1 at %1 Hz, stamp %2) %3; dropped")
             .arg(held.front().point.osc_freq[0])
             .arg(stamp_of(held.front().point))
             .arg(why));
    held.pop_front();
    const int run = queries.empty() ? newest_run : queries.front().run;
    if (run == 0 || forgotten.contains(run))
        return;
    ++counts[run].unplaced;
    out.changed_runs.insert(run);
}

// The answer is query `index`'s; the queries before it were lost.
void sweep_answer_order::assign(std::size_t index, const held_answer &answer, outcome &out)
{
    for (std::size_t i = 0; i < index; ++i)
        lose(queries[i], QStringLiteral("a later query was answered"), out);
    const query q = queries[index];
    if (answer.taken && !answer.taken->all && !answer.line && q.line && ledger.placed)
        ledger.placed(answer.taken->through, q.line->number);
    const bool unreadable = is_unreadable_sweep_point(answer.point);
    if (!unreadable) {
        keep(round_trips_ns, answer.arrived_ns - q.written_ns);
        learn_pin(answer, q);
        learn_read_spread(answer, q);
    }
    queries.erase(queries.begin(), queries.begin() + std::ptrdiff_t(index) + 1);
    if (unreadable) {
        if (!forgotten.contains(q.run))
            tell(QStringLiteral("sweep: the answer to %1 could not be read").arg(describe(q)));
        if (!q.late)
            count_missing(q.run, 1, out);
        return;
    }
    if (forgotten.contains(q.run)) {
        qDebug().noquote() << QStringLiteral("sweep: the answer to %1 goes nowhere: its run was cleared")
                                  .arg(describe(q));
        return;
    }
    if (q.late) {
        tell(QStringLiteral("sweep: the answer to %1 came late and is kept").arg(describe(q)));
        count_missing(q.run, -1, out);
    }
    out.answers.append({q.run, q.value, q.number, answer.point});
}

// Lost for good; a late query was counted when its wait ended.
void sweep_answer_order::lose(const query &q, const QString &why, outcome &out)
{
    if (forgotten.contains(q.run))
        return;
    if (q.late) {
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
