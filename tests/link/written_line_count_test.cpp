// Which written command lines the instrument answers with a status line,
// and their count on a connection.

#include "link/written_line_count.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(written_line_count, only_lines_of_bare_queries_answered_alone_draw_no_status_line)
{
    const struct {
        QStringList texts;
        bool draws;
    } cases[] = {
        {{"SLVL0.3;"}, true},
        {{"RALL?;"}, false},
        {{"*IDN?"}, false},
        {{"JSON"}, false},
        {{"RALL?;", "PHAS1,5;"}, true}, // another window's text on the query's line
        {{"PHAS1,5;", "RALL?;"}, true},
        {{" RALL? ;;"}, false},
        {{"*RST\r"}, true},
        {{"RALL;"}, true}, // not the query: the instrument answers what it makes of it
        {{""}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texts.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(written_line_count::draws_status_line(c.texts), c.draws);
    }
}

TEST(written_line_count, each_line_is_told_the_lines_before_it_and_a_connection_counts_afresh)
{
    written_line_count lines;
    const auto before = [&lines](const QString &text) { return lines.written({text}); };
    EXPECT_EQ(before("HTON1;"), 0u);
    EXPECT_EQ(before("SLVL0.1;"), 1u);
    EXPECT_EQ(before("RALL?;"), 2u);
    EXPECT_EQ(before("SLVL0.2;"), 2u);
    EXPECT_EQ(before("RALL?;"), 3u);
    lines.restart();
    EXPECT_EQ(before("RALL?;"), 0u);
    EXPECT_EQ(before("SLVL0.1;"), 0u);
    EXPECT_EQ(before("RALL?;"), 1u);
}

} // namespace
