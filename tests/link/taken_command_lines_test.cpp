// How late the instrument had surely taken the command lines written on a
// connection, from the count of status lines that came before a block.

#include "link/taken_command_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(taken_command_lines, after_n_status_lines_the_nth_line_written_was_taken)
{
    taken_command_lines lines;
    const quint64 connection = lines.connection();
    EXPECT_FALSE(lines.taken_after(connection, 1)); // nothing written yet
    lines.written(100);
    lines.written(200);
    lines.written(300);
    EXPECT_FALSE(lines.taken_after(connection, 0));
    EXPECT_EQ(lines.taken_after(connection, 1), 100);
    EXPECT_EQ(lines.taken_after(connection, 2), 200);
    EXPECT_EQ(lines.taken_after(connection, 2), 200);
    // A status line of a line not told yet: that line began after the newest told.
    EXPECT_EQ(lines.taken_after(connection, 5), 300);
    lines.written(400);
    lines.written(500);
    EXPECT_EQ(lines.taken_after(connection, 5), 500);
}

TEST(taken_command_lines, a_new_connection_counts_its_own_lines_and_the_last_ones_place_nothing)
{
    taken_command_lines lines;
    lines.restart();
    const quint64 first = lines.connection();
    lines.written(100);
    lines.written(200);
    EXPECT_EQ(lines.taken_after(first, 2), 200);

    lines.restart();
    const quint64 second = lines.connection();
    EXPECT_NE(second, first);
    // Status lines still parsed of the connection before place nothing on the new one.
    EXPECT_FALSE(lines.taken_after(first, 2));
    EXPECT_FALSE(lines.taken_after(second, 1));
    lines.written(1000);
    EXPECT_EQ(lines.taken_after(second, 1), 1000);
    EXPECT_FALSE(lines.taken_after(first, 1));
}

// A line of bare queries ("RALL?") may draw a status line or none,
// as the instrument has it: counted like any other line, it can only put
// the line answered earlier than it was, never later.
TEST(taken_command_lines, a_bare_query_line_never_puts_the_line_taken_later_than_it_was)
{
    taken_command_lines lines;
    const quint64 connection = lines.connection();
    lines.written(100); // "FREQ1,1000;"
    lines.written(200); // "RALL?"
    lines.written(300); // "FREQ1,2000;"
    // Two status lines: of the lines at 100 and 300 if "RALL?" drew none,
    // of those at 100 and 200 if it drew one. Either way the line taken
    // began no earlier than 200.
    EXPECT_EQ(lines.taken_after(connection, 2), 200);
    EXPECT_EQ(lines.taken_after(connection, 3), 300);
}

} // namespace
