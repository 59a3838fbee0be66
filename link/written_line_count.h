#pragma once

#include <QStringList>
#include <QtGlobal>

// Numbers the command lines written on one connection that the instrument
// answers with a status line: every line but one made only of queries that
// it answers with a record or a reply of their own ("RALL?", "*IDN?",
// "JSON"). Those bare query lines are counted apart: whether the instrument
// answers them with a status line too is for the reader to find out.
class written_line_count
{
public:
    // The lines written before a line on this connection.
    struct line_place {
        quint64 status_lines = 0;
        quint64 bare_query_lines = 0;
    };

    // A line of these texts was just written: the lines before it.
    line_place written(const QStringList &texts);
    // A new connection: its lines count from 0.
    void restart() { lines = {}; }

    static bool draws_status_line(const QStringList &texts);

private:
    line_place lines;
};
