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
    const auto before = [&lines](const QString &text) {
        const written_line_count::line_place place = lines.written({text});
        return std::make_pair(place.status_lines, place.bare_query_lines);
    };
    using counts = std::pair<quint64, quint64>;
    EXPECT_EQ(before("HTON1;"), counts(0, 0));
    EXPECT_EQ(before("SLVL0.1;"), counts(1, 0));
    EXPECT_EQ(before("RALL?;"), counts(2, 0));
    EXPECT_EQ(before("SLVL0.2;"), counts(2, 1));
    EXPECT_EQ(before("RALL?;"), counts(3, 1));
    lines.restart();
    EXPECT_EQ(before("RALL?;"), counts(0, 0));
    EXPECT_EQ(before("SLVL0.1;"), counts(0, 1));
    EXPECT_EQ(before("RALL?;"), counts(1, 1));
}

} // namespace
