#pragma once

#include <QStringList>
#include <QtGlobal>

// Numbers the command lines written on one connection that the instrument
// answers with a status line: every line but one made only of queries that
// it answers with a record or a reply of their own ("RALL?", "*IDN?",
// "JSON").
class written_line_count
{
public:
    // A line of these texts was just written: the lines before it that
    // draw a status line.
    quint64 written(const QStringList &texts);
    // A new connection: its lines count from 0.
    void restart() { status_lines = 0; }

    static bool draws_status_line(const QStringList &texts);

private:
    quint64 status_lines = 0;
};
