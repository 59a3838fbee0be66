#pragma once

#include "model/measurement_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Which query each "RALL?" answer belongs to. The sweep keeps one query in
// flight: the next one goes out only once the answer is in or its wait is
// over. An answer that comes while its query waits, with no query before it
// still open, can be no other's, readable or not.
//
// A query whose wait is over is late: counted missing, but kept open until
// late_bound_ns, since its answer may still come. An answer that comes while
// a late query is open may be any open query's written before it arrived
// and, by the instrument's time stamp (set when the instrument reads the
// query), written before it was read:
// - the stamp is mapped to our clock through the pairs that were certain,
//   its wrap count chosen by our clock: the earliest read not before the
//   query's own write, so a stamp of any age serves;
// - and not written before a line that the instrument had taken before it
//   sent the answer: it takes command lines in order, and answers a query
//   before it takes the next line (command_ledger), so an answer that came
//   after a later line was taken is no earlier query's. Where the answer
//   itself shows all the lines taken (the one query line waiting), nor is
//   an answer that came before the last line ahead of the query that draws
//   a status line was taken: the query was not read yet. A count of status
//   lines proves no such thing (one may go missing whole), so where the
//   answer shows less, that rule is not used: the lines counted taken only
//   run short, and a query is at worst kept open. Where the lines show
//   later which query's line an answer is (a status line that shows the
//   count exact), it is that query's;
// - where no answer is left to one query (before any pair was certain,
//   when nothing maps a stamp; or after a lost answer and a lost status
//   line, when each answer may be the query's before its own), two answers
//   in a row were read as far apart as their stamps say: they are the two
//   queries whose writes lay nearest that far apart, where every other pair
//   of their candidates' lay clearly further from it (the instrument's read
//   delays vary by a tenth of a second or so; a wait of a second or more
//   between two writes is far from a step's). With no answer after it to
//   come (every query open late), the last answer placed serves as the
//   first of the two, within what the reads placed before strayed by. An
//   answer placed so, or by its stamp, where the lines taken before it
//   were not all known, tells the lines where it stood;
// - otherwise the answers after it decide: the instrument answers in order,
//   one answer per query it read, so answers and queries pair in order. An
//   answer still open to more than one query waits for them, alone: the
//   answer after it that was read as far after the last answer placed as
//   one of its candidates was written after that answer's query is placed
//   there as it comes (with no answer placed yet, the answer after it
//   pairs with the next one by their spacing). Once the next answer is placed at its query, the
//   one in doubt goes where its read lies as far before that answer's as a
//   candidate's write did, or is dropped; it is dropped too once its first
//   query is given up.
// "Within what the reads strayed by": the most the spacing of two placed
// reads strayed from their writes', and never less than the longest round
// trip of the answers placed: a read lies between its query's write and
// its answer's arrival, so the first answers placed already bound it.
// "Clearly nearer": no other candidate lies within the spread seen either.
// Until as many spacings of reads placed as are kept were seen, two answers
// pair with two queries only where no other two of their candidates lie
// within what the arrivals allow too (each read lies after its latest
// candidate's write by at most its answer's arrival): after a connect no
// answer is placed by a spacing that may be the reads' spread; it is
// dropped and told.
// An answer held frees the query in flight written before it came: the
// link answers, and the next value may go out (the query measures at the
// value set before it).
// A dropped answer is counted against the run of the query it could first
// have been (with none open, the newest query's): a point is never guessed.
// Once an answer is placed, the open queries before it are lost for good.
class sweep_answer_order
{
public:
    // An answer placed at its query.
    struct placed_answer {
        int run = 0;
        double value = 0.0;
        // The query's number: numbers rise in sending order.
        quint64 query = 0;
        sweep_measure_info_t point{};
    };
    struct outcome {
        QVector<placed_answer> answers;
        // Runs whose counts changed.
        QSet<int> changed_runs;

        outcome &operator+=(const outcome &other);
    };

    // The wait of a query: at least a second, longer where the answers
    // take longer, at most a few of the longest delays a loaded link shows;
    // the longest until an answer has come.
    static constexpr qint64 shortest_wait_ns = 1000000000;
    static constexpr qint64 longest_wait_ns = 10000000000;
    // How long a late query stays open for its answer.
    static constexpr qint64 late_bound_ns = 60000000000;

    // Ticks per second of the instrument's answer time stamps; 0: unknown,
    // and no late answer is placed.
    void set_stamp_clock(double ticks_per_s);
    // A query of `run` measuring `value`. named_by >= 0: the answer reports
    // the value as its osc_freq[named_by], within `tolerance`. Returns its
    // number.
    quint64 ask(int run, double value, int named_by, double tolerance);
    // Where a query's line stands among the lines written on its
    // connection (command_ledger).
    struct query_line {
        quint64 number = 0;
        // The last line before it that draws a status line (0: none);
        // nothing where not known.
        std::optional<quint64> drawing_before;
    };
    // The lines the instrument had taken before it sent an answer: up to
    // `through` surely, and, where `all`, none after it.
    struct lines_taken {
        quint64 through = 0;
        bool all = false;
    };
    // What the lines learn of an answer after it was handed over (the line
    // it is of, by the `through` it came with), and where the order placed
    // one whose lines taken were not all known: the lines count from there.
    // And where the count may have been ahead when an answer came (a status
    // line paired past a query waiting), the lines surely taken then.
    struct answer_lines {
        std::function<std::optional<quint64>(quint64 through)> line_of;
        std::function<void(quint64 through, quint64 line)> placed;
        std::function<std::optional<quint64>(quint64 through)> surely_through;
    };
    void follow_answer_lines(answer_lines lines) { ledger = std::move(lines); }

    // The write of the query not yet written began at `at_ns` of a
    // monotonic clock: its wait starts.
    void written(qint64 at_ns, std::optional<query_line> line = std::nullopt);
    // The query not yet written never will be: a lost point.
    outcome withdrawn();
    // An answer that reached the application at `arrived_ns`.
    outcome take(const sweep_measure_info_t &answer, qint64 arrived_ns,
                 std::optional<lines_taken> taken = std::nullopt);
    // The waits and bounds at `now_ns`.
    outcome age(qint64 now_ns);
    // The run is gone: its answers go nowhere.
    void forget(int run);
    // The instrument is no longer the one asked: nothing open will be
    // answered, and its link's delays are learnt afresh.
    outcome give_up_all();

    // A query whose answer is not in and whose wait is not over, and that
    // was written after every answer held came.
    bool in_flight() const;
    // Queries still open, the late ones included.
    int outstanding() const { return int(queries.size()); }
    int asked(int run) const { return counts.value(run).asked; }
    // Points of `run` late or lost.
    int missing(int run) const { return counts.value(run).missing; }
    // Points of `run` whose answer may still come: in flight or late.
    int awaited(int run) const;
    // Points of `run` whose query is in flight: written, its wait not over.
    int in_flight(int run) const;
    // Answers that came and could not be placed, counted against `run`.
    int unplaced(int run) const { return counts.value(run).unplaced; }
    // The wait a query written now gets.
    qint64 wait_ns() const;
    // Nanoseconds from `now_ns` until the next wait is over; -1 for none.
    qint64 ns_until_late(qint64 now_ns) const;

private:
    struct query {
        quint64 number = 0;
        int run = 0;
        double value = 0.0;
        int named_by = -1;
        double tolerance = 0.0;
        bool written = false;
        qint64 written_ns = 0;
        qint64 wait_ns = 0;
        bool late = false;
        std::optional<query_line> line;
    };
    struct held_answer {
        sweep_measure_info_t point{};
        qint64 arrived_ns = 0;
        std::optional<lines_taken> taken;
        // The line whose query it is, where the lines showed it since.
        std::optional<quint64> line;
        // Fitting no query by the lines the count gave, where it may have
        // been ahead: the lines surely taken, which it is judged by.
        std::optional<quint64> surely_through;
    };
    // When the instrument read an answer's query, on our clock, within
    // +- spread_ns.
    struct mapped_read {
        qint64 read_ns = 0;
        qint64 spread_ns = 0;
    };
    struct run_count {
        int asked = 0;
        int missing = 0;
        int unplaced = 0;
    };
    // A stamp read within [earliest_ns, latest_ns] of our clock.
    struct stamp_pin {
        quint32 stamp = 0;
        qint64 earliest_ns = 0;
        qint64 latest_ns = 0;
    };
    struct span {
        std::size_t first = 0;
        std::size_t last = 0;
    };
    // Queries `first` and `second` for the held answers, their writes' spacing
    // off the reads' by off_ns.
    struct spacing_candidate {
        std::size_t first = 0;
        std::size_t second = 0;
        double off_ns = 0.0;
    };
    // The stamp of an answer placed, and its query's write.
    struct placed_read {
        quint32 stamp = 0;
        qint64 written_ns = 0;
    };

    void place(outcome &out);
    void learn_answer_lines();
    bool judge_by_lines_surely_taken();
    bool place_one_query_left(const std::vector<span> &spans, outcome &out);
    bool place_pair_by_spacing(const std::vector<span> &spans, outcome &out);
    bool place_by_last_read(const std::vector<span> &spans, outcome &out);
    bool place_past_the_one_in_doubt(const std::vector<span> &spans, outcome &out);
    bool place_from_the_first_pair(const std::vector<span> &spans, outcome &out);
    std::size_t index_of(quint64 number) const;
    // floor_ns: what the reads may have strayed by at least.
    void place_in_doubt_before(const span &candidates, const placed_read &after, double floor_ns, outcome &out);
    std::optional<std::size_t> by_read_spacing(const held_answer &answer, const span &candidates,
                                               const placed_read &other, double floor_ns, bool other_before) const;
    static placed_read read_of(const held_answer &answer, const query &q);
    // spread_ns: what the reads may stray by, where more than was seen.
    std::optional<spacing_candidate> clearly_nearest(const std::vector<spacing_candidate> &candidates,
                                                     double spread_ns) const;
    std::vector<span> find_spans() const;
    qint64 spread_by_arrivals_ns(const std::vector<span> &spans, std::size_t at) const;
    std::optional<std::pair<std::size_t, std::size_t>> pair_by_spacing(const std::vector<span> &spans, std::size_t at,
                                                                       double spread_ns) const;
    bool may_answer(const held_answer &answer, const query &q) const;
    bool ruled_out_by_lines(const held_answer &answer, const query &q) const;
    bool read_after_write(const held_answer &answer, const query &q) const;
    std::optional<mapped_read> read_from(const held_answer &answer, qint64 from_ns) const;
    void learn_pin(const held_answer &answer, const query &q);
    void learn_read_spread(const held_answer &answer, const query &q);
    double read_apart_ns(const held_answer &answer, quint32 from_stamp) const;
    void drop_front(const QString &why, outcome &out);
    void give_up_front(const QString &why, outcome &out);
    void assign(std::size_t index, const held_answer &answer, outcome &out);
    void lose(const query &q, const QString &why, outcome &out);
    void count_missing(int run, int change, outcome &out);
    bool fits(const sweep_measure_info_t &answer, const query &q) const;
    static QString describe(const query &q);

    double stamp_clock = 0.0;
    std::optional<stamp_pin> pin;
    std::optional<placed_read> last_placed;
    // Of the latest placed answers, from write to arrival; newest last.
    std::deque<qint64> round_trips_ns;
    // Of the latest placed answers, how far their reads' spacing from the
    // one before strayed from their writes'; newest last.
    std::deque<qint64> read_spreads_ns;
    quint64 next_number = 1;
    std::deque<query> queries;
    std::deque<held_answer> held;
    QHash<int, run_count> counts;
    QSet<int> forgotten;
    // The run of the newest query asked.
    int newest_run = 0;
    answer_lines ledger;
};
