// The ledger of the command lines written on a connection: each status line
// the stream brings is paired with the line that drew it, "success" and
// "fail" alike, by the one rule of which lines draw one; where bytes were
// lost with a line waiting, or a status line came that no line drew, the
// pairing says it is unsure until a status line leaves no line waiting.

#include "link/command_ledger.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

quint64 write(command_ledger &ledger, const QString &text, qint64 began_ns = 0)
{
    return ledger.writing({text}, began_ns);
}

// The number of the line a status line pairs with; 0 for none.
quint64 paired(const command_ledger::pairing &pairing)
{
    return pairing.line ? pairing.line->number : 0;
}

TEST(command_ledger, what_a_line_does_is_read_once_from_its_texts)
{
    struct effects_case {
        QStringList texts;
        bool draws;
        bool asks;
        bool restarts;
        std::optional<quint32> divider;
        std::optional<bool> records_on;
        bool measure;
        int kind_inputs;
    };
    const effects_case cases[] = {
        {{"RALL?;"}, false, true, false, {}, {}, false, 0},
        {{"*IDN?;", "JSON;"}, false, false, false, {}, {}, false, 0},
        {{"SLVL0.3;", "RALL?;"}, true, true, false, {}, {}, false, 0},
        {{"HTON1;"}, true, false, true, {}, true, false, 0},
        {{"HTON0;OSON0;"}, true, false, false, {}, false, false, 0},
        {{"HTSI100;PHAS2,30;HTSI2000"}, true, false, true, 2000u, {}, true, 0},
        {{" ISRC2,1 ;"}, true, false, false, {}, {}, true, 2},
        {{"ISRC1;", "ISRC1,0;"}, true, false, false, {}, {}, true, 1},
        {{"ISRC9x,1;"}, true, false, false, {}, {}, true, ~0},
        {{"*RST\r"}, true, false, false, {}, false, false, 0},
        {{";;"}, false, false, false, {}, {}, false, 0},
    };
    for (const effects_case &c : cases) {
        const command_ledger::line_effects effects = command_ledger::effects_of(c.texts);
        const std::string name = c.texts.join('|').toStdString();
        EXPECT_EQ(effects.draws_status_line, c.draws) << name;
        EXPECT_EQ(effects.asks_answer, c.asks) << name;
        EXPECT_EQ(effects.restarts_records, c.restarts) << name;
        EXPECT_EQ(effects.record_divider, c.divider) << name;
        EXPECT_EQ(effects.records_on, c.records_on) << name;
        EXPECT_EQ(effects.changes_record_measure, c.measure) << name;
        EXPECT_EQ(effects.kind_inputs, c.kind_inputs) << name;
    }
}

TEST(command_ledger, each_status_line_answers_the_next_line_that_draws_one_and_takes_the_bare_lines_before)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    EXPECT_EQ(write(ledger, "PHAS1,5;"), 1u);
    EXPECT_EQ(write(ledger, "RALL?;"), 2u);
    EXPECT_EQ(ledger.lines_taken(), 0u);

    const command_ledger::pairing first = ledger.status_line(true);
    EXPECT_EQ(paired(first), 1u);
    EXPECT_TRUE(first.sure);
    EXPECT_EQ(ledger.lines_taken(), 1u);
    EXPECT_EQ(write(ledger, "HTSI100;"), 3u);
    EXPECT_EQ(write(ledger, "RALL?;"), 4u);
    // A refused line was taken too, and the bare query before it.
    const command_ledger::pairing second = ledger.status_line(false);
    EXPECT_EQ(paired(second), 3u);
    EXPECT_FALSE(second.success);
    EXPECT_EQ(second.line->effects.record_divider, 100u);
    EXPECT_EQ(ledger.lines_taken(), 3u);
    // The bare query after it draws none: it is taken once a later line's status line comes.
    EXPECT_EQ(write(ledger, "SLVL0.4;"), 5u);
    EXPECT_EQ(paired(ledger.status_line(true)), 5u);
    EXPECT_EQ(ledger.lines_taken(), 5u);
    // The queries' answers never came: lost, or a status line that no line
    // drew stood in for a line's; the count is unsure until an answer shows it.
    EXPECT_FALSE(ledger.sure());
}

// A status line that no line written drew is paired with none, and the
// ledger is unsure until a status line leaves no line waiting.
TEST(command_ledger, a_status_line_no_line_drew_leaves_it_unsure_until_none_waits)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "*IDN?;");
    const command_ledger::pairing stray = ledger.status_line(true);
    EXPECT_FALSE(stray.line);
    EXPECT_FALSE(stray.sure);
    EXPECT_FALSE(ledger.sure());

    write(ledger, "PHAS1,5;");
    write(ledger, "PHAS1,6;");
    const command_ledger::pairing next = ledger.status_line(true);
    EXPECT_EQ(paired(next), 2u);
    EXPECT_FALSE(next.sure);
    EXPECT_FALSE(ledger.sure());
    EXPECT_EQ(paired(ledger.status_line(true)), 3u);
    EXPECT_TRUE(ledger.sure());
}

// Bytes lost while a line waits may have held its status line: the count
// may run short, so the lines it pairs may be earlier than the true ones.
// With no line waiting nothing could be lost.
TEST(command_ledger, bytes_lost_with_a_line_waiting_leave_it_unsure_until_a_status_line_leaves_none_waiting)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "PHAS1,5;");
    ledger.status_line(true);
    ledger.bytes_lost();
    EXPECT_TRUE(ledger.sure());

    write(ledger, "HTSI100;");
    write(ledger, "HTSI200;");
    ledger.bytes_lost();
    EXPECT_FALSE(ledger.sure());
    const command_ledger::pairing at_count = ledger.status_line(true);
    EXPECT_EQ(paired(at_count), 2u);
    EXPECT_FALSE(at_count.sure);
    EXPECT_EQ(ledger.lines_taken(), 2u); // never later than the truth
    const command_ledger::pairing last = ledger.status_line(true);
    EXPECT_EQ(paired(last), 3u);
    EXPECT_FALSE(last.sure);
    EXPECT_TRUE(ledger.sure());
}

// The parse may still be at the old connection's bytes while the new one's
// lines are written: each status line answers a line of its own connection,
// and the new connection counts from 1.
TEST(command_ledger, status_lines_answer_lines_of_the_connection_their_bytes_are_of)
{
    command_ledger ledger;
    const quint64 first = ledger.begin_connection();
    ledger.parse_connection(first);
    write(ledger, "PHAS1,5;");
    write(ledger, "PHAS1,6;");
    EXPECT_EQ(paired(ledger.status_line(true)), 1u);

    const quint64 second = ledger.begin_connection();
    EXPECT_GT(second, first);
    EXPECT_EQ(write(ledger, "HTON1;"), 1u);
    EXPECT_EQ(ledger.connection_written(), second);
    EXPECT_EQ(paired(ledger.status_line(true)), 2u);
    EXPECT_EQ(ledger.lines_taken(), 2u);

    ledger.parse_connection(second);
    EXPECT_EQ(ledger.connection_parsed(), second);
    EXPECT_EQ(ledger.lines_taken(), 0u);
    const command_ledger::pairing on = ledger.status_line(true);
    EXPECT_EQ(paired(on), 1u);
    EXPECT_TRUE(on.line->effects.restarts_records);
    EXPECT_TRUE(on.sure);
}

TEST(command_ledger, a_drain_takes_every_line_written)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "PHAS1,5;");
    write(ledger, "PHAS1,6;");
    ledger.drained();
    EXPECT_EQ(ledger.lines_taken(), 2u);
    write(ledger, "PHAS1,7;");
    EXPECT_EQ(paired(ledger.status_line(true)), 3u);
    EXPECT_TRUE(ledger.sure());
}

// A window finds the line that carried its command: the first written
// since it handed the text over that holds it, or the text's drop.
TEST(command_ledger, a_command_is_found_in_the_first_line_since_its_sending_that_holds_it)
{
    command_ledger ledger;
    const quint64 connection = ledger.begin_connection();
    ledger.writing({"OSSI8;"}, 100);
    ledger.writing({"PHAS1,5;", "OSSI8;"}, 300);
    ledger.writing({"OSSI8;"}, 400);
    EXPECT_FALSE(ledger.line_with_text("OSSI8;", 401));
    EXPECT_FALSE(ledger.line_with_text("OSSI4;", 0));
    const std::optional<command_ledger::found_line> found = ledger.line_with_text("OSSI8;", 200);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number, 2u);
    EXPECT_EQ(found->connection, connection);
    EXPECT_TRUE(found->written);

    ledger.dropped({"OSDL100;"}, 500);
    const std::optional<command_ledger::found_line> dropped = ledger.line_with_text("OSDL100;", 450);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->written);
}

// Lines waiting for a status line that never comes, and the lines kept for
// look-ups, stay within their bounds on a connection that runs for weeks:
// bare queries in a row wait as one, and nothing waiting is forgotten, so
// no status line is paired with a line after its own.
TEST(command_ledger, its_memory_stays_within_bounds)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    ledger.writing({"OSSI8;"}, 1);
    for (int i = 0; i < command_ledger::waiting_lines_kept + 10; ++i)
        ledger.writing({"RALL?;"}, 2 + i);
    EXPECT_FALSE(ledger.line_with_text("OSSI8;", 0)) << "the oldest look-up entries went";
    const command_ledger::pairing first = ledger.status_line(true);
    EXPECT_EQ(paired(first), 1u);
    EXPECT_TRUE(first.sure);
    const quint64 command = write(ledger, "PHAS1,5;", 1 << 20);
    const command_ledger::pairing last = ledger.status_line(true);
    EXPECT_EQ(paired(last), command);
    // Past queries whose answers never came: no line's for sure.
    EXPECT_FALSE(last.sure);
}

// More lines that draw a status line wait than the bound keeps apart: the
// oldest are joined, whose status lines pair unsure with what any of them
// does, and the count never runs ahead of the lines truly taken.
TEST(command_ledger, lines_joined_at_the_bound_are_never_taken_early_nor_paired_for_sure)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    const int lines = command_ledger::waiting_lines_kept + 10;
    for (int i = 1; i <= lines; ++i)
        write(ledger, i == 3 ? QStringLiteral("HTSI100;") : QStringLiteral("PHAS1,%1;").arg(i));
    for (int k = 1; k <= lines; ++k) {
        const command_ledger::pairing pairing = ledger.status_line(true);
        ASSERT_LE(ledger.lines_taken(), quint64(k));
        if (pairing.sure) {
            ASSERT_EQ(paired(pairing), quint64(k));
        }
        if (k <= 3) {
            EXPECT_TRUE(pairing.sure ? pairing.line->effects.restarts_records == (k == 3)
                                     : pairing.doubt.restarts_records)
                << k;
        }
    }
    EXPECT_EQ(ledger.lines_taken(), quint64(lines));
    EXPECT_TRUE(ledger.sure());
}

// While unsure, a status line may be that of any line waiting that draws
// one, and of no other: what it may have done is what those lines do.
TEST(command_ledger, an_unsure_status_line_doubts_only_what_the_lines_waiting_do)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "SLVL0.3;");
    write(ledger, "HTSI100;");
    ledger.bytes_lost();
    const command_ledger::pairing first = ledger.status_line(true);
    EXPECT_FALSE(first.sure);
    EXPECT_TRUE(first.doubt.restarts_records);
    EXPECT_TRUE(first.doubt.changes_record_measure);
    EXPECT_EQ(first.doubt.record_divider, 100u);

    // The rate line still waits: the next status line may be its own.
    write(ledger, "SLVL0.4;");
    const command_ledger::pairing second = ledger.status_line(true);
    EXPECT_FALSE(second.sure);
    EXPECT_TRUE(second.doubt.restarts_records);
    EXPECT_EQ(ledger.lines_taken(), 2u) << "never later than the truth";

    // Paired now, it was taken at the latest there.
    write(ledger, "SLVL0.5;");
    const command_ledger::pairing third = ledger.status_line(true);
    EXPECT_FALSE(third.sure);
    EXPECT_FALSE(third.doubt.restarts_records);
    EXPECT_FALSE(third.doubt.changes_record_measure);
    EXPECT_EQ(ledger.lines_taken(), 3u);
}

// A "RALL" answer shows where the instrument stands: it took every line
// before the first line waiting that asks one (their status lines were
// lost), and where no other line waits to ask, the count is exact from
// there on, whatever status lines went missing before.
TEST(command_ledger, an_answer_shows_the_lines_taken_and_the_count_sure_again)
{
    struct answer_case {
        const char *name;
        QStringList lines;
        bool bytes_lost;
        int status_lines; // parsed before the answer
        quint64 through;
        bool proven;
        quint64 taken_after;
    };
    const answer_case cases[] = {
        {"a status line lost whole, then the query's answer", {"SLVL0.3;", "RALL?;"}, false, 0, 1, true, 2},
        {"a status line lost in damaged bytes", {"SLVL0.2;", "SLVL0.3;", "RALL?;"}, true, 1, 2, true, 3},
        {"the query in the line of the command", {"PHAS1,5;", "SLVL0.3;RALL?;"}, true, 0, 1, true, 1},
        {"two queries waiting: the answer may be either's", {"RALL?;", "SLVL0.3;", "RALL?;"}, true, 0, 0, false, 1},
        {"the count already sure", {"SLVL0.3;", "RALL?;"}, false, 1, 1, true, 2},
    };
    for (const answer_case &c : cases) {
        SCOPED_TRACE(c.name);
        command_ledger ledger;
        ledger.parse_connection(ledger.begin_connection());
        for (const QString &line : c.lines)
            write(ledger, line);
        if (c.bytes_lost)
            ledger.bytes_lost();
        for (int i = 0; i < c.status_lines; ++i)
            ledger.status_line(true);
        const command_ledger::answer_place place = ledger.answer_came();
        EXPECT_EQ(place.through, c.through);
        EXPECT_EQ(place.proven, c.proven);
        EXPECT_EQ(ledger.sure(), c.proven || (!c.bytes_lost && c.status_lines > 0));
        EXPECT_EQ(ledger.lines_taken(), c.taken_after);
        // The next command's status line is its own once the count is exact.
        const quint64 next = write(ledger, "HTSI100;");
        while (ledger.lines_taken() < next) {
            const command_ledger::pairing pairing = ledger.status_line(true);
            if (paired(pairing) == next) {
                EXPECT_EQ(pairing.sure, c.proven);
            }
        }
    }
}

// A query's answer lost, then the status line of the next line lost, whole
// or in damaged bytes: the answer after them may be the lost one's or its
// own, so the count is unsure, and a rate line written then pairs with its
// own status line or unsure, never with an earlier line for sure. Once the
// sweep places that answer at its query, the count is exact from there:
// every line counted, the answer after it known, the next status line its
// own line's.
TEST(command_ledger, a_lost_answer_and_the_next_status_line_lost_leave_the_count_unsure_until_the_answer_is_placed)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "lost whole");
        command_ledger ledger;
        ledger.parse_connection(ledger.begin_connection());
        write(ledger, "SLVL0.3;");
        ASSERT_EQ(paired(ledger.status_line(true)), 1u);
        write(ledger, "RALL?;");
        write(ledger, "SLVL0.4;");
        if (damaged)
            ledger.bytes_lost();
        const quint64 query = write(ledger, "RALL?;");
        const command_ledger::answer_place place = ledger.answer_came();
        EXPECT_EQ(place.through, 1u);
        EXPECT_FALSE(place.proven);
        EXPECT_FALSE(ledger.sure());

        const quint64 rate = write(ledger, "HTSI100;");
        const command_ledger::pairing pairing = ledger.status_line(true);
        if (pairing.sure) {
            EXPECT_EQ(paired(pairing), rate);
        } else {
            EXPECT_TRUE(pairing.doubt.restarts_records);
        }
        const quint64 next_query = write(ledger, "RALL?;");
        const command_ledger::answer_place next = ledger.answer_came();
        EXPECT_FALSE(next.proven);
        EXPECT_FALSE(ledger.sure());
        EXPECT_FALSE(ledger.answer_line(place.through));

        ledger.answer_placed(place.through, query);
        EXPECT_TRUE(ledger.sure());
        EXPECT_EQ(ledger.lines_taken(), ledger.lines_written());
        EXPECT_EQ(ledger.answer_line(place.through), query);
        EXPECT_EQ(ledger.answer_line(next.through), next_query);
        const quint64 level = write(ledger, "SLVL0.5;");
        const command_ledger::pairing own = ledger.status_line(true);
        EXPECT_EQ(paired(own), level);
        EXPECT_TRUE(own.sure);
    }
}

// A status line that no line drew, come on a slow way back while a query
// waits for its answer and the next level's line waits behind it, pairs
// with that line as a lost answer would leave it, but unsure: the lines
// surely taken stop short of the query. It shows no count exact, and the
// answer that comes next proves nothing. Once the sweep
// places that answer at its query, the count is exact from there, the next
// status line its own line's. Where the query's answer was lost instead,
// the answer is the later query's, and placed there the same.
TEST(command_ledger, a_status_line_past_a_query_waiting_shows_no_count_exact_and_the_next_answer_proves_nothing)
{
    for (const bool stray : {true, false}) {
        SCOPED_TRACE(stray ? "a status line no line drew" : "the query's answer lost");
        command_ledger ledger;
        ledger.parse_connection(ledger.begin_connection());
        write(ledger, "SLVL0.3;");
        ASSERT_EQ(paired(ledger.status_line(true)), 1u);
        const quint64 first_query = write(ledger, "RALL?;");
        const quint64 level = write(ledger, "SLVL0.4;");
        const command_ledger::pairing pairing = ledger.status_line(true);
        EXPECT_EQ(paired(pairing), level);
        EXPECT_FALSE(pairing.sure);
        EXPECT_FALSE(pairing.count_exact);
        EXPECT_FALSE(ledger.sure());
        const quint64 query = write(ledger, "RALL?;");
        const command_ledger::answer_place place = ledger.answer_came();
        EXPECT_FALSE(place.proven);
        EXPECT_FALSE(place.count_whole);
        EXPECT_EQ(place.through, level);
        EXPECT_EQ(ledger.surely_through(place.through), 1u);
        EXPECT_FALSE(ledger.answer_line(place.through));
        EXPECT_FALSE(ledger.sure());
        ledger.answer_placed(place.through, stray ? first_query : query);
        EXPECT_TRUE(ledger.sure());
        if (stray) {
            // The level line's own status line, then the later query's answer.
            const command_ledger::pairing own_level = ledger.status_line(true);
            EXPECT_EQ(paired(own_level), level);
            EXPECT_TRUE(own_level.sure);
            EXPECT_TRUE(ledger.answer_came().proven);
        }
        const quint64 next = write(ledger, "SLVL0.5;");
        const command_ledger::pairing own = ledger.status_line(true);
        EXPECT_EQ(paired(own), next);
        EXPECT_TRUE(own.sure);
        EXPECT_TRUE(own.count_exact);
        EXPECT_TRUE(ledger.sure());
        EXPECT_EQ(ledger.lines_taken(), next);
        EXPECT_GT(next, query);
    }
}
// The instrument's side of a script of lines and what it sends, each word
// one step: "S" a level line written, "Q" a query written, "s3" the status
// line of line 3, "x3" that status line in damaged bytes, "a4" the answer
// to the query of line 4, "!" a status line that no line drew. Where an
// answer is not proven, the sweep places it at its own query, as it does by
// the instrument's time stamps. A stray status line comes right after a
// status line, as an instrument that doubles one sends it. Wherever the
// ledger says it is sure after a step, its count is exact; at the end it is
// sure and whole.
TEST(command_ledger, a_count_is_never_sure_while_shifted_by_a_status_line_no_line_drew)
{
    const struct {
        const char *name;
        const char *script;
    } cases[] = {
        {"a stray status line on a slow way back, lines written a step ahead",
         "S s1 Q S Q S a2 s3 ! Q S a4 s5 Q S a6 s7 a8 s9"},
        {"a stray status line while the query waits, a quick way back", "S s1 Q S ! a2 s3 Q a4 S s5"},
        {"the query's answer lost instead", "S s1 Q S s3 Q a4 S s5"},
        {"a stray status line where no line waits", "S s1 ! Q a2 S s3"},
        {"a stray status line, the next status line lost", "S s1 Q S ! a2 Q S a4 s5"},
        {"a stray status line, then an answer lost, on a slow way back",
         "S s1 Q S Q S a2 s3 ! Q S s5 Q S a6 s7 a8 s9"},
        {"a stray status line, then a status line damaged, on a slow way back",
         "S s1 Q S Q S a2 s3 ! Q S a4 x5 Q S a6 s7 a8 s9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        command_ledger ledger;
        ledger.parse_connection(ledger.begin_connection());
        quint64 truth = 0;
        for (const QString &step : QString::fromLatin1(c.script).split(QLatin1Char(' '))) {
            SCOPED_TRACE(step.toStdString());
            const quint64 line = step.mid(1).toULongLong();
            if (step == QLatin1String("S")) {
                write(ledger, "SLVL0.3;");
            } else if (step == QLatin1String("Q")) {
                write(ledger, "RALL?;");
            } else if (step == QLatin1String("!")) {
                ledger.status_line(true);
            } else if (step.startsWith(QLatin1Char('s'))) {
                const command_ledger::pairing pairing = ledger.status_line(true);
                if (pairing.sure) {
                    EXPECT_EQ(paired(pairing), line);
                }
                truth = line;
            } else if (step.startsWith(QLatin1Char('x'))) {
                ledger.bytes_lost();
                truth = line;
            } else if (step.startsWith(QLatin1Char('a'))) {
                const command_ledger::answer_place place = ledger.answer_came();
                // The count may say more lines taken than it is sure of.
                EXPECT_LT(ledger.surely_through(place.through).value_or(place.through), line);
                if (place.proven) {
                    EXPECT_EQ(place.through + 1, line);
                } else {
                    ledger.answer_placed(place.through, line);
                }
                truth = line;
            }
            if (ledger.sure()) {
                EXPECT_EQ(ledger.lines_taken(), truth);
            }
        }
        EXPECT_TRUE(ledger.sure());
        EXPECT_EQ(ledger.lines_taken(), ledger.lines_written());
    }
}

// A status line that comes while a query waits before a later line that
// draws one may be that later line's, the first line's status line and the
// query's answer lost (a status line lost, then the next answer): a rate
// line there is no line's for sure until the count is shown again.
TEST(command_ledger, a_status_line_while_a_query_waits_before_a_later_line_may_be_that_lines)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "SLVL0.3;");
    write(ledger, "RALL?;");
    const quint64 rate = write(ledger, "HTSI100;");
    const command_ledger::pairing pairing = ledger.status_line(true);
    EXPECT_EQ(paired(pairing), 1u);
    EXPECT_FALSE(pairing.sure);
    EXPECT_TRUE(pairing.doubt.restarts_records);
    EXPECT_FALSE(ledger.sure());
    // The query's answer shows it: the rate line's status line is to come.
    const command_ledger::answer_place place = ledger.answer_came();
    EXPECT_TRUE(place.proven);
    EXPECT_TRUE(ledger.sure());
    const command_ledger::pairing own = ledger.status_line(true);
    EXPECT_EQ(paired(own), rate);
    EXPECT_TRUE(own.sure);
}

// An answer that may be a later query's is shown the first's by a status
// line that leaves no line waiting, where every line counted since was
// written before it: with a line written after it counted, a status line
// that no line drew may have stood in for the lost one.
TEST(command_ledger, a_count_shown_exact_proves_an_earlier_answer_only_by_lines_written_before_it)
{
    for (const bool written_after : {false, true}) {
        SCOPED_TRACE(written_after ? "a line written after the answer" : "the lines before the answer");
        command_ledger ledger;
        ledger.parse_connection(ledger.begin_connection());
        write(ledger, "SLVL0.3;");
        ASSERT_EQ(paired(ledger.status_line(true)), 1u);
        const quint64 query = write(ledger, "RALL?;");
        write(ledger, "SLVL0.4;");
        write(ledger, "RALL?;");
        const command_ledger::answer_place place = ledger.answer_came();
        ASSERT_TRUE(place.count_whole);
        if (written_after) {
            write(ledger, "SLVL0.5;");
            ledger.status_line(true);
        }
        const command_ledger::pairing last = ledger.status_line(true);
        // Past the later query still waiting, the last status line may be
        // one that no line drew: it shows no count exact either.
        EXPECT_EQ(last.count_exact, !written_after);
        if (written_after) {
            EXPECT_FALSE(ledger.answer_line(place.through));
        } else {
            EXPECT_EQ(ledger.answer_line(place.through), query);
        }
    }
}

// A write cut part way after a query line: the query's answer proves the
// lines up to it, not the cut line nor the next, which the instrument may
// take as one; the count is sure again at an answer after both.
TEST(command_ledger, an_answer_proves_only_the_lines_up_to_it)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    const quint64 query = write(ledger, "RALL?;");
    const quint64 cut = write(ledger, "SLVL0.4;");
    ledger.write_failed(cut, true);
    write(ledger, "HTSI100;");
    const command_ledger::answer_place place = ledger.answer_came();
    EXPECT_TRUE(place.proven);
    EXPECT_EQ(place.through, query - 1);
    EXPECT_FALSE(ledger.sure());
    // The two lines taken as one draw one status line.
    const command_ledger::pairing joined = ledger.status_line(false);
    EXPECT_FALSE(joined.sure);
    EXPECT_TRUE(joined.doubt.restarts_records);
    const quint64 next = write(ledger, "RALL?;");
    EXPECT_TRUE(ledger.answer_came().proven);
    EXPECT_TRUE(ledger.sure());
    EXPECT_EQ(ledger.lines_taken(), next);
    const quint64 level = write(ledger, "SLVL0.5;");
    const command_ledger::pairing own = ledger.status_line(true);
    EXPECT_EQ(paired(own), level);
    EXPECT_TRUE(own.sure);
}

// At the bound a level line and its query join: the level's status line
// leaves the query's answer to come, which stands after the lines before
// the two, not after the query's own line, and proves nothing (which of
// the two came first cannot be told).
TEST(command_ledger, a_level_line_and_its_query_joined_at_the_bound_leave_the_answer_its_place)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "SLVL0.3;");
    const quint64 query = write(ledger, "RALL?;");
    for (int i = 1; i < command_ledger::waiting_lines_kept; ++i)
        write(ledger, QStringLiteral("PHAS1,%1;").arg(i));
    EXPECT_FALSE(ledger.status_line(true).sure);
    EXPECT_LT(ledger.lines_taken(), query);
    const command_ledger::answer_place place = ledger.answer_came();
    EXPECT_LT(place.through, query);
    EXPECT_FALSE(place.proven);
    EXPECT_FALSE(place.count_whole);
    // Both were taken once the query is answered too.
    EXPECT_EQ(ledger.lines_taken(), query);
}

// A line whose write failed with nothing of it sent was never taken: the
// next line's status line is that line's own. Where part of it went out,
// the instrument may take that part with the next line: unsure.
TEST(command_ledger, a_failed_write_is_known)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    const quint64 level = ledger.writing({"SLVL0.3;"}, 10);
    ledger.write_failed(level, false);
    const std::optional<command_ledger::found_line> found = ledger.line_with_text("SLVL0.3;", 0);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->written);
    const quint64 rate = write(ledger, "HTSI2000;", 20);
    EXPECT_EQ(ledger.drawing_line_before(rate), 0u);
    const command_ledger::pairing own = ledger.status_line(true);
    EXPECT_EQ(paired(own), rate);
    EXPECT_TRUE(own.sure);
    EXPECT_EQ(own.line->effects.record_divider, 2000u);

    const quint64 cut = write(ledger, "SLVL0.4;");
    ledger.write_failed(cut, true);
    EXPECT_FALSE(ledger.sure());
    write(ledger, "HTSI100;");
    const command_ledger::pairing joined = ledger.status_line(true);
    EXPECT_FALSE(joined.sure);
    EXPECT_TRUE(joined.doubt.restarts_records);
    EXPECT_EQ(ledger.lines_taken(), cut);
}

} // namespace
