#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <deque>
#include <optional>

// The command lines the console writes on one connection, in order, each
// paired with the instrument's status line that answers it.
//
// The rule: the instrument takes the lines in order and answers every line
// with one status line, "success" or "fail" (a refused line was taken too),
// behind the answers to the line's queries and behind everything it sent
// before it took the line; a line made only of queries that draw a reply of
// their own ("RALL?", "*IDN?", "JSON") draws none. So the n-th status line
// of a connection answers its n-th line that draws one, and whatever came
// after it in the stream, the instrument sent after taking that line and
// every line before it. Every place in the stream where a command acted
// (where the record rate or what the records measure changed, which lines a
// configuration block or a query's answer came after) is read from here.
//
// A status line can go missing, in bytes lost on the way or whole with no
// byte around it damaged, and then the count runs short: a line is at worst
// taken later than it was, never earlier. (A status line that no line drew
// is told only where no line waits for one.) The count is in doubt where
// bytes were lost while a line waited, where a status line came that no
// line written could draw, where a write failed part way (that line and the
// next: the instrument may take them as one), and where a lost answer may
// hide a lost status line: a "RALL" answer that came while a line drawing
// a status line waits between the first line waiting that asks one and a
// later one, or a status line that came while a line asking an answer waits
// between the first line waiting that draws one and a later one, may be
// that later line's. A status line then pairs with the line the count
// gives, and may answer any line waiting that draws one: its doubt is what
// those lines do, no more.
//
// The count is sure only where the instrument shows it, and only for the
// lines up to where it shows it: a doubt of a line written after that stays.
// - A status line that leaves no line waiting: had one been lost, the count
//   would still be short. Not after a status line paired past a query still
//   waiting for its answer: that one may be a status line that no line
//   drew, come while a later line waited, and the query's answer still to
//   come, so the count may be ahead: no answer proves anything while it
//   may be (the passed query's answer may be lost too, each later answer
//   then a line short of the count), an answer told then may stand before
//   the lines it says (surely_through, and so may one counted again short
//   of where it was told), and the count stays unsure until the sweep
//   places an answer.
// - A "RALL" answer while one line alone waits for one: the instrument took
//   every line before that line (the status lines of those still waiting
//   were lost) and none after it, so the count is exact there.
// - A "RALL" answer that the sweep placed at its query (sweep_answer_order)
//   where the count alone cannot tell which it is: by the instrument's time
//   stamps, the next step's answer was read as far after it as the two
//   queries after a lost answer were written. The count is exact at the
//   answer, and what the parse brought since is counted again from there.
// A lost answer followed by the next status line lost leaves the first two
// out of reach for good (each later answer could be the lost one's, the
// count a step behind), so the third makes the count sure again within the
// next sweep step. It takes the instrument to read its lines as they come
// (as the sweep's placing by spacing does): one that held a query until the
// next was written, with both status lines around it lost too, would be
// counted a step ahead.
//
// Lines are written on the link's thread, status lines paired on the
// thread that parses the stream, lines looked up from any thread.
class command_ledger
{
public:
    // What a line does, read once from its texts.
    struct line_effects {
        bool draws_status_line = false;
        // Commands of the line that draw a status line: a refused line of
        // more than one may have taken the others.
        int status_commands = 0;
        // "RALL?": its answer comes back among the records.
        bool asks_answer = false;
        // "HTON1" or "HTSI": the record after the line need not follow its
        // predecessor at the period.
        bool restarts_records = false;
        // The last "HTSI" divider of the line; none without one.
        std::optional<quint32> record_divider;
        // The records after the line left "HTON0" or "*RST" (false) or
        // "HTON1" (true) on; none where it switched neither.
        std::optional<bool> records_on;
        // "ISRC" or "HTSI": the records after the line are of another unit
        // or rate.
        bool changes_record_measure = false;
        // The signal inputs whose kind (voltage or current) an "ISRC"
        // writes, as bits (bit n: input n + 1).
        int kind_inputs = 0;
    };
    static line_effects effects_of(const QStringList &texts);
    // The commands of a line's texts, in order, each trimmed.
    static QStringList commands_of(const QStringList &texts);

    // A written line as the status line found it.
    struct paired_line {
        quint64 number = 0; // on its connection, from 1
        line_effects effects;
    };
    struct pairing {
        // The line the status line answers; none when no line waited for one.
        std::optional<paired_line> line;
        bool success = false;
        // False where the count is unsure: the line given may be an earlier
        // one than the status line answers.
        bool sure = true;
        // Where unsure, what any line waiting that the status line may
        // answer does, taken together; nothing where sure.
        line_effects doubt;
        // No line waits for a status line after it, with no doubt since the
        // count was last sure but an answer's: no status line went missing.
        bool count_exact = false;
    };
    // Where a "RALL" answer stands among the lines: the instrument had
    // taken every line up to `through` before it sent it, and `proven`:
    // that is all it had taken, shown by the answer itself.
    struct answer_place {
        quint64 through = 0;
        bool proven = false;
        // Not proven, but no other line waiting could draw the answer but
        // past a line that draws a status line, which would have come
        // before it: a later status line that shows the count exact
        // (pairing::count_exact) with no doubt between, the lines counted
        // meanwhile all written before the answer, proves it (answer_line).
        bool count_whole = false;
    };

    // A new connection: its lines count from 1. Returns its number; the
    // connections are numbered from 1, 0 standing for none.
    quint64 begin_connection();
    // The connection written on now.
    quint64 connection_written() const;
    // The lines written so far on that connection.
    quint64 lines_written() const;
    // A line of these texts is about to be written, its write beginning at
    // `began_ns` of the steady clock: its number on the connection.
    quint64 writing(const QStringList &texts, qint64 began_ns);
    // The write of line `number` failed: nothing of it went out, or part of
    // it did (the instrument may take that part with the next line).
    void write_failed(quint64 number, bool partly_sent);
    // Texts the link will never write (no link, a disconnect, a reset in
    // their place), told at `at_ns` of the steady clock.
    void dropped(const QStringList &texts, qint64 at_ns);
    // The link read and threw away everything the instrument sent (before
    // a firmware transfer): every line written so far was taken or never
    // will be.
    void drained();

    // The parse came to the bytes of connection `connection`: the status
    // lines from here on answer its lines.
    void parse_connection(quint64 connection);
    // The next status line of the stream parsed.
    pairing status_line(bool success);
    // The next "RALL" answer of the stream parsed.
    answer_place answer_came();
    // Stream bytes that may have held status lines were lost here.
    void bytes_lost();
    // The last line of the parsed connection surely taken so far: every
    // line up to it was taken before what is parsed next.
    quint64 lines_taken() const;
    bool sure() const;
    quint64 connection_parsed() const;

    // Answers are known by the `through` they were told with
    // (answer_place), on the parsed connection; the last
    // `told_answers_kept` are kept. The line an answer is shown to be of,
    // by the instrument or by answer_placed; none while it is not known.
    std::optional<quint64> answer_line(quint64 told_through) const;
    // Where the count may have been ahead when the answer told with
    // `told_through` came: the lines surely taken then; none where the
    // count was not in that doubt.
    std::optional<quint64> surely_through(quint64 told_through) const;
    // The sweep placed the answer told with `told_through` at the query of
    // line `line`, by the instrument's time stamps: the count is exact
    // there, and what was parsed since is counted again.
    void answer_placed(quint64 told_through, quint64 line);

    // The first line written at or after `since_ns` of the steady clock
    // that holds `text` among its texts, or the texts' drop; none while
    // there is neither (yet), or once it is too old to be kept. The last
    // `recent_lines_kept` lines and drops are kept.
    struct found_line {
        quint64 connection = 0;
        quint64 number = 0;
        bool written = true; // false: dropped, never to be written
    };
    std::optional<found_line> line_with_text(const QString &text, qint64 since_ns) const;
    // The last line before line `number` of the current connection that
    // draws a status line (0: none); nothing once the line is too old to be
    // kept. The instrument took that line before it read any query of line
    // `number`.
    std::optional<quint64> drawing_line_before(quint64 number) const;

    // Waiting entries kept at most. Bare queries in a row wait as one entry;
    // past the bound the two oldest entries become one, whose status lines
    // pair unsure and do what any of its lines does: nothing is forgotten.
    static constexpr int waiting_lines_kept = 4096;
    static constexpr int recent_lines_kept = 256;
    static constexpr int told_answers_kept = 64;
    // What the parse brought after the oldest answer kept, at most; past it
    // the answers kept go.
    static constexpr int parsed_events_kept = 4096;

    // The ledger of the process's link.
    static command_ledger &of_link();
    // Test seam: as at start-up.
    void reset_for_tests();

private:
    // Lines [first, line.number] of a connection, `line.effects` what any
    // of them does: one line, bare queries in a row, or entries joined at
    // the bound. `draws` status lines and `asks` answers still to come.
    struct waiting_line {
        quint64 connection = 0;
        quint64 first = 0;
        paired_line line;
        int draws = 0;
        int asks = 0;
        // More than one line, and not bare queries alone: which line a
        // status line or an answer is of cannot be told.
        bool blurred() const
        {
            return first != line.number && !(draws == 0 && quint64(asks) == line.number - first + 1);
        }
    };
    struct recent_line {
        quint64 connection = 0;
        quint64 number = 0;
        qint64 began_ns = 0;
        QStringList texts;
        bool written = true;
        quint64 drawing_line_before = 0;
    };
    // An answer as it was told, kept to be counted again from.
    struct told_answer {
        quint64 through = 0;
        // The first and the last line waiting then that ask one (0: none).
        quint64 first_asking = 0;
        quint64 last_asking = 0;
        // Lines written on the connection when it came.
        quint64 written = 0;
        // answer_place::count_whole, and the doubts then.
        bool whole_if_exact = false;
        quint64 doubts = 0;
        std::optional<quint64> line;
        std::optional<quint64> surely_through;
        // Its own event among the connection's parsed events, from 0.
        quint64 event = 0;
    };
    // What the parse brought, with the lines written by then.
    struct parsed_event {
        enum kind_t : char { success, fail, answer, lost } kind;
        quint64 written = 0;
    };

    // Under the lock: lines of connections before the parsed one go, and
    // the bare lines at the front, which the line after them answers for.
    void drop_settled_front();
    bool status_line_waiting() const;
    void keep_waiting(const waiting_line &line);
    // What every line waiting that draws a status line does.
    line_effects waiting_effects() const;
    // The parse side's steps, shared by the parse and the count again.
    pairing take_status_line(bool success, bool counting_again);
    answer_place take_answer(told_answer &as_told);
    void take_bytes_lost();
    // The front entry gave its status line: the line it pairs.
    pairing pair_front(bool success);
    // The front entry gave the answer: where it stands.
    answer_place answer_front(std::deque<waiting_line>::iterator asking, told_answer &as_told);
    bool count_sure() const;
    // A line waiting from `from` on that asks an answer stands before a
    // later one that draws a status line.
    bool asking_before_drawing(std::deque<waiting_line>::const_iterator from) const;
    // The count is exact where an answer of line `line` stands.
    void sure_at_answer(quint64 line);
    // Answers that a count shown exact at a status line of `paired_line`
    // proves.
    void prove_told_answers(quint64 paired_line);
    void note_event(parsed_event::kind_t kind);
    void keep_told(const told_answer &answer);
    template <typename answers>
    static auto told_with(answers &kept, quint64 through) -> decltype(kept.begin());
    // The answer `told` was of line `line`: the count from there again.
    void count_again_from(std::deque<told_answer>::iterator told, quint64 line);
    void keep_recent(const recent_line &line);
    void doubt_stream();
    void forget_told();

    mutable QMutex lock;
    quint64 written_connection = 0;
    quint64 next_number = 1;
    // The last line written on the connection that draws a status line.
    quint64 last_drawing_line = 0;
    quint64 parsed_connection = 0;
    quint64 taken = 0;
    // Doubts: of the stream parsed (bytes lost, a status line no line
    // drew), of an answer, and of the lines up to `cut_through` that a
    // write cut part way may have joined (0: none).
    bool stream_doubt = false;
    bool answer_doubt = false;
    // A status line paired past a query waiting for its answer, no answer
    // shown in its place since: the count may be ahead, the lines up to
    // `surely_taken` taken for sure. And no answer parsed since.
    bool pass_doubt = false;
    quint64 surely_taken = 0;
    bool passed_query = false;
    quint64 cut_through = 0;
    quint64 doubts = 0;
    std::deque<waiting_line> waiting;
    std::deque<recent_line> recent;
    std::deque<told_answer> told;
    std::deque<parsed_event> events;
    // Events of the connection before the first kept.
    quint64 events_gone = 0;
};
