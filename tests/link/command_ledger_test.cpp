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
        {{"*RST\r"}, true, false, false, {}, {}, false, 0},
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
    EXPECT_EQ(write(ledger, "HTSI100;"), 3u);
    EXPECT_EQ(write(ledger, "RALL?;"), 4u);
    EXPECT_EQ(ledger.lines_taken(), 0u);

    const command_ledger::pairing first = ledger.status_line(true);
    EXPECT_EQ(paired(first), 1u);
    EXPECT_TRUE(first.sure);
    EXPECT_EQ(ledger.lines_taken(), 1u);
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
    EXPECT_TRUE(ledger.sure());
}

// A status line that no line written drew is paired with none, and the
// ledger is unsure until a status line leaves no line waiting.
TEST(command_ledger, a_status_line_no_line_drew_leaves_it_unsure_until_none_waits)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    write(ledger, "RALL?;");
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
// look-ups, stay within their bounds on a connection that runs for weeks.
TEST(command_ledger, its_memory_stays_within_bounds)
{
    command_ledger ledger;
    ledger.parse_connection(ledger.begin_connection());
    ledger.writing({"OSSI8;"}, 1);
    for (int i = 0; i < command_ledger::waiting_lines_kept + 10; ++i)
        ledger.writing({"RALL?;"}, 2 + i);
    EXPECT_FALSE(ledger.line_with_text("OSSI8;", 0)) << "the oldest look-up entries went";
    // The oldest waiting lines went: a status line may be theirs.
    write(ledger, "PHAS1,5;", 1 << 20);
    EXPECT_FALSE(ledger.sure());
    const command_ledger::pairing last = ledger.status_line(true);
    EXPECT_EQ(paired(last), quint64(command_ledger::waiting_lines_kept + 12));
    EXPECT_TRUE(ledger.sure());
}

} // namespace
