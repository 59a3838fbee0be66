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
// A status line can go missing only with stream bytes lost on the way, and
// then the count runs short: a line is at worst taken later than it was,
// never earlier. Where bytes were lost while a line waited for its status
// line, or a status line came that no line written could draw, the pairing
// is unsure: what reads it takes the safe side. It is sure again once a
// status line leaves no line written waiting (had one been lost, the count
// would still be short of the lines written), or on a new connection.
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
        // The records after the line left "HTON0" (false) or "HTON1" (true)
        // on; none where it switched neither.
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
        // False where bytes were lost with lines waiting, or a status line
        // came that no line drew: the line given may be an earlier one than
        // the status line answers.
        bool sure = true;
    };

    // A new connection: its lines count from 1. Returns its number; the
    // connections are numbered from 1, 0 standing for none.
    quint64 begin_connection();
    // The connection written on now.
    quint64 connection_written() const;
    // A line of these texts is about to be written, its write beginning at
    // `began_ns` of the steady clock: its number on the connection.
    quint64 writing(const QStringList &texts, qint64 began_ns);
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
    // Stream bytes that may have held status lines were lost here.
    void bytes_lost();
    // The last line of the parsed connection surely taken so far: every
    // line up to it was taken before what is parsed next.
    quint64 lines_taken() const;
    bool sure() const;
    quint64 connection_parsed() const;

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

    // Lines waiting for their status line that are kept at most: past it
    // the oldest go, and the pairing is unsure.
    static constexpr int waiting_lines_kept = 4096;
    static constexpr int recent_lines_kept = 256;

    // The ledger of the process's link.
    static command_ledger &of_link();
    // Test seam: as at start-up.
    void reset_for_tests();

private:
    struct waiting_line {
        quint64 connection = 0;
        paired_line line;
    };
    struct recent_line {
        quint64 connection = 0;
        quint64 number = 0;
        qint64 began_ns = 0;
        QStringList texts;
        bool written = true;
        quint64 drawing_line_before = 0;
    };

    // Under the lock: lines of connections before the parsed one go, and
    // the bare lines at the front, which the line after them answers for.
    void drop_settled_front();
    bool status_line_waiting() const;
    void keep_recent(const recent_line &line);

    mutable QMutex lock;
    quint64 written_connection = 0;
    quint64 next_number = 1;
    // The last line written on the connection that draws a status line.
    quint64 last_drawing_line = 0;
    quint64 parsed_connection = 0;
    quint64 taken = 0;
    bool pairing_sure = true;
    std::deque<waiting_line> waiting;
    std::deque<recent_line> recent;
};
